// The terminal front end: the display as text on the alternate screen, redrawn by
// difference, keys decoded from the terminal's bytes, paced by the emulated clock.
// The screen is given back on every way out: the program's end, Ctrl-Break, the end
// signals (which press Ctrl-Break for the program: host/end_signals.h) and crash
// signals. Where the bytes go and the keys come from is the line's: a terminal here or
// a caller (host/core/terminal_line.h); a caller's hang-up ends the call.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/terminal/terminal.h"

#include "device/bios.h"
#include "device/keyboard.h"
#include "device/machine.h"
#include "device/scan_codes.h"
#include "device/display_model.h"
#include "host/core/call_log.h"
#include "host/core/call_limits.h"
#include "host/core/end_signals.h"
#include "host/core/front_end.h"
#include "host/core/key_pacer.h"
#include "host/core/message.h"
#include "host/core/real_time.h"
#include "host/terminal/input.h"
#include "host/terminal/kind.h"
#include "host/terminal/painter.h"
#include "host/terminal/probe.h"
#include "host/terminal/size.h"

namespace host {

namespace {

constexpr auto kInputInterval = std::chrono::milliseconds(4);

// A second Ctrl-C this soon after the first ends the run as SIGINT does: for the places
// where the program does not look for Ctrl-Break (the roster viewer reads the keyboard itself).
constexpr auto kSecondCtrlC = std::chrono::seconds(2);

constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// Synchronized output is ended too, in case a crash came in the middle of an update;
// not for a BBS client, which is sent no private modes but the ones it knows, nor for the
// Linux console and the VTs, which have neither that nor cursor shapes.
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[?2026l\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr char kLeaveSequencePlain[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// With the kitty keyboard protocol: its flags popped first, on the alternate screen
// where they were pushed.
constexpr char kLeaveSequenceKitty[] = "\x1b[<u\x1b[0m\x1b[?2026l\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";
// Disambiguate, report press and release, the US key, every key as a sequence, its text.
constexpr char kPushKeyboardFlags[] = "\x1b[>31u";
constexpr auto kProbeWait = std::chrono::milliseconds(300);

// The line a crash gives the screen back through, while the front end runs.
std::atomic<TerminalLine*> crash_line{nullptr};

void OnCrash(int signal) {
  if (TerminalLine* line = crash_line.load()) line->LeaveFromSignal();
  std::signal(signal, SIG_DFL);
  raise(signal);
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

class Terminal final : public FrontEnd {
 public:
  Terminal(const HostOptions& options, std::unique_ptr<TerminalLine> line, std::unique_ptr<SoundOutput> sound)
      : line_(std::move(line)),
        audio_(std::move(sound)),
        blink_(!options.no_blink),
        sound_(!options.no_sound && !IsCall(options)),
        time_limit_seconds_(options.time_limit_seconds),
        idle_limit_seconds_(IdleLimitSeconds(options)) {}
  ~Terminal() override {
    Finish();
    crash_line = nullptr;
  }

  bool Start(std::string& error) override {
    if (!line_->Open(error)) return false;
    const FarTerminal& far = line_->far();
    painter_ = TerminalPainter(StyleFor(far));
    encoding_ = far.cp437 ? InputEncoding::kCp437 : InputEncoding::kUtf8;
    reader_ = TerminalKeyReader(encoding_);
    claimed_depth_ = ColourDepthFor(far.colour_claim.c_str(), far.type.c_str());
    // Requests (the start's queries, the one to grow) go to a terminal whose type says it
    // takes them.
    queries_ = !far.type.empty() && AbilitiesOf(far.type.c_str()).queries;
    line_->SetLeaveSequence(far.cp437 || !queries_ ? kLeaveSequencePlain : kLeaveSequence);
    // Sound from the machine the terminal runs on, unless the user sits at the other end of
    // an SSH session or a call (there it would play in an empty room), or wants none.
    if (audio_ && sound_ && !std::getenv("SSH_CONNECTION") && !std::getenv("SSH_TTY")) {
      std::string audio_error;
      if (!audio_->Open(device::Now(), audio_error)) Say("no sound (" + audio_error + ")");
    }
    crash_line = line_.get();
    for (int signal : kCrashSignals) SetSignalHandler(signal, OnCrash);
    InstallEndSignals();
    started_ = true;
    Enter();
    if (far.here && encoding_ == InputEncoding::kUtf8 && queries_) Probe();
    pacer_.Start(device::Now());
    limits_.Start(time_limit_seconds_, idle_limit_seconds_, WallUs());
    return true;
  }

  void SyncTo(device::Ticks t) override {
    // Between frames the machine runs at once: input is read when it waits for a frame,
    // and a few times a frame when running behind.
    if (pacer_.DueSoon(t) && RealTimePacer::Clock::now() - last_input_ < kInputInterval) {
      pacer_.CatchUp(t);
      return;
    }
    for (;;) {
      HandleSignals();
      ReadInput();
      last_input_ = RealTimePacer::Clock::now();
      if (pacer_.DueSoon(t)) break;
      // Until the frame is due, or a waiting Esc's time is up.
      const auto wait = std::min(pacer_.WakeAt(t), reader_.Deadline()) - last_input_;
      line_->WaitForInput(
          static_cast<int>(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count())));
    }
    pacer_.CatchUp(t);
  }

  // The bell: the terminal's own, or the caller's (the beep itself is in the machine's
  // sound, where there is a sound).
  void OnBeep() override { line_->Write("\a"); }

  void OnFrame(int64_t frame) override {
    frame_ = frame;
    line_->Flush();
    EndAfterHangUp(frame);
    if (const std::string reached = limits_.Check(WallUs()); !reached.empty()) {
      CallLog(reached);
      end_.Request(frame, EndRequest::kFramesToEndACall);
    }
    end_.CheckAtFrame(frame);
    if (audio_) pacer_.HoldBack(audio_->Feed(device::Now()));
    keys_.Run(frame);
    HandleSignals();
    display_.Sample();
    BuildTerminalFrame(display_, terminal_frame_);
    Draw();
  }

  void Finish() override {
    line_->Leave();
    if (audio_) audio_->Close();
    if (!started_) return;
    line_->Close();
    for (int signal : kCrashSignals) SetSignalHandler(signal, SIG_DFL);
  }

 private:
  // The painter's style for the terminal at the line's far end: colours from its claim
  // and type, what its type can show, glyphs from its font where known.
  TerminalStyle StyleFor(const FarTerminal& far) const {
    TerminalStyle style;
    const TerminalAbilities abilities = AbilitiesOf(far.type.c_str());
    style.depth = FewerColours(ColourDepthFor(far.colour_claim.c_str(), far.type.c_str()), abilities.most_colours);
    style.cp437 = far.cp437;
    style.blink = blink_;
    // A BBS client may take any query or private mode for a command: none is sent but the
    // three it knows (the alternate screen, autowrap, the cursor's visibility).
    style.synchronized = !far.cp437 && abilities.synchronized;
    style.cursor_shape = !far.cp437 && abilities.cursor_shape;
    style.glyphs = GlyphsForFont(far.font_characters);
    return style;
  }

  void Enter() {
    line_->Enter(std::string_view(kEnterSequence, sizeof kEnterSequence - 1));
    MeasureSize();
  }

  // Asks the terminal what it has (host/terminal/probe.h): the kitty keyboard protocol,
  // and more colours than TERM and COLORTERM claim (often unset over SSH).
  void Probe() {
    // After the alternate screen (the keyboard flags are pushed there), past any pace.
    line_->WriteNow(ProbeQueries(claimed_depth_ != ColourDepth::kTrueColour));
    const auto until = RealTimePacer::Clock::now() + kProbeWait;
    std::string reply;
    ProbeAnswers answers;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - RealTimePacer::Clock::now()).count();
      if (left <= 0 || !line_->WaitForInput(static_cast<int>(left))) break;
      const size_t before = reply.size();
      line_->Read(reply);
      if (reply.size() == before) break;
      answers = ReadProbeAnswers(reply);
      if (answers.complete) break;
    }
    if (answers.keyboard_protocol) {
      line_->WriteNow(kPushKeyboardFlags);
      line_->SetLeaveSequence(kLeaveSequenceKitty);
    }
    painter_.SetColourDepth(DepthWithAnswers(claimed_depth_, answers));
    // Keys typed meanwhile are decoded as usual; the replies themselves are skipped there.
    reader_.Add(reply, RealTimePacer::Clock::now());
  }

  void MeasureSize() {
    line_->MeasureSize(columns_, rows_);
    too_small_ = columns_ < device::kTextColumns || rows_ < device::kTextRows;
    painter_.SetOrigin(too_small_ ? 0 : (rows_ - device::kTextRows) / 2,
                       too_small_ ? 0 : (columns_ - device::kTextColumns) / 2);
    painter_.Invalidate();
    out_ = "\x1b[0m\x1b[2J";
    if (too_small_) {
      // Once a run, where queries may be sent: terminals that take it grow (and say so
      // with a resize); the others are told how.
      if (!asked_to_grow_ && encoding_ == InputEncoding::kUtf8 && queries_) out_ += GrowRequest(columns_, rows_);
      asked_to_grow_ = true;
      // The hints about tmux and a window are for a person at this machine, not for a
      // caller, whose machine this one's environment says nothing about.
      TerminalPlace place;
      place.in_tmux = line_->far().here && std::getenv("TMUX") != nullptr;
      place.has_display = line_->far().here && HasDisplay();
      int row = 1;
      for (const std::string& line : TooSmallLines(columns_, rows_, place))
        out_ += "\x1b[" + std::to_string(row++) + ";1H" + line;
    }
    line_->Write(out_);
  }

  // A line that has not taken the last frame passes this one over, and the next that
  // goes paints the latest screen.
  void Draw() {
    if (too_small_ || !line_->ReadyForFrame()) return;
    out_.clear();
    painter_.Paint(terminal_frame_, out_);
    if (!out_.empty()) line_->Write(out_);
  }

  // The caller is gone (end of input, a reset, a broken pipe): nothing more is sent, and
  // once the keys typed before the line dropped have been taken (the notice's last key
  // starts the save), the call ends as on Ctrl-Break.
  void HangUp() {
    if (hung_up_) return;
    hung_up_ = true;
    hung_up_frame_ = frame_;
    CallLog("the caller hung up");
  }

  void EndAfterHangUp(int64_t frame) {
    if (!hung_up_ || end_.requested()) return;
    const bool keys_taken = keys_.Idle() && device::pc.keyboard.queue_count == 0 && device::bios::KeysWaiting() == 0;
    if (keys_taken || frame >= hung_up_frame_ + kFramesForLastKeys) end_.Request(frame, EndRequest::kFramesToEndACall);
  }

  void HandleSignals() {
    if (const int signal = TakeEndSignal()) {
      end_.Request(frame_);
      // The terminal hung up: nothing more can be shown, and nobody will press a key.
      if (signal == SIGHUP) line_->Leave();
    }
    switch (line_->TakeEvent()) {
      case LineEvent::kResumed:
        Enter();  // all of it again: after a stop the shell may have reset the modes
        break;
      case LineEvent::kResized:
        MeasureSize();
        Draw();
        break;
      case LineEvent::kNone:
        break;
    }
  }

  // Ctrl-C is Ctrl-Break; a second one within kSecondCtrlC ends the run as SIGINT does.
  void NoteCtrlC() {
    const auto now = RealTimePacer::Clock::now();
    if (last_ctrl_c_ && now - *last_ctrl_c_ <= kSecondCtrlC) end_.Request(frame_);
    last_ctrl_c_ = now;
  }

  void ReadInput() {
    input_.clear();
    line_->Read(input_);
    if (!input_.empty()) {
      limits_.KeyArrived(WallUs());
      reader_.Add(input_, RealTimePacer::Clock::now());
    }
    decoded_.clear();
    reader_.Take(RealTimePacer::Clock::now(), decoded_);
    for (const TerminalKey& key : decoded_) {
      if (key.stroke.scan == device::scan::kBreak && key.stroke.extended && key.action != KeyAction::kUp) NoteCtrlC();
      switch (key.action) {
        case KeyAction::kPress: keys_.Press(key.stroke); break;
        case KeyAction::kDown: keys_.Down(key.stroke); break;
        case KeyAction::kUp: keys_.Up(key.stroke); break;
      }
    }
    // The keys that came before a hang-up still count.
    if (line_->hung_up()) HangUp();
  }

  static int64_t WallUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(RealTimePacer::Clock::now().time_since_epoch()).count();
  }

