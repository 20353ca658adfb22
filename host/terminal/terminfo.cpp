#include "host/terminal/terminfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {

namespace {

constexpr int kLegacyMagic = 0432;    // numbers of 16 bits
constexpr int kExtendedMagic = 01036;  // numbers of 32 bits (ncurses 6.1)
constexpr int kCursorAddress = 10;     // "cup", in the order of the string capabilities

// The directories ncurses searches, in its order.
std::vector<std::string> SearchPath() {
  std::vector<std::string> dirs;
  if (const char* one = std::getenv("TERMINFO"); one && *one) dirs.push_back(one);
  if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.terminfo");
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
    std::string part;
    for (const char* c = list;; ++c) {
      if (*c == ':' || *c == '\0') {
        if (part.empty()) dirs.insert(dirs.end(), system.begin(), system.end());  // an empty part: the defaults
        else dirs.push_back(part);
        part.clear();
        if (*c == '\0') break;
      } else {
        part += *c;
      }
    }
  } else {
    dirs.insert(dirs.end(), system.begin(), system.end());
  }
  return dirs;
}

bool ReadEntry(const std::string& term, std::vector<uint8_t>& entry) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : SearchPath()) {
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      std::ifstream in(dir + "/" + sub + "/" + term, std::ios::binary);
      if (!in) continue;
      entry.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      return true;
    }
  }
  return false;
}

int Short(const std::vector<uint8_t>& bytes, size_t at) {
  if (at + 2 > bytes.size()) return -1;
  return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

CursorAddressing CursorAddressingOf(const std::string& term) {
  if (term.empty() || term.find('/') != std::string::npos || term[0] == '.') return CursorAddressing::kUnknown;
  std::vector<uint8_t> entry;
  if (!ReadEntry(term, entry)) return CursorAddressing::kUnknown;
  const int magic = Short(entry, 0);
  const int names = Short(entry, 2), booleans = Short(entry, 4), numbers = Short(entry, 6), strings = Short(entry, 8);
  if ((magic != kLegacyMagic && magic != kExtendedMagic) || names < 0 || booleans < 0 || numbers < 0 || strings < 0)
    return CursorAddressing::kUnknown;
  size_t at = 12 + static_cast<size_t>(names) + static_cast<size_t>(booleans);
  at += at % 2;  // numbers start on an even byte
  at += static_cast<size_t>(numbers) * (magic == kExtendedMagic ? 4 : 2);
  if (strings <= kCursorAddress) return CursorAddressing::kNo;
  const int offset = Short(entry, at + 2 * kCursorAddress);
  return offset >= 0 ? CursorAddressing::kYes : CursorAddressing::kNo;  // -1 absent, -2 cancelled
}

}  // namespace host
