// The applicant's page: the machine paced by the emulated clock as in the window, woken
// once a frame by a browser timer; keys as set-1 scan codes with the layout's character;
// the music to the page's AudioWorklet, the machine following the audio clock.
#include <algorithm>
#include <array>
#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/sound.h"
#include "device/cp437.h"
#include "device/keyboard.h"
#include "device/machine.h"
#include "host/core/audio_cushion.h"
#include "host/core/key_pacer.h"
#include "host/core/real_time.h"
#include "platform/files.h"
#include "web/dom_keys.h"
#include "web/page_calls.h"
#include "web/page_front_end.h"

namespace web {

namespace {

// As the window's: enough for the page's timers and garbage collections, little enough to
// keep the tune switch quick.
constexpr int kCushionMs = 120;

// The program's save has put its finished APPLY.KOV in place: that record is whole, and the
// page keeps it (the browser's storage, and the site's address where there is one).
void OnPlaced(const char* name, std::span<const uint8_t> bytes) {
  if (std::string_view(name) != "APPLY.KOV") return;
  kov_page_record_saved(bytes.data(), static_cast<int>(bytes.size()));
}

class ApplicantPage final : public PageFrontEnd {
 public:
  bool Start(std::string&) override {
    platform::SetPlacedObserver(OnPlaced);
    return true;
  }

  void Finish() override {
    if (audio_rate_hz_ > 0) device::sound::Close();
    audio_rate_hz_ = 0;
  }

  void SyncTo(device::Ticks t) override {
    if (!started_) {
      if (!screen_.shown_any()) return;  // the first frame is drawn first
      kov_page_wait_start();             // till the first key or click
      started_ = true;
      pacer_.Start(t);
    }
    while (!pacer_.DueSoon(t)) {
      const auto wait = pacer_.WakeAt(t) - host::RealTimePacer::Clock::now();
      kov_page_sleep(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    }
    pacer_.CatchUp(t);
  }

  void OnFrame(int64_t frame) override {
    FeedAudio();
    keys_.Run(frame);
    screen_.Update();
  }

  // Keys go to the pacer as they come (it hands them to the emulated keyboard at the
  // frames, bursts paced, as the window's do).
  bool OnKey(bool down, std::string_view code, std::string_view key, bool ctrl_or_alt) override {
    if (code == "Pause") {  // Ctrl+Pause is Break (E0 46) with Ctrl held
      if (down && ctrl_or_alt) keys_.PressCtrlBreak();
      return true;
    }
    // AltGr is a shift for the layout's third characters, not the PC's Alt.
    if (code == "AltRight" && key == "AltGraph") return false;
    host::PcKey pc_key;
    if (!PcKeyForDomCode(code, pc_key)) return false;
    bool& held = held_[Index(pc_key)];
    if (!down) {
      if (held) keys_.Up(host::StrokeFor(pc_key));
      held = false;
      return true;
    }
    if (held) return true;  // the browser's own repeats: the emulated keyboard makes its own
    const KeyPress press = PressFor(pc_key, key, ctrl_or_alt);
    if (!press.press) return false;  // a dead key: the browser composes the next character
    held = true;
    keys_.Down(host::StrokeFor(pc_key, press.layout_character));
    return true;
  }

  void OnText(std::string_view utf8) override { keys_.PressText(std::string(utf8)); }

  void ReleaseKeys() override {
    for (size_t i = 0; i < held_.size(); ++i) {
      if (!held_[i]) continue;
      held_[i] = false;
      keys_.Up(host::StrokeFor({static_cast<uint8_t>(i & 0x7F), i >= 0x80}));
    }
  }

  void StartAudio(int rate_hz) override {
    if (rate_hz <= 0 || audio_rate_hz_ > 0) return;
    audio_rate_hz_ = rate_hz;
    cushion_frames_ = static_cast<size_t>(rate_hz) * kCushionMs / 1000;
    device::sound::Open(rate_hz, device::Now());
    // The worklet starts with a cushion of silence, as the window's device does.
    samples_.assign(cushion_frames_ * 2, 0);
    kov_page_audio(samples_.data(), static_cast<int>(cushion_frames_));
  }

 private:
  static size_t Index(const host::PcKey& key) { return key.scan + (key.extended ? 0x80u : 0u); }

  void FeedAudio() {
    if (audio_rate_hz_ == 0) return;
    const int64_t frames = device::sound::FramesUntil(device::Now());
    samples_.resize(static_cast<size_t>(std::max<int64_t>(frames, 0)) * 2);
    if (frames > 0) device::sound::Render(samples_.data(), static_cast<int>(frames));
    const int queued = kov_page_audio(samples_.data(), static_cast<int>(std::max<int64_t>(frames, 0)));
    const host::CushionStep step = host::KeepCushion(static_cast<size_t>(std::max(queued, 0)), cushion_frames_,
                                                     audio_rate_hz_);
    if (step.silence_frames > 0) {
      samples_.assign(step.silence_frames * 2, 0);
      kov_page_audio(samples_.data(), static_cast<int>(step.silence_frames));
    }
    pacer_.HoldBack(step.hold_back_us);
  }

  bool started_ = false;
  host::RealTimePacer pacer_;
  host::KeyPacer keys_;  // every key, so that a burst of them (a paste, a soft keyboard's word) is paced
  std::array<bool, 256> held_ = {};
  int audio_rate_hz_ = 0;
  size_t cushion_frames_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace

std::unique_ptr<PageFrontEnd> MakeApplicantPage(const host::HostOptions&) {
  return std::make_unique<ApplicantPage>();
}

}  // namespace web
