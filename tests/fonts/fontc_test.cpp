// The font compiler: it refuses a malformed glyph source saying where the fault is, reads
// the console font from PSF1 or PSF2, plain or compressed, and refuses a console font that
// is not default8x16's glyphs in code page 437 order, naming the package to install.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "device/cp437.h"
#include "tools/fontc/psf.h"

namespace {

// Runs the font compiler binary through a shell and judges it by its exit status, its merged
// output and the arrays it generates. The installed console font is read once and taken apart, and
// a table of cases rebuilds it as other good or broken PSF files. Output made from the untouched
// font is the reference that each good variant must reproduce byte for byte, while a broken one
// must be refused with its own message and leave no adapter file. A second table feeds malformed
// glyph sources to the compiler in both roles, standard and program, and checks the reported
// position.
struct ToolRun {
  // Stays -1 when the pipe cannot be opened and becomes -1 when the shell does not exit normally.
  // The tests expect 0 or 1, so neither case can pass for a refusal.
  int status = -1;
  std::string output;
};

ToolRun Fontc(const std::string& arguments) {
  ToolRun run;
  // The arguments reach the shell unquoted, so paths must hold no spaces or shell characters.
  // Joining stderr to stdout lets one string serve for checking messages and for checking silence.
  const std::string command = std::string(KOV_FONTC) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  // pclose waits for the child and gives a wait status, not an exit code, hence the WIFEXITED and
  // WEXITSTATUS step.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string kStandard = std::string(KOV_FONT_SOURCES) + "/vga.glyphs";
const std::string kProgram = std::string(KOV_FONT_SOURCES) + "/program.glyphs";
std::string Fixture(const std::string& name) { return std::string(KOV_FONT_FIXTURES) + "/" + name; }

// The same checksum goes with altered fonts too. The good variants differ as files but share their
// glyphs, so they still match it.
std::string ConsoleFont(const std::string& path) {
  return "--console-font " + path + " --console-font-crc32 " + KOV_CONSOLE_FONT_CRC32;
}

// mkdtemp replaces the six X's in place, so pattern holds the real name afterwards. An empty
// result means failure, and the caller must check for it.
std::string TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fontc-test-XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are written out
// before the compiler is started on the file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The 4096 bytes of a generated font, from its "0xNN," initialisers.
std::string FontBytes(const std::string& path) {
  std::ifstream in(path);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string bytes;
  // Only two-digit values followed by a comma count: "0xB3," gives the byte B3h, while "0x1234,"
  // has '3' at the fifth place and is skipped. The size check keeps text[at + 4] inside the
  // string.
  for (size_t at = text.find("0x"); at != std::string::npos && at + 5 <= text.size(); at = text.find("0x", at + 1))
    if (text[at + 4] == ',') bytes += static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16));
  return bytes;
}

// default8x16 taken apart, to build other files from its glyphs and table.
struct ConsoleFontParts {
  std::vector<uint8_t> file;  // as installed (gzip)
  std::vector<uint8_t> psf1;  // inflated
  fontc::PsfFont font;
};

const ConsoleFontParts& Real() {
  // Built on the first call and shared by later ones. A read or parse error is recorded as a test
  // failure, but the parts are still returned as far as they got.
  static const ConsoleFontParts parts = [] {
    ConsoleFontParts p;
    std::string error;
    p.file = ReadBytes(KOV_CONSOLE_FONT);
    if (!fontc::ReadPossiblyCompressed(KOV_CONSOLE_FONT, p.psf1, error) || !fontc::ParsePsf(p.psf1, p.font, error))
      ADD_FAILURE() << error;
    return p;
  }();
  return parts;
}

