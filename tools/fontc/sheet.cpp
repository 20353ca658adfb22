#include "tools/fontc/sheet.h"

#include <vector>

#include "host/capture/png_writer.h"

namespace fontc {

namespace {

constexpr int kCellWidth = 9;
constexpr int kPanel = 16 * kCellWidth;  // one font's width in pixels
constexpr int kHeight = 16 * kGlyphRows;
constexpr int kGap = 12;
constexpr int kWidth = 2 * kPanel + 3 * kGap;
constexpr int kFullHeight = kHeight + 2 * kGap;

constexpr uint32_t kInk = 0xFFFFFF;
constexpr uint32_t kPaper = 0x000000;
constexpr uint32_t kBorder = 0x0000AA;

bool Lit(const Font& font, int code, int row, int column) {
  const uint8_t bits = font[static_cast<size_t>(code * kGlyphRows + row)];
  if (column < 8) return (bits >> (7 - column) & 1) != 0;
  return code >= 0xC0 && code <= 0xDF && (bits & 1) != 0;
}

void DrawPanel(const Font& font, int left, std::vector<uint32_t>& image) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kPanel; ++x) {
      const int code = (y / kGlyphRows) * 16 + x / kCellWidth;
      image[static_cast<size_t>((y + kGap) * kWidth + left + x)] =
          Lit(font, code, y % kGlyphRows, x % kCellWidth) ? kInk : kPaper;
    }
}

}  // namespace

bool WriteSheet(const std::string& path, const Font& adapter, const Font& program, int scale, std::string& error) {
  std::vector<uint32_t> image(static_cast<size_t>(kWidth * kFullHeight), kBorder);
  DrawPanel(adapter, kGap, image);
  DrawPanel(program, 2 * kGap + kPanel, image);

  const int width = kWidth * scale, height = kFullHeight * scale;
  std::vector<uint32_t> scaled(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      scaled[static_cast<size_t>(y * width + x)] = image[static_cast<size_t>((y / scale) * kWidth + x / scale)];
  return host::WritePng(path, scaled, width, height, error);
}

}  // namespace fontc
