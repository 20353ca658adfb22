// The CRT look in a window made for OpenGL (SDL_WINDOW_OPENGL): the 720 x 400 frame as a
// texture, drawn by the GPU with host/pixels/crt.glsl where the sharp look's image would
// go. Where the window is too small for the look's lines (CrtLinesFit), the sharp look's
// own pixels are shown one to one instead.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/pixels/rasterizer.h"
#include "host/pixels/window_scaler.h"
#include "host/window/gl_api.h"

namespace host {

class CrtScreen {
 public:
  // What SDL is to make the window and its context for: called before the window is made.
  static void AskForContext();
  // A context on window (OpenGL 3.3 core, else OpenGL ES 3.0) with the shaders built; null
  // with the reason where there is none to be had.
  static std::unique_ptr<CrtScreen> Open(SDL_Window* window, std::string& error);
  ~CrtScreen();
  CrtScreen(const CrtScreen&) = delete;
  CrtScreen& operator=(const CrtScreen&) = delete;

  // The window's drawable is width x height pixels: the image is placed in it anew, and
  // the next Update must bring the whole frame.
  void Configure(int width, int height);
  bool lines_fit() const { return lines_fit_; }
  // The renderer's name where it is OpenGL in software (Mesa's llvmpipe or softpipe), which
  // draws the look with the CPU; else empty.
  const std::string& software() const { return software_; }
  // The frame's areas that changed (ImageArea{}: all of it) taken into the texture.
  void Update(const Pixels& frame, const ImageAreas& areas);
  // The whole window drawn and shown.
  void Present();
  // The image as it is shown (placement's size), 0xFFRRGGBB row by row from the top.
  std::vector<uint32_t> ReadImage(int& width, int& height);

 private:
  CrtScreen() = default;
  bool Build(bool es, std::string& error);
  void Draw();
  // The image's lowest row in the drawable, which OpenGL counts from the bottom.
  int ImageBottom() const { return height_ - placement_.y - placement_.height; }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlApi gl_;
  GLuint look_ = 0, copy_ = 0;  // the programs: the CRT look, and one to one
  GLuint frame_texture_ = 0, sharp_texture_ = 0, vertices_ = 0;
  int width_ = 0, height_ = 0;  // the drawable's
  Placement placement_;
  bool lines_fit_ = true;
  std::string software_;
  Scaler sharp_;  // the sharp look where the lines do not fit, into sharp_pixels_
  std::vector<uint32_t> sharp_pixels_;
};

}  // namespace host
