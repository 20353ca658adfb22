// The window front end (SDL2): the rasterized display in a 720 x 400 texture shown at
// 4:3, keys as set-1 scan codes with the layout's character, paced by the emulated clock.
//   Alt+Enter  full screen on and off
//   F11        smooth scaling at 4:3, or whole multiples of 720 x 400 with square dots
//   F12        a PNG screenshot in the current directory
//   close      ends the program as Ctrl-Break does
#include <SDL.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "device/cp437.h"
#include "device/keyboard.h"
#include "device/machine.h"
#include "device/runtime.h"
#include "device/snapshot.h"
#include "host/audio_output.h"
#include "host/front_end.h"
#include "host/rasterizer.h"
#include "host/real_time.h"
#include "host/screenshot.h"
#include "host/sdl_keys.h"

namespace host {

namespace {

constexpr int kDefaultWidth = 960;

// SDL turns SIGINT and SIGTERM into a quit event; a hang-up ends the program the same way.
std::atomic<bool> hung_up{false};
void OnHangUp(int) { hung_up = true; }

constexpr int kDefaultHeight = 720;

// The first free name kovapply-NNN.png in the current directory.
std::string ScreenshotName() {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "kovapply-%03d.png", n);
    std::error_code error;
    if (!std::filesystem::exists(name, error)) return name;
  }
}

