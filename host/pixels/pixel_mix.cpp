#include "host/pixels/pixel_mix.h"

#include <cstring>

namespace host {

namespace {

using Bytes = uint8_t __attribute__((vector_size(16)));   // four pixels
using Words = uint16_t __attribute__((vector_size(32)));  // their channels, widened

inline Bytes Load(const uint32_t* pixels) {
  Bytes v;
  std::memcpy(&v, pixels, sizeof v);
  return v;
}

inline void Store(uint32_t* pixels, Bytes v) { std::memcpy(pixels, &v, sizeof v); }

// Four pixels mixed channel by channel; keep + weight is 256, so no channel overflows
// 16 bits and opaque pixels stay opaque. The widened weights go by reference: a 32-byte
// vector passed by value has no fixed calling convention without AVX.
inline Bytes MixFour(Bytes a, Bytes b, const Words& keep, const Words& weight) {
  const Words mixed = (__builtin_convertvector(a, Words) * keep + __builtin_convertvector(b, Words) * weight) >> 8;
  return __builtin_convertvector(mixed, Bytes);
}

inline bool Same(Bytes a, Bytes b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void MixRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, int n) {
  const Words keep_words = Words{} + static_cast<uint16_t>(256 - weight);
  const Words weight_words = Words{} + static_cast<uint16_t>(weight);
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const Bytes upper = Load(a + x), lower = Load(b + x);
    // Text is mostly runs of equal pixels: those need no mixing.
    Store(out + x, Same(upper, lower) ? upper : MixFour(upper, lower, keep_words, weight_words));
  }
  for (; x < n; ++x) out[x] = a[x] == b[x] ? a[x] : Mix(a[x], b[x], weight);
}

void MixAlong(const uint32_t* source, const int* at, const uint16_t* lane_weights, uint32_t* out, int n) {
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const uint32_t left[4] = {source[at[x]], source[at[x + 1]], source[at[x + 2]], source[at[x + 3]]};
    const uint32_t right[4] = {source[at[x] + 1], source[at[x + 1] + 1], source[at[x + 2] + 1], source[at[x + 3] + 1]};
    const Bytes a = Load(left), b = Load(right);
    if (Same(a, b)) {
      Store(out + x, a);
      continue;
    }
    Words weight_words;
    std::memcpy(&weight_words, lane_weights + static_cast<size_t>(x) * 4, sizeof weight_words);
    const Words keep_words = 256 - weight_words;
    Store(out + x, MixFour(a, b, keep_words, weight_words));
  }
  for (; x < n; ++x) {
    const uint32_t a = source[at[x]], b = source[at[x] + 1];
    out[x] = a == b ? a : Mix(a, b, lane_weights[static_cast<size_t>(x) * 4]);
  }
}

}  // namespace host
