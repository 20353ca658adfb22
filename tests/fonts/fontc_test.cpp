// The glyph compiler refuses a malformed source and says where the fault is.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun Fontc(const std::string& arguments) {
  ToolRun run;
  const std::string command = std::string(KOV_FONTC) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string kStandard = std::string(KOV_FONT_SOURCES) + "/standard.glyphs";
const std::string kProgram = std::string(KOV_FONT_SOURCES) + "/program.glyphs";
std::string Fixture(const std::string& name) { return std::string(KOV_FONT_FIXTURES) + "/" + name; }

struct BadSource {
  const char* fixture;
  const char* where;    // "line:column:" of the fault
  const char* message;  // a piece of what is said about it
};

// Each fixture is given as the program's own glyphs, on top of the real standard set.
const BadSource kBadSources[] = {
    {"too_wide.glyphs", ":10:9: ", "row 7 of glyph 41h is 9 pixels wide"},
    {"too_narrow.glyphs", ":7:7: ", "row 4 of glyph 41h is 6 pixels wide"},
    {"bad_pixel.glyphs", ":12:5: ", "'x' is not a pixel"},
    {"short_glyph.glyphs", ":15:1: ", "glyph 41h (line 2) has 12 rows"},
    {"truncated.glyphs", ":2:1: ", "glyph 41h has 5 rows when the file ends"},
    {"long_glyph.glyphs", ":19:1: ", "glyph 41h (line 2) has more than 16 rows"},
    {"duplicate.glyphs", ":20:7: ", "glyph 41h is already drawn at line 2"},
    {"bad_header.glyphs", ":2:7: ", "expected a glyph header"},
};

TEST(Fontc, RejectsAMalformedGlyphNamingFileLineAndColumn) {
  for (const BadSource& bad : kBadSources) {
    const ToolRun run = Fontc("--standard " + kStandard + " --program " + Fixture(bad.fixture));
    EXPECT_EQ(run.status, 1) << bad.fixture << ": " << run.output;
    EXPECT_NE(run.output.find(Fixture(bad.fixture) + bad.where), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(bad.message), std::string::npos) << run.output;
  }
}

TEST(Fontc, RejectsAStandardSetWithCodesMissing) {
  const ToolRun run = Fontc("--standard " + Fixture("partial_set.glyphs") + " --program " + kProgram);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(Fixture("partial_set.glyphs") + ":18:1: 255 glyph(s) missing"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("00h, 01h, 02h"), std::string::npos) << run.output;
}

TEST(Fontc, AcceptsTheRealSourcesAndWritesNothingItWasNotAskedFor) {
  const ToolRun run = Fontc("--standard " + kStandard + " --program " + kProgram);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
}

}  // namespace
