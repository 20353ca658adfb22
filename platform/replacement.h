// What the file service of either system keeps of a replacement until it is placed, and
// tells when it is: the bytes it holds (reads come from them too, as from a new file) and
// its position in them, and the observer (platform/files.h) given them once it is in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ReplacementBytes {
  std::vector<uint8_t> bytes;
  size_t position = 0;

  // Up to count bytes from the position (fewer at the end); how many.
  size_t Read(void* buffer, size_t count);
  // The first count bytes of data went to the file at the position.
  void Wrote(const void* data, size_t count);
  // The replacement is cut off at its position.
  void Cut() { bytes.resize(position); }
};

// The replacement of name is in place: the observer is given its bytes, which go.
void TellPlaced(const std::string& name, ReplacementBytes& held);

}  // namespace platform
