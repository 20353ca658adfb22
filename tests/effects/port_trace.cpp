/*
 * Keeps one file-wide record of port accesses: constructing a PortTrace empties it and installs
 * Record as the device's observer, and destroying one removes the observer but leaves the record.
 * Every PortTrace shares that record and callback, so their lifetimes must not overlap.
 */
#include "tests/effects/port_trace.h"

namespace effects_test {

namespace {
std::vector<device::PortAccess> recorded;
std::function<void(const device::PortAccess&)> callback;

void Record(const device::PortAccess& access) {
  recorded.push_back(access);
  if (callback) callback(access);
}
}  // namespace

PortTrace::PortTrace(std::function<void(const device::PortAccess&)> on_access) {
  recorded.clear();
  callback = std::move(on_access);
  device::SetPortObserver(Record);
}

PortTrace::~PortTrace() {
  device::SetPortObserver(nullptr);
  callback = nullptr;
}

const std::vector<device::PortAccess>& PortTrace::accesses() const { return recorded; }

std::vector<ScanLineWrite> ScanLineWrites(const std::vector<device::PortAccess>& accesses) {
  std::vector<ScanLineWrite> writes;
  // No register has index -1, so data written before any index write is skipped.
  int index = -1;
  for (const device::PortAccess& a : accesses) {
    if (!a.write) continue;
    if (a.port == 0x3D4) index = a.value;
    else if (a.port == 0x3D5 && index == 0x09) writes.push_back({static_cast<uint8_t>(a.value & 0x1F), a.frame});
  }
  return writes;
}

bool IsDacPort(uint16_t port) { return port == 0x3C7 || port == 0x3C8 || port == 0x3C9; }

}  // namespace effects_test
