// Stand-in until the help pages land: returns at once, Enter still in MenuKey.
#include "shell/help_pages.h"

namespace shell {
void ShowHelpPages() {}
}  // namespace shell
