// PNG screenshots of the display (720 x 400, as the VGA draws mode 3).
#pragma once
#include <string>

#include "device/display_model.h"

namespace host {
bool WriteScreenshot(const device::DisplayModel& display, const std::string& path, std::string& error);
}
