#include "host/pixels/window_scaler.h"

#include "host/pixels/pixel_mix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host {

namespace {

// Source position of each of n output positions over a source of size, as index and
// weight (0-256) of the next index, the centres of the output pixels mapped onto the
// source. Filtered (smooth and sharp), the index is at most size - 2, so that the next
// one always exists.
//   smooth   linear between the two nearest source pixels
//   sharp    each source pixel a solid block, with a linear step one output pixel wide
//            where two meet: the source as if scaled up by a whole multiple with nearest
//            neighbour, then linearly the rest of the way, taken at the finest multiple
//   integer  the nearest source pixel
void MapAxis(int n, int size, Scaling scaling, std::vector<int>& index, std::vector<uint32_t>& weight) {
  index.resize(static_cast<size_t>(n));
  weight.resize(static_cast<size_t>(n));
  // Where the two pixels' linear step lies: |distance from the pixel's centre| past this.
  const double scale = static_cast<double>(n) / size;
  const double flat = std::max(0.0, 0.5 - 0.5 / scale);
  for (int i = 0; i < n; ++i) {
    int at = 0;
    uint32_t w = 0;
    if (scaling == Scaling::kInteger) {
      at = static_cast<int>(static_cast<int64_t>(i) * size / n);
    } else {
      int64_t position = 0;  // in 1/256ths of a source pixel, from the first pixel's centre
      if (scaling == Scaling::kSmooth) {
        position = ((2 * static_cast<int64_t>(i) + 1) * size * 256 / (2 * n)) - 128;
      } else {
        const double centre = (i + 0.5) * size / n;
        const double pixel = std::floor(centre);
        const double from_middle = centre - pixel - 0.5;
        const double step = (from_middle - std::clamp(from_middle, -flat, flat)) * scale;
        position = std::lround((pixel + step) * 256);
      }
      const int64_t clamped = std::clamp<int64_t>(position, 0, static_cast<int64_t>(size - 1) * 256);
      at = static_cast<int>(clamped >> 8);
      w = static_cast<uint32_t>(clamped & 0xFF);
      if (at >= size - 1) {  // the last one: as all of the next after the one before
        at = size - 2;
        w = 256;
      }
    }
    index[static_cast<size_t>(i)] = at;
    weight[static_cast<size_t>(i)] = w;
  }
}

}  // namespace

const char* ToString(Scaling scaling) {
  switch (scaling) {
    case Scaling::kSharp:
      return "sharp";
    case Scaling::kSmooth:
      return "smooth";
    case Scaling::kInteger:
      return "whole multiples";
    case Scaling::kCrt:
      return "CRT";
  }
  return "?";
}

namespace {
constexpr const char* kCommandLineNames[kScalingCount] = {"sharp", "smooth", "whole", "crt"};
}

bool ScalingFromName(std::string_view name, Scaling& scaling) {
  for (int i = 0; i < kScalingCount; ++i) {
    if (name != kCommandLineNames[i]) continue;
    scaling = static_cast<Scaling>(i);
    return true;
  }
  return false;
}

Placement PlaceImage(int width, int height, Scaling scaling) {
  int w = 0, h = 0;
  if (scaling == Scaling::kInteger) {
    const int factor = std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
    w = kScreenWidth * factor;
    h = kScreenHeight * factor;
  } else if (width * 3 >= height * 4) {  // wider than 4:3: bars left and right
    h = height;
    w = height * 4 / 3;
  } else {
    w = width;
    h = width * 3 / 4;
  }
  return {(width - w) / 2, (height - h) / 2, w, h};
}

void Scaler::Configure(const Placement& placement, Scaling scaling) {
  placement_ = placement;
  scaling_ = scaling;
  MapAxis(placement.width, kScreenWidth, scaling, column_, column_weight_);
  column_lane_weight_.resize(column_weight_.size() * 4);
  for (size_t x = 0; x < column_weight_.size(); ++x)
    for (size_t lane = 0; lane < 4; ++lane) column_lane_weight_[x * 4 + lane] = static_cast<uint16_t>(column_weight_[x]);
  MapAxis(placement.height, kScreenHeight, scaling, line_, line_weight_);
  for (auto& line : scaled_) line.assign(static_cast<size_t>(placement.width), 0);
  scaled_line_[0] = scaled_line_[1] = -1;
}

const uint32_t* Scaler::ScaledLine(const Pixels& image, int line, int slot) {
  std::vector<uint32_t>& out = scaled_[slot];
  const uint32_t* source = image.data() + static_cast<size_t>(line) * kScreenWidth;
  if (scaling_ == Scaling::kInteger) {
    for (size_t x = static_cast<size_t>(first_x_); x < static_cast<size_t>(end_x_); ++x) out[x] = source[column_[x]];
  } else {
    const size_t first = static_cast<size_t>(first_x_);
    MixAlong(source, column_.data() + first, column_lane_weight_.data() + first * 4, out.data() + first,
             end_x_ - first_x_);
  }
  scaled_line_[slot] = line;
  return out.data();
}

const uint32_t* Scaler::Take(const Pixels& image, int line, int keep) {
  for (int slot = 0; slot < 2; ++slot)
    if (scaled_line_[slot] == line) return scaled_[slot].data();
  return ScaledLine(image, line, scaled_line_[0] == keep ? 1 : 0);
}

namespace {
// The window positions [first, end) whose source index (or the next one they mix in)
// falls in [first_source, end_source): both only grow with the position.
std::pair<int, int> Reach(const std::vector<int>& index, const std::vector<uint32_t>& weight, int first_source,
                          int end_source) {
  const int n = static_cast<int>(index.size());
  int low = 0, high = n;
  while (low < high) {  // the first position whose last source is at or past first_source
    const int mid = (low + high) / 2;
    const int last = index[static_cast<size_t>(mid)] + (weight[static_cast<size_t>(mid)] ? 1 : 0);
    if (last >= first_source) high = mid;
    else low = mid + 1;
  }
  const int first = low;
  high = n;
  while (low < high) {  // the first position whose source is past the area
    const int mid = (low + high) / 2;
    if (index[static_cast<size_t>(mid)] >= end_source) high = mid;
    else low = mid + 1;
  }
  return {first, low};
}
}  // namespace

Placement Scaler::Draw(const Pixels& image, const ImageArea& area, uint32_t* canvas, int pitch) {
  // The scaled lines kept from a previous call may show an older image or other columns.
  scaled_line_[0] = scaled_line_[1] = -1;
  const auto [first_x, end_x] = Reach(column_, column_weight_, area.first_column * kCellWidth,
                                      area.end_column * kCellWidth);
  const auto [first_y, end_y] = Reach(line_, line_weight_, area.first_line, area.end_line);
  if (end_x <= first_x || end_y <= first_y) return {};
  first_x_ = first_x;
  end_x_ = end_x;
  const int width = end_x - first_x;
  for (int y = first_y; y < end_y; ++y) {
    const int line = line_[static_cast<size_t>(y)];
    const uint32_t w = line_weight_[static_cast<size_t>(y)];
    uint32_t* out = canvas + static_cast<size_t>(placement_.y + y) * static_cast<size_t>(pitch) + placement_.x + first_x;
    const uint32_t* upper = Take(image, line, line + 1) + first_x;
    if (w == 0) {
      std::copy_n(upper, width, out);
    } else {
      const uint32_t* lower = Take(image, line + 1, line) + first_x;
      MixRows(upper, lower, w, out, width);
    }
  }
  return {placement_.x + first_x, placement_.y + first_y, width, end_y - first_y};
}

}  // namespace host
