#include "host/terminal/size.h"

#include <algorithm>

#include "device/vga.h"

namespace host {

std::string GrowRequest(int columns, int rows) {
  return "\x1b[8;" + std::to_string(std::max(rows, device::kTextRows)) + ";" +
         std::to_string(std::max(columns, device::kTextColumns)) + "t";
}

std::vector<std::string> TooSmallLines(int columns, int rows, const TerminalPlace& place) {
  std::vector<std::string> lines = {
      "kovapply needs 80 x 25; this is " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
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
  return lines;
}

}  // namespace host
