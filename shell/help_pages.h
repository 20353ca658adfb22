// The two help pages, menu item 4.
#pragma once

namespace shell {
void ShowHelpPages();
}
