#include "host/screenshot.h"

#include "host/png_writer.h"
#include "host/rasterizer.h"

namespace host {

bool WriteScreenshot(const device::DisplaySnapshot& snapshot, const std::string& path, std::string& error) {
  Pixels pixels;
  Rasterize(snapshot, pixels);
  return WritePng(path, pixels, kScreenWidth, kScreenHeight, error);
}

}  // namespace host
