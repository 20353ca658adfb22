// A call's own working directory: made fresh and private (mode 0700) in the temporary
// directory for each call, so that its APPLY.KOV is its own and starts empty, and
// removed with everything in it when the call ends.
#pragma once
#include <string>

namespace host {

// Makes the directory and changes into it; false with a message.
bool EnterCallDirectory(std::string& path, std::string& error);
// Removes the files in it and the directory itself. The process stays in the removed
// directory, so nothing written later by name can land anywhere else.
bool RemoveCallDirectory(const std::string& path);

}  // namespace host
