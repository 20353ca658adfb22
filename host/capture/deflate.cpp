#include "host/capture/deflate.h"

#include <algorithm>
#include <array>
#include <memory>

namespace host {

namespace {

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kChainLimit = 64;  // positions tried a match; a screen's repeats are found in a few
constexpr int kHashBits = 15;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {1,   2,   3,    4,    5,    7,    9,    13,    17,    25,
                                                    33,  49,  65,   97,   129,  193,  257,  385,   513,   769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate's bit order: values go in from the least significant bit; Huffman codes go in
// from their most significant bit.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Bits(uint32_t value, int count) {
    buffer_ |= value << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  void Code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Bits(reversed, length);
  }
  void Flush() {
    if (filled_ > 0) out_.push_back(static_cast<uint8_t>(buffer_));
    buffer_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t buffer_ = 0;
  int filled_ = 0;
};

// The fixed literal/length code of symbol 0-287.
void WriteSymbol(BitWriter& bits, int symbol) {
  if (symbol < 144) bits.Code(0x30 + symbol, 8);
  else if (symbol < 256) bits.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280) bits.Code(symbol - 256, 7);
  else bits.Code(0xC0 + symbol - 280, 8);
}

void WriteMatch(BitWriter& bits, int length, int distance) {
  size_t l = kLengthBase.size() - 1;
  while (kLengthBase[l] > length) --l;
  WriteSymbol(bits, 257 + static_cast<int>(l));
  bits.Bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  size_t d = kDistanceBase.size() - 1;
  while (kDistanceBase[d] > distance) --d;
  bits.Code(static_cast<uint32_t>(d), 5);
  bits.Bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

class Matcher {
 public:
  explicit Matcher(std::span<const uint8_t> data) : data_(data) {
    head_.fill(-1);
    prev_.fill(-1);
  }
  // Makes position pos findable by later matches.
  void Insert(int pos) {
    if (pos + kMinMatch > static_cast<int>(data_.size())) return;
    const uint32_t h = Hash(pos);
    prev_[static_cast<size_t>(pos & (kWindow - 1))] = head_[h];
    head_[h] = pos;
  }
  // The longest earlier match at pos (length 0 for none), within the window.
  int Longest(int pos, int& distance) const {
    const int limit = std::min<int>(kMaxMatch, static_cast<int>(data_.size()) - pos);
    if (limit < kMinMatch) return 0;
    int best = 0;
    int candidate = head_[Hash(pos)];
    for (int tries = 0; candidate >= 0 && pos - candidate <= kWindow - 1 && tries < kChainLimit; ++tries) {
      int length = 0;
      while (length < limit && data_[static_cast<size_t>(candidate + length)] == data_[static_cast<size_t>(pos + length)])
        ++length;
      if (length > best) {
        best = length;
        distance = pos - candidate;
        if (length == limit) break;
      }
      const int next = prev_[static_cast<size_t>(candidate & (kWindow - 1))];
      if (next >= candidate) break;  // the slot was reused by a newer position
      candidate = next;
    }
    return best >= kMinMatch ? best : 0;
  }

 private:
  uint32_t Hash(int pos) const {
    const auto* p = &data_[static_cast<size_t>(pos)];
    return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1u << kHashBits) - 1);
  }
  std::span<const uint8_t> data_;
  std::array<int32_t, 1 << kHashBits> head_;
  std::array<int32_t, kWindow> prev_;
};

}  // namespace

uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (uint8_t byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(std::span<const uint8_t> data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> data) {
  std::vector<uint8_t> out = {0x78, 0x9C};  // deflate, 32 KB window; (0x789C % 31) == 0
  BitWriter bits(out);
  bits.Bits(1, 1);  // the final block
  bits.Bits(1, 2);  // fixed Huffman codes
  auto matcher = std::make_unique<Matcher>(data);
  const int size = static_cast<int>(data.size());
  int pos = 0;
  while (pos < size) {
    int distance = 0;
    int length = matcher->Longest(pos, distance);
    matcher->Insert(pos);
    // One step of lazy matching: a longer match at the next byte wins over this one.
    if (length > 0 && length < kMaxMatch && pos + 1 < size) {
      int next_distance = 0;
      if (matcher->Longest(pos + 1, next_distance) > length) length = 0;
    }
    if (length == 0) {
      WriteSymbol(bits, data[static_cast<size_t>(pos)]);
      ++pos;
      continue;
    }
    WriteMatch(bits, length, distance);
    for (int i = 1; i < length; ++i) matcher->Insert(pos + i);
    pos += length;
  }
  WriteSymbol(bits, 256);  // end of block
  bits.Flush();
  const uint32_t adler = Adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

}  // namespace host
