// Two small services of the end sequence and the banner: emptying the BIOS keyboard
// buffer and the BIOS wait.
#include "device/bios.h"
#include "effects/transitions.h"

namespace effects {

void DrainKeyboard() {
  while (device::bios::PeekKey()) device::bios::ReadKey();
}

// The BIOS takes the microseconds as CX (high word) and DX (low word). Its result is not
// looked at: where it refuses the wait, the call simply returns at once.
void WaitMilliseconds(uint16_t ms) {
  const uint32_t microseconds = uint32_t{ms} * 1000;
  device::bios::WaitMicroseconds(static_cast<uint16_t>(microseconds >> 16), static_cast<uint16_t>(microseconds));
}

}  // namespace effects
