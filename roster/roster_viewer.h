// The smooth-scrolling roster viewer, menu item 3.
#pragma once

namespace roster {

// Runs the viewer from start to end: takes keyboard vector 9 over, draws the roster below
// the visible screen, glides down onto it, scrolls it until Enter or Esc and glides back
// to the untouched menu screen. Returns with the display at scan line 0, vector 9 restored
// and the key repeat at 500 ms and 10 a second. Called with the whole-screen console window.
void RunRosterViewer();

}  // namespace roster
