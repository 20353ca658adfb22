#include "host/capture/text_dump.h"

#include "host/capture/output_file.h"

#include <cstdio>

#include "device/cp437.h"

namespace host {

std::string TextDump(const device::DisplayModel& display) {
  std::string out;
  out.reserve(25 * 81 * 3);
  for (int row = 0; row < device::kTextRows; ++row) {
    for (int column = 0; column < device::kTextColumns; ++column)
      device::AppendUtf8(out, device::Cp437ToUnicode(display.Cell(row, column).code));
    out += '\n';
  }
  return out;
}

std::string AttributeDump(const device::DisplayModel& display) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(25 * 161);
  for (int row = 0; row < device::kTextRows; ++row) {
    for (int column = 0; column < device::kTextColumns; ++column) {
      const uint8_t attribute = display.Cell(row, column).attribute;
      out += kHex[attribute >> 4];
      out += kHex[attribute & 15];
    }
    out += '\n';
  }
  return out;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = OpenOutputFile(path);
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace host
