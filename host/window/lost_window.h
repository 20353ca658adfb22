// A window the display takes away from outside (xdotool windowclose, a window manager that
// destroys it): the X library's default answer to the errors that follow is to end the
// process with 1, or the next drawing crashes. Those errors are taken as the close button
// instead, so the run ends as it does there (Ctrl-Break, 255).
#pragma once

namespace host {

// After the display is open: watches the display's errors (nothing where there is no X).
void WatchForLostWindow();
// The display said the window is gone.
bool WindowWasLost();

}  // namespace host
