// fontc: the glyph art sources to the two compiled 8x16 character sets.
//
//   fontc --standard STANDARD.glyphs --program PROGRAM.glyphs
//         [--adapter-out ADAPTER.cpp] [--program-out PROGRAM.cpp]
//         [--sheet SHEET.png [--scale N]]
//
// STANDARD draws all 256 codes: it is the adapter's own font. PROGRAM draws the program's
// own glyphs over a copy of it. A malformed glyph fails with "file:line:column: message".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/fontc/font_set.h"
#include "tools/fontc/generated_source.h"
#include "tools/fontc/glyph_source.h"
#include "tools/fontc/sheet.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: fontc --standard STANDARD.glyphs --program PROGRAM.glyphs\n"
               "             [--adapter-out ADAPTER.cpp] [--program-out PROGRAM.cpp]\n"
               "             [--sheet SHEET.png [--scale N]]\n");
  return 2;
}

bool Load(const std::string& path, bool complete, fontc::GlyphSource& source) {
  std::string text, error;
  if (!fontc::ReadFile(path, text)) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    return false;
  }
  bool ok = fontc::ParseGlyphSource(path, text, source, error);
  if (ok && complete) {
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    ok = fontc::CheckComplete(source, std::max(lines, 1), error);
  }
  if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
  return ok;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string standard_path, program_path, adapter_out, program_out, sheet_out;
  int scale = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--standard") standard_path = value;
    else if (option == "--program") program_path = value;
    else if (option == "--adapter-out") adapter_out = value;
    else if (option == "--program-out") program_out = value;
    else if (option == "--sheet") sheet_out = value;
    else if (option == "--scale") scale = std::clamp(std::atoi(value.c_str()), 1, 8);
    else return Usage();
  }
  if (standard_path.empty() || program_path.empty()) return Usage();

  fontc::GlyphSource standard, program;
  if (!Load(standard_path, true, standard) || !Load(program_path, false, program)) return 1;

  fontc::Font adapter_font = {};
  fontc::DrawGlyphs(standard, adapter_font);
  fontc::Font program_font = adapter_font;
  fontc::DrawGlyphs(program, program_font);

  const auto base = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };
  if (!adapter_out.empty()) {
    const fontc::FontOutput output{"device/adapter_font.h", "device", "kAdapterFont",
                                   "screens/fonts/" + base(standard_path)};
    if (!Write(adapter_out, fontc::GeneratedSource(output, adapter_font, {standard}))) return 1;
  }
  if (!program_out.empty()) {
    const fontc::FontOutput output{"screens/fonts.h", "screens", "ProgramFont",
                                   "screens/fonts/" + base(standard_path) + " and screens/fonts/" +
                                       base(program_path)};
    if (!Write(program_out, fontc::GeneratedSource(output, program_font, {standard, program}))) return 1;
  }
  if (!sheet_out.empty()) {
    std::string error;
    if (!fontc::WriteSheet(sheet_out, adapter_font, program_font, scale, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
