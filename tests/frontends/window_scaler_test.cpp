#include "host/pixels/window_scaler.h"

#include "host/pixels/pixel_mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

namespace {

using host::Pixels;
using host::Placement;
using host::Scaler;
using host::Scaling;
using host::ImageArea;

TEST(WindowScaler, PlacesTheImage) {
  struct Case {
    int width, height;
    Scaling scaling;
    Placement expected;
  };
  const Case cases[] = {
      {960, 720, Scaling::kSmooth, {0, 0, 960, 720}},
      {1280, 1024, Scaling::kSharp, {0, 32, 1280, 960}},  // sharp is at 4:3 as well
      {1280, 720, Scaling::kSmooth, {160, 0, 960, 720}},  // bars left and right
      {960, 1000, Scaling::kSmooth, {0, 140, 960, 720}},  // bars above and below
      {960, 720, Scaling::kInteger, {120, 160, 720, 400}},
      {1440, 900, Scaling::kInteger, {0, 50, 1440, 800}},
      {500, 300, Scaling::kInteger, {-110, -50, 720, 400}},  // never less than once
  };
  for (const Case& c : cases) {
    const Placement p = host::PlaceImage(c.width, c.height, c.scaling);
    EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height),
              std::tie(c.expected.x, c.expected.y, c.expected.width, c.expected.height))
        << c.width << "x" << c.height;
  }
}

Pixels RandomImage(std::mt19937& random) {
  Pixels image(static_cast<size_t>(host::kScreenWidth) * host::kScreenHeight);
  for (uint32_t& p : image) p = random() % 3 == 0 ? 0xFF000000u | (random() & 0xFFFFFF) : 0xFF000000u;
  return image;
}

TEST(WindowScaler, IntegerScalingRepeatsEachDot) {
  std::mt19937 random(5);
  const Pixels image = RandomImage(random);
  Scaler scaler;
  const Placement at = host::PlaceImage(1440, 800, Scaling::kInteger);
  scaler.Configure(at, Scaling::kInteger);
  std::vector<uint32_t> canvas(1440u * 800u, 0);
  const Placement drawn = scaler.Draw(image, ImageArea{}, canvas.data(), 1440);
  EXPECT_EQ(std::tie(drawn.x, drawn.y, drawn.width, drawn.height), std::tie(at.x, at.y, at.width, at.height));
  for (int y = 0; y < 800; y += 37)
    for (int x = 0; x < 1440; x += 13)
      ASSERT_EQ(canvas[static_cast<size_t>(y) * 1440 + x], image[static_cast<size_t>(y / 2) * 720 + x / 2]);
}

TEST(WindowScaler, SmoothScalingKeepsFlatAreasAndEdgesInRange) {
  Pixels image(static_cast<size_t>(host::kScreenWidth) * host::kScreenHeight, 0xFF204060u);
  image[100 * 720 + 100] = 0xFFFFFFFFu;
  Scaler scaler;
  scaler.Configure({0, 0, 960, 720}, Scaling::kSmooth);
  std::vector<uint32_t> canvas(960u * 720u, 0);
  scaler.Draw(image, ImageArea{}, canvas.data(), 960);
  EXPECT_EQ(canvas[0], 0xFF204060u);
  EXPECT_EQ(canvas[719 * 960 + 959], 0xFF204060u);  // the last row and column exist
  // Around the white dot (x 100 -> 133, y 100 -> 180): brighter, never past white.
  uint32_t brightest = 0;
  for (int y = 175; y < 186; ++y)
    for (int x = 128; x < 140; ++x) brightest = std::max(brightest, canvas[static_cast<size_t>(y) * 960 + x] & 0xFF);
  EXPECT_GT(brightest, 0x60u);
  EXPECT_EQ(canvas[300 * 960 + 500], 0xFF204060u);
}

