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

}  // namespace calls_tests
