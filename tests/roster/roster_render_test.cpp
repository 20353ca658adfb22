// The roster's colouring: black on black up to a line's first space, then by column.
#include <gtest/gtest.h>

#include <string>

#include "device/display.h"
#include "device/short_string.h"
#include "roster/roster_render.h"
#include "roster/roster_table.h"
#include "tests/support/machine_fixture.h"

namespace {

using testing_support::MachineTest;

class RosterRender : public MachineTest {
 protected:
  // Fills video memory with a pattern so that stray writes show.
  void SetUp() override {
    MachineTest::SetUp();
    auto& memory = device::VideoMemory();
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  static std::string RowText(int row) {  // row counted from 1
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(device::VideoMemory()[Offset(row, c)]);
    return text;
  }
  static std::string RowAttributes(int row) {  // one hex digit a cell
    std::string text;
    for (int c = 0; c < 80; ++c) text += "0123456789ABCDEF"[device::VideoMemory()[Offset(row, c) + 1] & 15];
    return text;
  }
  static size_t Offset(int row, int column0) { return static_cast<size_t>((row - 1) * 160 + column0 * 2); }
};

TEST_F(RosterRender, ColouringByCase) {
  struct Case {
    const char* name;
    std::string line;
    std::string attributes;  // the 80 cells' attributes, one hex digit each
  };
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"empty entry", "", std::string(80, '0')},
      {"one space", " ", std::string(80, '8')},
      {"three spaces then a label", "   ABCDE", std::string("888F7") + std::string(75, '8')},
      {"no leading space: black up to the first space", "AB CD", std::string("00" "8F7") + std::string(75, '7')},
      {"length 4 starting with a space: filled white", " abc", std::string("888F") + std::string(76, 'F')},
      {"no space at all", "ABCDEFG", std::string(80, '0')},
      {"80 characters, no fill", " " + std::string(79, 'y'), std::string("888F7") + std::string(75, '8')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roster::RenderRosterLine(60, device::MakeShortString<80>(c.line));
    std::string text = c.line;
    text.resize(80, ' ');
    EXPECT_EQ(RowText(60), text);
    EXPECT_EQ(RowAttributes(60), c.attributes);
  }
}

TEST_F(RosterRender, WritesItsRowOnly) {
  const device::VideoRam before = device::VideoMemory();
  roster::RenderRosterLine(51, device::MakeShortString<80>("   QUiLLi0N"));
  const device::VideoRam& after = device::VideoMemory();
  for (size_t i = 0; i < after.size(); ++i)
    if (i < 8000 || i >= 8160) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
}

TEST_F(RosterRender, HeaderAndFooterTextsAreDarkGreyThroughout) {
  roster::BuildRoster();
  for (int entry : {1, 119}) {
    SCOPED_TRACE(entry);
    roster::RenderRosterLine(static_cast<int16_t>(entry + 50), roster::RosterEntry(entry));
    // Columns 4 and 5 take 15 and 7 by their column alone, but hold spaces there.
    EXPECT_EQ(RowAttributes(entry + 50), std::string("888F7") + std::string(75, '8'));
    EXPECT_EQ(RowText(entry + 50).substr(0, 20), std::string(20, ' '));
  }
  // A content line: its label's first letter white, the second light grey, the rest dark grey.
  roster::RenderRosterLine(58, roster::RosterEntry(8));
  EXPECT_EQ(RowAttributes(58), std::string("888F7") + std::string(75, '8'));
}

}  // namespace
