// The 720 x 400 image onto the window's pixels: sharp (crisp dots at 4:3, as large as
// fits), smooth (bilinear, at 4:3) or whole multiples with square dots. Only the window
// pixels that show changed cells are drawn again, so an idle screen costs next to nothing.
// The fourth look, the CRT's, is drawn by the GPU (host/pixels/crt.glsl) where the sharp
// look's image would go; this scaler draws it as sharp.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/pixels/rasterizer.h"

namespace host {

// In the order F10 and the page's button go through them.
enum class Scaling { kSharp, kSmooth, kInteger, kCrt };
constexpr int kScalingCount = 4;

// The name the title and the page show.
const char* ToString(Scaling scaling);
// The name on the command line (sharp, smooth, whole, crt); false for none of them.
bool ScalingFromName(std::string_view name, Scaling& scaling);

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
};

// The CRT look's lines need 1.5 screen pixels each: below this image height their beat
// against the pixel rows shows more than they do, and the sharp look is shown instead.
constexpr int kCrtMinimumHeight = 600;
inline bool CrtLinesFit(const Placement& image) { return image.height >= kCrtMinimumHeight; }

// Where the image goes in a window of width x height.
Placement PlaceImage(int width, int height, Scaling scaling);

class Scaler {
 public:
  void Configure(const Placement& placement, Scaling scaling);
  const Placement& placement() const { return placement_; }
  // Draws the window pixels that show any dot of the image area into canvas (0xFFRRGGBB,
  // pitch in pixels) and says which they are, in canvas coordinates (empty: none).
  Placement Draw(const Pixels& image, const ImageArea& area, uint32_t* canvas, int pitch);

 private:
  const uint32_t* ScaledLine(const Pixels& image, int line, int slot);
  int first_x_ = 0, end_x_ = 0;  // the window columns being drawn
  // Source line scaled across, from the two kept (never evicting line keep).
  const uint32_t* Take(const Pixels& image, int line, int keep);

  Placement placement_;
  Scaling scaling_ = Scaling::kSmooth;
  // Per window column and row: the first source column or line and the weight (0-256)
  // of the next one.
  std::vector<int> column_, line_;
  std::vector<uint32_t> column_weight_, line_weight_;
  std::vector<uint16_t> column_lane_weight_;  // each column's weight four times, for MixAlong
  // Two source lines scaled across, and which lines they are: consecutive window rows
  // mix the same lines.
  std::vector<uint32_t> scaled_[2];
  int scaled_line_[2] = {-1, -1};
};

}  // namespace host