// Sharp: each window pixel shows the dots it covers, in proportion: a dot is a solid
// block, and only a window pixel over the meeting of two dots mixes them. At a whole
// multiple nothing is mixed. Against that reference, with stripes one dot wide across
// each axis in turn (every dot meets another).
TEST(WindowScaler, SharpScalingShowsTheDotsEachPixelCovers) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{960, 720}, Case{1066, 800}, Case{1440, 1080}, Case{1440, 800}, Case{720, 400}}) {
    for (const bool across_columns : {true, false}) {
      Pixels stripes(static_cast<size_t>(host::kScreenWidth) * host::kScreenHeight);
      for (int y = 0; y < host::kScreenHeight; ++y)
        for (int x = 0; x < host::kScreenWidth; ++x)
          stripes[static_cast<size_t>(y) * 720 + x] = ((across_columns ? x : y) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
      Scaler scaler;
      scaler.Configure({0, 0, c.width, c.height}, Scaling::kSharp);
      std::vector<uint32_t> canvas(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
      scaler.Draw(stripes, ImageArea{}, canvas.data(), c.width);
      const int n = across_columns ? c.width : c.height;
      const int size = across_columns ? host::kScreenWidth : host::kScreenHeight;
      int mixed = 0;
      for (int i = 0; i < n; ++i) {
        // The white part of the pixel's footprint [i, i + 1) x size / n on the dots.
        const double from = static_cast<double>(i) * size / n, to = static_cast<double>(i + 1) * size / n;
        double white = 0;
        for (int dot = static_cast<int>(from); dot < to; ++dot)
          if (dot % 2) white += std::min<double>(to, dot + 1) - std::max<double>(from, dot);
        const int expected = static_cast<int>(std::lround(255 * white / (to - from)));
        const size_t at = across_columns ? static_cast<size_t>(i) : static_cast<size_t>(i) * c.width;
        const int shown = static_cast<int>(canvas[at] & 0xFF);
        ASSERT_NEAR(shown, expected, 2) << c.width << "x" << c.height << (across_columns ? " column " : " row ") << i;
        mixed += shown != 0 && shown != 255;
      }
      if (n % size == 0) {
        EXPECT_EQ(mixed, 0) << c.width << "x" << c.height;
      }
    }
  }
}

TEST(WindowScaler, RedrawingChangedAreasGivesTheWholeDrawing) {
  std::mt19937 random(9);
  for (const Scaling scaling : {Scaling::kSharp, Scaling::kSmooth, Scaling::kInteger}) {
    const char* name = host::ToString(scaling);
    const Placement at = host::PlaceImage(1000, 760, scaling);
    Scaler scaler;
    scaler.Configure(at, scaling);
    const Pixels before = RandomImage(random);
    std::vector<uint32_t> partial(1000u * 760u, 0), whole(1000u * 760u, 0);
    scaler.Draw(before, ImageArea{}, partial.data(), 1000);
    // Areas at the edges and in the middle, one a single dot's cell high and wide.
    const ImageArea areas[] = {{0, 16, 0, 3}, {57, 59, 40, 41}, {200, 216, 10, 70}, {384, 400, 79, 80}};
    Pixels after = before;
    for (const ImageArea& area : areas)
      for (int y = area.first_line; y < area.end_line; ++y)
        for (int x = area.first_column * 9; x < area.end_column * 9; ++x)
          after[static_cast<size_t>(y) * 720 + static_cast<size_t>(x)] = 0xFF000000u | (random() & 0xFFFFFF);
    for (const ImageArea& area : areas) {
      const Placement drawn = scaler.Draw(after, area, partial.data(), 1000);
      // Only the window pixels near the area: at most one window pixel of mixing around.
      const double x_scale = at.width / 720.0, y_scale = at.height / 400.0;
      EXPECT_LE(drawn.width, (area.end_column - area.first_column) * 9 * x_scale + 3) << name;
      EXPECT_LE(drawn.height, (area.end_line - area.first_line) * y_scale + 3) << name;
      EXPECT_GE(drawn.x, at.x + static_cast<int>(area.first_column * 9 * x_scale) - 2) << name;
      EXPECT_GE(drawn.y, at.y + static_cast<int>(area.first_line * y_scale) - 2) << name;
    }
    scaler.Draw(after, ImageArea{}, whole.data(), 1000);
    EXPECT_EQ(partial, whole) << name;
  }
}

TEST(PixelMix, FourAtATimeMixesExactlyAsOneAtATime) {
  std::mt19937 random(13);
  constexpr int kCount = 67;  // not a multiple of four: the last ones go one at a time
  std::vector<uint32_t> a(kCount + 1), b(kCount + 1), out(kCount);
  std::vector<int> at(kCount);
  std::vector<uint32_t> weights(kCount);
  std::vector<uint16_t> lane_weights(kCount * 4);
  for (const uint32_t weight : {0u, 1u, 85u, 128u, 255u, 256u}) {
    for (int i = 0; i <= kCount; ++i) {
      a[static_cast<size_t>(i)] = 0xFF000000u | (random() & 0xFFFFFF);
      // Some equal pairs, which take the shortcut.
      b[static_cast<size_t>(i)] = i % 3 == 0 ? a[static_cast<size_t>(i)] : 0xFF000000u | (random() & 0xFFFFFF);
    }
    host::MixRows(a.data(), b.data(), weight, out.data(), kCount);
    for (int x = 0; x < kCount; ++x)
      ASSERT_EQ(out[static_cast<size_t>(x)], host::Mix(a[static_cast<size_t>(x)], b[static_cast<size_t>(x)], weight))
          << "rows, weight " << weight << " pixel " << x;
    for (int x = 0; x < kCount; ++x) {
      at[static_cast<size_t>(x)] = static_cast<int>(random() % kCount);
      weights[static_cast<size_t>(x)] = (weight + static_cast<uint32_t>(x) * 37) % 257;
      for (size_t lane = 0; lane < 4; ++lane)
        lane_weights[static_cast<size_t>(x) * 4 + lane] = static_cast<uint16_t>(weights[static_cast<size_t>(x)]);
    }
    host::MixAlong(a.data(), at.data(), lane_weights.data(), out.data(), kCount);
    for (int x = 0; x < kCount; ++x) {
      const size_t from = static_cast<size_t>(at[static_cast<size_t>(x)]);
      ASSERT_EQ(out[static_cast<size_t>(x)], host::Mix(a[from], a[from + 1], weights[static_cast<size_t>(x)]))
          << "along, pixel " << x;
    }
  }
}

}  // namespace
