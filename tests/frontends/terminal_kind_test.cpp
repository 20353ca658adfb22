#include "host/terminal/kind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "device/cp437.h"
#include "host/terminal/terminfo.h"
#include "tests/support/run_headless.h"

namespace {

using host::ColourDepth;

TEST(TerminalKind, EachTerminalGetsWhatItCanShow) {
  struct Case {
    const char* term;
    bool places_cursor;
    ColourDepth most_colours;
    bool queries;  // and synchronized output and cursor shapes
  };
  const Case cases[] = {
      {"xterm", true, ColourDepth::kTrueColour, true},
      {"tmux-256color", true, ColourDepth::kTrueColour, true},
      {"no-such-terminal", true, ColourDepth::kTrueColour, true},  // not known: taken as ANSI
      {"linux", true, ColourDepth::k16, false},
      {"vt100", true, ColourDepth::k8, false},
      {"vt220", true, ColourDepth::k8, false},
      {"dumb", false, ColourDepth::kTrueColour, true},
      {"", false, ColourDepth::kTrueColour, true},
      {nullptr, false, ColourDepth::kTrueColour, true},
  };
  for (const Case& c : cases) {
    const char* name = c.term ? c.term : "(unset)";
    const host::TerminalAbilities a = host::AbilitiesOf(c.term);
    EXPECT_EQ(a.places_cursor, c.places_cursor) << name;
    if (!c.places_cursor) continue;
    EXPECT_EQ(a.most_colours, c.most_colours) << name;
    EXPECT_EQ(a.queries, c.queries) << name;
    EXPECT_EQ(a.synchronized, c.queries) << name;
    EXPECT_EQ(a.cursor_shape, c.queries) << name;
    EXPECT_EQ(a.console_font, std::string(name) == "linux") << name;
  }
}

// The characters of a font made of some code page 437 codes.
std::vector<char32_t> Font(const std::vector<int>& codes) {
  std::vector<char32_t> font;
  for (int c = 0x20; c < 0x7F; ++c) font.push_back(static_cast<char32_t>(c));  // ASCII, always there
  for (int code : codes) font.push_back(device::Cp437ToUnicode(static_cast<uint8_t>(code)));
  return font;
}

TEST(TerminalKind, LineDrawingFallsBackToWhatTheConsoleFontHas) {
  struct Case {
    const char* what;
    std::vector<int> font;
    std::vector<std::pair<int, int>> shown;  // code, shown as
  };
  const Case cases[] = {
      {"every glyph", [] {
         std::vector<int> all;
         for (int c = 0x80; c < 0x100; ++c) all.push_back(c);
         return all;
       }(),
       {{0xC9, 0xC9}, {0xB0, 0xB0}, {0x82, 0x82}}},
      {"single lines only", {0xB3, 0xB4, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xD9, 0xDA},
       {{0xCD, 0xC4}, {0xBA, 0xB3}, {0xC9, 0xDA}, {0xBC, 0xD9}, {0xD8, 0xC5}, {0xB5, 0xB4}, {0xC4, 0xC4}}},
      {"no line drawing", {}, {{0xCD, '-'}, {0xB3, '|'}, {0xC9, '+'}, {0xC5, '+'}, {0xB0, '#'}, {0xDC, '#'}}},
      {"the middle shade and the full block", {0xB1, 0xDB}, {{0xB0, 0xB1}, {0xB2, 0xB1}, {0xDC, 0xDB}, {0xDF, 0xDB}}},
  };
  for (const Case& c : cases) {
    const auto glyphs = host::GlyphsForFont(Font(c.font));
    for (const auto& [code, shown] : c.shown) EXPECT_EQ(glyphs[static_cast<size_t>(code)], shown) << c.what << " " << std::hex << code;
    EXPECT_EQ(glyphs['A'], 'A') << c.what;
  }
  const auto unknown = host::GlyphsForFont({});  // no font known: every glyph as it is
  for (int code = 0; code < 256; ++code) EXPECT_EQ(unknown[static_cast<size_t>(code)], code);
}

TEST(TerminalKind, EightColoursShowTheBrightOnesInBold) {
  EXPECT_EQ(host::ColourParameters(0x55FF55, ColourDepth::k8, false), "1;32");
  EXPECT_EQ(host::ColourParameters(0x00AA00, ColourDepth::k8, false), "22;32");
  EXPECT_EQ(host::ColourParameters(0x55FF55, ColourDepth::k8, true), "42");
  EXPECT_EQ(host::ColourParameters(0x0000AA, ColourDepth::k8, true), "44");
}

}  // namespace

namespace {

// A compiled terminfo entry: names, 3 booleans, 2 numbers (16 or 32 bits), 12 strings of
// which cursor_address (the 11th) is there or not.
std::string CompiledEntry(bool wide_numbers, bool cursor_address) {
  std::string entry;
  const auto put16 = [&](int v) {
    entry += static_cast<char>(v & 0xFF);
    entry += static_cast<char>((v >> 8) & 0xFF);
  };
  const std::string names = "fake|a made-up terminal";
  put16(wide_numbers ? 01036 : 0432);
  put16(static_cast<int>(names.size()) + 1);
  put16(3);   // booleans
  put16(2);   // numbers
  put16(12);  // strings
  put16(4);   // string table: "\033[H\0" wherever given
  entry += names + '\0';
  entry += std::string(3, '\1');
  if (entry.size() % 2) entry += '\0';
  for (int n = 0; n < 2; ++n) {
    put16(80);
    if (wide_numbers) put16(0);
  }
  for (int s = 0; s < 12; ++s) put16(s == 10 && cursor_address ? 0 : -1);
  entry += std::string("\x1b[H") + '\0';
  return entry;
}

}  // namespace

TEST(TerminalKind, TerminfoTellsWhetherTheCursorCanBePlaced) {
  EXPECT_EQ(host::CursorAddressingOf("xterm"), host::CursorAddressing::kYes);
  EXPECT_EQ(host::CursorAddressingOf("dumb"), host::CursorAddressing::kNo);
  EXPECT_EQ(host::CursorAddressingOf("no-such-terminal"), host::CursorAddressing::kUnknown);
  EXPECT_EQ(host::CursorAddressingOf("../../etc/passwd"), host::CursorAddressing::kUnknown);
  const std::string dir = testing_support::MakeTempDirectory("terminfo");
  std::filesystem::create_directories(dir + "/f");
  const char* old = std::getenv("TERMINFO");
  const std::string saved = old ? old : "";
  setenv("TERMINFO", dir.c_str(), 1);
  for (const bool wide : {false, true}) {
    for (const bool cup : {false, true}) {
      std::ofstream(dir + "/f/fake", std::ios::binary) << CompiledEntry(wide, cup);
      EXPECT_EQ(host::CursorAddressingOf("fake"), cup ? host::CursorAddressing::kYes : host::CursorAddressing::kNo)
          << (wide ? "32-bit" : "16-bit") << " numbers";
      EXPECT_EQ(host::AbilitiesOf("fake").places_cursor, cup);
    }
  }
  if (old) setenv("TERMINFO", saved.c_str(), 1);
  else unsetenv("TERMINFO");
}
