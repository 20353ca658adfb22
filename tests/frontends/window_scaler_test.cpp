#include "host/window_scaler.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using host::Pixels;
using host::Placement;
using host::Scaler;
using host::Scaling;
using host::ScanLines;

TEST(WindowScaler, PlacesTheImage) {
  struct Case {
    int width, height;
    Scaling scaling;
    Placement expected;
  };
  const Case cases[] = {
      {960, 720, Scaling::kSmooth, {0, 0, 960, 720}},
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
  std::vector<std::pair<int, int>> spans;
  scaler.Draw(image, ScanLines().set(), canvas.data(), 1440, spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0], std::make_pair(0, 800));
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
  std::vector<std::pair<int, int>> spans;
  scaler.Draw(image, ScanLines().set(), canvas.data(), 960, spans);
  EXPECT_EQ(canvas[0], 0xFF204060u);
  EXPECT_EQ(canvas[719 * 960 + 959], 0xFF204060u);  // the last row and column exist
  // Around the white dot (x 100 -> 133, y 100 -> 180): brighter, never past white.
  uint32_t brightest = 0;
  for (int y = 175; y < 186; ++y)
    for (int x = 128; x < 140; ++x) brightest = std::max(brightest, canvas[static_cast<size_t>(y) * 960 + x] & 0xFF);
  EXPECT_GT(brightest, 0x60u);
  EXPECT_EQ(canvas[300 * 960 + 500], 0xFF204060u);
}

TEST(WindowScaler, RedrawingChangedLinesGivesTheWholeDrawing) {
  std::mt19937 random(9);
  for (const Scaling scaling : {Scaling::kSmooth, Scaling::kInteger}) {
    const Placement at = host::PlaceImage(1000, 760, scaling);
    Pixels before = RandomImage(random), after = before;
    ScanLines lines;
    for (int y : {0, 57, 58, 200, 399}) {
      lines.set(static_cast<size_t>(y));
      for (int x = 0; x < 720; ++x) after[static_cast<size_t>(y) * 720 + x] = 0xFF000000u | (random() & 0xFFFFFF);
    }
    Scaler scaler;
    scaler.Configure(at, scaling);
    std::vector<uint32_t> partial(1000u * 760u, 0), whole(1000u * 760u, 0);
    std::vector<std::pair<int, int>> spans;
    scaler.Draw(before, ScanLines().set(), partial.data(), 1000, spans);
    spans.clear();
    scaler.Draw(after, lines, partial.data(), 1000, spans);
    EXPECT_FALSE(spans.empty());
    for (const auto& [first, end] : spans) EXPECT_LT(end - first, 20) << "only the rows near the changed lines";
    std::vector<std::pair<int, int>> all;
    scaler.Draw(after, ScanLines().set(), whole.data(), 1000, all);
    EXPECT_EQ(partial, whole) << (scaling == Scaling::kSmooth ? "smooth" : "integer");

    // Changes within dots 90-179 of a line: only the window columns near them are drawn.
    Pixels later = after;
    for (int x = 90; x < 180; ++x) later[100 * 720 + static_cast<size_t>(x)] = 0xFFFFFFFFu;
    ScanLines one;
    one.set(100);
    int first_x = 0, end_x = 0;
    spans.clear();
    scaler.Draw(later, one, partial.data(), 1000, spans, 90, 180, &first_x, &end_x);
    EXPECT_LT(end_x - first_x, at.width / 2);
    scaler.Draw(later, ScanLines().set(), whole.data(), 1000, all);
    EXPECT_EQ(partial, whole) << "columns, " << (scaling == Scaling::kSmooth ? "smooth" : "integer");
  }
}

}  // namespace