// Where the image goes in an output of width x height.
SDL_Rect Placement(int width, int height, bool integer_scaling) {
  int w = 0, h = 0;
  if (integer_scaling) {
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

class Window final : public FrontEnd {
 public:
  ~Window() override { Finish(); }

  bool Open(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("SDL video: ") + SDL_GetError();
      return false;
    }
    window_ = SDL_CreateWindow("kovapply", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                               kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_)
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                   kScreenHeight);
    if (!texture_) {
      error = std::string("SDL window: ") + SDL_GetError();
      Finish();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
    ApplyScaling();
    SDL_StartTextInput();
    return true;
  }

  bool Start(std::string&) override {
    std::string error;
    if (!audio_.Open(device::Now(), error)) std::fprintf(stderr, "kovapply: no sound (%s)\n", error.c_str());
    std::signal(SIGHUP, OnHangUp);
    pacer_.Start(device::Now());
    return true;
  }

  void SyncTo(device::Ticks t) override {
    for (;;) {
      HandleEvents();
      const auto due = pacer_.Due(t);
      if (RealTimePacer::Clock::now() >= due) break;
      std::this_thread::sleep_until(due);
    }
    pacer_.CatchUp(t);
  }

  void OnFrame(int64_t frame) override {
    end_.CheckAtFrame(frame);
    pacer_.HoldBack(audio_.Feed(device::Now()));
    device::TakeSnapshot(next_);
    if (!shown_any_ || !DrawsTheSame(next_, shown_)) {
      std::swap(next_, shown_);
      shown_any_ = true;
      Rasterize(shown_, pixels_);
      SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kScreenWidth * 4);
      needs_present_ = true;
    }
    if (screenshot_wanted_) {
      screenshot_wanted_ = false;
      const std::string name = ScreenshotName();
      std::string error;
      if (WriteScreenshot(shown_, name, error)) std::fprintf(stderr, "kovapply: screenshot %s\n", name.c_str());
      else std::fprintf(stderr, "kovapply: %s\n", error.c_str());
    }
    if (needs_present_) Present();
  }

  void Finish() override {
    audio_.Close();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || renderer_ || texture_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

 private:
  void Present() {
    needs_present_ = false;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect where = Placement(width, height, integer_scaling_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &where);
    SDL_RenderPresent(renderer_);
  }

  void ApplyScaling() {
    SDL_SetTextureScaleMode(texture_, integer_scaling_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    needs_present_ = true;
  }

  void HandleEvents() {
    if (hung_up.exchange(false)) end_.Request(device::FrameCount());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          end_.Request(device::FrameCount());
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseHeldKeys();
          else needs_present_ = true;  // exposed, resized, restored: show the frame again
          break;
        case SDL_KEYDOWN:
          if (!event.key.repeat) OnKeyDown(event.key);
          break;
        case SDL_KEYUP:
          OnKeyUp(event.key);
          break;
        case SDL_TEXTINPUT:
          OnTextWithoutKey(event.text.text);
          break;
        default:
          break;
      }
    }
    // Expose events arrive between frames; show the last frame without waiting for a change.
    if (needs_present_ && shown_any_) Present();
  }

  // The text the layout gave for the key just pressed, when SDL has queued it.
  bool TakeTextInput(std::string& text) {
    SDL_Event text_event;
    if (SDL_PeepEvents(&text_event, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1) return false;
    text = text_event.text.text;
    return true;
  }

  void OnKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (code == SDL_SCANCODE_RETURN && alt) {
      fullscreen_ = !fullscreen_;
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      return;
    }
    if (code == SDL_SCANCODE_F12) {
      screenshot_wanted_ = true;
      return;
    }
    if (code == SDL_SCANCODE_F11) {
      integer_scaling_ = !integer_scaling_;
      ApplyScaling();
      return;
    }
    if (code == SDL_SCANCODE_PAUSE) {
      if (ctrl) {  // Ctrl+Pause is Break (E0 46) with Ctrl held
        device::KeyDown(0x46, true);
        device::KeyUp(0x46, true);
      }
      return;
    }
    // AltGr is a shift for the layout's third characters, not the PC's Alt.
    if (code == SDL_SCANCODE_RALT && SDL_GetKeyFromScancode(code) == SDLK_MODE) return;
    PcKey pc_key;
    if (!PcKeyForScancode(code, pc_key)) return;
    int16_t layout_character = device::kNoLayoutCharacter;
    std::string text;
    if (IsTypingKey(pc_key) && TakeTextInput(text)) {
      size_t pos = 0;
      const int cp437 = device::UnicodeToCp437(device::DecodeUtf8(text, pos));
      if (cp437 < 0) return;  // a character code page 437 does not have: the key does nothing
      layout_character = static_cast<int16_t>(cp437);
    } else if (IsTypingKey(pc_key) && !ctrl && !(key.keysym.mod & KMOD_LALT)) {
      return;  // a dead key or a key the layout gives no character for
    }
    held_[code] = true;
    device::KeyDown(pc_key.scan, pc_key.extended, layout_character);
  }

  void OnKeyUp(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (!held_[code]) return;
    held_[code] = false;
    PcKey pc_key;
    if (PcKeyForScancode(code, pc_key)) device::KeyUp(pc_key.scan, pc_key.extended);
  }

  // Text with no key of its own (composed characters, input methods): a press of the key
  // that types it, with the character the layout gave.
  void OnTextWithoutKey(const std::string& text) {
    for (size_t pos = 0; pos < text.size();) {
      const int cp437 = device::UnicodeToCp437(device::DecodeUtf8(text, pos));
      KeyStroke stroke;
      if (cp437 < 0 || !KeyForCharacter(device::Cp437ToUnicode(static_cast<uint8_t>(cp437)), stroke)) continue;
      device::KeyDown(stroke.scan, stroke.extended, static_cast<int16_t>(cp437));
      device::KeyUp(stroke.scan, stroke.extended);
    }
  }

  void ReleaseHeldKeys() {
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
      if (!held_[static_cast<size_t>(code)]) continue;
      held_[static_cast<size_t>(code)] = false;
      PcKey pc_key;
      if (PcKeyForScancode(static_cast<SDL_Scancode>(code), pc_key)) device::KeyUp(pc_key.scan, pc_key.extended);
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  RealTimePacer pacer_;
  EndRequest end_;
  AudioOutput audio_;
  device::DisplaySnapshot shown_, next_;
  bool shown_any_ = false;
  Pixels pixels_;
  bool needs_present_ = false;
  bool screenshot_wanted_ = false;
  bool fullscreen_ = false;
  bool integer_scaling_ = false;
  std::array<bool, SDL_NUM_SCANCODES> held_ = {};
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindow(const HostOptions&, std::string& error) {
  auto window = std::make_unique<Window>();
  if (!window->Open(error)) return nullptr;
  return window;
}

}  // namespace host
