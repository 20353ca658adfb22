#include "host/window/crt_screen.h"

#include <algorithm>
#include <cstring>

#include "host/window/crt_shader.h"

namespace host {

namespace {

// The sharp look's pixels one to one: the image's top row is the texture's row 0.
constexpr const char* kCopyShader = R"glsl(
precision highp float;
precision highp int;
uniform sampler2D image;
uniform vec2 image_size;
uniform vec2 image_origin;
out vec4 colour;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy - image_origin);
  colour = texelFetch(image, ivec2(p.x, int(image_size.y) - 1 - p.y), 0);
}
)glsl";

// The mipmap level the look's haze samples (crt.glsl).
constexpr int kHazeLevel = 3;

std::string InfoLog(const GlApi& gl, GLuint object, bool program) {
  GLint length = 0;
  (program ? gl.GetProgramiv : gl.GetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  (program ? gl.GetProgramInfoLog : gl.GetShaderInfoLog)(object, length, nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
  return log;
}

GLuint Compile(const GlApi& gl, GLenum stage, const std::string& header, const char* body, std::string& error) {
  const GLuint shader = gl.CreateShader(stage);
  const char* parts[] = {header.c_str(), stage == GL_VERTEX_SHADER ? "#define KOV_VERTEX\n" : "#define KOV_FRAGMENT\n",
                         body};
  gl.ShaderSource(shader, 3, parts, nullptr);
  gl.CompileShader(shader);
  GLint compiled = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  error = std::string("the ") + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " shader does not compile: " + InfoLog(gl, shader, false);
  gl.DeleteShader(shader);
  return 0;
}

GLuint Link(const GlApi& gl, const std::string& header, const char* fragment_body, std::string& error) {
  const GLuint vertex = Compile(gl, GL_VERTEX_SHADER, header, kCrtShader, error);
  if (!vertex) return 0;
  const GLuint fragment = Compile(gl, GL_FRAGMENT_SHADER, header, fragment_body, error);
  if (!fragment) {
    gl.DeleteShader(vertex);
    return 0;
  }
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  gl.LinkProgram(program);
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  GLint linked = GL_FALSE;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) return program;
  error = "the shaders do not link: " + InfoLog(gl, program, true);
  gl.DeleteProgram(program);
  return 0;
}

// A texture of 0xFFRRGGBB pixels: in memory B, G, R, A, taken as RGBA and swizzled back.
GLuint MakeTexture(const GlApi& gl, int width, int height, int levels) {
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  for (int level = 0; level < levels; ++level)
    gl.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, std::max(1, width >> level), std::max(1, height >> level), 0,
                  GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, levels > 1 ? GL_LINEAR : GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
  return texture;
}

// Pixels of a rectangle of an image pitch pixels wide into the bound texture.
void Upload(const GlApi& gl, const uint32_t* image, int pitch, const Placement& r) {
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
  gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
  gl.PixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, image);
}

}  // namespace

void CrtScreen::AskForContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<CrtScreen> CrtScreen::Open(SDL_Window* window, std::string& error) {
  std::unique_ptr<CrtScreen> screen(new CrtScreen);
  screen->window_ = window;
  AskForContext();
  bool es = false;
  screen->context_ = SDL_GL_CreateContext(window);
  if (!screen->context_) {
    const std::string core_error = SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    screen->context_ = SDL_GL_CreateContext(window);
    es = true;
    if (!screen->context_) {
      error = "no OpenGL 3.3 or OpenGL ES 3.0 context (SDL: " + core_error + ")";
      return nullptr;
    }
  }
  SDL_GL_SetSwapInterval(0);  // frames are paced by the emulated clock, not the monitor
  if (!screen->gl_.Load(error) || !screen->Build(es, error)) return nullptr;
  const char* renderer = reinterpret_cast<const char*>(screen->gl_.GetString(GL_RENDERER));
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"})
    if (renderer && std::strstr(renderer, software)) screen->software_ = software;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  screen->Configure(width, height);
  return screen;
}

