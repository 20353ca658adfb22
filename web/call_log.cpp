// The page takes no calls (no door, no telnet, no inbox): the one line of a call's log that
// the headless front end can write, a limit reached, goes to standard error, which the page
// shows as a message. The native build's host/call.cpp, with its syslog and call
// directories, is not linked into the page.
#include <cstdio>
#include <string>

#include "host/call.h"

namespace host {

void CallLog(const std::string& text) { std::fprintf(stderr, "kovapply: %s\n", text.c_str()); }

}  // namespace host
