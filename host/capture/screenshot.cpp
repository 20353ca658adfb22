#include "host/capture/screenshot.h"

#include "host/capture/png_writer.h"
#include "host/pixels/rasterizer.h"
#include "host/pixels/window_scaler.h"

namespace host {

bool WriteScreenshot(const device::DisplayModel& display, const std::string& path, std::string& error) {
  Pixels pixels;
  Rasterize(display, pixels);
  return WritePng(path, pixels, kScreenWidth, kScreenHeight, error);
}

bool WriteScaledScreenshot(const Pixels& image, int width, int height, const std::string& path, std::string& error) {
  Scaler scaler;
  scaler.Configure(PlaceImage(width, height, Scaling::kSharp), Scaling::kSharp);
  std::vector<uint32_t> scaled(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
  scaler.Draw(image, ImageArea{}, scaled.data(), width);
  return WritePng(path, scaled, width, height, error);
}

}  // namespace host
