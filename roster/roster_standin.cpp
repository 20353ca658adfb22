// Stand-ins until the roster lands.
#include "roster/roster_table.h"
#include "roster/roster_viewer.h"

namespace roster {
void BuildRoster() {}
void RunRosterViewer() {}
}  // namespace roster
