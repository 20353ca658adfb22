// Text and attribute dumps of what the display shows: the 25 rows from the display
// start address (whole rows), 80 cells each.
#pragma once
#include <string>

#include "device/display_model.h"

namespace host {

// 25 lines of 80 characters, code page 437 mapped to Unicode (UTF-8), 00h as a blank.
std::string TextDump(const device::DisplayModel& display);
// 25 lines of 80 two-digit upper-case hexadecimal attribute bytes.
std::string AttributeDump(const device::DisplayModel& display);
// Writes text to path; false (with errno set) when it cannot.
bool WriteFile(const std::string& path, const std::string& text);

}  // namespace host
