#include "host/capture/png_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <unordered_map>

#include "host/capture/cannot_write.h"
#include "host/capture/deflate.h"
#include "host/capture/output_file.h"

namespace host {

namespace {

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  PutWord(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutWord(out, Crc32(std::span(out).subspan(start)));
}

// The image's colours in order of first appearance, when there are 256 or fewer.
bool Palette(const std::vector<uint32_t>& pixels, std::vector<uint32_t>& colours,
             std::unordered_map<uint32_t, uint8_t>& index) {
  for (uint32_t pixel : pixels) {
    const uint32_t rgb = pixel & 0xFFFFFF;
    if (index.contains(rgb)) continue;
    if (colours.size() == 256) return false;
    index.emplace(rgb, static_cast<uint8_t>(colours.size()));
    colours.push_back(rgb);
  }
  return true;
}

// Scan lines with their filter byte (0: none; a palette image gains nothing from the others).
// Without an index, 3 or 4 channels a pixel (RGB, RGBA).
std::vector<uint8_t> ScanLines(const std::vector<uint32_t>& pixels, int width, int height, int bits,
                               const std::unordered_map<uint32_t, uint8_t>* index, int channels = 3) {
  const size_t row_bytes =
      index ? (static_cast<size_t>(width) * bits + 7) / 8 : static_cast<size_t>(width) * channels;
  std::vector<uint8_t> raw((row_bytes + 1) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &raw[static_cast<size_t>(y) * (row_bytes + 1) + 1];
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
      if (!index) {
        uint8_t* out = &row[x * channels];
        out[0] = static_cast<uint8_t>(pixel >> 16);
        out[1] = static_cast<uint8_t>(pixel >> 8);
        out[2] = static_cast<uint8_t>(pixel);
        if (channels == 4) out[3] = static_cast<uint8_t>(pixel >> 24);
        continue;
      }
      const uint8_t i = index->at(pixel & 0xFFFFFF);
      const int bit = x * bits;
      row[bit / 8] |= static_cast<uint8_t>(i << (8 - bits - bit % 8));
    }
  }
  return raw;
}

std::vector<uint8_t> Header(int width, int height, int bits, uint8_t colour_type) {
  std::vector<uint8_t> header;
  PutWord(header, static_cast<uint32_t>(width));
  PutWord(header, static_cast<uint32_t>(height));
  header.push_back(static_cast<uint8_t>(bits));
  header.push_back(colour_type);
  header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filtering, no interlace
  return header;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& png, std::string& error) {
  std::FILE* file = OpenOutputFile(path);
  if (!file) {
    error = CannotWrite(path, errno);
    return false;
  }
  bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const int saved_errno = errno;
  if (std::fclose(file) != 0) written = false;
  if (!written) error = CannotWrite(path, saved_errno ? saved_errno : errno);
  return written;
}

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

std::vector<uint8_t> EncodePng(const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<uint32_t> colours;
  std::unordered_map<uint32_t, uint8_t> index;
  const bool paletted = Palette(pixels, colours, index);
  int bits = 8;
  if (paletted) {
    bits = 1;
    while ((1u << bits) < colours.size()) bits *= 2;
  }
  std::vector<uint8_t> png(std::begin(kSignature), std::end(kSignature));
  PutChunk(png, "IHDR", Header(width, height, bits, paletted ? 3 : 2));  // colour type: palette, or RGB
  if (paletted) {
    std::vector<uint8_t> plte;
    for (uint32_t rgb : colours)
      plte.insert(plte.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
    PutChunk(png, "PLTE", plte);
  }
  PutChunk(png, "IDAT", ZlibCompress(ScanLines(pixels, width, height, bits, paletted ? &index : nullptr)));
  PutChunk(png, "IEND", {});
  return png;
}

std::vector<uint8_t> EncodePngWithAlpha(const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<uint8_t> png(std::begin(kSignature), std::end(kSignature));
  PutChunk(png, "IHDR", Header(width, height, 8, 6));  // colour type: RGB with alpha
  PutChunk(png, "IDAT", ZlibCompress(ScanLines(pixels, width, height, 8, nullptr, 4)));
  PutChunk(png, "IEND", {});
  return png;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              std::string& error) {
  return WriteFile(path, EncodePng(pixels, width, height), error);
}

bool WritePngWithAlpha(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
                       std::string& error) {
  return WriteFile(path, EncodePngWithAlpha(pixels, width, height), error);
}

}  // namespace host
