// A terminal smaller than the 80 x 25 screen: what it is asked, and what the user is told.
#pragma once
#include <string>
#include <vector>

namespace host {

struct TerminalPlace {
  bool in_tmux = false;      // TMUX is set: its status line takes a row
  bool has_display = false;  // a window could be opened instead
  int least_rows = 25;       // 24 in a call, whose screen can do without a row
  std::string leaving;       // how to end the run instead, said last ("Ctrl-C ends the door.")
};

// The xterm window operation that asks for at least 80 x 25 (CSI 8 ; rows ; columns t);
// terminals that do not take it ignore it.
std::string GrowRequest(int columns, int rows);

// The lines that say the screen does not fit and how to make it fit, none wider than the
// terminal.
std::vector<std::string> TooSmallLines(int columns, int rows, const TerminalPlace& place);

}  // namespace host