bool CrtScreen::Build(bool es, std::string& error) {
  const std::string header = es ? "#version 300 es\n" : "#version 330 core\n";
  look_ = Link(gl_, header, kCrtShader, error);
  if (!look_) return false;
  copy_ = Link(gl_, header, kCopyShader, error);
  if (!copy_) return false;
  gl_.GenVertexArrays(1, &vertices_);
  gl_.BindVertexArray(vertices_);
  gl_.ActiveTexture(GL_TEXTURE0);
  frame_texture_ = MakeTexture(gl_, kScreenWidth, kScreenHeight, kHazeLevel + 1);
  for (GLuint program : {look_, copy_}) {
    gl_.UseProgram(program);
    gl_.Uniform1i(gl_.GetUniformLocation(program, program == look_ ? "frame" : "image"), 0);
  }
  if (const GLenum fault = gl_.GetError(); fault != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(fault) + " while setting up";
    return false;
  }
  return true;
}

CrtScreen::~CrtScreen() {
  if (!context_) return;
  if (gl_.DeleteProgram) {
    for (GLuint program : {look_, copy_})
      if (program) gl_.DeleteProgram(program);
    for (GLuint texture : {frame_texture_, sharp_texture_})
      if (texture) gl_.DeleteTextures(1, &texture);
    if (vertices_) gl_.DeleteVertexArrays(1, &vertices_);
  }
  SDL_GL_DeleteContext(context_);
}

void CrtScreen::Configure(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  placement_ = PlaceImage(width_, height_, Scaling::kCrt);
  lines_fit_ = CrtLinesFit(placement_);
  if (sharp_texture_) gl_.DeleteTextures(1, &sharp_texture_);
  sharp_texture_ = 0;
  if (!lines_fit_) {
    const Placement image = {0, 0, placement_.width, placement_.height};
    sharp_.Configure(image, Scaling::kSharp);
    sharp_pixels_.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0xFF000000u);
    sharp_texture_ = MakeTexture(gl_, image.width, image.height, 1);
  }
  for (GLuint program : {look_, copy_}) {
    gl_.UseProgram(program);
    gl_.Uniform2f(gl_.GetUniformLocation(program, "image_size"), static_cast<GLfloat>(placement_.width),
                  static_cast<GLfloat>(placement_.height));
    gl_.Uniform2f(gl_.GetUniformLocation(program, "image_origin"), static_cast<GLfloat>(placement_.x),
                  static_cast<GLfloat>(ImageBottom()));
  }
}

void CrtScreen::Update(const Pixels& frame, const ImageAreas& areas) {
  if (lines_fit_) {
    gl_.BindTexture(GL_TEXTURE_2D, frame_texture_);
    for (const ImageArea& area : areas) {
      Upload(gl_, frame.data(), kScreenWidth,
             {area.first_column * kCellWidth, area.first_line, (area.end_column - area.first_column) * kCellWidth,
              area.end_line - area.first_line});
    }
    gl_.GenerateMipmap(GL_TEXTURE_2D);
    return;
  }
  gl_.BindTexture(GL_TEXTURE_2D, sharp_texture_);
  for (const ImageArea& area : areas) {
    const Placement drawn = sharp_.Draw(frame, area, sharp_pixels_.data(), placement_.width);
    if (drawn.width > 0) Upload(gl_, sharp_pixels_.data(), placement_.width, drawn);
  }
}

void CrtScreen::Draw() {
  gl_.Viewport(0, 0, width_, height_);
  gl_.ClearColor(0, 0, 0, 1);
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  gl_.Viewport(placement_.x, ImageBottom(), placement_.width, placement_.height);
  gl_.UseProgram(lines_fit_ ? look_ : copy_);
  gl_.BindTexture(GL_TEXTURE_2D, lines_fit_ ? frame_texture_ : sharp_texture_);
  gl_.DrawArrays(GL_TRIANGLES, 0, 3);
}

void CrtScreen::Present() {
  Draw();
  SDL_GL_SwapWindow(window_);
}

std::vector<uint32_t> CrtScreen::ReadImage(int& width, int& height) {
  Draw();
  width = placement_.width;
  height = placement_.height;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_.ReadPixels(placement_.x, ImageBottom(), width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint32_t> image(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &rgba[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4];
    for (int x = 0; x < width; ++x, row += 4)
      image[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          0xFF000000u | uint32_t{row[0]} << 16 | uint32_t{row[1]} << 8 | row[2];
  }
  return image;
}

}  // namespace host
