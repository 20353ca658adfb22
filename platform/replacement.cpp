#include "platform/replacement.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace platform {

namespace {

PlacedObserver placed_observer = nullptr;

}  // namespace

size_t ReplacementBytes::Read(void* buffer, size_t count) {
  const size_t n = std::min(count, bytes.size() - std::min(position, bytes.size()));
  std::memcpy(buffer, bytes.data() + position, n);
  position += n;
  return n;
}

void ReplacementBytes::Wrote(const void* data, size_t count) {
  const auto* written = static_cast<const uint8_t*>(data);
  if (bytes.size() < position + count) bytes.resize(position + count);
  std::copy(written, written + count, bytes.begin() + static_cast<ptrdiff_t>(position));
  position += count;
}

void TellPlaced(const std::string& name, ReplacementBytes& held) {
  const std::vector<uint8_t> bytes = std::move(held.bytes);
  held.bytes.clear();
  if (placed_observer) placed_observer(name.c_str(), bytes);
}

void SetPlacedObserver(PlacedObserver observer) { placed_observer = observer; }

}  // namespace platform
