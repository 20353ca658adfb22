// The display on the page's canvas: each frame's snapshot rasterized where it changed,
// scaled onto the canvas's own pixels by the window's scaler (sharp or smooth at 4:3, or
// whole multiples with square dots), and the changed rectangles handed to the page as RGBA. The
// canvas is shown one to one, so the browser only copies what changed. For the CRT look
// the changed areas of the 720 x 400 frame itself go to the page, whose WebGL draws the
// look (web/page/crt.js) on a canvas of the image's size.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "device/display_model.h"
#include "host/pixels/rasterizer.h"
#include "host/pixels/window_scaler.h"

namespace web {

class PageScreen {
 public:
  PageScreen() { Place(host::kScreenWidth, host::kScreenHeight, host::Scaling::kSharp); }
  // The room the page has for the canvas, in device pixels: the image goes where the
  // window would put it in a window of that size, and the canvas is the image's size (the
  // page's black shows around it). Whole multiples need at least 720 x 400; in less room
  // the image scales smoothly; where the CRT look's lines do not fit, it is sharp.
  // Everything is drawn again at the next Update.
  host::Placement Place(int width, int height, host::Scaling scaling);
  // The page draws the CRT look from the frame itself (the areas sent are the frame's).
  bool sends_frame() const { return sends_frame_; }
  // The canvas's size for that room, and the scaling it gets.
  static host::Placement CanvasFor(int width, int height, host::Scaling& scaling);
  // Takes the display as it is now and draws what changed since the last call. False
  // when nothing did.
  bool Update();
  bool shown_any() const { return shown_any_; }

 private:
  // Each rectangle of image (pitch pixels a row) to the page.
  void Send(const uint32_t* image, int pitch, const std::vector<host::Placement>& rects);

  std::array<device::DisplayModel, 2> displays_;  // on the canvas, and the next
  int shown_index_ = 0;
  bool shown_any_ = false;
  bool redraw_ = true;
  bool sends_frame_ = false;
  host::ImageAreas areas_;
  host::Pixels pixels_;
  host::Scaler scaler_;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> canvas_;  // 0xFFRRGGBB, width_ a row
  std::vector<host::Placement> rects_;
  std::vector<uint8_t> rgba_;
  std::vector<int32_t> placements_;
};

}  // namespace web
