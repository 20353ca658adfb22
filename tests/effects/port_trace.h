// Records the emulated PC's port traffic for a test, and picks out the CRTC maximum scan
// line writes and the DAC accesses from it.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "device/ports.h"

namespace effects_test {

// Starts recording (clearing what was recorded before); stops when destroyed. on_access, if
// given, runs for each access after it is recorded.
class PortTrace {
 public:
  explicit PortTrace(std::function<void(const device::PortAccess&)> on_access = nullptr);
  ~PortTrace();
  PortTrace(const PortTrace&) = delete;
  PortTrace& operator=(const PortTrace&) = delete;

  const std::vector<device::PortAccess>& accesses() const;
};

struct ScanLineWrite {
  uint8_t value;  // bits 0-4 of CRTC 09h
  int64_t frame;
  bool operator==(const ScanLineWrite&) const = default;
};

// Writes of CRTC 09h (maximum scan line) in the order made.
std::vector<ScanLineWrite> ScanLineWrites(const std::vector<device::PortAccess>& accesses);

bool IsDacPort(uint16_t port);  // 3C7h, 3C8h, 3C9h

}  // namespace effects_test
