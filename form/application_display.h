// The display of the stored application, menu item 2.
#pragma once

namespace form {
void ShowApplication();
}
