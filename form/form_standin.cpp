// Stand-ins until the application form lands: no file, the items return at once.
#include "form/application_display.h"
#include "form/application_file.h"
#include "form/form_entry.h"

namespace form {
void LoadApplication() {}
void CreateApplicationFile() {}
void SaveApplication() {}
void FillInApplication() {}
void ShowApplication() {}
}  // namespace form
