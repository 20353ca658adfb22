// Just enough of the terminfo database to tell a terminal that cannot place the cursor
// (TERM=dumb, a printing terminal) from one that can: its compiled entry, looked up where
// ncurses looks, and its cursor_address capability.
#pragma once
#include <string>

namespace host {

enum class CursorAddressing { kUnknown, kYes, kNo };  // kUnknown: no entry found

CursorAddressing CursorAddressingOf(const std::string& term);

}  // namespace host
