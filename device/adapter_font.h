// The adapter's own 8x16 character set (the VGA ROM font), loaded by every mode set.
#pragma once
#include <array>
#include <cstdint>

namespace device {
extern const std::array<uint8_t, 4096> kAdapterFont;
}
