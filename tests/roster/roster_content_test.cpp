// The roster's content, column for column: every entry's layout, and the fixed texts.
#include <gtest/gtest.h>

#include <string>

#include "roster/roster_table.h"
#include "roster/scroll_state.h"

namespace {

using roster::RosterEntry;

// Checks the roster table entry by entry once BuildRoster has filled it. kLayouts gives each entry
// from 1 to 200 a layout, and EveryEntryFollowsItsLayout passes the entry's text to the checker
// for that layout; the other tests pin exact texts, counts and the permitted characters. Columns
// count from 1, as At does, whereas substr and find count from 0, so column 4 is offset 3. The
// fixture must build the table before an entry is read.
std::string Text(int entry) { return std::string(RosterEntry(entry).view()); }

// Column c (1-based) of a line.
char At(const std::string& line, int column) { return line[static_cast<size_t>(column - 1)]; }

// The three blank layouts differ only in length, and the comparison is exact, so an empty entry
// and one holding a single space are not interchangeable. kFixed entries get no check in the
// layout loop; HeaderFooterAndCounts compares their full text.
enum class Layout { kEmpty, kOneSpace, kTwoSpaces, kSection, kRole, kMember, kSite, kFixed };

// Both ends are included. The ranges must go on without a gap, because an entry that no range
// covers would be skipped without a failure.
struct EntryRange {
  int first;
  int last;
  Layout layout;
};

// The table's layout, entry by entry.
constexpr EntryRange kLayouts[] = {
    {1, 1, Layout::kFixed},       {2, 7, Layout::kOneSpace},    {8, 9, Layout::kRole},
    {10, 13, Layout::kOneSpace},  {14, 16, Layout::kEmpty},     {17, 17, Layout::kOneSpace},
    {18, 18, Layout::kSection},   {19, 19, Layout::kTwoSpaces}, {20, 24, Layout::kRole},
    {25, 27, Layout::kOneSpace},  {28, 28, Layout::kSection},   {29, 29, Layout::kTwoSpaces},
    {30, 30, Layout::kRole},      {31, 32, Layout::kOneSpace},  {33, 33, Layout::kSection},
    {34, 34, Layout::kOneSpace},  {35, 37, Layout::kRole},      {38, 40, Layout::kOneSpace},
    {41, 41, Layout::kSection},   {42, 42, Layout::kOneSpace},  {43, 44, Layout::kRole},
    {45, 47, Layout::kOneSpace},  {48, 51, Layout::kEmpty},     {52, 52, Layout::kSection},
    {53, 54, Layout::kOneSpace},  {55, 65, Layout::kMember},    {66, 67, Layout::kOneSpace},
    {68, 68, Layout::kSection},   {69, 70, Layout::kOneSpace},  {71, 82, Layout::kSite},
    {83, 118, Layout::kEmpty},    {119, 119, Layout::kFixed},   {120, 200, Layout::kEmpty},
};

// Three spaces, then text from column 4 whose first character is not a space.
void ExpectLabelAtColumn4(const std::string& line, int entry) {
  // Guards the read of column 4. ASSERT leaves only this helper, so CheckRole and CheckMember
  // assert their own size before they read column 76.
  ASSERT_GE(line.size(), 4u) << "entry " << entry;
  EXPECT_EQ(line.substr(0, 3), "   ") << "entry " << entry;
  EXPECT_NE(At(line, 4), ' ') << "entry " << entry;
}

// A dot leader: a run of at least two dots between the label and the right-hand part.
void ExpectDotLeader(const std::string& line, int entry) {
  EXPECT_NE(line.find(" .."), std::string::npos) << "entry " << entry << ": " << line;
}

void CheckSection(const std::string& line, int entry) {
  ExpectLabelAtColumn4(line, entry);
  // Adding 1 to the offset gives both the column of the last dot and the count of characters up to
  // it. With the dot at offset 75 and a size of 77, last_dot is 76 and one character is left
  // behind it.
  const size_t last_dot = line.find_last_of('.') + 1;  // as a column
  EXPECT_TRUE(last_dot == 76 || last_dot == 77) << "entry " << entry << ": " << line;
  EXPECT_LE(line.size() - last_dot, 1u) << "entry " << entry << ": at most one space behind";
  EXPECT_EQ(line.find_first_not_of(' ', last_dot), std::string::npos) << "entry " << entry;
  // For last_dot 76 this takes offsets 66 to 75, so columns 67 to 76 must all be dots.
  EXPECT_EQ(line.substr(last_dot - 10, 10), "..........") << "entry " << entry;
}

void CheckRole(const std::string& line, int entry) {
  ExpectLabelAtColumn4(line, entry);
  ExpectDotLeader(line, entry);
  ASSERT_GE(line.size(), 76u) << "entry " << entry;
  EXPECT_LE(line.size(), 77u) << "entry " << entry;
  EXPECT_NE(At(line, 76), ' ') << "entry " << entry << ": the handle ends in column 76";
  EXPECT_NE(At(line, 76), '.') << "entry " << entry;
  if (line.size() == 77) {
    EXPECT_EQ(At(line, 77), ' ') << "entry " << entry;
  }
}

void CheckMember(const std::string& line, int entry) {
  ExpectLabelAtColumn4(line, entry);
  ExpectDotLeader(line, entry);
  ASSERT_GE(line.size(), 76u) << "entry " << entry;
  EXPECT_EQ(At(line, 76), ']') << "entry " << entry << ": " << line;
  // The + 1 steps over the dot. If ". [" is missing, rfind's npos wraps to 0 and the two leading
  // spaces are compared instead, which fails as it should.
  EXPECT_EQ(line.substr(line.rfind(". [") + 1, 2), " [") << "entry " << entry;
  const size_t trailing = line.size() - 76;
  EXPECT_TRUE(trailing == 0 || trailing == 1 || trailing == 3) << "entry " << entry;
  EXPECT_EQ(line.find_first_not_of(' ', 76), std::string::npos) << "entry " << entry;
}

// "+[country]-[area]-[number]" then " .", the number digits and hyphens or PRiVATE.
bool IsPhoneField(const std::string& text) {
  // Shared by both lambdas and moved only past text that matched, so a failed expect leaves it
  // where it was.
  size_t at = 0;
  const auto expect = [&](const std::string& part) {
    if (text.compare(at, part.size(), part) != 0) return false;
    at += part.size();
    return true;
  };
  const auto bracketed = [&](const std::string& allowed, bool may_be_private) {
    if (!expect("[")) return false;
    // When this does not match, at still points just behind the bracket and the digits are tried
    // from there.
    if (may_be_private && expect("PRiVATE]")) return true;
    const size_t start = at;
    while (at < text.size() && allowed.find(text[at]) != std::string::npos) ++at;
    // Needs at least one permitted character, so "[]" is refused.
    return at > start && expect("]");
  };
  // The && chain runs left to right, each part starting where the last one stopped.
  // "+[1]-[2]-[34-5] ." moves at through 1, 4, 5, 8, 9, 15 and 17. Text behind the final " ." is
  // not examined.
  return expect("+") && bracketed("0123456789", false) && expect("-") && bracketed("0123456789", false) &&
         expect("-") && bracketed("0123456789-", true) && expect(" .");
}

void CheckSite(const std::string& line, int entry) {
  ExpectLabelAtColumn4(line, entry);
  EXPECT_EQ(line.size(), 76u) << "entry " << entry;
  EXPECT_EQ(At(line, 29), '.') << "entry " << entry;
  // Offset 29 is column 30, the first one behind the dot checked above.
  EXPECT_TRUE(IsPhoneField(line.substr(29))) << "entry " << entry << ": " << line;
}

class RosterContent : public ::testing::Test {
 protected:
  // Runs before each test, so none relies on another having built the table.
  void SetUp() override { roster::BuildRoster(); }
};

TEST_F(RosterContent, EveryEntryFollowsItsLayout) {
  for (const EntryRange& range : kLayouts) {
    for (int entry = range.first; entry <= range.last; ++entry) {
      const std::string line = Text(entry);
      switch (range.layout) {
        case Layout::kEmpty: EXPECT_EQ(line, "") << "entry " << entry; break;
        case Layout::kOneSpace: EXPECT_EQ(line, " ") << "entry " << entry; break;
        case Layout::kTwoSpaces: EXPECT_EQ(line, "  ") << "entry " << entry; break;
        case Layout::kSection: CheckSection(line, entry); break;
        case Layout::kRole: CheckRole(line, entry); break;
        case Layout::kMember: CheckMember(line, entry); break;
        case Layout::kSite: CheckSite(line, entry); break;
        case Layout::kFixed: break;
      }
    }
  }
}

TEST_F(RosterContent, HeaderFooterAndCounts) {
  EXPECT_EQ(Text(1), std::string(26, ' ') + "[PGUP & PGDN T0 SCR0LL]  ");
  EXPECT_EQ(Text(1).size(), 51u);
  EXPECT_EQ(Text(119), std::string(23, ' ') + ".\xFA\xF9\xFA.\xFA\xF9[THAT iS A L0NG WAY UP]\xF9\xFA.\xFA\xF9.");
  EXPECT_EQ(Text(119).size(), 59u);
  EXPECT_EQ(roster::RosterLineCount, 120);
  EXPECT_EQ(roster::ScrollPosition, 800);
  EXPECT_LE(roster::RosterLineCount, roster::kMaxRosterLineCount);
  int filled = 0;
  // Entries with only spaces count as filled. The empty ones up to 119 are 14-16, 48-51 and
  // 83-118, which is 3 + 4 + 36 = 43, leaving 119 - 43 = 76.
  for (int entry = 1; entry <= 119; ++entry) filled += RosterEntry(entry).length > 0;
  EXPECT_EQ(filled, 76);
}

TEST_F(RosterContent, LabelsAndRoles) {
  struct Case {
    int entry;
    const char* label;  // from column 4
  };
  // The space ending each label makes the word match as a whole. A hex escape takes in all hex
  // digits that follow, so \xEE works here only because M and R are not hex digits.
  const Case cases[] = {
      {8, "PRESiDENT "},         {9, "ViCE PRESiDENT "},   {18, "C0DiNG DEViSi0N "},
      {20, "LEADER/C0DER "},     {21, "C0DER "},           {24, "C0DER "},
      {28, "CRACKiNG DEViSi0N "}, {30, "LEADER/CREAT0R "}, {33, "MUSiC DEViSi0N "},
      {35, "LEADER/CREAT0R "},   {36, "MUSiCiAN "},        {37, "MUSiCiAN "},
      {41, "ANZi DEViSi0N "},    {43, "ANZi/CREAT0R "},    {44, "CREAT0R "},
      {52, "M\xEEMB\xEERS/B0ARDS "}, {68, "KOV HEAD QUARTERS AND DISTR0 SITES "},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.entry).substr(3, std::string(c.label).size()), c.label) << c.entry;
  EXPECT_EQ(Text(44).substr(66, 10), "Y0U MAYBE!");

