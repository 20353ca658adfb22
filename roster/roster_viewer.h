// The smooth-scrolling roster viewer, menu item 3.
#pragma once

namespace roster {
void RunRosterViewer();
}
