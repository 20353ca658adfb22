// A call: the program run for one caller (a door, a telnet connection, or any run given
// an inbox). The call works in a fresh private directory of its own, each record it
// saves is delivered into the inbox as a file of its own, and the directory goes when
// the call ends. What the board should know goes to standard error, a line each.
#pragma once
#include <string>

namespace host {

// Opens the inbox (made absolute first), enters a fresh call directory and starts
// delivering; false with a message. node 0: none given.
bool BeginCall(const std::string& inbox, int node, std::string& error);
// Where standard error is the caller's own line (inetd and xinetd leave it on the socket,
// a board may on a door's terminal), the log goes to syslog: it is not for the caller.
void KeepLogFromCaller(int caller_fd);

}  // namespace host
