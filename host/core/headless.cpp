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
#include "host/core/real_time.h"
#include "host/capture/wav_capture.h"
#include "host/core/end_dumps.h"

namespace host {

namespace {

constexpr int64_t kPressFrames = 2;  // a key is down for 2 frames, then 2 frames pass

enum class ActionKind { kDown, kUp, kDump };

struct Action {
  int64_t frame;
  ActionKind kind;
  KeyStroke key;
  TokenKind dump = TokenKind::kDumpText;
  std::string path;
};

Action KeyAction(int64_t frame, ActionKind kind, const KeyStroke& key) {
  Action action{frame, kind, key, TokenKind::kDumpText, {}};
  return action;
}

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
  Headless(const HostOptions& options, std::vector<ScriptToken> script) : options_(options) {
    int64_t frame = 0;
    for (ScriptToken& token : script) {
      switch (token.kind) {
        case TokenKind::kPress:
          for (const KeyStroke& key : token.keys) {
            actions_.push_back(KeyAction(frame, ActionKind::kDown, key));
            actions_.push_back(KeyAction(frame + kPressFrames, ActionKind::kUp, key));
            frame += 2 * kPressFrames;
          }
          break;
        case TokenKind::kHold:
          actions_.push_back(KeyAction(frame, ActionKind::kDown, token.keys[0]));
          actions_.push_back(KeyAction(frame + token.frames, ActionKind::kUp, token.keys[0]));
          frame += token.frames + kPressFrames;
          break;
        case TokenKind::kWait:
          frame += token.frames;
          break;
        default:
          actions_.push_back({frame, ActionKind::kDump, {}, token.kind, token.path});
          break;
      }
    }
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const Action& a, const Action& b) { return a.frame < b.frame; });
  }

  bool Start(std::string&) override {
    // Headless, a call's limits count in virtual time.
    limits_.Start(options_.time_limit_seconds, IdleLimitSeconds(options_), NowUs());
    return true;
  }

  void SyncTo(device::Ticks) override {}

  void OnFrame(int64_t frame) override {
    CaptureUpToNow();  // the --wav file, when there is one
    while (next_ < actions_.size() && actions_[next_].frame <= frame) Run(actions_[next_++]);
    if (TakeEndSignal() != 0) end_request_.Request(frame);  // SIGINT, SIGTERM, SIGHUP
    if (const std::string reached = limits_.Check(NowUs()); !reached.empty()) {
      CallLog(reached);
      end_request_.Request(frame, EndRequest::kFramesToEndACall);
    }
    end_request_.CheckAtFrame(frame);
    if (frame + 1 >= options_.max_frames) {
      std::fprintf(stderr, "kovapply: stopped after %lld frames (--max-frames)\n",
                   static_cast<long long>(options_.max_frames));
      device::Halt(124);
    }
  }

  void Finish() override {}

 private:
  void Run(const Action& action) {
    switch (action.kind) {
      case ActionKind::kDown:
        limits_.KeyArrived(NowUs());
        PressModifiers(action.key);
        device::KeyDown(action.key.scan, action.key.extended, action.key.layout_character);
        break;
      case ActionKind::kUp:
        device::KeyUp(action.key.scan, action.key.extended);
        ReleaseModifiers(action.key);
        break;
      case ActionKind::kDump:
        WriteDump(action.dump, action.path);
        break;
    }
  }

  static int64_t NowUs() { return device::MicrosecondsFromTicks(device::Now()); }

  HostOptions options_;
  CallLimits limits_;
  std::vector<Action> actions_;
  size_t next_ = 0;
  EndRequest end_request_;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeHeadless(const HostOptions& options, std::vector<ScriptToken> script) {
  return std::make_unique<Headless>(options, std::move(script));
}

}  // namespace host
