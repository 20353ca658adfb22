// The picture cruncher: its rule messages on small broken sources, its shortest
// encodings, and a round trip through the program's decoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "device/display.h"
#include "device/machine.h"
#include "screens/decoder.h"
#include "tools/crunch/art.h"
#include "tools/crunch/cruncher.h"

namespace {

// Everything the cruncher says about a source: parse error, rule breaks, length problem.
std::string Problems(const std::string& source) {
  crunch::Art art;
  std::string error;
  if (!crunch::ParseArt(source, "fixture.art", art, error)) return error;
  std::string out;
  for (const std::string& problem : crunch::CheckArt(art)) out += problem + "\n";
  crunch::Crunched crunched;
  if (!crunch::CrunchToLength(art, crunched, error)) out += error + "\n";
  return out;
}

// A one-row picture "AB" in light grey: 07h 'A' 'B', then 25 new lines = 28 bytes.
std::string Tiny(const std::string& header, const std::string& text = "AB", const std::string& fg = "77") {
  return "image Tiny\noffset 0\nrows 1\n" + header + "\n[text]\n" + text + "\n[fg]\n" + fg + "\n";
}

struct BrokenCase {
  const char* what;
  std::string source;
  const char* message;
};

TEST(CrunchRules, NameTheFileLineRowAndColumnOfEachBrokenRule) {
  const BrokenCase cases[] = {
      {"too long for its length", Tiny("length 20"), "fixture.art: Tiny: the picture needs 28 bytes, 8 more than its length 20"},
      {"too much padding", Tiny("length 40"), "needs only 28 of its 40 bytes; 12 would be padding (at most 8)"},
      {"padding limit", Tiny("length 30\nmax-padding 1"), "2 would be padding (at most 1)"},
      {"listed row unwritten", Tiny("length 28\nrows 2"), "fixture.art:5: row 2, column 1: row is listed in \"rows\" but writes nothing"},
      {"unlisted row written", "image T\noffset 0\nlength 28\nrows 2\n[text]\nAB\n[fg]\n77\n",
       "fixture.art:8: row 1, column 1: writes a row the picture must leave alone"},
      {"gap in a line", Tiny("length 28", "A B", "7-7"),
       "fixture.art:8: row 1, column 3: written after a cell left alone at column 2"},
      {"cell to leave alone", Tiny("length 28\nleave 1 2-5"),
       "fixture.art:9: row 1, column 2: writes a cell it must leave alone (rule on line 5)"},
      {"text out of place", Tiny("length 28\ntext 1 1 \"AC\""),
       "fixture.art:7: row 1, column 2: the text \"AC\" must stand from column 1; the picture has \"AB\""},
      {"text beyond the line", Tiny("length 28\ntext 1 2 \"BC\""), "row 1, column 3: the text \"BC\" must stand from column 2"},
      {"blank in the wrong colour", Tiny("length 29\nblank 1 3 attr 0F", "AB ", "777"),
       "row 1, column 3: the blank must have attribute 0F (rule on line 5)"},
      {"blank missing", Tiny("length 28\nblank 1 2-3"), "row 1, column 2: must be blank, holds \"B\""},
      {"character left out", Tiny("length 28", "ABC", "77"),
       "fixture.art:6: row 1, column 3: a character in a cell the picture does not write"},
      {"line off the destination", "image T\noffset 40\nlength 28\nrows 1\n[text]\nAB\n[fg]\n77\n",
       "row 1, column 1: a line must start at the destination column 21"},
      {"outside its columns", Tiny("length 28\ncolumns 1-1"), "row 1, column 2: written outside columns 1-1"},
      {"bad colour", Tiny("length 28", "AB", "7G"), "fixture.art:8: row 1, column 2: expected a colour 0-9, A-F, ? or -"},
      {"glyph that reads as a new line", Tiny("length 28", "↑", "7"), "row 1, column 1: glyph 18h cannot be stored"},
      {"unknown header word", "colour 7\n", "fixture.art:1: unknown header word \"colour\""},
      {"header incomplete", "image T\nlength 28\n[text]\nA\n[fg]\n7\n",
       "fixture.art: the header needs \"image\", \"length\", \"offset\" and \"rows\""},
      {"odd offset", "offset 41\n", "fixture.art:1: the offset must be even"},
      {"row too wide", Tiny("length 28", std::string(81, 'x')), "fixture.art:6: row 1 has 81 cells, more than 80"},
  };
  for (const BrokenCase& c : cases) {
    const std::string problems = Problems(c.source);
    EXPECT_NE(problems.find(c.message), std::string::npos) << c.what << ":\n" << problems;
  }
}

TEST(CrunchRules, AValidSourceHasNoProblemsAndPadsBeforeTheLastNewLine) {
  EXPECT_EQ(Problems(Tiny("length 28\ntext 1 1 \"AB\"\nleave 2-25 1-80")), "");
  crunch::Art art;
  std::string error;
  ASSERT_TRUE(crunch::ParseArt(Tiny("length 31"), "fixture.art", art, error)) << error;
  crunch::Crunched crunched;
  ASSERT_TRUE(crunch::CrunchToLength(art, crunched, error)) << error;
  EXPECT_EQ(crunched.shortest, 28);
  EXPECT_EQ(crunched.padding, 3);
  ASSERT_EQ(crunched.bytes.size(), 31u);
  EXPECT_EQ(std::vector<uint8_t>(crunched.bytes.end() - 5, crunched.bytes.end()),
            (std::vector<uint8_t>{0x18, 0x1C, 0x1C, 0x1C, 0x18}));
}

struct EncodingCase {
  const char* what;
  std::string layers;  // [text], [fg] and [bg] sections
  std::vector<uint8_t> first_line;  // the one shortest first line, or empty where several tie
  size_t first_line_length = 0;
};

TEST(CrunchShortest, ChoosesTheCheapestCodes) {
  const EncodingCase cases[] = {
      {"literals", "[text]\nAB\n[fg]\n77\n", {0x07, 'A', 'B', 0x18}},
      {"a run beats four literals", "[text]\nxxxx\n[fg]\n7777\n", {0x07, 0x1A, 0x03, 'x', 0x18}},
      {"blanks of any colour need no colour code", "[text]\n   \n[fg]\n???\n", {0x19, 0x02, 0x18}},
      {"a control glyph is a run of one", "[text]\n☺\n[fg]\n7\n", {0x07, 0x1A, 0x00, 0x01, 0x18}},
      {"blink, background and foreground", "[text]\nx\n[fg]\nF\n[bg]\n9\n", {0x1B, 0x11, 0x0F, 'x', 0x18}},
      {"a blank in any colour needs no code of its own", "[text]\nA B\n[fg]\n7?F\n", {}, 6},
      {"long blank runs split at 256", "[text]\n" + std::string(80, ' ') + "\n[fg]\n" + std::string(80, '?') + "\n",
       {0x19, 0x4F, 0x18}},
      {"the attribute carries into the next line", "[text]\nA\nB\n[fg]\n7\n7\n", {0x07, 'A', 0x18}},
      {"no run count of 24: a run of 24 and a literal", "[text]\n" + std::string(25, '=') + "\n[fg]\n" +
       std::string(25, '7') + "\n", {}, 6},
  };
  for (const EncodingCase& c : cases) {
    crunch::Art art;
    std::string error;
    ASSERT_TRUE(crunch::ParseArt("image T\nlength 0\noffset 0\nrows 1-25\n" + c.layers, "fixture.art", art, error))
        << error;
    const std::vector<uint8_t> bytes = crunch::CrunchShortest(art);
    const size_t line_end = static_cast<size_t>(std::find(bytes.begin(), bytes.end(), 0x18) - bytes.begin()) + 1;
    const std::vector<uint8_t> first_line(bytes.begin(), bytes.begin() + static_cast<long>(line_end));
    if (c.first_line.empty()) {
      EXPECT_EQ(first_line.size(), c.first_line_length) << c.what;
    } else {
      EXPECT_EQ(first_line, c.first_line) << c.what;
    }
  }
}

// Random pictures crunched and drawn by the program's decoder come out cell for cell,
// "any" colours aside, and leave every cell they do not write alone.
TEST(CrunchShortest, RoundTripsThroughTheDecoder) {
  std::mt19937 random(20240611);
  const uint8_t characters[] = {0x20, 0x20, 'A', 0xDB, 0xB0, 0x01, 0xFA, 0x1A};
  for (int trial = 0; trial < 40; ++trial) {
    crunch::Art art;
    art.name = "T";
    art.offset = trial % 2 == 0 ? 0 : 40;
    const int start = art.StartColumn();
    for (int row = 1; row <= crunch::kRows; ++row) {
      const int width = static_cast<int>(random() % static_cast<unsigned>(82 - start));
      crunch::Cell previous;
      for (int column = start; column < start + width; ++column) {
        crunch::Cell cell;
        cell.written = true;
        if (column > start && random() % 3 != 0) {
          cell = previous;  // runs
        } else {
          cell.character = characters[random() % std::size(characters)];
          cell.foreground = random() % 4 == 0 ? crunch::kAny : static_cast<int>(random() % 16);
          cell.background = random() % 4 == 0 ? crunch::kAny : static_cast<int>(random() % 16);
        }
        art.cells[row - 1][column - 1] = previous = cell;
      }
    }
    const std::vector<uint8_t> bytes = crunch::CrunchShortest(art);
    device::PowerOn();
    device::VideoRam& memory = device::VideoMemory();
    for (size_t i = 0; i < 4000; i += 2) memory[i] = 0x7F, memory[i + 1] = 0xB3;
    screens::DrawScreenImage(bytes.data(), static_cast<uint16_t>(art.offset), static_cast<uint16_t>(bytes.size()));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x18), 25) << "trial " << trial;
    for (int row = 1; row <= crunch::kRows; ++row)
      for (int column = 1; column <= crunch::kColumns; ++column) {
        const crunch::Cell& cell = art.At(row, column);
        const size_t at = static_cast<size_t>((row - 1) * 160 + (column - 1) * 2);
        const uint8_t attribute = memory[at + 1];
        if (!cell.written) {
          ASSERT_EQ(memory[at], 0x7F) << "trial " << trial << " row " << row << " column " << column;
          continue;
        }
        ASSERT_EQ(memory[at], cell.character) << "trial " << trial << " row " << row << " column " << column;
        if (cell.foreground != crunch::kAny) {
          ASSERT_EQ(attribute & 15, cell.foreground);
        }
        if (cell.background != crunch::kAny) {
          ASSERT_EQ(attribute >> 4, cell.background);
        }
      }
  }
}

