// Mixing 0xFFRRGGBB pixels for the window's smooth scaling, four at a time where the
// compiler has vector registers: each channel (a * (256 - w) + b * w) / 256, exactly as
// one at a time.
#pragma once
#include <cstdint>

namespace host {

// One pixel: a and b mixed, weight/256 of b (weight 0-256); two channels at a time.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t red_blue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
  return 0xFF000000u | red_blue | green;
}

// out[x] = Mix(a[x], b[x], weight) for n pixels.
void MixRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, int n);

// out[x] = Mix(source[at[x]], source[at[x] + 1], w) for n pixels, w being
// lane_weights[4 x] (each weight is there four times, once for each channel).
void MixAlong(const uint32_t* source, const int* at, const uint16_t* lane_weights, uint32_t* out, int n);

}  // namespace host
