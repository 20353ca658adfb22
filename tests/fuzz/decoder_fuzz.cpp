// The picture decoder on any byte stream, at any destination.
#include <cstddef>
#include <cstdint>

#include "device/machine.h"
#include "screens/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool powered = (device::PowerOn(), true);
  (void)powered;
  if (size < 2) return 0;
  const uint16_t destination = static_cast<uint16_t>(data[0] << 8 | data[1]);
  const size_t length = size - 2 > 0xFFFF ? 0xFFFF : size - 2;
  screens::DrawScreenImage(data + 2, destination, static_cast<uint16_t>(length));
  return 0;
}
