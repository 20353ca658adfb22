// The help pages through the headless binary: menu item 4, the pages, and back to the menu.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/dumps.h"
#include "tests/support/run_headless.h"

namespace {

using testing_support::DumpCells;
using testing_support::DumpColumns;
using testing_support::DumpLines;
using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;
using testing_support::RunHeadless;




// The text area of the help pages: columns 19-58 of rows 3-17 (1-based), hexadecimal
// attribute pairs in an attribute dump.
std::string AreaAttributes(const std::vector<std::string>& attrs, int row) {
  return attrs[static_cast<size_t>(row - 1)].substr(18 * 2, 40 * 2);
}

TEST(HelpPagesRun, MenuItemFourShowsThePagesAndEnterReturnsToTheMenu) {
  const std::string dir = MakeTempDirectory("help-pages");
  const std::string script =
      "wait:60 text:menu.txt Down Down Down Enter wait:40 text:p1.txt attrs:p1.att "
      "PgDn wait:4 text:p2.txt attrs:p2.att PgUp wait:4 text:p1b.txt attrs:p1b.att "
      "PgDn q wait:4 text:p2q.txt Enter wait:20 text:back.txt "
      "Down Enter wait:200";
  const auto result = RunHeadless({"--keys", script, "--max-frames", "20000"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.standard_error;

  const auto menu = DumpLines(ReadFileText(dir + "/menu.txt"));
  const auto page1 = DumpLines(ReadFileText(dir + "/p1.txt"));
  const auto page1_attrs = DumpLines(ReadFileText(dir + "/p1.att"));
  const auto page2 = DumpLines(ReadFileText(dir + "/p2.txt"));
  const auto page2_attrs = DumpLines(ReadFileText(dir + "/p2.att"));
  ASSERT_EQ(page1.size(), 25u);
  ASSERT_EQ(page2.size(), 25u);
  ASSERT_EQ(page2_attrs.size(), 25u);

  EXPECT_NE(page1, menu);
  for (const auto& line : page2) ASSERT_EQ(DumpCells(line).size(), 80u) << line;
  // Page 2: the counter's "1" (column 21, row 20) is a white "2", so "[1/2]" reads "[2/2]".
  EXPECT_EQ(DumpColumns(page2[19], 20, 1), "2");
  EXPECT_EQ(page2_attrs[19].substr(20 * 2, 2), "0F");
  // Outside the text area and that cell, page 2 is page 1.
  for (int row = 1; row <= 25; ++row) {
    const std::string& one = page1[static_cast<size_t>(row - 1)];
    const std::string& two = page2[static_cast<size_t>(row - 1)];
    if (row >= 3 && row <= 17) {
      EXPECT_EQ(DumpColumns(two, 0, 18), DumpColumns(one, 0, 18)) << row;
      EXPECT_EQ(DumpColumns(two, 58, 22), DumpColumns(one, 58, 22)) << row;
    } else if (row == 20) {
      EXPECT_EQ(DumpColumns(two, 0, 20) + DumpColumns(two, 21, 59), DumpColumns(one, 0, 20) + DumpColumns(one, 21, 59));
    } else {
      EXPECT_EQ(two, one) << row;
    }
  }
  // The text area's background is black on page 2.
  for (int row = 3; row <= 17; ++row) {
    const std::string area = AreaAttributes(page2_attrs, row);
    for (size_t i = 0; i < area.size(); i += 2) EXPECT_EQ(area[i], '0') << "row " << row << " column " << 19 + i / 2;
  }
  // PgUp draws page 1's picture again without clearing: it covers every cell page 2 changed.
  EXPECT_EQ(DumpColumns(page1[19], 20, 1), "1");
  EXPECT_EQ(DumpLines(ReadFileText(dir + "/p1b.txt")), page1);
  EXPECT_EQ(DumpLines(ReadFileText(dir + "/p1b.att")), page1_attrs);
  // Lower-case q is not PgDn.
  EXPECT_EQ(DumpLines(ReadFileText(dir + "/p2q.txt")), page2);
  // Enter goes back to the menu, drawn afresh (its ticker row has moved on).
  const auto back = DumpLines(ReadFileText(dir + "/back.txt"));
  ASSERT_EQ(back.size(), 25u);
  for (int row : {1, 12, 13, 14, 15, 16})
    EXPECT_EQ(DumpColumns(back[static_cast<size_t>(row)], 20, 40), DumpColumns(menu[static_cast<size_t>(row)], 20, 40)) << row;
}

}  // namespace
