// crunch: the screen pictures' art sources to the crunched arrays the program holds.
//
//   crunch --output pictures.cpp ART...     check and crunch, write the C++ file
//   crunch --check [--rows] ART...          check and crunch, report the lengths (and the
//                                           bytes each row takes) only
//   crunch --preview OUT.png [STEP...] ART... draw the pictures one over another on a
//       cleared screen and write a PNG. Steps between the pictures:
//       --blank ROWS COLUMNS            blanks in attribute 07h (e.g. --blank 3-17 19-58)
//       --write ROW COLUMN ATTR TEXT    a text in an attribute (hex), as the console would
//       --rows                          report the bytes each row of the next pictures takes
//   crunch --icon OUT.png SIZE ROWS COLUMNS COLUMNS COLUMNS ART
//       a square RGBA icon of SIZE pixels from three letters of the drawn picture (the
//       cells ROWS x each COLUMNS): the first two side by side, the third under them, on
//       a black tile with rounded corners
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/cp437.h"
#include "device/display.h"
#include "device/machine.h"
#include "host/capture/png_writer.h"
#include "screens/decoder.h"
#include "tools/crunch/art.h"
#include "tools/crunch/cruncher.h"
#include "tools/crunch/generated_source.h"
#include "tools/crunch/icon.h"
#include "tools/crunch/preview.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: crunch --output FILE.cpp ART...\n"
               "       crunch --check ART...\n"
               "       crunch --preview OUT.png [--rows | --blank ROWS COLUMNS | --write ROW COLUMN ATTR TEXT | ART]...\n"
               "       crunch --icon OUT.png SIZE ROWS COLUMNS COLUMNS COLUMNS ART\n");
  return 2;
}

// Loads, checks and crunches one source. With strict false a picture that breaks its
// rules is still crunched (for previews), and the problems are printed as warnings.
bool Load(const std::string& path, bool strict, crunch::Picture& picture) {
  std::string text, error;
  if (!crunch::ReadFile(path, text)) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    return false;
  }
  if (!crunch::ParseArt(text, path, picture.art, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  const std::vector<std::string> problems = crunch::CheckArt(picture.art);
  for (const std::string& problem : problems) std::fprintf(stderr, "%s%s\n", strict ? "" : "warning: ", problem.c_str());
  if (strict && !problems.empty()) return false;
  if (!crunch::CrunchToLength(picture.art, picture.crunched, error)) {
    std::fprintf(stderr, "%s%s\n", strict ? "" : "warning: ", error.c_str());
    if (strict) return false;
    picture.crunched.bytes = crunch::CrunchShortest(picture.art);
    picture.crunched.shortest = static_cast<int>(picture.crunched.bytes.size());
  }
  return true;
}

void Report(const crunch::Picture& picture, bool rows = false) {
  std::printf("crunch: %s: %zu bytes (art %d, padding %d)\n", picture.art.name.c_str(), picture.crunched.bytes.size(),
              picture.crunched.shortest, picture.crunched.padding);
  if (!rows) return;
  // Bytes up to and including each new-line code (operands never equal it).
  int row = picture.art.StartRow();
  size_t line_start = 0;
  for (size_t i = 0; i < picture.crunched.bytes.size(); ++i)
    if (picture.crunched.bytes[i] == 0x18) {
      std::printf("  row %2d: %zu\n", row++, i + 1 - line_start);
      line_start = i + 1;
    }
}

// "7" or "3-17".
bool ParseRange(const std::string& word, int& first, int& last) {
  const int read = std::sscanf(word.c_str(), "%d-%d", &first, &last);
  if (read == 1) last = first;
  return read >= 1;
}

void PutCell(int row, int column, uint8_t character, uint8_t attribute) {
  if (row < 1 || row > 25 || column < 1 || column > 80) return;
  const int at = (row - 1) * device::kRowBytes + (column - 1) * 2;
  device::VideoMemory()[at] = character;
  device::VideoMemory()[at + 1] = attribute;
}

int Preview(int argc, char** argv) {
  if (argc < 4) return Usage();
  device::PowerOn();
  bool rows = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rows") {
      rows = true;
    } else if (arg == "--blank" && i + 2 < argc) {
      int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
      if (!ParseRange(argv[i + 1], r0, r1) || !ParseRange(argv[i + 2], c0, c1)) return Usage();
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) PutCell(r, c, 0x20, 0x07);
      i += 2;
    } else if (arg == "--write" && i + 4 < argc) {
      const int row = std::atoi(argv[i + 1]);
      int column = std::atoi(argv[i + 2]);
      const auto attribute = static_cast<uint8_t>(std::strtol(argv[i + 3], nullptr, 16));
      const std::string text = argv[i + 4];
      for (size_t pos = 0; pos < text.size();) {
        const int code = device::UnicodeToCp437(device::DecodeUtf8(text, pos));
        PutCell(row, column++, static_cast<uint8_t>(code < 0 ? '?' : code), attribute);
      }
      i += 4;
    } else {
      crunch::Picture picture;
      if (!Load(arg, false, picture)) return 1;
      screens::DrawScreenImage(picture.crunched.bytes.data(), static_cast<uint16_t>(picture.art.offset),
                               static_cast<uint16_t>(picture.crunched.bytes.size()));
      Report(picture, rows);
    }
  }
  std::string error;
  if (!crunch::WritePreview(argv[2], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

int Icon(int argc, char** argv) {
  if (argc != 9) return Usage();
  const int size = std::atoi(argv[3]);
  std::array<crunch::CellBox, 3> letters;
  int first_row = 0, last_row = 0;
  if (!ParseRange(argv[4], first_row, last_row) || first_row < 1 || last_row > 25 || first_row > last_row)
    return Usage();
  for (size_t i = 0; i < letters.size(); ++i) {
    crunch::CellBox& box = letters[i];
    box.first_row = first_row;
    box.last_row = last_row;
    if (!ParseRange(argv[5 + i], box.first_column, box.last_column) || box.first_column < 1 ||
        box.last_column > 80 || box.first_column > box.last_column)
      return Usage();
  }
  if (letters[1].first_column <= letters[0].last_column) return Usage();
  device::PowerOn();
  crunch::Picture picture;
  if (!Load(argv[8], true, picture)) return 1;
  screens::DrawScreenImage(picture.crunched.bytes.data(), static_cast<uint16_t>(picture.art.offset),
                           static_cast<uint16_t>(picture.crunched.bytes.size()));
  const crunch::Square square = crunch::LettersOnTile(crunch::RenderPage(), letters);
  if (size < 1 || size > square.side) {
    std::fprintf(stderr, "crunch: an icon of %s pixels: the letters make a square of %d\n", argv[3], square.side);
    return 2;
  }
  std::string error;
  if (!host::WritePngWithAlpha(argv[2], crunch::ScaleDown(square, size), size, size, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  if (mode == "--preview") return Preview(argc, argv);
  if (mode == "--icon") return Icon(argc, argv);
  if (mode != "--output" && mode != "--check") return Usage();
  int first = mode == "--output" ? 3 : 2;
  const bool rows = mode == "--check" && std::string(argv[first]) == "--rows";
  if (rows) ++first;
  if (argc <= first) return Usage();
  std::vector<crunch::Picture> pictures;
  bool ok = true;
  for (int i = first; i < argc; ++i) {
    crunch::Picture picture;
    if (Load(argv[i], true, picture)) {
      Report(picture, rows);
      pictures.push_back(picture);
    } else {
      ok = false;
    }
  }
  if (!ok) return 1;
  if (mode == "--output") {
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << crunch::GeneratedSource(pictures);
    if (!out) {
      std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
