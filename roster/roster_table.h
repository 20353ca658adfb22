// The roster: officers, divisions, members and distribution sites.
#pragma once

namespace roster {
void BuildRoster();
}
