// Stand-in pictures until the art sources are compiled: valid, empty images
// (ignored codes, then 25 new lines).
#include <cstddef>

#include "screens/pictures.h"

namespace {

template <size_t N>
constexpr std::array<uint8_t, N> EmptyImage() {
  std::array<uint8_t, N> image{};
  image.fill(0x1C);
  for (size_t i = N - 25; i < N; ++i) image[i] = 0x18;
  return image;
}

}  // namespace

namespace screens {
const std::array<uint8_t, kMenuImageLength> MenuImage = EmptyImage<kMenuImageLength>();
const std::array<uint8_t, kFormImageLength> FormImage = EmptyImage<kFormImageLength>();
const std::array<uint8_t, kSavedImageLength> SavedImage = EmptyImage<kSavedImageLength>();
const std::array<uint8_t, kHelpImage1Length> HelpImage1 = EmptyImage<kHelpImage1Length>();
const std::array<uint8_t, kHelpImage2Length> HelpImage2 = EmptyImage<kHelpImage2Length>();
}  // namespace screens
