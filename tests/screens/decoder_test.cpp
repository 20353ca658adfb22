#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/display.h"
#include "device/machine.h"
#include "screens/decoder.h"

namespace {

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::PowerOn();
    // A marker in every cell shows what the decoder wrote and what it left alone.
    for (size_t i = 0; i < device::VideoMemory().size(); i += 2) {
      device::VideoMemory()[i] = '#';
      device::VideoMemory()[i + 1] = 0x5A;
    }
  }
  void Draw(const std::vector<uint8_t>& image, uint16_t destination = 0) {
    screens::DrawScreenImage(image.data(), destination, static_cast<uint16_t>(image.size()));
  }
  static uint8_t Char(int offset) { return device::VideoMemory()[static_cast<size_t>(offset)]; }
  static uint8_t Attr(int offset) { return device::VideoMemory()[static_cast<size_t>(offset) + 1]; }
  // Characters of count cells from a byte offset.
  static std::string Cells(int offset, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(Char(offset + 2 * i));
    return s;
  }
};

TEST_F(DecoderTest, CodesAndRuns) {
  struct Case {
    std::vector<uint8_t> image;
    std::string cells;  // from offset 0
    uint8_t last_attribute;
  };
  const Case cases[] = {
      {{}, "###", 0x5A},
      {{'A', 'B'}, "AB#", 0x00},                            // the attribute starts at 00h
      {{0x1A, 0x00, 0x41}, "A#", 0x00},                      // a run of one
      {{0x0E, 0x1A, 0x04, 0x18}, "\x18\x18\x18\x18\x18#", 0x0E},  // 18h as a character, no new line
      {{0x1A, 0x02, 0x05}, "\x05\x05\x05#", 0x00},           // low codes drawn as glyphs
      {{0x0F, 0x14, 'x'}, "x#", 0x4F},
      {{0x0F, 0x14, 0x1B, 'x'}, "x#", 0xCF},
      {{0x0F, 0x14, 0x1B, 0x1B, 'x'}, "x#", 0x4F},
      {{0x0F, 0x14, 0x1B, 0x09, 'x'}, "x#", 0xC9},          // colour codes keep the blink bit
      {{0x0F, 0x14, 0x09, 'x'}, "x#", 0x49},
      {{0x17, 0x1B, 0x10, 'x'}, "x#", 0x80},                // background keeps blink
      {{'a', 0x1C, 0x1D, 0x1E, 0x1F, 'b'}, "ab#", 0x00},    // ignored codes
      {{0x1A, 0x01}, "#", 0x5A},                            // cut run: not drawn
      {{'z', 0x19}, "z#", 0x00},
  };
  for (const Case& c : cases) {
    SetUp();
    Draw(c.image);
    EXPECT_EQ(Cells(0, static_cast<int>(c.cells.size())), c.cells) << ::testing::PrintToString(c.image);
    const int last = static_cast<int>(c.cells.size() >= 2 ? c.cells.size() - 2 : 0) * 2;
    EXPECT_EQ(Attr(last), c.last_attribute) << ::testing::PrintToString(c.image);
  }
}

TEST_F(DecoderTest, BlankRunOf256) {
  Draw({0x07, 0x19, 0xFF});
  EXPECT_EQ(Cells(0, 256), std::string(256, ' '));
  EXPECT_EQ(Attr(255 * 2), 0x07);
  EXPECT_EQ(Char(256 * 2), '#');
}

TEST_F(DecoderTest, LinesStartRelativeToTheDestination) {
  // At offset 40 (column 21 of row 1) every line begins at column 21, however long the last was.
  Draw({'a', 'b', 'c', 0x18, 'd', 0x18, 0x18, 'e', 0x18}, 40);
  EXPECT_EQ(Cells(40, 4), "abc#");
  EXPECT_EQ(Char(200), 'd');
  EXPECT_EQ(Char(198), '#');
  EXPECT_EQ(Char(360), '#');  // an empty line
  EXPECT_EQ(Char(520), 'e');
  EXPECT_EQ(Char(680), '#');  // the final new line writes nothing
}

TEST_F(DecoderTest, LongLinesRunOnAndCallsDoNotShareAnAttribute) {
  std::vector<uint8_t> image = {0x0C, 0x1A, 99, '='};  // 100 cells: into the next row
  Draw(image, 150);
  EXPECT_EQ(Char(150 + 99 * 2), '=');
  EXPECT_EQ(Attr(150 + 99 * 2), 0x0C);
  Draw({'q'}, 2);
  EXPECT_EQ(Attr(2), 0x00);
}

TEST_F(DecoderTest, NothingPastTheEndOfVideoMemory) {
  Draw({0x19, 0xFF}, 32766);  // the last cell, then nowhere
  EXPECT_EQ(Char(32766), ' ');
}

}  // namespace