  std::unique_ptr<TerminalLine> line_;
  std::unique_ptr<SoundOutput> audio_;  // none: silent
  bool blink_;
  bool sound_;
  int64_t time_limit_seconds_, idle_limit_seconds_;
  bool started_ = false;
  bool hung_up_ = false;
  int64_t hung_up_frame_ = 0;
  // A hang-up waits no longer than this for the keys before it to be taken.
  static constexpr int64_t kFramesForLastKeys = 10;
  InputEncoding encoding_ = InputEncoding::kUtf8;
  TerminalKeyReader reader_{InputEncoding::kUtf8};
  std::string input_;
  std::vector<TerminalKey> decoded_;
  KeyPacer keys_;
  std::optional<RealTimePacer::Clock::time_point> last_ctrl_c_;
  ColourDepth claimed_depth_ = ColourDepth::k16;  // by the terminal's claim and type
  bool queries_ = false;                          // the terminal takes queries
  TerminalPainter painter_{TerminalStyle{}};
  CallLimits limits_;
  RealTimePacer pacer_;
  RealTimePacer::Clock::time_point last_input_ = {};
  EndRequest end_{&keys_};
  device::DisplayModel display_;
  TerminalFrame terminal_frame_;
  std::string out_;
  int columns_ = 80, rows_ = 25;
  bool too_small_ = false;
  bool asked_to_grow_ = false;
  int64_t frame_ = 0;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeTerminal(const HostOptions& options, std::unique_ptr<TerminalLine> line,
                                       std::unique_ptr<SoundOutput> sound) {
  return std::make_unique<Terminal>(options, std::move(line), std::move(sound));
}

}  // namespace host
