// The line to this machine's own terminal, the one the program was started from, whatever
// the system: a terminal on standard input and output (host/terminal/local_line.h), or on
// Windows the console (host/terminal/console_line_windows.cpp).
#pragma once
#include <cstdint>
#include <memory>

#include "host/core/terminal_line.h"

namespace host {

// Standard input is this machine's terminal (a console on Windows).
bool InputIsTerminal();
// Standard input and output are.
bool TerminalHere();

// door_caller: a door's caller on the board's terminal, a BBS client far away; baud 0 for
// no pacing.
std::unique_ptr<TerminalLine> MakeLineHere(bool cp437, bool door_caller, int64_t baud);

}  // namespace host
