// The window front end (SDL2): the rasterized display scaled onto the window's own
// pixels (only the rows that changed, so an idle menu costs next to nothing, GPU or
// not), keys as set-1 scan codes with the layout's character, paced by the emulated clock.
//   F11, Alt+Enter  full screen on and off
//   F10             scaling: sharp at 4:3 (the default), smooth at 4:3, whole multiples,
//                   the CRT look (drawn by OpenGL, in a window made anew for it)
//   F12             a PNG screenshot in the current directory, as the default scaling
//                   shows it (960 x 720), or the CRT look as shown; Shift+F12 the exact
//                   720 x 400 frame
//   close           ends the program as Ctrl-Break does
#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "device/cp437.h"
#include "device/keyboard.h"
#include "device/machine.h"
#include "device/runtime.h"
#include "device/scan_codes.h"
#include "device/display_model.h"
#include "host/window/window.h"

#include "host/window/audio_output.h"
#include "host/window/lost_window.h"
#include "host/core/call_limits.h"
#include "host/core/call_log.h"
#include "host/core/end_signals.h"
#include "host/core/front_end.h"
#include "host/core/key_pacer.h"
#include "host/pixels/rasterizer.h"
#include "host/core/real_time.h"
#include "host/capture/png_writer.h"
#include "host/core/sleep.h"
#include "host/capture/screenshot.h"
#include "host/window/crt_screen.h"
#include "host/window/sdl_keys.h"
#include "host/pixels/window_scaler.h"
#include "host/core/message.h"

namespace host {

namespace {

constexpr int kDefaultWidth = 960;

constexpr int kDefaultHeight = 720;
constexpr auto kEventInterval = std::chrono::milliseconds(4);
constexpr const char* kTitle = "kovapply";
constexpr int64_t kTitleNoteFrames = 280;  // a note in the title stays 4 seconds

// The first free name kovapply-NNN.png in the current directory.
std::string ScreenshotName() {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "kovapply-%03d.png", n);
    std::error_code error;
    if (!std::filesystem::exists(name, error)) return name;
  }
}

class Window final : public FrontEnd {
 public:
  Window(bool sound, Scaling scaling, int64_t time_limit_seconds, int64_t idle_limit_seconds)
      : scaling_(scaling),
        sound_(sound),
        time_limit_seconds_(time_limit_seconds),
        idle_limit_seconds_(idle_limit_seconds) {}
  ~Window() override { Finish(); }

  bool Open(std::string& error) {
    if (!StartVideo(error)) return false;
    // On X11 the window's own pixels (shared memory), sent a changed rectangle at a time:
    // SDL's other way goes through a renderer that uploads the whole window every update.
    // Drivers with no pixels of their own (Wayland) need that other way.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (scaling_ == Scaling::kCrt && !EnterCrt()) scaling_ = Scaling::kSharp;
    if (!window_ && !Become(false, error)) {
      error = "SDL window: " + error;
      Finish();
      return false;
    }
    return true;
  }

