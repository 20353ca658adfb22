// The menu's item texts and ticker texts.
#pragma once
#include <array>

#include "device/short_string.h"

namespace shell {

constexpr int kMenuItemCount = 5;
constexpr int kMenuItemWidth = 26;
constexpr int kMenuItemColumn = 28;

extern const std::array<device::ShortString<kMenuItemWidth>, kMenuItemCount> MenuItemText;
// One 256-byte slot a text: length byte, 255 places; places after the text hold code 0.
extern const std::array<device::ShortString<255>, kMenuItemCount> TickerText;

}  // namespace shell
