// A PNG of the visible text page, drawn with the program's character set by the front ends'
// rasterizer from the emulated adapter (mode 3's palette, blinking cells in their visible
// phase, no cursor).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "device/display.h"

namespace crunch {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kPageWidth = device::kTextColumns * kCellWidth;
constexpr int kPageHeight = device::kTextRows * kCellHeight;

// Rows 1-25 of the emulated video memory as kPageWidth x kPageHeight pixels 0xFFRRGGBB.
std::vector<uint32_t> RenderPage();

// Writes RenderPage() to path; false with a message on failure.
bool WritePreview(const std::string& path, std::string& error);

}  // namespace crunch