  const char* const site_roles[] = {"KOV W0RLD HEADQUARTERS", "KOV DUTCH HEADQUARTERS", "KOV GERMAN HEADQUARTERS"};
  for (int entry = 71; entry <= 82; ++entry) {
    const std::string role = entry <= 73 ? site_roles[entry - 71] : "KOV DiSTR0 SiD\xEE";
    const std::string line = Text(entry);
    // Taken to the end of the line, so the role must close it. The 22 characters of entry 71's
    // role start at offset 54, and the next check wants a space just before them.
    EXPECT_EQ(line.substr(76 - role.size()), role) << entry;
    EXPECT_EQ(line[76 - role.size() - 1], ' ') << entry;
    // Comparing two bools tests both directions: the mark must be on the named entries and absent
    // from the other sites. The next two lines work the same way.
    EXPECT_EQ(line.find("PRiVATE") != std::string::npos, entry == 71 || entry == 76) << entry;
    EXPECT_EQ(line.find("(iSDN)") != std::string::npos, entry == 75) << entry;
    EXPECT_EQ(line.find("(18h - 3h)") != std::string::npos, entry == 78) << entry;
  }
  // One board with two numbers.
  EXPECT_EQ(Text(74).substr(0, 29), Text(75).substr(0, 29));
  // The 18 characters from column 30 on, where the phone field starts; the 29 before it are the
  // same in both entries.
  EXPECT_NE(Text(74).substr(29, 18), Text(75).substr(29, 18));
}

TEST_F(RosterContent, OnlyPrintableCharactersAndTheThreeSymbols) {
  // Reads all 200 entries, empty ones adding no check. Taking each character as uint8_t keeps 0xEE
  // at 238; as a signed char it would be negative and match none of the symbols.
  for (int entry = 1; entry <= 200; ++entry)
    for (uint8_t c : RosterEntry(entry).view())
      EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == 0xEE || c == 0xFA || c == 0xF9) << "entry " << entry;
}

}  // namespace
