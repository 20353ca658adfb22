// The headless front end: no window, terminal or audio device; the virtual clock runs
// as fast as the machine can. Keys come from a script acted on at frame times; dumps
// are written when the script asks.
#include <algorithm>
#include <cstdio>

#include "device/clock.h"
#include "device/scan_codes.h"
#include "device/runtime.h"
#include "host/core/call_log.h"
#include "host/core/call_limits.h"
#include "host/core/end_signals.h"
#include "host/core/front_end.h"
#include "host/core/message.h"
#include "host/core/real_time.h"
#include "host/capture/wav_capture.h"
#include "host/core/end_dumps.h"

namespace host {

namespace {

constexpr int64_t kPressFrames = 2;  // a key is down for 2 frames, then 2 frames pass

void PressModifiers(const KeyStroke& key) {
  if (key.ctrl) device::KeyDown(device::scan::kCtrl, false);
  if (key.shift) device::KeyDown(device::scan::kLeftShift, false);
}

void ReleaseModifiers(const KeyStroke& key) {
  if (key.shift) device::KeyUp(device::scan::kLeftShift, false);
  if (key.ctrl) device::KeyUp(device::scan::kCtrl, false);
}

class Headless final : public FrontEnd {
 public:
  Headless(const HostOptions& options, KeyScript script) : options_(options), script_(std::move(script)) {}

  bool Start(std::string&) override {
    // Headless, a call's limits count in virtual time.
    limits_.Start(options_.time_limit_seconds, IdleLimitSeconds(options_), NowUs());
    return true;
  }

  void SyncTo(device::Ticks) override {}

  void OnFrame(int64_t frame) override {
    CaptureUpToNow();  // the --wav file, when there is one
    RunScriptUpTo(frame);
    if (TakeEndSignal() != 0) end_request_.Request(frame);  // SIGINT, SIGTERM, SIGHUP
    if (const std::string reached = limits_.Check(NowUs()); !reached.empty()) {
      CallLog(reached);
      end_request_.Request(frame, EndRequest::kFramesToEndACall);
    }
    end_request_.CheckAtFrame(frame);
    if (frame + 1 >= options_.max_frames) {
      Say("stopped after " + std::to_string(options_.max_frames) + " frames (--max-frames)");
      device::Halt(124);
    }
  }

  void Finish() override {}

 private:
  // The script is walked as the frames come, not laid out in advance: a long script takes
  // no more memory than its parsed tokens. A press is down for kPressFrames and up for as
  // long; a hold is down for its frames, then up for kPressFrames.
  void RunScriptUpTo(int64_t frame) {
    while (frame >= next_frame_) {
      if (key_down_) {
        device::KeyUp(down_.scan, down_.extended);
        ReleaseModifiers(down_);
        key_down_ = false;
        next_frame_ += kPressFrames;
        continue;
      }
      if (token_ >= script_.tokens.size()) return;
      const ScriptToken& token = script_.tokens[token_];
      switch (token.kind) {
        case TokenKind::kPress:
          if (key_ < token.count) {
            Press(script_.keys[token.first + key_++], kPressFrames);
            continue;
          }
          break;
        case TokenKind::kHold:
          ++token_;
          Press(script_.keys[token.first], token.frames);
          continue;
        case TokenKind::kWait:
          next_frame_ += token.frames;
          break;
        default:
          WriteDump(token.kind, script_.PathOf(token));
          break;
      }
      ++token_;
      key_ = 0;
    }
  }

  void Press(const KeyStroke& key, int64_t frames) {
    limits_.KeyArrived(NowUs());
    PressModifiers(key);
    device::KeyDown(key.scan, key.extended, key.layout_character);
    down_ = key;
    key_down_ = true;
    next_frame_ += frames;
  }

  static int64_t NowUs() { return device::MicrosecondsFromTicks(device::Now()); }

  HostOptions options_;
  KeyScript script_;
  size_t token_ = 0;         // the next token to act on
  uint32_t key_ = 0;         // within a press of several keys, the next
  int64_t next_frame_ = 0;   // the frame it acts at
  bool key_down_ = false;    // down_ is down until next_frame_
  KeyStroke down_;
  CallLimits limits_;
  EndRequest end_request_;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeHeadless(const HostOptions& options, KeyScript script) {
  return std::make_unique<Headless>(options, std::move(script));
}

}  // namespace host
