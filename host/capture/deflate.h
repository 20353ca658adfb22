// A zlib stream (RFC 1950) of deflate data (RFC 1951): LZ77 matches over a 32 KB window
// coded with the fixed Huffman codes. Ours, so that a screenshot is the same bytes from
// every build (native or in the page) and the page carries no compression library.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace host {

std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> data);

// CRC-32 (ISO 3309, as PNG chunks use) and Adler-32 (zlib's trailer).
uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc = 0);
uint32_t Adler32(std::span<const uint8_t> data);

}  // namespace host
