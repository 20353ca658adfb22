// The bouncing banner: one line of text sliding along a row until a key goes down.
#pragma once
#include <cstdint>

#include "device/short_string.h"

namespace effects {
void BounceBanner(uint8_t row, uint8_t colour, device::ShortString<255> text);
template <size_t N>
void BounceBanner(uint8_t row, uint8_t colour, const device::ShortString<N>& text) {
  device::ShortString<255> copy{};
  copy.length = text.length;
  for (size_t i = 0; i < N; ++i) copy.chars[i] = text.chars[i];
  BounceBanner(row, colour, copy);
}
}  // namespace effects
