#include "tests/support/dumps.h"

#include <sstream>

namespace testing_support {

std::vector<std::string> DumpLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> DumpCells(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    size_t length = 1;
    while (i + length < line.size() && (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) ++length;
    cells.push_back(line.substr(i, length));
    i += length;
  }
  return cells;
}

std::string DumpColumns(const std::string& line, int first, int count) {
  const std::vector<std::string> cells = DumpCells(line);
  std::string text;
  for (int c = first; c < first + count && c < static_cast<int>(cells.size()); ++c)
    text += cells[static_cast<size_t>(c)];
  return text;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace testing_support
