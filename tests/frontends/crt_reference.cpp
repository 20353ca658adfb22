#include "tests/frontends/crt_reference.h"

#include <algorithm>
#include <cmath>

namespace testing_support {

namespace {

constexpr int kDotsAcross = 720, kLines = 400;
constexpr double kGammaIn = 2.4, kGammaOut = 2.2;
constexpr double kSpotDark = 0.30, kSpotBright = 0.14, kLineInDots = 1.35;
constexpr double kGain = 1.3, kMaskDepth = 0.5, kTriadsAcross = 1000.0;
constexpr double kGlow = 0.015;
constexpr int kHazeLevel = 3;

double Channel(uint32_t pixel, int c) { return ((pixel >> (16 - 8 * c)) & 0xFF) / 255.0; }

double Erf(double x) {
  const double a = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.3275911 * a);
  const double poly =
      t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  return std::copysign(1.0 - poly * std::exp(-a * a), x);
}

double Below(double z) { return 0.5 + 0.5 * Erf(z * 0.70710678); }

// A dot's levels (0-1); none off the picture.
double Level(const std::vector<uint32_t>& frame, int x, int y, int c) {
  if (x < 0 || x >= kDotsAcross || y < 0 || y >= kLines) return 0.0;
  return Channel(frame[static_cast<size_t>(y) * kDotsAcross + static_cast<size_t>(x)], c);
}

// The frame's mipmap level as the GPU makes it: each level the rounded mean of 2 x 2
// pixels of the one before, kept in 8 bits.
struct Haze {
  int width = kDotsAcross, height = kLines;
  std::vector<uint32_t> pixels;

  explicit Haze(const std::vector<uint32_t>& frame) : pixels(frame) {
    for (int level = 0; level < kHazeLevel; ++level) {
      std::vector<uint32_t> half(pixels.size() / 4);
      for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
          uint32_t mean = 0xFF000000u;
          for (int shift = 0; shift <= 16; shift += 8) {
            uint32_t sum = 0;
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx) sum += (At(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
            mean |= ((sum + 2) / 4) << shift;
          }
          half[static_cast<size_t>(y * (width / 2) + x)] = mean;
        }
      pixels = std::move(half);
      width /= 2;
      height /= 2;
    }
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // A linear sample at (u, v) in the frame's dots and lines, clamped to the edge.
  double Sample(double u, double v, int c) const {
    const double x = std::clamp(u * width / kDotsAcross - 0.5, 0.0, width - 1.0);
    const double y = std::clamp(v * height / kLines - 0.5, 0.0, height - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const double fx = x - x0, fy = y - y0;
    const auto level = [&](int px, int py) { return Channel(At(px, py), c); };
    const double top = level(x0, y0) * (1 - fx) + level(x1, y0) * fx;
    const double bottom = level(x0, y1) * (1 - fx) + level(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
  }
};

}  // namespace

std::vector<uint32_t> CrtReference(const std::vector<uint32_t>& pixels, int width, int height) {
  const Haze haze(pixels);
  std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  const double lines_a_pixel = static_cast<double>(kLines) / height;
  const double depth = kMaskDepth * std::min(1.0, width / (3.0 * kTriadsAcross));
  for (int y = 0; y < height; ++y) {
    const double v0 = y * lines_a_pixel, v1 = (y + 1) * lines_a_pixel, v = 0.5 * (v0 + v1);
    const int line = static_cast<int>(std::floor(v));
    for (int x = 0; x < width; ++x) {
      const double u = (x + 0.5) * kDotsAcross / width;
      const int dot = static_cast<int>(std::floor(u));
      double light[3] = {};
      for (int i = line - 1; i <= line + 1; ++i) {
        double beam[3] = {};
        for (int j = dot - 1; j <= dot + 1; ++j) {
          double level[3];
          for (int c = 0; c < 3; ++c) level[c] = std::pow(Level(pixels, j, i, c), kGammaIn);
          const double s = kSpotDark + kSpotBright * std::max({level[0], level[1], level[2]});
          const double share = Below((u - j) / s) - Below((u - j - 1) / s);
          for (int c = 0; c < 3; ++c) beam[c] += level[c] * share;
        }
        const double s = (kSpotDark + kSpotBright * std::max({beam[0], beam[1], beam[2]})) / kLineInDots;
        const double centre = i + 0.5;
        const double cover = s * 2.5066283 * (Below((v1 - centre) / s) - Below((v0 - centre) / s)) / (v1 - v0);
        for (int c = 0; c < 3; ++c) light[c] += beam[c] * cover;
      }
      uint32_t result = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const double mask = x % 3 == c ? 1.0 : 1.0 - depth;
        double lit = light[c] * kGain * mask / (1.0 - 2.0 * depth / 3.0);
        lit += kGlow * std::pow(haze.Sample(u, v, c), kGammaIn);
        const double level = std::pow(std::clamp(lit, 0.0, 1.0), 1.0 / kGammaOut);
        result |= static_cast<uint32_t>(std::lround(level * 255.0)) << (16 - 8 * c);
      }
      out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = result;
    }
  }
  return out;
}

}  // namespace testing_support
