// PNG screenshots of the display: 720 x 400, as the VGA draws mode 3, or scaled as the
// window shows it.
#pragma once
#include <string>

#include "device/display_model.h"
#include "host/pixels/rasterizer.h"

namespace host {
bool WriteScreenshot(const device::DisplayModel& display, const std::string& path, std::string& error);
// The rasterized image at width x height with the window's default (sharp) scaling.
bool WriteScaledScreenshot(const Pixels& image, int width, int height, const std::string& path, std::string& error);
}
