// Stand-in until the rasterizer lands.
#include "host/screenshot.h"

namespace host {
bool WriteScreenshot(const device::DisplaySnapshot&, const std::string& path, std::string& error) {
  error = "cannot write " + path + ": screenshots need the rasterizer, which this build does not have yet";
  return false;
}
}  // namespace host
