// The roster's content. Apart from the header and the footer every line begins with
// three spaces, so its label starts in column 4, and takes one of four layouts: section
// title, role line, member line, site line. Handles, boards and numbers are invented;
// the numbers use the fictional 555 exchange.
#include <string_view>

#include "roster/roster_table.h"
#include "roster/scroll_state.h"

namespace roster {

std::array<RosterLine, kRosterPlaces> RosterTable = {};
int16_t RosterLineCount = 0;

namespace {

// Line assembly by 1-based column; text past column 80 is dropped.
class LineWriter {
 public:
  explicit LineWriter(int entry) : line_(RosterEntry(entry)) { line_ = RosterLine{}; }
  int column() const { return line_.length + 1; }  // the next column written
  LineWriter& Text(std::string_view text) {
    for (char c : text) Put(static_cast<uint8_t>(c));
    return *this;
  }
  LineWriter& Spaces(int count) { return Repeat(' ', count); }
  // Fills with c up to and including column `last`.
  LineWriter& FillThrough(char c, int last) { return Repeat(c, last - line_.length); }

 private:
  LineWriter& Repeat(char c, int count) {
    for (int i = 0; i < count; ++i) Put(static_cast<uint8_t>(c));
    return *this;
  }
  void Put(uint8_t c) {
    if (line_.length < RosterLine::kMaxLength) line_.chars[line_.length++] = c;
  }
  RosterLine& line_;
};

constexpr std::string_view kIndent = "   ";

void Blank(int entry, std::string_view text = " ") { LineWriter(entry).Text(text); }

// The title, then dots through column last_dot (76 or 77), then trailing spaces.
void SectionTitle(int entry, std::string_view title, int last_dot, int trailing = 0) {
  LineWriter(entry).Text(kIndent).Text(title).Spaces(1).FillThrough('.', last_dot).Spaces(trailing);
}

// The role, a dot leader, and the handle ending in column 76.
void RoleLine(int entry, std::string_view role, std::string_view handle, int trailing = 0) {
  LineWriter line(entry);
  line.Text(kIndent).Text(role).Spaces(1);
  line.FillThrough('.', 76 - static_cast<int>(handle.size()) - 1).Spaces(1).Text(handle).Spaces(trailing);
}

// The handle, a dot leader, and the board in brackets with the closing bracket in column 76.
void MemberLine(int entry, std::string_view handle, std::string_view board, int trailing) {
  LineWriter line(entry);
  line.Text(kIndent).Text(handle).Spaces(1);
  line.FillThrough('.', 76 - static_cast<int>(board.size()) - 3).Spaces(1);
  line.Text("[").Text(board).Text("]").Spaces(trailing);
}

// 76 characters: the board, dots through column 29, the phone field from column 30
// ("+[country]-[area]-[number]"), a dot run that may hold a note, the role ending in column 76.
void SiteLine(int entry, std::string_view board, std::string_view country, std::string_view area,
              std::string_view number, std::string_view role, std::string_view note = {}) {
  LineWriter line(entry);
  line.Text(kIndent).Text(board).Spaces(1).FillThrough('.', 29);
  line.Text("+[").Text(country).Text("]-[").Text(area).Text("]-[").Text(number).Text("]").Spaces(1);
  const int role_start = 76 - static_cast<int>(role.size()) + 1;
  if (!note.empty()) {
    // The note sits in the middle of the dot run.
    const int run = role_start - 1 - line.column();
    const int before = (run - static_cast<int>(note.size())) / 2;
    line.FillThrough('.', line.column() + before - 1).Text(note);
  }
  line.FillThrough('.', role_start - 2).Spaces(1).Text(role);
}

constexpr std::string_view kWorldHq = "KOV W0RLD HEADQUARTERS";
constexpr std::string_view kDutchHq = "KOV DUTCH HEADQUARTERS";
constexpr std::string_view kGermanHq = "KOV GERMAN HEADQUARTERS";
constexpr std::string_view kDistroSite = "KOV DiSTR0 SiD\xEE";

}  // namespace

void BuildRoster() {
  for (RosterLine& line : RosterTable) line = RosterLine{};

  LineWriter(1).Spaces(26).Text("[PGUP & PGDN T0 SCR0LL]").Spaces(2);
  for (int entry = 2; entry <= 7; ++entry) Blank(entry);

  RoleLine(8, "PRESiDENT", "GRiMSTAVE");
  RoleLine(9, "ViCE PRESiDENT", "NULLBRAND", 1);
  for (int entry : {10, 11, 12, 13, 17}) Blank(entry);  // 14-16 stay empty

  SectionTitle(18, "C0DiNG DEViSi0N", 77);
  Blank(19, "  ");
  RoleLine(20, "LEADER/C0DER", "QUiLLi0N");
  RoleLine(21, "C0DER", "STACKWYRM");
  RoleLine(22, "C0DER", "PiXELTH0RN", 1);
  RoleLine(23, "C0DER", "HEXHARR0W");
  RoleLine(24, "C0DER", "L00PMANCER");
  for (int entry = 25; entry <= 27; ++entry) Blank(entry);

  SectionTitle(28, "CRACKiNG DEViSi0N", 76, 1);
  Blank(29, "  ");
  RoleLine(30, "LEADER/CREAT0R", "KEYSM0KE");
  Blank(31);
  Blank(32);

  SectionTitle(33, "MUSiC DEViSi0N", 77);
  Blank(34);
  RoleLine(35, "LEADER/CREAT0R", "F0GHARP");
  RoleLine(36, "MUSiCiAN", "CH0RDWiSP");
  RoleLine(37, "MUSiCiAN", "BASSLANTERN", 1);
  for (int entry = 38; entry <= 40; ++entry) Blank(entry);

  SectionTitle(41, "ANZi DEViSi0N", 76);
  Blank(42);
  RoleLine(43, "ANZi/CREAT0R", "iNKGRiFFiN");
  RoleLine(44, "CREAT0R", "Y0U MAYBE!");
  for (int entry = 45; entry <= 47; ++entry) Blank(entry);  // 48-51 stay empty

  SectionTitle(52, "M\xEEMB\xEERS/B0ARDS", 77, 1);
  Blank(53);
  Blank(54);
  MemberLine(55, "GRiMSTAVE", "0BLiViA", 0);
  MemberLine(56, "NULLBRAND", "BLACK 0RCHARD", 1);
  MemberLine(57, "QUiLLi0N", "0BLiViA", 0);
  MemberLine(58, "STACKWYRM", "TiN LANTERN", 3);
  MemberLine(59, "PiXELTH0RN", "FR0ST CL0iSTER", 0);
  MemberLine(60, "HEXHARR0W", "STATiC GR0VE", 1);
  MemberLine(61, "L00PMANCER", "SALT ViGiL", 0);
  MemberLine(62, "KEYSM0KE", "EMBER VAULT", 3);
  MemberLine(63, "F0GHARP", "H0LL0W SiGNAL", 0);
  MemberLine(64, "CH0RDWiSP", "iR0N ATTiC", 1);
  MemberLine(65, "iNKGRiFFiN", "QUiET FURNACE", 0);
  Blank(66);
  Blank(67);

  SectionTitle(68, "KOV HEAD QUARTERS AND DISTR0 SITES", 76);
  Blank(69);
  Blank(70);
  SiteLine(71, "V0iD CiTADEL", "1", "555", "PRiVATE", kWorldHq);
  SiteLine(72, "0BLiViA", "31", "555", "0147-2", kDutchHq);
  SiteLine(73, "EMBER VAULT", "49", "555", "0118", kGermanHq);
  SiteLine(74, "BLACK 0RCHARD", "46", "555", "0132", kDistroSite);
  SiteLine(75, "BLACK 0RCHARD", "46", "555", "0133", kDistroSite, "(iSDN)");
  SiteLine(76, "SALT ViGiL", "44", "555", "PRiVATE", kDistroSite);
  SiteLine(77, "TiN LANTERN", "1", "555", "0186", kDistroSite);
  SiteLine(78, "FR0ST CL0iSTER", "47", "555", "0121", kDistroSite, "(18h - 3h)");
  SiteLine(79, "STATiC GR0VE", "33", "555", "0174", kDistroSite);
  SiteLine(80, "H0LL0W SiGNAL", "358", "555", "0109", kDistroSite);
  SiteLine(81, "iR0N ATTiC", "39", "555", "0155", kDistroSite);
  SiteLine(82, "QUiET FURNACE", "61", "555", "0190", kDistroSite);
  // 83-118 stay empty.

  LineWriter(119).Spaces(23).Text(".\xFA\xF9\xFA.\xFA\xF9[THAT iS A L0NG WAY UP]\xF9\xFA.\xFA\xF9.");
  // 120-200 stay empty; entry 120 is drawn as an empty row below the footer.

  RosterLineCount = 120;
  ScrollPosition = kRosterTopPosition;
}

}  // namespace roster
