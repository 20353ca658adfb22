// The dropfiles a board writes, as text for the tests: lines joined with the board's line
// ends, DOOR32.SYS from its fields, DOOR.SYS as 52 lines with only the ones given set.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace calls_tests {

inline std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

inline std::string Door32(const std::string& comm, const std::string& handle, const std::string& minutes,
                          const std::string& emulation, const std::string& name = "Zed Kool") {
  return Join({comm, handle, "38400", "Mystic 1.12 A47", "17", name, "zed", "20", minutes, emulation, "3"});
}

// DOOR.SYS: the lines given (by their index from 0), "0" in the rest as a board fills them.
inline std::string DoorSys(const std::map<int, std::string>& given) {
  std::vector<std::string> lines(52, "0");
  for (const auto& [index, text] : given) lines.at(static_cast<size_t>(index)) = text;
  return Join(lines);
}

// What a board that talks to its doors over standard I/O or a port of its own writes: its
// three kinds, CR LF, node 1, the caller's real name Rene Void and handle ZedKool.
inline const std::string kBoardDoor32 =
    Join({"2", "-1", "115200", "KovTest BBS", "1", "Rene Void", "ZedKool", "100", "546", "1", "1"});
inline const std::string kBoardDoorSys =
    Join({"COM1:", "115200", "8", "1", "115200", "Y", "Y", "Y", "Y", "Rene Void", "Nowhere", "000-000-0000",
          "000-000-0000", "NOPE", "100", "12", "01/01/26", "32760", "546", "GR", "24", "N", "1,2,3,4,5,6,7", "1",
          "12/31/99", "1", "Z", "0", "0", "0", "999999", "01/01/26", "/bbs/doors", "C:\\", "Kov Sysop", "ZedKool",
          "00:05", "Y", "Y", "Y", "14", "999999", "01/01/26", "00:05", "00:05", "0", "0", "0", "0", "none", "0",
          "0"});
// The user's one name on both name lines.
inline const std::string kBoardDorinfo = Join({"KovTest BBS", "Kov", "Sysop", "COM1", "115200 BAUD,N,8,1", "0",
                                               "ZedKool", "ZedKool", "Nowhere", "1", "100", "546", "-1"});

}  // namespace calls_tests
