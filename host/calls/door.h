// A BBS door (--door FILE): the dropfile says who calls and how; a call the program
// cannot serve (a serial line, a client without ANSI, no time left) is refused with a
// word to the caller and a line for the board's log.
#pragma once
#include <string>

#include "host/calls/dropfile.h"
#include "host/core/options.h"

namespace host {

// Reads the dropfile and sets the call up in options (the caller's socket and telnet
// for DOOR32.SYS over a socket, the time left as the time limit). False with a message
// when the call cannot go on; the caller has been told why where that can be done.
bool PrepareDoor(HostOptions& options, Dropfile& dropfile, std::string& error);

}  // namespace host
