#include "host/calls/dropfile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace host {

namespace {

constexpr int kMaxMinutes = 100000;     // more than two months: no limit worth keeping
constexpr int kMaxNode = 65535;
constexpr int kMaxHandleNumber = 1 << 20;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Lines ended by CR LF, LF or CR, with blanks at both ends taken off.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    lines.push_back(line);
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

bool Number(std::string_view text, int low, int high, int& value) {
  if (text.empty()) return false;
  long long parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  if (parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

// A name for the log: printable ASCII only (other bytes become '?'), at most kMaxName.
std::string Printable(std::string_view text) {
  std::string name;
  for (const char c : text) {
    if (name.size() >= kMaxName) break;
    const unsigned char u = static_cast<unsigned char>(c);
    name += u >= 0x20 && u < 0x7F ? c : '?';
  }
  return name;
}

// DORINFOn.DEF is written for node n: 1-9, 0 for node 10, and A, B, ... for 11, 12, ...
int DorinfoNode(std::string_view file_name) {
  const std::string name = Upper(BaseName(file_name));
  if (name.size() != 12 || name.rfind("DORINFO", 0) != 0) return 0;
  const char mark = name[7];
  if (mark >= '1' && mark <= '9') return mark - '0';
  if (mark == '0') return 10;
  if (mark >= 'A' && mark <= 'Z') return 11 + (mark - 'A');
  return 0;
}

class Reader {
 public:
  Reader(const char* file, std::string_view text) : file_(file), lines_(Lines(text)) {}

  bool Has(size_t number) const { return number >= 1 && number <= lines_.size(); }
  std::string_view Line(size_t number) const { return Has(number) ? lines_[number - 1] : std::string_view(); }

  bool Need(size_t count, std::string& error) const {
    if (lines_.size() >= count) return true;
    error = std::string(file_) + ": " + std::to_string(lines_.size()) + " lines; a " + file_ + " has at least " +
            std::to_string(count);
    return false;
  }

  bool NumberAt(size_t number, const char* what, int low, int high, int& value, std::string& error) const {
    if (Number(Line(number), low, high, value)) return true;
    error = std::string(file_) + " line " + std::to_string(number) + ": " + what + " '" + Printable(Line(number)) +
            "' is not a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }

 private:
  const char* file_;
  std::vector<std::string_view> lines_;
};

bool ParseDoor32(std::string_view text, Dropfile& drop, std::string& error) {
  // 1 comm type (0 local, 1 serial, 2 telnet), 2 comm or socket handle, 3 baud, 4 BBS
  // software, 5 user record, 6 real name, 7 handle, 8 security level, 9 minutes left,
  // 10 emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics), 11 node.
  const Reader file("DOOR32.SYS", text);
  if (!file.Need(10, error)) return false;
  int comm = 0, emulation = 0, minutes = 0;
  if (!file.NumberAt(1, "comm type", 0, 2, comm, error)) return false;
  drop.line = comm == 0 ? CallLine::kLocal : comm == 1 ? CallLine::kSerial : CallLine::kSocket;
  // Handle -1: a board that shares no sockets with its doors (they talk over standard
  // input and output, or over a port of its own) says so.
  if (drop.line == CallLine::kSocket && file.Line(2) == "-1") drop.line = CallLine::kStandardIo;
  else if (drop.line == CallLine::kSocket &&
           !file.NumberAt(2, "socket handle", 0, kMaxHandleNumber, drop.socket_handle, error))
    return false;
  drop.real_name = Printable(file.Line(6));
  drop.handle = Printable(file.Line(7));
  if (!file.NumberAt(9, "time left", 0, kMaxMinutes, minutes, error)) return false;
  drop.seconds_left = minutes * 60;
  if (!file.NumberAt(10, "emulation", 0, 4, emulation, error)) return false;
  drop.ascii_only = emulation == 0;
  if (!Number(file.Line(11), 0, kMaxNode, drop.node)) drop.node = 0;
  return true;
}

bool ParseDoorSys(std::string_view text, Dropfile& drop, std::string& error) {
  // 1 COM port ("COM0:" local), 4 node, 10 full name, 18 seconds left, 19 minutes left,
  // 20 graphics (GR ANSI, NG none, 7E 7-bit ASCII, RIP), 36 alias.
  const Reader file("DOOR.SYS", text);
  if (!file.Need(20, error)) return false;
  const std::string port = Upper(file.Line(1));
  if (port.rfind("COM", 0) != 0) {
    error = "DOOR.SYS line 1: '" + Printable(file.Line(1)) + "' is not a COM port (COM0: for a local call)";
    return false;
  }
  drop.line = port == "COM0:" || port == "COM0" ? CallLine::kLocal : CallLine::kStandardIo;
  if (!Number(file.Line(4), 0, kMaxNode, drop.node)) drop.node = 0;
  drop.real_name = Printable(file.Line(10));
  drop.handle = file.Has(36) && !file.Line(36).empty() ? Printable(file.Line(36)) : drop.real_name;
  int seconds = 0, minutes = 0;
  if (Number(file.Line(18), 0, kMaxMinutes * 60, seconds)) drop.seconds_left = seconds;
  else if (file.NumberAt(19, "minutes left", 0, kMaxMinutes, minutes, error)) drop.seconds_left = minutes * 60;
  else return false;
  const std::string graphics = Upper(file.Line(20));
  if (graphics != "GR" && graphics != "NG" && graphics != "7E" && graphics != "RIP") {
    error = "DOOR.SYS line 20: graphics mode '" + Printable(file.Line(20)) + "' is not GR, NG, 7E or RIP";
    return false;
  }
  drop.ascii_only = graphics == "NG" || graphics == "7E";
  return true;
}

bool ParseDorinfo(std::string_view file_name, std::string_view text, Dropfile& drop, std::string& error) {
  // 1 BBS name, 2-3 sysop's first and last name, 4 COM port (COM0 local), 5 baud, 6 0,
  // 7-8 the caller's first and last name, 9 city, 10 graphics (0 ASCII, 1 ANSI, 2 Avatar,
  // 3 both), 11 security level, 12 minutes left.
  const Reader file("DORINFO1.DEF", text);
  if (!file.Need(12, error)) return false;
  drop.line = Upper(file.Line(4)).rfind("COM0", 0) == 0 ? CallLine::kLocal : CallLine::kStandardIo;
  // Boards that know one name for a user write it on both name lines.
  std::string name(file.Line(7));
  if (!file.Line(8).empty() && file.Line(8) != file.Line(7)) name.append(" ").append(file.Line(8));
  drop.real_name = drop.handle = Printable(name);
  int graphics = 0, minutes = 0;
  if (!file.NumberAt(10, "graphics", 0, 3, graphics, error)) return false;
  drop.ascii_only = graphics == 0;
  if (!file.NumberAt(12, "minutes left", 0, kMaxMinutes, minutes, error)) return false;
  drop.seconds_left = minutes * 60;
  drop.node = DorinfoNode(file_name);
  return true;
}

}  // namespace

bool DropfileKindOf(std::string_view file_name, std::string_view text, DropfileKind& kind) {
  const std::string name = Upper(BaseName(file_name));
  if (name == "DOOR32.SYS") kind = DropfileKind::kDoor32;
  else if (name == "DOOR.SYS") kind = DropfileKind::kDoorSys;
  else if (name.size() == 12 && name.rfind("DORINFO", 0) == 0 && name.substr(8) == ".DEF") kind = DropfileKind::kDorinfo;
  else {
    // Another name (a board that numbers its nodes' files): the first line tells.
    const std::vector<std::string_view> lines = Lines(text);
    const std::string first = lines.empty() ? std::string() : Upper(lines[0]);
    if (first.rfind("COM", 0) == 0 && first.back() == ':') kind = DropfileKind::kDoorSys;
    else if (first == "0" || first == "1" || first == "2") kind = DropfileKind::kDoor32;
    else return false;
  }
  return true;
}

bool ParseDropfile(std::string_view file_name, std::string_view text, Dropfile& dropfile, std::string& error) {
  dropfile = Dropfile{};
  if (!DropfileKindOf(file_name, text, dropfile.kind)) {
    error = "cannot tell what kind of dropfile " + Printable(BaseName(file_name)) +
            " is (DOOR32.SYS, DOOR.SYS or DORINFO1.DEF)";
    return false;
  }
  switch (dropfile.kind) {
    case DropfileKind::kDoor32: return ParseDoor32(text, dropfile, error);
    case DropfileKind::kDoorSys: return ParseDoorSys(text, dropfile, error);
    case DropfileKind::kDorinfo: return ParseDorinfo(file_name, text, dropfile, error);
  }
  return false;
}

bool ReadDropfile(const std::string& path, Dropfile& dropfile, std::string& error) {
  std::string text;
  if (!ReadDropfileText(path, kMaxDropfileBytes + 1, text, error)) return false;
  if (text.size() > kMaxDropfileBytes) {
    error = "the dropfile " + path + " is longer than a dropfile can be";
    return false;
  }
  return ParseDropfile(path, text, dropfile, error);
}

std::string TimeLeftText(int seconds_left) {
  const int minutes = seconds_left / 60;
  if (minutes == 0) return std::to_string(seconds_left) + (seconds_left == 1 ? " second left" : " seconds left");
  return std::to_string(minutes) + (minutes == 1 ? " minute left" : " minutes left");
}

}  // namespace host
