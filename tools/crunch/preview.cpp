#include "tools/crunch/preview.h"

#include "device/display_model.h"
#include "host/capture/png_writer.h"
#include "host/pixels/rasterizer.h"
#include "screens/fonts.h"

namespace crunch {

static_assert(kPageWidth == host::kScreenWidth && kPageHeight == host::kScreenHeight);

std::vector<uint32_t> RenderPage() {
  // The screen as the program shows it: its own character set, no cursor.
  device::LoadFont(screens::ProgramFont.data());
  device::SetCursorShape(0x20, 0x20);
  device::DisplayModel display;
  display.Sample();
  host::Pixels pixels;
  host::Rasterize(display, pixels);
  return pixels;
}

bool WritePreview(const std::string& path, std::string& error) {
  return host::WritePng(path, RenderPage(), kPageWidth, kPageHeight, error);
}

}  // namespace crunch
