#include "web/page_screen.h"

#include <algorithm>

#include "web/page_calls.h"

namespace web {

host::Placement PageScreen::CanvasFor(int width, int height, host::Scaling& scaling) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (scaling == host::Scaling::kInteger && (width < host::kScreenWidth || height < host::kScreenHeight))
    scaling = host::Scaling::kSmooth;
  const host::Placement image = host::PlaceImage(width, height, scaling);
  if (scaling == host::Scaling::kCrt && !host::CrtLinesFit(image)) scaling = host::Scaling::kSharp;
  return {0, 0, std::max(image.width, 1), std::max(image.height, 1)};
}

host::Placement PageScreen::Place(int width, int height, host::Scaling scaling) {
  const host::Placement canvas = CanvasFor(width, height, scaling);
  width_ = canvas.width;
  height_ = canvas.height;
  sends_frame_ = scaling == host::Scaling::kCrt;
  scaler_.Configure(canvas, scaling);
  canvas_.assign(sends_frame_ ? 0 : static_cast<size_t>(width_) * static_cast<size_t>(height_), 0xFF000000u);
  redraw_ = true;
  return canvas;
}

bool PageScreen::Update() {
  device::DisplayModel& next = displays_[static_cast<size_t>(1 - shown_index_)];
  next.Sample();
  const device::DisplayModel& shown = displays_[static_cast<size_t>(shown_index_)];
  if (shown_any_ && !redraw_) host::ChangedAreas(shown, next, areas_);
  else areas_.assign(1, host::ImageArea{});
  if (areas_.empty()) return false;
  shown_index_ = 1 - shown_index_;
  shown_any_ = true;
  host::Rasterize(next, pixels_, areas_);
  rects_.clear();
  redraw_ = false;
  if (sends_frame_) {
    for (const host::ImageArea& area : areas_)
      rects_.push_back({area.first_column * host::kCellWidth, area.first_line,
                        (area.end_column - area.first_column) * host::kCellWidth, area.end_line - area.first_line});
    Send(pixels_.data(), host::kScreenWidth, rects_);
    return true;
  }
  for (const host::ImageArea& area : areas_) {
    const host::Placement drawn = scaler_.Draw(pixels_, area, canvas_.data(), width_);
    if (drawn.width > 0) rects_.push_back(drawn);
  }
  Send(canvas_.data(), width_, rects_);
  return true;
}

// Canvas pixels are bytes R, G, B, A: each rectangle's rows one after the other.
void PageScreen::Send(const uint32_t* image, int pitch, const std::vector<host::Placement>& rects) {
  placements_.clear();
  size_t bytes = 0;
  for (const host::Placement& r : rects) {
    placements_.insert(placements_.end(), {r.x, r.y, r.width, r.height});
    bytes += static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
  }
  rgba_.resize(bytes);
  uint8_t* out = rgba_.data();
  for (const host::Placement& r : rects) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      const uint32_t* row = image + static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(r.x);
      for (int x = 0; x < r.width; ++x, out += 4) {
        out[0] = static_cast<uint8_t>(row[x] >> 16);
        out[1] = static_cast<uint8_t>(row[x] >> 8);
        out[2] = static_cast<uint8_t>(row[x]);
        out[3] = 0xFF;
      }
    }
  }
  kov_page_draw(rgba_.data(), placements_.data(), static_cast<int>(rects.size()));
}

}  // namespace web
