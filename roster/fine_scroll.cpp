/*
 * Splits a scan-line position into a start address for whole text rows and a preset row scan for
 * the remainder, and zeroes pages of video memory.
 */
#include "roster/fine_scroll.h"

#include <algorithm>

#include "device/display.h"

namespace roster {

void SetFineScroll(uint16_t p) {
  device::WaitWhileRetraceActive();
  // p = 805 selects text row 50 here and leaves row scan 5 for below.
  device::SetDisplayStart(static_cast<uint16_t>(p / 16 * device::kTextColumns));
  device::WaitUntilRetraceActive();
  device::SetPresetRowScan(static_cast<uint8_t>(p % 16));
}

void ClearTextPage(uint16_t offset) {
  device::VideoRam& memory = device::VideoMemory();
  const size_t start = std::min<size_t>(offset, memory.size());
  // A page starting near the end of memory is cut short there.
  const size_t end = std::min<size_t>(start + 4000, memory.size());
  std::fill(memory.begin() + static_cast<std::ptrdiff_t>(start), memory.begin() + static_cast<std::ptrdiff_t>(end),
            uint8_t{0});
}

}  // namespace roster
