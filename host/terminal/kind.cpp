#include "host/terminal/kind.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "device/cp437.h"
#include "host/terminal/terminfo.h"

namespace host {

TerminalAbilities AbilitiesOf(const char* term) {
  TerminalAbilities abilities;
  const std::string name = term ? term : "";
  if (name.empty() || name == "dumb" || CursorAddressingOf(name) == CursorAddressing::kNo) {
    abilities.places_cursor = false;
    return abilities;
  }
  const bool linux_console = name == "linux" || name.rfind("linux-", 0) == 0;
  const bool vt = name.size() > 2 && name.rfind("vt", 0) == 0 && std::isdigit(static_cast<unsigned char>(name[2]));
  if (linux_console || vt) {
    // The console's colours are 16 (its bright backgrounds show as the dark ones); a VT's
    // eight with bold for the bright ones. Neither knows the queries, synchronized output
    // or cursor shapes: the console takes some of them for other commands (an OSC prints,
    // DECSCUSR's final q sets the keyboard lights).
    abilities.most_colours = linux_console ? ColourDepth::k16 : ColourDepth::k8;
    abilities.queries = false;
    abilities.synchronized = false;
    abilities.cursor_shape = false;
    abilities.console_font = linux_console;
  }
  return abilities;
}

namespace {

// Line drawing (B3h-DAh) as single lines: each code's single-line look-alike.
constexpr uint8_t kSingleLine[0xDA - 0xB3 + 1] = {
    0xB3, 0xB4, 0xB4, 0xB4, 0xBF, 0xBF, 0xB4, 0xB3, 0xBF, 0xD9, 0xD9, 0xD9, 0xBF,  // B3-BF
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC3, 0xC3, 0xC0, 0xDA, 0xC1, 0xC2, 0xC3,  // C0-CC
    0xC4, 0xC5, 0xC1, 0xC1, 0xC2, 0xC2, 0xC0, 0xC0, 0xDA, 0xDA, 0xC5, 0xC5, 0xD9,  // CD-D9
    0xDA,                                                                          // DA
};

uint8_t AsciiOfLine(uint8_t single) {
  if (single == 0xB3) return '|';
  if (single == 0xC4) return '-';
  return '+';
}

}  // namespace

std::array<uint8_t, 256> GlyphsForFont(const std::vector<char32_t>& font_characters) {
  std::vector<char32_t> font = font_characters;
  std::sort(font.begin(), font.end());
  const auto has = [&](uint8_t code) {
    return std::binary_search(font.begin(), font.end(), device::Cp437ToUnicode(code));
  };
  std::array<uint8_t, 256> glyphs = TerminalStyle::IdentityGlyphs();
  if (font.empty()) return glyphs;  // nothing known: as they are
  for (int code = 0xB3; code <= 0xDA; ++code) {
    const uint8_t c = static_cast<uint8_t>(code);
    if (has(c)) continue;
    const uint8_t single = kSingleLine[code - 0xB3];
    glyphs[c] = has(single) ? single : AsciiOfLine(single);
  }
  // Shades and blocks: the nearest the font has, else #.
  struct Near {
    uint8_t code, first, second, third;
  };
  constexpr Near kNearest[] = {{0xB0, 0xB1, 0xB2, 0xDB}, {0xB1, 0xB2, 0xB0, 0xDB}, {0xB2, 0xB1, 0xDB, 0xB0},
                               {0xDB, 0xB2, 0xB1, 0xB0}, {0xDC, 0xDB, 0xB2, 0xB1}, {0xDD, 0xDB, 0xB2, 0xB1},
                               {0xDE, 0xDB, 0xB2, 0xB1}, {0xDF, 0xDB, 0xB2, 0xB1}};
  for (const Near& n : kNearest) {
    if (has(n.code)) continue;
    glyphs[n.code] = has(n.first) ? n.first : has(n.second) ? n.second : has(n.third) ? n.third : '#';
  }
  return glyphs;
}

}  // namespace host