// Low byte first: 256 becomes 00 01 00 00.
void Le32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> Psf2(uint32_t count, uint32_t bytes_per_glyph, uint32_t height, bool table) {
  std::vector<uint8_t> out = {0x72, 0xB5, 0x4A, 0x86};
  // After the four magic bytes come version, header size, flags, glyph count, bytes per glyph,
  // height and width. Seven words and the magic make the 32 bytes that the header size states.
  for (uint32_t value : {0u, 32u, table ? 1u : 0u, count, bytes_per_glyph, height, 8u}) Le32(out, value);
  const auto& glyphs = Real().font.glyphs;
  // Glyphs are copied as one run, 128 * 16 = 2048 bytes for half the font; the minimum stops the
  // copy at the end of the real glyphs.
  out.insert(out.end(), glyphs.begin(), glyphs.begin() + std::min<size_t>(count * bytes_per_glyph, glyphs.size()));
  if (table) {
    for (uint32_t code = 0; code < count; ++code) {
      std::string utf8;
      for (char32_t c : Real().font.map[code]) device::AppendUtf8(utf8, c);
      out.insert(out.end(), utf8.begin(), utf8.end());
      // FFh never occurs in UTF-8, so it can end a glyph's list of characters.
      out.push_back(0xFF);
    }
  }
  return out;
}

std::vector<uint8_t> Psf1WithoutTable() {
  std::vector<uint8_t> out(Real().psf1.begin(), Real().psf1.begin() + 4 + 4096);
  // Clearing the mode byte drops the table flag, which must agree with the table having been left
  // off.
  out[2] = 0;
  return out;
}

std::vector<uint8_t> Psf1With512Glyphs() {
  std::vector<uint8_t> out(Real().psf1.begin(), Real().psf1.begin() + 4 + 4096);
  out[2] |= 0x01;
  // The table follows all the glyphs, so the 256 blank ones go in before it. Each then needs an
  // entry of its own, here just the FFFFh terminator.
  out.insert(out.end(), 256 * 16, 0x00);
  out.insert(out.end(), Real().psf1.begin() + 4 + 4096, Real().psf1.end());
  for (int i = 0; i < 256; ++i) out.insert(out.end(), {0xFF, 0xFF});
  return out;
}

// The PSF1 table's entry of a glyph starts after the previous glyph's FFFFh.
size_t Psf1TableEntry(const std::vector<uint8_t>& psf1, int code) {
  // Entries are 16-bit units, so the scan moves two bytes at a time. Code 0 returns 4100 at once;
  // the table must hold at least as many terminators as the code asked for.
  size_t at = 4 + 4096;
  for (int seen = 0; seen < code; at += 2)
    if (psf1[at] == 0xFF && psf1[at + 1] == 0xFF) ++seen;
  return at;
}

struct ConsoleFontCase {
  const char* name;
  // A function, so the real font is read when the test runs and not while the static table is
  // being built.
  std::function<std::vector<uint8_t>()> make;
  const char* message;  // "" when the file is good
};

const ConsoleFontCase kConsoleFonts[] = {
    {"plain PSF1", [] { return Real().psf1; }, ""},
    {"PSF2 with a UTF-8 table", [] { return Psf2(256, 16, 16, true); }, ""},
    {"PSF1 without a table", Psf1WithoutTable, ""},
    {"PSF1 of 512 glyphs", Psf1With512Glyphs, ""},
    {"not a font", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}; }, "is not a PSF font"},
    {"gzip cut short", [] { return std::vector<uint8_t>(Real().file.begin(), Real().file.begin() + 600); },
     "cannot be read"},
    {"glyphs cut short", [] { return std::vector<uint8_t>(Real().psf1.begin(), Real().psf1.begin() + 2000); },
     "ends inside its 256 glyphs"},
    {"table cut short", [] { return std::vector<uint8_t>(Real().psf1.begin(), Real().psf1.end() - 40); },
     "Unicode table ends before the list of glyph"},
    {"8x14 glyphs",
     [] {
       // All 256 * 14 glyph bytes are present, which leaves the height as the reason for refusal.
       std::vector<uint8_t> out = {0x36, 0x04, 0x00, 14};
       out.insert(out.end(), 256 * 14, 0x18);
       return out;
     },
     "its glyphs are 8x14, not 8x16"},
    {"PSF2 of 128 glyphs", [] { return Psf2(128, 16, 16, false); }, "it has 128 glyphs, fewer than 256"},
    {"PSF2 glyph size at odds with its height", [] { return Psf2(256, 16, 14, false); }, "PSF2 header is not a font's"},
    {"table not in code page order",
     [] {
       std::vector<uint8_t> out = Real().psf1;
       // Swaps the low bytes of the first character in each entry, so 41h lists U+0042. The glyphs
       // stay as they were, so their checksum cannot be what refuses this file.
       std::swap(out[Psf1TableEntry(out, 0x41)], out[Psf1TableEntry(out, 0x42)]);  // A and B change places
       return out;
     },
     "not in code page 437 order: glyph 41h stands for U+0042, not U+0041"},
    {"other glyphs",
     [] {
       std::vector<uint8_t> out = Real().psf1;
       // Row 5 of glyph B3h, at 4 + 179 * 16 + 5 = 2873. The table stays in order, so the checksum
       // has to catch the change.
       out[4 + 0xB3 * 16 + 5] = 0x10;
       return out;
     },
     "its glyphs are not the expected ones (CRC-32"},
};

