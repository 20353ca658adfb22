// The five pictures, in the crunched format, stored one after another.
#pragma once
#include <array>
#include <cstdint>

namespace screens {

constexpr uint16_t kMenuImageLength = 716;
constexpr uint16_t kFormImageLength = 963;
constexpr uint16_t kSavedImageLength = 225;
constexpr uint16_t kHelpImage1Length = 1235;
constexpr uint16_t kHelpImage2Length = 170;

extern const std::array<uint8_t, kMenuImageLength> MenuImage;
extern const std::array<uint8_t, kFormImageLength> FormImage;
extern const std::array<uint8_t, kSavedImageLength> SavedImage;
extern const std::array<uint8_t, kHelpImage1Length> HelpImage1;
extern const std::array<uint8_t, kHelpImage2Length> HelpImage2;

}  // namespace screens