// The build runs the tool: a broken source stops it with the message and no output file.
TEST(CrunchTool, FailsTheBuildOnABrokenSourceAndWritesNothing) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kov_crunch_test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path good = dir / "good.art", bad = dir / "bad.art", out = dir / "out.cpp";
  std::ofstream(good) << Tiny("length 28");
  std::ofstream(bad) << Tiny("length 28\ntext 1 1 \"AC\"");
  std::filesystem::remove(out);

  auto run = [&](const std::filesystem::path& art, std::string& output) {
    const std::string command =
        std::string(KOV_CRUNCH_BINARY) + " --output " + out.string() + " " + art.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    return pipe == nullptr ? -1 : pclose(pipe);
  };
  std::string output;
  EXPECT_NE(run(bad, output), 0);
  EXPECT_NE(output.find("bad.art:7: row 1, column 2: the text \"AC\""), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(out));

  output.clear();
  EXPECT_EQ(run(good, output), 0) << output;
  EXPECT_NE(output.find("Tiny: 28 bytes (art 28, padding 0)"), std::string::npos) << output;
  std::ifstream generated(out);
  const std::string text((std::istreambuf_iterator<char>(generated)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("do not edit"), std::string::npos);
  EXPECT_NE(text.find("const std::array<uint8_t, 28> Tiny = {"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