TEST(Fontc, ReadsTheConsoleFontInEveryFormAndRefusesAWrongOne) {
  const std::string dir = TempDirectory();
  ASSERT_FALSE(dir.empty());
  const std::string out = " --adapter-out " + dir + "/adapter.cpp --program-out " + dir + "/program.cpp";
  const std::string sources = " --standard " + kStandard + " --program " + kProgram;
  ASSERT_EQ(Fontc(ConsoleFont(KOV_CONSOLE_FONT) + sources + out).status, 0);
  const std::string adapter = FontBytes(dir + "/adapter.cpp"), program = FontBytes(dir + "/program.cpp");
  // Guards the comparisons below: if nothing were extracted, two empty strings would compare
  // equal.
  ASSERT_EQ(adapter.size(), 4096u);

  for (const ConsoleFontCase& font : kConsoleFonts) {
    const std::string path = dir + "/console.psf";
    WriteBytes(path, font.make());
    // Without this, an earlier run's file could pass for this run's output, or make a refusal look
    // as if it had written one.
    std::filesystem::remove(dir + "/adapter.cpp");
    const ToolRun run = Fontc(ConsoleFont(path) + sources + out);
    if (*font.message == '\0') {
      EXPECT_EQ(run.status, 0) << font.name << ": " << run.output;
      EXPECT_EQ(FontBytes(dir + "/adapter.cpp"), adapter) << font.name;
      EXPECT_EQ(FontBytes(dir + "/program.cpp"), program) << font.name;
    } else {
      EXPECT_EQ(run.status, 1) << font.name;
      EXPECT_NE(run.output.find(path + ": "), std::string::npos) << font.name << ": " << run.output;
      EXPECT_NE(run.output.find(font.message), std::string::npos) << font.name << ": " << run.output;
      EXPECT_NE(run.output.find("Debian's console-data package"), std::string::npos) << font.name;
      EXPECT_FALSE(std::filesystem::exists(dir + "/adapter.cpp")) << font.name;
    }
  }
  const ToolRun missing = Fontc(ConsoleFont(dir + "/none.psf.gz") + sources + out);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find(dir + "/none.psf.gz: No such file or directory"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("apt-get install console-data"), std::string::npos) << missing.output;
  std::filesystem::remove_all(dir);
}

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
    for (const char* as : {"--standard ", "--program "}) {
      // The fixture takes one role while the real source fills the other, so the fault must be
      // found whichever option names the file.
      const std::string standard = std::string(as) == "--standard " ? Fixture(bad.fixture) : kStandard;
      const std::string program = std::string(as) == "--program " ? Fixture(bad.fixture) : kProgram;
      const ToolRun run =
          Fontc(ConsoleFont(KOV_CONSOLE_FONT) + " --standard " + standard + " --program " + program);
      EXPECT_EQ(run.status, 1) << bad.fixture << ": " << run.output;
      EXPECT_NE(run.output.find(Fixture(bad.fixture) + bad.where), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(bad.message), std::string::npos) << run.output;
    }
  }
}

// With no output options the run must still succeed, and stay silent on both stdout and stderr.
TEST(Fontc, AcceptsTheRealSourcesAndWritesNothingItWasNotAskedFor) {
  const ToolRun run = Fontc(ConsoleFont(KOV_CONSOLE_FONT) + " --standard " + kStandard + " --program " + kProgram);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
}

}  // namespace
