// A file provider for AdPlug that serves one module from memory under a name that
// AdPlug's HSC loader accepts (it wants one ending in ".hsc").
#pragma once
#include <adplug/fprovide.h>

#include <cstddef>
#include <cstdint>

namespace music {

constexpr const char* kModuleName = "tune.hsc";

class MemoryProvider : public CFileProvider {
 public:
  MemoryProvider(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  binistream* open(std::string name) const override;
  void close(binistream* stream) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace music
