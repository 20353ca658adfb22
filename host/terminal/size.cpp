#include "host/terminal/size.h"

#include <algorithm>

#include "device/vga.h"

namespace host {

std::string GrowRequest(int columns, int rows) {
  return "\x1b[8;" + std::to_string(std::max(rows, device::kTextRows)) + ";" +
         std::to_string(std::max(columns, device::kTextColumns)) + "t";
}

namespace {

// A line broken at blanks into lines of at most width characters (a word longer than that
// is cut), so that a narrow terminal shows every word: its autowrap is off.
void AppendWrapped(const std::string& line, size_t width, std::vector<std::string>& out) {
  if (line.size() <= width) {
    out.push_back(line);
    return;
  }
  size_t start = 0;
  while (start < line.size()) {
    size_t end = std::min(line.size(), start + width);
    if (end < line.size()) {
      const size_t blank = line.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    out.push_back(line.substr(start, end - start));
    start = end;
    while (start < line.size() && line[start] == ' ') ++start;
  }
}

}  // namespace

std::vector<std::string> TooSmallLines(int columns, int rows, const TerminalPlace& place) {
  std::vector<std::string> lines = {
      "kovapply needs 80 x " + std::to_string(place.least_rows) + "; this is " + std::to_string(columns) + " x " +
          std::to_string(rows) + ".",
      "",
      "Make the terminal bigger (resize its window or use a smaller font);",
  };
  // The status line takes one row: hiding it helps only a terminal one row short.
  if (place.in_tmux && columns >= device::kTextColumns && rows == device::kTextRows - 1)
    lines.push_back("in tmux, hide the status line: tmux set status off;");
  if (place.has_display) lines.push_back("or run it in a window: kovapply --window.");
  // The last line ends the sentence.
  std::string& last = lines.back();
  if (last.back() == ';') last.back() = '.';
  if (!place.leaving.empty()) lines.insert(lines.end(), {"", place.leaving});
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) AppendWrapped(line, static_cast<size_t>(std::max(columns, 1)), wrapped);
  return wrapped;
}

}  // namespace host
