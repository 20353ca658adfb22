// Squash and expand: the character height stepped one scan line a frame through the CRTC's
// maximum scan line register (each SetCharacterHeight waits for the start of a retrace).
#include "device/bios_data.h"
#include "device/display.h"
#include "effects/screen_effects.h"

namespace effects {

namespace {
// The largest maximum-scan-line value: the BIOS character height less one, as a byte, so a
// height of 0 gives 255 (values past 31 are refused by the adapter without a wait).
int TopScanLine() { return static_cast<uint8_t>(device::BiosByte(device::bda::kCharacterHeight) - 1); }
}  // namespace

void SquashScreen() {
  const int top = TopScanLine();
  for (int v = top; v >= 1; --v) device::SetCharacterHeight(static_cast<uint8_t>(v));
}

void ExpandScreen() {
  const int top = TopScanLine();
  for (int v = 1; v <= top; ++v) device::SetCharacterHeight(static_cast<uint8_t>(v));
}

}  // namespace effects
