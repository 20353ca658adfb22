#include "host/screenshot.h"

#include "host/png_writer.h"
#include "host/rasterizer.h"

namespace host {

bool WriteScreenshot(const device::DisplayModel& display, const std::string& path, std::string& error) {
  Pixels pixels;
  Rasterize(display, pixels);
  return WritePng(path, pixels, kScreenWidth, kScreenHeight, error);
}

}  // namespace host
