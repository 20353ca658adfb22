#include "tools/fontc/sheet.h"

#include <png.h>

#include <cstdio>
#include <vector>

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

  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": cannot be written";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = path + ": libpng failed";
    return false;
  }
  png_init_io(png, file);
  const int width = kWidth * scale, height = kFullHeight * scale;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = image[static_cast<size_t>((y / scale) * kWidth + x / scale)];
      row[static_cast<size_t>(x * 3)] = static_cast<uint8_t>(colour >> 16);
      row[static_cast<size_t>(x * 3 + 1)] = static_cast<uint8_t>(colour >> 8);
      row[static_cast<size_t>(x * 3 + 2)] = static_cast<uint8_t>(colour);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

}  // namespace fontc
