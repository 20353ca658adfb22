// The terminal front end: the display as text on the alternate screen, redrawn by
// difference, keys decoded from the terminal's bytes, paced by the emulated clock.
// The screen is given back on every way out: the program's end, Ctrl-Break, the end
// signals (which press Ctrl-Break for the program: host/core/end_signals.h) and crash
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
constexpr size_t kLongestProbeReplies = 4096;

// The line a crash gives the screen back through, while the front end runs.
std::atomic<TerminalLine*> crash_line{nullptr};

void OnCrash(int signal) {
  if (TerminalLine* line = crash_line.load()) line->LeaveFromSignal();
  std::signal(signal, SIG_DFL);
  raise(signal);
}

class Terminal final : public FrontEnd {
 public:
  Terminal(const HostOptions& options, std::unique_ptr<TerminalLine> line, std::unique_ptr<SoundOutput> sound)
      : line_(std::move(line)),
        audio_(std::move(sound)),
        blink_(!options.no_blink),
        colours_(options.colours),
        sound_(!options.no_sound && !IsCall(options)),
        time_limit_seconds_(options.time_limit_seconds),
        idle_limit_seconds_(IdleLimitSeconds(options)),
        call_(KeepsApplications(options)),
        leaving_(!options.door_path.empty() || !options.connect_address.empty() ? "Ctrl-C ends the door."
                 : IsCall(options)                                             ? "Ctrl-C ends the call."
                                                                               : "Ctrl-C ends kovapply.") {}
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
    CatchFaults(OnCrash);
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
    if (const std::string reached = limits_.Check(WallUs()); !reached.empty()) {
      CallLog(reached);
      last_words_ = limits_.caller_words();
      EndTheCall();
    }
    EndOnceTheLastKeysAreTaken(frame);
    end_.CheckAtFrame(frame);
    if (audio_) pacer_.HoldBack(audio_->Feed(device::Now()));
    keys_.Run(frame);
    HandleSignals();
    display_.Sample();
    BuildTerminalFrame(display_, terminal_frame_);
    if (short_by_a_row_) LeaveOutRow(terminal_frame_, kRowThatGivesWay);
    Draw();
  }

  void Finish() override {
    // A caller told why the call ends reads it at the bottom of his screen (a BBS client
    // keeps the screen; a terminal has its own back).
    if (!last_words_.empty() && started_) line_->WriteNow("\x1b[" + std::to_string(std::max(rows_, 1)) + ";1H");
    line_->Leave();
    if (!last_words_.empty() && started_) {
      line_->WriteNow("\r\n" + last_words_ + "\r\n");
      last_words_.clear();
    }
    if (audio_) audio_->Close();
    if (!started_) return;
    line_->Close();
    ReleaseFaults();
  }

 private:
  // The painter's style for the terminal at the line's far end: colours from its claim
  // and type, what its type can show, glyphs from its font where known.
  TerminalStyle StyleFor(const FarTerminal& far) const {
    TerminalStyle style;
    const TerminalAbilities abilities = AbilitiesOf(far.type.c_str());
    style.depth = FewerColours(ColourDepthFor(far.colour_claim.c_str(), far.type.c_str()), abilities.most_colours);
    if (colours_ != 0) style.depth = colours_ == 16 ? ColourDepth::k16 : colours_ == 256 ? ColourDepth::k256
                                                                                       : ColourDepth::kTrueColour;
    style.cp437 = far.cp437;
    style.plain_moves = far.plain_moves;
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
    line_->WriteNow(ProbeQueries(colours_ == 0 && claimed_depth_ != ColourDepth::kTrueColour));
    const auto until = RealTimePacer::Clock::now() + kProbeWait;
    std::string reply;
    ProbeAnswers answers;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - RealTimePacer::Clock::now()).count();
      if (left <= 0 || !line_->WaitForInput(static_cast<int>(left))) break;
      const size_t before = reply.size();
      line_->Read(reply);
      // Answers are short: more (keys pasted, a flood) is decoded as keys after the wait.
      if (reply.size() == before || reply.size() > kLongestProbeReplies) break;
      answers = ReadProbeAnswers(reply);
      if (answers.complete) break;
    }
    if (answers.keyboard_protocol) {
      line_->WriteNow(kPushKeyboardFlags);
      line_->SetLeaveSequence(kLeaveSequenceKitty);
    }
    if (colours_ == 0) painter_.SetColourDepth(DepthWithAnswers(claimed_depth_, answers));
    // Keys typed meanwhile are decoded as usual; the replies themselves are skipped there.
    reader_.Add(reply, RealTimePacer::Clock::now());
  }

  void MeasureSize() {
    line_->MeasureSize(columns_, rows_);
    // A caller one row short, which he often cannot help (a board does not pass his new
    // size on): the screen without its row 24, which the program needs least.
    short_by_a_row_ = call_ && columns_ >= device::kTextColumns && rows_ == device::kTextRows - 1;
    const int shown_rows = short_by_a_row_ ? device::kTextRows - 1 : device::kTextRows;
    too_small_ = columns_ < device::kTextColumns || rows_ < shown_rows;
    painter_.SetRows(shown_rows);
    painter_.SetOrigin(too_small_ ? 0 : (rows_ - shown_rows) / 2,
                       too_small_ ? 0 : (columns_ - device::kTextColumns) / 2);
    painter_.Invalidate();
    out_ = "\x1b[0m\x1b[2J";
    // Once a run, where queries may be sent: terminals that take it grow (and say so
    // with a resize); the others are told how.
    if ((too_small_ || short_by_a_row_) && !asked_to_grow_ && encoding_ == InputEncoding::kUtf8 && queries_)
      out_ += GrowRequest(columns_, rows_);
    if (too_small_ || short_by_a_row_) asked_to_grow_ = true;
    if (too_small_) {
      // The hints about tmux and a window are for a person at this machine, not for a
      // caller, whose machine this one's environment says nothing about.
      TerminalPlace place;
      place.in_tmux = line_->far().here && std::getenv("TMUX") != nullptr;
      place.has_display = line_->far().here && HasDisplay();
      place.least_rows = call_ ? device::kTextRows - 1 : device::kTextRows;
      place.leaving = leaving_;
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

  // The caller is gone (end of input, a reset, a broken pipe, the terminal's SIGHUP):
  // nothing more is sent, and the call ends.
  void HangUp() {
    if (hung_up_) return;
    hung_up_ = true;
    CallLog("the caller hung up");
    EndTheCall();
  }

  // A call that ends (a hang-up, a limit) presses Esc for the program, as a caller leaving
  // the screen would: the saved notice takes it as its key and saves the confirmed
  // application, every other screen passes it by. Once the keys typed before are taken
  // (at most kFramesForLastKeys later), it ends as on Ctrl-Break. A run not in a call ends
  // at once.
  void EndTheCall() {
    if (ending_) return;
    ending_ = true;
    ending_frame_ = frame_;
    if (!call_) return end_.Request(frame_, EndRequest::kFramesToEndACall);
    KeyStroke esc;
    esc.scan = device::scan::kEsc;
    keys_.Press(esc);
  }

  void EndOnceTheLastKeysAreTaken(int64_t frame) {
    if (!ending_ || end_.requested()) return;
    const bool keys_taken = keys_.Idle() && device::pc.keyboard.queue_count == 0 && device::bios::KeysWaiting() == 0;
    if (keys_taken || frame >= ending_frame_ + kFramesForLastKeys) end_.Request(frame, EndRequest::kFramesToEndACall);
  }

  void HandleSignals() {
    if (const int signal = TakeEndSignal()) {
      // The terminal hung up: nothing more can be shown, and nobody will press a key; a
      // caller's terminal that did ends the call as a hang-up does.
      if (IsHangUp(signal)) line_->Leave();
      if (IsHangUp(signal) && call_) HangUp();
      else end_.Request(frame_);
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
    line_keys_.clear();
    line_->ReadKeys(line_keys_);
    if (!line_keys_.empty()) limits_.KeyArrived(WallUs());
    for (const LineKey& key : line_keys_)
      decoded_.push_back({key.stroke, key.down ? KeyAction::kDown : KeyAction::kUp});
    for (const TerminalKey& key : decoded_) {
      if (ending_) break;  // the call ends: what the caller types now is not his any more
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

  std::unique_ptr<TerminalLine> line_;
  std::unique_ptr<SoundOutput> audio_;  // none: silent
  bool blink_;
  int64_t colours_;  // --colours; 0: as the terminal says
  bool sound_;
  int64_t time_limit_seconds_, idle_limit_seconds_;
  bool call_;                // a caller's: a hang-up or a limit lets the saved notice save
  std::string leaving_;      // how the run is ended, for the too-small message
  bool started_ = false;
  bool hung_up_ = false;
  bool ending_ = false;      // a hang-up or a limit ends the run
  int64_t ending_frame_ = 0;
  std::string last_words_;   // for the caller, once the screen is given back
  // The end of a call waits no longer than this for the keys before it to be taken.
  static constexpr int64_t kFramesForLastKeys = 10;
  // On a terminal of 24 rows: the row the program needs least (blank in the menu, the form
  // and the application, a band of the help pages' frame, one line of the scrolling roster).
  static constexpr int kRowThatGivesWay = 23;
  InputEncoding encoding_ = InputEncoding::kUtf8;
  TerminalKeyReader reader_{InputEncoding::kUtf8};
  std::string input_;
  std::vector<TerminalKey> decoded_;
  std::vector<LineKey> line_keys_;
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
  bool short_by_a_row_ = false;  // 80 x 24 in a call: shown without kRowThatGivesWay
  bool asked_to_grow_ = false;
  int64_t frame_ = 0;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeTerminal(const HostOptions& options, std::unique_ptr<TerminalLine> line,
                                       std::unique_ptr<SoundOutput> sound) {
  return std::make_unique<Terminal>(options, std::move(line), std::move(sound));
}

}  // namespace host
