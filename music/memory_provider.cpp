#include "music/memory_provider.h"

#include <binstr.h>

namespace music {

binistream* MemoryProvider::open(std::string name) const {
  if (name != kModuleName) return nullptr;
  // The stream only reads; libbinio's memory stream takes a plain pointer.
  auto* stream = new binisstream(const_cast<uint8_t*>(data_), size_);
  stream->setFlag(binio::BigEndian, false);
  return stream;
}

void MemoryProvider::close(binistream* stream) const { delete stream; }

}  // namespace music
