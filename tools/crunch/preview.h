// A PNG of the visible text page, drawn with the program's character set as a VGA draws
// colour text: 9x16 cells, the ninth dot of C0h-DFh repeating the eighth, the standard
// 16-colour palette, blinking cells in their visible phase.
#pragma once
#include <string>

namespace crunch {

// Writes rows 1-25 of the emulated video memory to path; false with a message on failure.
bool WritePreview(const std::string& path, std::string& error);

}  // namespace crunch
