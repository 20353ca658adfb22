#include "host/window/lost_window.h"

namespace host {

// A system with no X: its window is closed only through the window's own close.
void WatchForLostWindow() {}
bool WindowWasLost() { return false; }

}  // namespace host
