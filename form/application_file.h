// The application record's file, APPLY.KOV in the current directory.
#pragma once

namespace form {
void LoadApplication();
void CreateApplicationFile();
void SaveApplication();
}  // namespace form
