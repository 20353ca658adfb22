// fontc: the two compiled 8x16 character sets, from a console font and the glyph art sources.
//
//   fontc --console-font DEFAULT8X16.psf[.gz] [--console-font-crc32 HEX]
//         --standard STANDARD.glyphs --program PROGRAM.glyphs
//         [--adapter-out ADAPTER.cpp] [--program-out PROGRAM.cpp]
//         [--sheet SHEET.png [--scale N]]
//
// The adapter's own font is the console font's 256 glyphs (checked to be 8x16, in code page
// 437 order, and, given a CRC-32, exactly the expected glyphs) with STANDARD's glyphs drawn
// over them; PROGRAM draws the program's own glyphs over a copy of that. A malformed glyph
// fails with "file:line:column: message", a wrong console font with the package to install.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/fontc/console_font.h"
#include "tools/fontc/font_set.h"
#include "tools/fontc/generated_source.h"
#include "tools/fontc/glyph_source.h"
#include "tools/fontc/psf.h"
#include "tools/fontc/sheet.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: fontc --console-font DEFAULT8X16.psf[.gz] [--console-font-crc32 HEX]\n"
               "             --standard STANDARD.glyphs --program PROGRAM.glyphs\n"
               "             [--adapter-out ADAPTER.cpp] [--program-out PROGRAM.cpp]\n"
               "             [--sheet SHEET.png [--scale N]]\n");
  return 2;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The console font's glyphs and, from its Unicode table, a name for each ("U+263A").
bool LoadConsoleFont(const std::string& path, const std::string& crc32, fontc::Font& font, fontc::GlyphNames& names) {
  std::vector<uint8_t> bytes;
  fontc::PsfFont psf;
  std::string error;
  bool ok = fontc::ReadPossiblyCompressed(path, bytes, error) && fontc::ParsePsf(bytes, psf, error) &&
            fontc::Cp437SetFromPsf(psf, font, error);
  if (ok && !crc32.empty()) {
    char found[16];
    std::snprintf(found, sizeof found, "%08X", fontc::FontCrc32(font));
    ok = std::strtoul(crc32.c_str(), nullptr, 16) == fontc::FontCrc32(font);
    if (!ok) error = "its glyphs are not the expected ones (CRC-32 " + std::string(found) + ", expected " + crc32 + ")";
  }
  if (!ok) {
    std::fprintf(stderr,
                 "%s: %s\n"
                 "fontc: the adapter's font is built from default8x16 of Debian's console-data package:\n"
                 "  apt-get install console-data\n",
                 path.c_str(), error.c_str());
    return false;
  }
  names.assign(fontc::kGlyphCount, "");
  for (size_t code = 0; code < psf.map.size() && code < names.size(); ++code)
    if (!psf.map[code].empty()) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(psf.map[code].front()));
      names[code] = name;
    }
  return true;
}

bool LoadGlyphs(const std::string& path, fontc::GlyphSource& source) {
  std::string text, error;
  if (!fontc::ReadFile(path, text)) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    return false;
  }
  if (fontc::ParseGlyphSource(path, text, source, error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string console_path, console_crc32, standard_path, program_path, adapter_out, program_out, sheet_out;
  int scale = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--console-font") console_path = value;
    else if (option == "--console-font-crc32") console_crc32 = value;
    else if (option == "--standard") standard_path = value;
    else if (option == "--program") program_path = value;
    else if (option == "--adapter-out") adapter_out = value;
    else if (option == "--program-out") program_out = value;
    else if (option == "--sheet") sheet_out = value;
    else if (option == "--scale") scale = std::clamp(std::atoi(value.c_str()), 1, 8);
    else return Usage();
  }
  if (console_path.empty() || standard_path.empty() || program_path.empty()) return Usage();

  fontc::Font adapter_font = {};
  fontc::GlyphNames console_names;
  fontc::GlyphSource standard, program;
  if (!LoadConsoleFont(console_path, console_crc32, adapter_font, console_names) ||
      !LoadGlyphs(standard_path, standard) || !LoadGlyphs(program_path, program))
    return 1;

  fontc::DrawGlyphs(standard, adapter_font);
  fontc::Font program_font = adapter_font;
  fontc::DrawGlyphs(program, program_font);

  const std::string console = BaseName(console_path), standard_source = "screens/fonts/" + BaseName(standard_path);
  if (!adapter_out.empty()) {
    const fontc::FontOutput output{"device/adapter_font.h", "device", "kAdapterFont",
                                   console + " and " + standard_source};
    if (!Write(adapter_out, fontc::GeneratedSource(output, adapter_font, fontc::NameGlyphs(console_names, {standard}))))
      return 1;
  }
  if (!program_out.empty()) {
    const fontc::FontOutput output{"screens/fonts.h", "screens", "ProgramFont",
                                   console + ", " + standard_source + " and screens/fonts/" + BaseName(program_path)};
    if (!Write(program_out,
               fontc::GeneratedSource(output, program_font, fontc::NameGlyphs(console_names, {standard, program}))))
      return 1;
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
