// Text of maximum length N: a length byte (0 to N), then N character bytes (code page 437),
// no terminator. Bytes beyond the length carry no meaning. Same layout in memory and on disk.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace device {

template <size_t N>
struct ShortString {
  static_assert(N >= 1 && N <= 255);
  static constexpr size_t kMaxLength = N;
  uint8_t length = 0;
  std::array<uint8_t, N> chars = {};

  const uint8_t* bytes() const { return &length; }
  uint8_t* bytes() { return &length; }
  std::string_view view() const {
    return {reinterpret_cast<const char*>(chars.data()), length <= N ? length : N};
  }
};

// Builds a ShortString from code page 437 bytes given as a string literal ("\xEE" for ε).
template <size_t N>
constexpr ShortString<N> MakeShortString(std::string_view text) {
  ShortString<N> s{};
  s.length = static_cast<uint8_t>(text.size() < N ? text.size() : N);
  for (size_t i = 0; i < s.length; ++i) s.chars[i] = static_cast<uint8_t>(text[i]);
  return s;
}

// Stores text in s as a text assignment does: the length and the characters; the bytes
// past them keep what an earlier, longer text or a load left there.
template <size_t N>
constexpr void AssignShortString(ShortString<N>& s, std::string_view text) {
  s.length = static_cast<uint8_t>(text.size() < N ? text.size() : N);
  for (size_t i = 0; i < s.length; ++i) s.chars[i] = static_cast<uint8_t>(text[i]);
}

}  // namespace device
