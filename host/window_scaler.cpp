#include "host/window_scaler.h"

#include <algorithm>

namespace host {

namespace {

// a and b mixed, weight/256 of b; two channels at a time.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t red_blue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
  return 0xFF000000u | red_blue | green;
}

// Source position of each of n output positions over a source of size, as index and
// weight of the next index (the centres of the output pixels mapped onto the source).
// Smooth: the index is at most size - 2, so that the next one always exists.
void MapAxis(int n, int size, bool smooth, std::vector<int>& index, std::vector<uint32_t>& weight) {
  index.resize(static_cast<size_t>(n));
  weight.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    int at = 0;
    uint32_t w = 0;
    if (smooth) {
      // In 1/256ths of a source pixel.
      const int64_t position = ((2 * static_cast<int64_t>(i) + 1) * size * 256 / (2 * n)) - 128;
      const int64_t clamped = std::clamp<int64_t>(position, 0, static_cast<int64_t>(size - 1) * 256);
      at = static_cast<int>(clamped >> 8);
      w = static_cast<uint32_t>(clamped & 0xFF);
      if (at >= size - 1) {  // the last one: as all of the next after the one before
        at = size - 2;
        w = 256;
      }
    } else {
      at = static_cast<int>(static_cast<int64_t>(i) * size / n);
    }
    index[static_cast<size_t>(i)] = at;
    weight[static_cast<size_t>(i)] = w;
  }
}

}  // namespace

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
  const bool smooth = scaling == Scaling::kSmooth;
  MapAxis(placement.width, kScreenWidth, smooth, column_, column_weight_);
  MapAxis(placement.height, kScreenHeight, smooth, line_, line_weight_);
  for (auto& line : scaled_) line.assign(static_cast<size_t>(placement.width), 0);
  scaled_line_[0] = scaled_line_[1] = -1;
}

const uint32_t* Scaler::ScaledLine(const Pixels& image, int line, int slot) {
  std::vector<uint32_t>& out = scaled_[slot];
  const uint32_t* source = image.data() + static_cast<size_t>(line) * kScreenWidth;
  if (scaling_ == Scaling::kInteger) {
    for (size_t x = static_cast<size_t>(first_x_); x < static_cast<size_t>(end_x_); ++x) out[x] = source[column_[x]];
  } else {
    for (size_t x = static_cast<size_t>(first_x_); x < static_cast<size_t>(end_x_); ++x) {
      const int at = column_[x];
      const uint32_t a = source[at], b = source[at + 1];
      // Text is runs of equal dots: most pairs need no mixing.
      out[x] = a == b ? a : Mix(a, b, column_weight_[x]);
    }
  }
  scaled_line_[slot] = line;
  return out.data();
}

const uint32_t* Scaler::Take(const Pixels& image, int line, int keep) {
  for (int slot = 0; slot < 2; ++slot)
    if (scaled_line_[slot] == line) return scaled_[slot].data();
  return ScaledLine(image, line, scaled_line_[0] == keep ? 1 : 0);
}

void Scaler::Draw(const Pixels& image, const ScanLines& lines, uint32_t* canvas, int pitch,
                  std::vector<std::pair<int, int>>& spans, int first_dot, int end_dot, int* first_x, int* end_x) {
  // The scaled lines kept from a previous call may show an older image.
  scaled_line_[0] = scaled_line_[1] = -1;
  // The window columns that mix any of the dots asked for.
  first_x_ = placement_.width;
  end_x_ = 0;
  for (int x = 0; x < placement_.width; ++x) {
    const int at = column_[static_cast<size_t>(x)];
    const int last = column_weight_[static_cast<size_t>(x)] ? at + 1 : at;
    if (last >= first_dot && at < end_dot) {
      first_x_ = std::min(first_x_, x);
      end_x_ = x + 1;
    }
  }
  if (first_x) *first_x = placement_.x + first_x_;
  if (end_x) *end_x = placement_.x + end_x_;
  if (end_x_ <= first_x_) return;
  const int width = end_x_ - first_x_;
  int span_start = -1;
  for (int y = 0; y < placement_.height; ++y) {
    const int line = line_[static_cast<size_t>(y)];
    const uint32_t w = line_weight_[static_cast<size_t>(y)];
    const bool dirty = lines[static_cast<size_t>(line)] || (w && lines[static_cast<size_t>(line + 1)]);
    const int row = placement_.y + y;
    if (!dirty) {
      if (span_start >= 0) spans.emplace_back(span_start, row);
      span_start = -1;
      continue;
    }
    if (span_start < 0) span_start = row;
    uint32_t* out = canvas + static_cast<size_t>(row) * static_cast<size_t>(pitch) + placement_.x + first_x_;
    const uint32_t* upper = Take(image, line, line + 1) + first_x_;
    if (w == 0) {
      std::copy_n(upper, width, out);
    } else {
      const uint32_t* lower = Take(image, line + 1, line) + first_x_;
      for (int x = 0; x < width; ++x) out[x] = upper[x] == lower[x] ? upper[x] : Mix(upper[x], lower[x], w);
    }
  }
  if (span_start >= 0) spans.emplace_back(span_start, placement_.y + placement_.height);
}

}  // namespace host
