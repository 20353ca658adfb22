// A BBS door (--door FILE): the dropfile says who calls and how; a call the program
// cannot serve (a serial line, a client without ANSI, no time left, a dropfile that
// cannot be read) is refused with a word to the caller and a line for the board's log.
// And the board's socket for its doors (--connect HOST:PORT), which the door connects to.
#pragma once
#include <string>

#include "host/calls/dropfile.h"
#include "host/core/options.h"

namespace host {

// Reads the dropfile and sets the call up in options (the caller's socket for DOOR32.SYS
// over a socket, the time left as the time limit, code page 437 for a caller far away).
// False with a message when the call cannot go on; the caller has been told why where
// that can be done.
bool PrepareDoor(HostOptions& options, Dropfile& dropfile, std::string& error);

// Who calls, for the board's log: the handle, and the real name where it differs.
std::string WhoCalls(const Dropfile& dropfile);

// Connects to options.connect_address (a numeric address: nothing is looked up) and
// makes the connection the caller's line (options.caller_fd). False with a message.
bool ConnectToBoard(HostOptions& options, std::string& error);

}  // namespace host