  // SDL's video on a driver that shows a person something. Left to itself SDL falls back
  // to its offscreen driver when no display answers, and the program would run unseen.
  // A driver named in SDL_VIDEODRIVER is taken as it is.
  static bool StartVideo(std::string& error) {
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
      error = std::string("SDL video driver ") + chosen + ": " + SDL_GetError();
      return false;
    }
    std::string first_error;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const std::string driver = SDL_GetVideoDriver(i);
      if (driver == "offscreen" || driver == "dummy" || driver == "evdev") continue;
      // Wayland finds its server in XDG_RUNTIME_DIR; without one it only prints an error.
      if (driver == "wayland" && !std::getenv("XDG_RUNTIME_DIR")) continue;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
      if (first_error.empty()) first_error = SDL_GetError();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* display = x11 && *x11 ? x11 : wayland && *wayland ? wayland : nullptr;
    if (display) error = std::string("cannot open the display ") + display + " (SDL: " + first_error + ")";
    else error = "no display found (DISPLAY is not set); --terminal runs in this terminal";
    return false;
  }

  bool Start(std::string&) override {
    std::string error;
    if (sound_ && !audio_.Open(device::Now(), error))
      Say("no sound (" + error + ")");
    WatchForLostWindow();
    pacer_.Start(device::Now());
    limits_.Start(time_limit_seconds_, idle_limit_seconds_, WallUs());
    return true;
  }

  void SyncTo(device::Ticks t) override {
    bool slept = false;
    while (!pacer_.DueSoon(t)) {
      SleepUntil(pacer_.WakeAt(t));
      slept = true;
    }
    // Asking the display server for events costs a round of system calls: once a
    // wake-up (a frame) is plenty for keys, and a few times a frame when running behind.
    const auto now = RealTimePacer::Clock::now();
    if (slept || now - last_events_ >= kEventInterval) {
      last_events_ = now;
      HandleEvents();
    }
    pacer_.CatchUp(t);
  }

  void OnFrame(int64_t frame) override {
    // --time-limit and --idle-limit: the run ends as on the close button, with a line why.
    if (const std::string reached = limits_.Check(WallUs()); !reached.empty()) {
      CallLog(reached);
      end_.Request(frame);
    }
    end_.CheckAtFrame(frame);
    pacer_.HoldBack(audio_.Feed(device::Now()));
    keys_.Run(frame);
    device::DisplayModel& next = displays_[1 - shown_index_];
    next.Sample();
    if (shown_any_) ChangedAreas(shown(), next, areas_);
    else areas_.assign(1, ImageArea{});
    if (!areas_.empty()) {
      shown_index_ = 1 - shown_index_;
      shown_any_ = true;
      Rasterize(shown(), pixels_, areas_);
      if (!needs_redraw_) Show(areas_);
    }
    if (screenshot_ != Screenshot::kNone) TakeScreenshot();
    if (title_note_until_ >= 0 && frame >= title_note_until_) {
      title_note_until_ = -1;
      title_ = kTitle;
      SDL_SetWindowTitle(window_, kTitle);
    }
    if (needs_redraw_) Redraw();
  }

  void Finish() override {
    audio_.Close();
    crt_.reset();
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    // A window the display took away is left as it is: destroying it, or closing the
    // display, would only bring the display's errors about it back after ours are gone.
    if (window_ && !WindowWasLost()) {
      SDL_DestroyWindow(window_);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    window_ = nullptr;
  }

 private:
  // A window of the kind a look needs, in the place of the one shown (or centred, at
  // first): for the CRT look one made for OpenGL, with its context; for the others one
  // with pixels of its own. Where it cannot be made, the one shown stays as it was.
  bool Become(bool for_crt, std::string& error) {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = kDefaultWidth, height = kDefaultHeight;
    if (window_ && !fullscreen_) {
      SDL_GetWindowPosition(window_, &x, &y);
      SDL_GetWindowSize(window_, &width, &height);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (for_crt) CrtScreen::AskForContext();
    // Shown once it works: the first plain window at once, as it always was.
    if (for_crt || window_) flags |= SDL_WINDOW_HIDDEN;
    if (for_crt) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* made = SDL_CreateWindow(title_.c_str(), x, y, width, height, flags);
    if (!made) {
      error = for_crt ? std::string("no OpenGL window here (") + SDL_GetError() + ")" : SDL_GetError();
      return false;
    }
    std::unique_ptr<CrtScreen> crt;
    if (for_crt && !(crt = CrtScreen::Open(made, error))) {
      SDL_DestroyWindow(made);
      return false;
    }
    ReleaseHeldKeys();  // the window they went down in goes
    crt_.reset();
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = made;
    crt_ = std::move(crt);
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
    if (flags & SDL_WINDOW_HIDDEN) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    }
    SDL_StartTextInput();
    if (!crt_ && !AttachSurface()) {
      error = SDL_GetError();
      return false;
    }
    if (crt_) ConfigureCrt(true);
    needs_redraw_ = true;
    return true;
  }

  // The CRT look, or the reason it cannot be had, said once; after that F10 passes it by.
  bool EnterCrt() {
    std::string error;
    if (Become(true, error)) return true;
    crt_refused_ = true;
    Say("no CRT look: " + error);
    NoteInTitle("no CRT look: " + error);
    return false;
  }

  // The CRT look at the window's size, and in the title when its lines come to fit or stop
  // fitting (the sharp look is shown then).
  void ConfigureCrt(bool entering) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    const bool fitted = crt_->lines_fit();
    crt_->Configure(width, height);
    needs_redraw_ = true;
    if (!entering && crt_->lines_fit() == fitted) return;
    if (crt_->lines_fit() && !crt_->software().empty())
      NoteInTitle("scaling: CRT, drawn by the CPU (" + crt_->software() + ", OpenGL in software)");
    else if (crt_->lines_fit()) NoteInTitle("scaling: CRT");
    else NoteInTitle("scaling: CRT needs " + std::to_string(kCrtMinimumHeight) + " pixels of height; sharp till then");
  }

  // The window's pixels are drawn into directly when they are 32-bit RGB; else into a
  // canvas of that format, blitted across (SDL converts).
  bool AttachSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    const uint32_t format = surface_->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
      canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!canvas_) return false;
    }
    scaler_.Configure(PlaceImage(surface_->w, surface_->h, scaling_), scaling_);
    needs_redraw_ = true;
    return true;
  }

  SDL_Surface* Target() { return canvas_ ? canvas_ : surface_; }

  // Draws the window pixels that show the image areas and sends them to the screen;
  // whole_window sends the black bars too.
  void DrawAreas(const ImageAreas& areas, bool whole_window = false) {
    SDL_Surface* target = Target();
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    rects_.clear();
    for (const ImageArea& area : areas) {
      const Placement drawn = scaler_.Draw(pixels_, area, static_cast<uint32_t*>(target->pixels), target->pitch / 4);
      if (drawn.width > 0) rects_.push_back({drawn.x, drawn.y, drawn.width, drawn.height});
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (whole_window) {
      if (canvas_) SDL_BlitSurface(canvas_, nullptr, surface_, nullptr);
      SDL_UpdateWindowSurface(window_);
      return;
    }
    if (canvas_)
      for (SDL_Rect rect : rects_) SDL_BlitSurface(canvas_, &rect, surface_, &rect);
    if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }

  // The image areas drawn and sent to the screen, by the look's own way.
  void Show(const ImageAreas& areas) {
    if (!crt_) return DrawAreas(areas);
    crt_->Update(pixels_, areas);
    crt_->Present();
  }

  // The whole window again: black bars and every line.
  void Redraw() {
    needs_redraw_ = false;
    if (!shown_any_) return;
    if (crt_) return Show(ImageAreas{ImageArea{}});
    SDL_FillRect(Target(), nullptr, SDL_MapRGB(Target()->format, 0, 0, 0));
    DrawAreas(ImageAreas{ImageArea{}}, true);
  }

  void HandleEvents() {
    // An end signal (SDL leaves the end signals' handlers in place: they came first).
    if (TakeEndSignal() != 0) end_.Request(device::FrameCount());
    if (WindowWasLost()) end_.Request(device::FrameCount());  // as its close button
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          end_.Request(device::FrameCount());
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseHeldKeys();
          else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && crt_) ConfigureCrt(false);
          else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) AttachSurface();
          else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && crt_) needs_redraw_ = true;
          else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window_);
          break;
        case SDL_KEYDOWN:
          limits_.KeyArrived(WallUs());
          if (!event.key.repeat) OnKeyDown(event.key);
          break;
        case SDL_KEYUP:
          OnKeyUp(event.key);
          break;
        case SDL_TEXTINPUT:
          limits_.KeyArrived(WallUs());
          keys_.PressText(event.text.text);
          break;
        default:
          break;
      }
    }
    if (needs_redraw_) Redraw();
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
    if (code == SDL_SCANCODE_F11 || (code == SDL_SCANCODE_RETURN && alt)) {
      fullscreen_ = !fullscreen_;
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      return;
    }
    if (code == SDL_SCANCODE_F12) {
      screenshot_ = (key.keysym.mod & KMOD_SHIFT) ? Screenshot::kExactFrame : Screenshot::kAsShown;
      return;
    }
    if (code == SDL_SCANCODE_F10) {
      NextScaling();
      return;
    }
    if (code == SDL_SCANCODE_PAUSE) {
      if (ctrl) keys_.PressCtrlBreak();  // Ctrl+Pause is Break (E0 46) with Ctrl held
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
      const char32_t typed = device::DecodeUtf8(text, pos);
      const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
      const bool chord = (alt || ctrl) && !IsLayoutCharacterOfChord(typed, SDL_GetKeyFromScancode(code), shift);
      if (!chord) {
        const int cp437 = device::UnicodeToCp437(typed);
        if (cp437 < 0) return;  // a character code page 437 does not have: the key does nothing
        layout_character = static_cast<int16_t>(cp437);
      }
    } else if (IsTypingKey(pc_key) && !ctrl && !(key.keysym.mod & KMOD_LALT)) {
      return;  // a dead key or a key the layout gives no character for
    }
    held_[code] = true;
    keys_.Down(StrokeFor(pc_key, layout_character));
  }

  void OnKeyUp(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (!held_[code]) return;
    held_[code] = false;
    PcKey pc_key;
    if (PcKeyForScancode(code, pc_key)) keys_.Up(StrokeFor(pc_key));
  }

  // F10: the next look, named in the title; the CRT look is passed by once it was refused.
  void NextScaling() {
    auto next = static_cast<Scaling>((static_cast<int>(scaling_) + 1) % kScalingCount);
    if (next == Scaling::kCrt && crt_refused_) next = Scaling::kSharp;
    if (next == Scaling::kCrt) {
      if (EnterCrt()) scaling_ = next;
      return;
    }
    if (crt_) {
      std::string error;
      if (!Become(false, error)) {
        Say("the CRT look stays: " + error);
        return;
      }
    }
    scaling_ = next;
    AttachSurface();
    NoteInTitle(std::string("scaling: ") + ToString(scaling_));
  }

  // The note stays in the title for a few seconds.
  void NoteInTitle(const std::string& note) {
    title_ = std::string(kTitle) + " - " + note;
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
    title_note_until_ = device::FrameCount() + kTitleNoteFrames;
  }

  void TakeScreenshot() {
    const bool exact = screenshot_ == Screenshot::kExactFrame;
    screenshot_ = Screenshot::kNone;
    const std::string name = ScreenshotName();
    std::string error;
    bool written = false;
    if (exact) {
      written = WriteScreenshot(shown(), name, error);
    } else if (crt_) {
      int width = 0, height = 0;
      const std::vector<uint32_t> image = crt_->ReadImage(width, height);
      written = WritePng(name, image, width, height, error);
    } else {
      written = WriteScaledScreenshot(pixels_, kDefaultWidth, kDefaultHeight, name, error);
    }
    if (!written) {
      Say(error);
      NoteInTitle("no screenshot: " + error);
      return;
    }
    Say("screenshot " + name);
    NoteInTitle("screenshot " + name);
  }

  void ReleaseHeldKeys() {
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
      if (!held_[static_cast<size_t>(code)]) continue;
      held_[static_cast<size_t>(code)] = false;
      PcKey pc_key;
      if (PcKeyForScancode(static_cast<SDL_Scancode>(code), pc_key)) keys_.Up(StrokeFor(pc_key));
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, owned by SDL
  SDL_Surface* canvas_ = nullptr;   // ours, when the window's pixels are not 32-bit RGB
  Scaler scaler_;
  Scaling scaling_ = Scaling::kSharp;
  std::unique_ptr<CrtScreen> crt_;  // the CRT look's, in a window made for it
  bool crt_refused_ = false;
  std::string title_ = kTitle;
  ImageAreas areas_;
  std::vector<SDL_Rect> rects_;
  bool needs_redraw_ = true;
  RealTimePacer pacer_;
  RealTimePacer::Clock::time_point last_events_ = {};
  EndRequest end_{&keys_};
  bool sound_ = true;
  int64_t time_limit_seconds_ = 0, idle_limit_seconds_ = 0;
  CallLimits limits_;
  AudioOutput audio_;
  // The frame on the screen and the one sampled next (swapped by index: they are large).
  std::array<device::DisplayModel, 2> displays_;
  int shown_index_ = 0;
  const device::DisplayModel& shown() const { return displays_[static_cast<size_t>(shown_index_)]; }
  bool shown_any_ = false;
  Pixels pixels_;
  enum class Screenshot { kNone, kAsShown, kExactFrame };
  Screenshot screenshot_ = Screenshot::kNone;
  int64_t title_note_until_ = -1;  // the frame at which the title is plain again
  bool fullscreen_ = false;
  std::array<bool, SDL_NUM_SCANCODES> held_ = {};
  KeyPacer keys_;  // every key, so that a burst of them (a paste, a typing tool) is paced
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindow(const HostOptions& options, std::string& error) {
  Scaling scaling = Scaling::kSharp;
  if (!options.scaling.empty()) ScalingFromName(options.scaling, scaling);  // a name the command line took
  auto window = std::make_unique<Window>(!options.no_sound, scaling, options.time_limit_seconds,
                                         IdleLimitSeconds(options));
  if (!window->Open(error)) return nullptr;
  return window;
}

std::unique_ptr<SoundOutput> MakeAudioOutput() { return std::make_unique<AudioOutput>(); }

}  // namespace host
