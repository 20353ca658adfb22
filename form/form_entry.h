// Form entry, menu item 1.
#pragma once

namespace form {
void FillInApplication();
}
