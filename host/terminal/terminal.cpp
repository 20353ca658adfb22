// The terminal front end: the display as text on the alternate screen, redrawn by
// difference, keys decoded from the terminal's bytes, paced by the emulated clock.
// The terminal is put back as it was on every way out: the program's end, Ctrl-Break,
// the end signals (which press Ctrl-Break for the program: host/end_signals.h) and crash
// signals.
// A caller on a connection (telnet, a door) is served the same way through a
// CallerLink: its size and charset from the telnet negotiation, frames that coalesce
// when the link is slow, and a hang-up that ends the call.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host/terminal/terminal.h"

#include "device/bios.h"
#include "device/keyboard.h"
#include "device/machine.h"
#include "device/runtime.h"
#include "device/scan_codes.h"
#include "device/display_model.h"
#include "host/calls/caller_link.h"
#include "host/calls/connection_output.h"
#include "host/calls/call.h"
#include "host/core/call_log.h"
#include "host/core/call_limits.h"
#include "host/core/end_signals.h"
#include "host/core/front_end.h"
#include "host/core/key_pacer.h"
#include "host/core/real_time.h"
#include "host/terminal/input.h"
#include "host/terminal/kind.h"
#include "host/terminal/painter.h"
#include "host/terminal/probe.h"
#include "host/terminal/size.h"
#include "host/core/message.h"

namespace host {

namespace {

constexpr auto kInputInterval = std::chrono::milliseconds(4);

// Set by signal handlers, read at the next wait (the end signals: host/end_signals.h).
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<bool> stop_wanted{false};

// A second Ctrl-C this soon after the first ends the run as SIGINT does: for the places
// where the program does not look for Ctrl-Break (the roster viewer reads the keyboard itself).
constexpr auto kSecondCtrlC = std::chrono::seconds(2);

// What a crash handler needs to put the terminal back, set up before the handlers.
struct termios saved_modes;
bool modes_saved = false;
std::atomic<bool> terminal_entered{false};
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
const char* leave_sequence = kLeaveSequence;
int output_fd = STDOUT_FILENO;  // the caller's connection in a call

void WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(output_fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: only write and tcsetattr.
void LeaveTerminal() {
  if (!terminal_entered.exchange(false)) return;
  WriteAll(leave_sequence, std::strlen(leave_sequence));
  if (modes_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
}

void OnResize(int) { resized = true; }
void OnContinue(int) { continued = true; }
void OnStop(int) { stop_wanted = true; }
void OnCrash(int signal) {
  LeaveTerminal();
  std::signal(signal, SIG_DFL);
  raise(signal);
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

bool EnterRawMode() {
  struct termios raw = saved_modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
}

class Terminal final : public FrontEnd {
 public:
  Terminal(const HostOptions& options, std::unique_ptr<SoundOutput> sound)
      : options_(options),
        audio_(std::move(sound)),
        encoding_(options.cp437_output ? InputEncoding::kCp437 : InputEncoding::kUtf8),
        reader_(encoding_),
        claimed_depth_(ColourDepthFor(std::getenv("COLORTERM"), std::getenv("TERM"))),
        queries_(AbilitiesOf(std::getenv("TERM")).queries),
        painter_(Style(options)),
        door_caller_(!options.door_path.empty() && options.cp437_output),
        sound_(!options.no_sound && !IsCall(options)),
        time_limit_seconds_(options.time_limit_seconds),
        idle_limit_seconds_(IdleLimitSeconds(options)) {}
  ~Terminal() override { Finish(); }

  // A terminal's colours from COLORTERM and TERM; a caller's from its terminal type.
  static TerminalStyle Style(const HostOptions& options, const char* colorterm = std::getenv("COLORTERM"),
                             const char* term = std::getenv("TERM")) {
    TerminalStyle style;
    const TerminalAbilities abilities = AbilitiesOf(term);
    style.depth = FewerColours(ColourDepthFor(colorterm, term), abilities.most_colours);
    style.cp437 = options.cp437_output;
    style.blink = !options.no_blink;
    // A BBS client may take any query or private mode for a command: none is sent but the
    // three it knows (the alternate screen, autowrap, the cursor's visibility).
    style.synchronized = !options.cp437_output && abilities.synchronized;
    style.cursor_shape = !options.cp437_output && abilities.cursor_shape;
    std::vector<char32_t> font;
    if (abilities.console_font && !options.cp437_output && ConsoleFontCharacters(STDOUT_FILENO, font))
      style.glyphs = GlyphsForFont(font);
    return style;
  }

  // A caller, not a terminal here: telnet, a door's socket, or a board's pipes.
  static bool OnCallerLink(const HostOptions& options) {
    return options.telnet || options.caller_fd >= 0 || (!options.door_path.empty() && !isatty(STDIN_FILENO));
  }

  bool Start(std::string& error) override {
    if (OnCallerLink(options_)) return StartCall();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      error = "the terminal front end needs a terminal on standard input and output";
      return false;
    }
    const char* term = std::getenv("TERM");
    if (!door_caller_ && !AbilitiesOf(term).places_cursor) {
      error = std::string("this terminal (TERM=") + (term ? term : "") +
              ") cannot place the cursor, so the screen cannot be drawn; run kovapply in one that can "
              "(an xterm, the Linux console, tmux), or in a window (--window)";
      return false;
    }
    if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) {
      error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
      return false;
    }
    modes_saved = true;
    // The log of kept applications (an SSH ForceCommand's caller, a door at the board's
    // console) must not land on the screen the program draws: where standard error is this
    // terminal, it goes to syslog.
    if (KeepsApplications(options_)) KeepLogFromCaller(STDOUT_FILENO);
    // A terminal here at a modem's pace (--baud): its output goes as a caller's does, the
    // frames coalescing while the last one is still on its way.
    if (options_.baud > 0) {
      paced_.emplace();
      paced_->Open(STDOUT_FILENO, options_.baud);
    }
    leave_sequence = encoding_ == InputEncoding::kCp437 || !queries_ ? kLeaveSequencePlain : kLeaveSequence;
    // Sound from the machine the terminal runs on, unless the user sits at the other end of
    // an SSH session or a call (there it would play in an empty room), or wants none.
    if (audio_ && sound_ && !std::getenv("SSH_CONNECTION") && !std::getenv("SSH_TTY")) {
      std::string audio_error;
      if (!audio_->Open(device::Now(), audio_error))
        Say("no sound (" + audio_error + ")");
    }
    for (int signal : kCrashSignals) SetSignalHandler(signal, OnCrash);
    InstallEndSignals();
    SetSignalHandler(SIGWINCH, OnResize);
    SetSignalHandler(SIGCONT, OnContinue);
    SetSignalHandler(SIGTSTP, OnStop);
    Enter();
    if (encoding_ == InputEncoding::kUtf8 && queries_) Probe();
    pacer_.Start(device::Now());
    limits_.Start(time_limit_seconds_, idle_limit_seconds_, WallUs());
    return true;
  }

  // The caller's end: negotiate, then the charset and colours its terminal type asks for.
  bool StartCall() {
    const int in = options_.caller_fd >= 0 ? options_.caller_fd : STDIN_FILENO;
    const int out = options_.caller_fd >= 0 ? options_.caller_fd : STDOUT_FILENO;
    link_ = std::make_unique<CallerLink>();
    link_->Open(in, out, options_.telnet, options_.baud);
    output_fd = out;
    link_->Negotiate();
    HostOptions style_options = options_;
    std::string type = link_->session().terminal_type();
    if (link_->telnet() && !options_.cp437_output)
      style_options.cp437_output = CharsetForTerminalType(type) == CallerCharset::kCp437;
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool direct = type.find("direct") != std::string::npos || type.find("truecolor") != std::string::npos;
    painter_ = TerminalPainter(style_options.cp437_output ? Style(style_options, nullptr, nullptr)
                                                          : Style(style_options, direct ? "truecolor" : nullptr,
                                                                  type.c_str()));
    encoding_ = style_options.cp437_output ? InputEncoding::kCp437 : InputEncoding::kUtf8;
    // Requests (the one to grow) go to a caller whose terminal type says it takes them;
    // this machine's TERM says nothing about the caller's terminal.
    queries_ = link_->telnet() && !type.empty() && AbilitiesOf(type.c_str()).queries;
    reader_ = TerminalKeyReader(encoding_);
    leave_sequence = style_options.cp437_output || !queries_ ? kLeaveSequencePlain : kLeaveSequence;
    size_reports_ = link_->session().size_reports();
    device::SetStandardOutput(WriteToCaller);
    caller = link_.get();
    for (int signal : kCrashSignals) SetSignalHandler(signal, OnCrash);
    InstallEndSignals();
    Enter();
    pacer_.Start(device::Now());
    limits_.Start(time_limit_seconds_, idle_limit_seconds_, WallUs());
    return true;
  }

  // The program's standard output in a call (a run-time error's message): to the caller,
  // and to the board's log.
  static void WriteToCaller(const char* text) {
    if (caller) caller->WriteNow(text);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    CallLog(line);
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
      InputReady(static_cast<int>(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count())));
    }
    pacer_.CatchUp(t);
  }

  // The bell: the terminal's own, or the caller's (the beep itself is in the machine's
  // sound, where there is a sound).
  void OnBeep() override {
    if (terminal_entered) Emit("\a", 1);
  }

  void OnFrame(int64_t frame) override {
    frame_ = frame;
    if (link_) {
      link_->Flush();
      EndAfterHangUp(frame);
    }
    if (paced_) paced_->Flush();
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
    // The caller gets what waits for him, then the way back, unpaced.
    if (link_ && terminal_entered.exchange(false)) link_->WriteNow(leave_sequence);
    FlushPaced();
    LeaveTerminal();
    if (audio_) audio_->Close();
    if (!modes_saved) return;
    RestoreEndSignals();
    for (int signal : {SIGTSTP, SIGCONT, SIGWINCH}) SetSignalHandler(signal, SIG_DFL);
    for (int signal : kCrashSignals) SetSignalHandler(signal, SIG_DFL);
  }

 private:
  void Enter() {
    if (!link_) EnterRawMode();
    Emit(kEnterSequence, sizeof kEnterSequence - 1);
    terminal_entered = true;
    MeasureSize();
  }

  // Asks the terminal what it has (host/terminal_probe.h): the kitty keyboard protocol,
  // and more colours than TERM and COLORTERM claim (often unset over SSH).
  void Probe() {
    FlushPaced();  // the alternate screen first: the keyboard flags are pushed there
    const std::string queries = ProbeQueries(claimed_depth_ != ColourDepth::kTrueColour);
    WriteAll(queries.data(), queries.size());
    const auto until = RealTimePacer::Clock::now() + kProbeWait;
    std::string reply;
    ProbeAnswers answers;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - RealTimePacer::Clock::now()).count();
      if (left <= 0 || !InputReady(static_cast<int>(left))) break;
      char buffer[256];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;
      reply.append(buffer, static_cast<size_t>(n));
      answers = ReadProbeAnswers(reply);
      if (answers.complete) break;
    }
    if (answers.keyboard_protocol) {
      WriteAll(kPushKeyboardFlags, sizeof kPushKeyboardFlags - 1);
      leave_sequence = kLeaveSequenceKitty;
    }
    painter_.SetColourDepth(DepthWithAnswers(claimed_depth_, answers));
    // Keys typed meanwhile are decoded as usual; the replies themselves are skipped there.
    reader_.Add(reply, RealTimePacer::Clock::now());
  }

  // Bytes for the terminal: written at once, or queued for a caller or a paced terminal.
  void Emit(const char* data, size_t size) {
    if (link_) link_->Write(std::string_view(data, size));
    else if (paced_) paced_->Write(std::string_view(data, size));
    else WriteAll(data, size);
  }

  // What a paced terminal still has to get, at once: before the way back to the shell, so
  // that no half-sent sequence runs into it and nothing lands on the shell's screen.
  void FlushPaced() {
    if (paced_ && terminal_entered) paced_->WriteNow({});
  }

  void MeasureSize() {
    struct winsize size = {};
    if (link_) {
      // The size the caller's client reported (NAWS); 80 x 25 when it says none.
      const TelnetSession& telnet = link_->session();
      columns_ = telnet.columns() > 0 ? telnet.columns() : device::kTextColumns;
      rows_ = telnet.rows() > 0 ? telnet.rows() : device::kTextRows;
    } else if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
      columns_ = size.ws_col;
      rows_ = size.ws_row;
    }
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
      // The hints about tmux and a window are for a terminal here, not for a caller, whose
      // machine this one's environment says nothing about.
      TerminalPlace place;
      place.in_tmux = !link_ && !door_caller_ && std::getenv("TMUX") != nullptr;
      place.has_display = !link_ && !door_caller_ && HasDisplay();
      int row = 1;
      for (const std::string& line : TooSmallLines(columns_, rows_, place))
        out_ += "\x1b[" + std::to_string(row++) + ";1H" + line;
    }
    Emit(out_.data(), out_.size());
  }

  void Draw() {
    if (too_small_ || !terminal_entered) return;
    // A caller's link that has not taken the last frame: this one is passed over, and
    // the next that goes paints the latest screen.
    if (link_ && !link_->ReadyForFrame()) return;
    if (paced_ && !paced_->Ready()) return;
    out_.clear();
    painter_.Paint(terminal_frame_, out_);
    if (!out_.empty()) Emit(out_.data(), out_.size());
  }

  // The caller is gone (end of input, a reset, a broken pipe): nothing more is sent, and
  // once the keys typed before the line dropped have been taken (the notice's last key
  // starts the save), the call ends as on Ctrl-Break.
  void HangUp() {
    if (hung_up_) return;
    hung_up_ = true;
    hung_up_frame_ = frame_;
    terminal_entered = false;
    CallLog("the caller hung up");
  }

  void EndAfterHangUp(int64_t frame) {
    if (!hung_up_ || end_.requested()) return;
    const bool keys_taken = keys_.Idle() && device::pc.keyboard.queue_count == 0 && device::bios::KeysWaiting() == 0;
    if (keys_taken || frame >= hung_up_frame_ + kFramesForLastKeys) end_.Request(frame, EndRequest::kFramesToEndACall);
  }

  void ReadFromCaller() {
    caller_keys_.clear();
    link_->Read(caller_keys_);
    if (!caller_keys_.empty()) {
      limits_.KeyArrived(WallUs());
      reader_.Add(caller_keys_, RealTimePacer::Clock::now());
    }
    if (link_->session().size_reports() != size_reports_ && terminal_entered) {
      size_reports_ = link_->session().size_reports();
      MeasureSize();
    }
  }

  void HandleSignals() {
    if (const int signal = TakeEndSignal()) {
      end_.Request(frame_);
      // The terminal hung up: nothing more can be shown, and nobody will press a key.
      if (signal == SIGHUP) LeaveTerminal();
    }
    if (stop_wanted.exchange(false)) Stop();
    if (continued.exchange(false) && terminal_entered) {
      Enter();  // after a stop the shell may have reset the modes
      resized = false;
    }
    if (resized.exchange(false) && terminal_entered) {
      MeasureSize();
      Draw();
    }
  }

  // SIGTSTP (kill -TSTP, a job-control shell): the shell gets its screen and modes back
  // before the program stops; SIGCONT takes raw mode again and redraws everything. Done
  // here, between two writes, so that no half-written update lands on the shell's screen.
  void Stop() {
    const bool was_entered = terminal_entered;
    FlushPaced();
    LeaveTerminal();
    SetSignalHandler(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until SIGCONT (at once in a group no shell controls)
    SetSignalHandler(SIGTSTP, OnStop);
    continued = false;
    if (was_entered) Enter();
    resized = false;
  }

  // Ctrl-C is Ctrl-Break; a second one within kSecondCtrlC ends the run as SIGINT does.
  void NoteCtrlC() {
    const auto now = RealTimePacer::Clock::now();
    if (last_ctrl_c_ && now - *last_ctrl_c_ <= kSecondCtrlC) end_.Request(frame_);
    last_ctrl_c_ = now;
  }

  void ReadInput() {
    if (!link_) return ReadKeys();
    ReadFromCaller();
    ReadKeys();  // the keys that came before a hang-up still count
    if (link_->hung_up()) HangUp();
  }

  void ReadKeys() {
    char buffer[256];
    while (!link_ && InputReady(0)) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      // In raw mode a read with nothing there gives 0; only an error means the terminal
      // is gone.
      if (n < 0 && errno != EINTR && errno != EAGAIN) input_closed_ = true;
      // Ready again and again with nothing to read: the far end is gone after all.
      if (n == 0 && ++empty_reads_ > 1000) input_closed_ = true;
      if (n <= 0) break;
      empty_reads_ = 0;
      limits_.KeyArrived(WallUs());
      reader_.Add(std::string_view(buffer, static_cast<size_t>(n)), RealTimePacer::Clock::now());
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
  }

  // Waits up to timeout_ms for input (only sleeps once the input is closed or the
  // terminal left); true when there is some.
  bool InputReady(int timeout_ms) {
    if (link_) return link_->WaitForInput(timeout_ms);
    const bool reading = terminal_entered && !input_closed_;
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, reading ? 1 : 0, timeout_ms) <= 0 || !reading) return false;
    if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) input_closed_ = !(input.revents & POLLIN);
    return (input.revents & POLLIN) != 0;
  }

  static int64_t WallUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(RealTimePacer::Clock::now().time_since_epoch()).count();
  }

  static inline CallerLink* caller = nullptr;  // for the program's standard output

  HostOptions options_;
  std::unique_ptr<SoundOutput> audio_;  // none: silent
  std::unique_ptr<CallerLink> link_;  // a caller's connection; none for a terminal here
  std::optional<ConnectionOutput> paced_;  // a terminal here with --baud
  std::string caller_keys_;
  int size_reports_ = 0;
  bool hung_up_ = false;
  int64_t hung_up_frame_ = 0;
  // A hang-up waits no longer than this for the keys before it to be taken.
  static constexpr int64_t kFramesForLastKeys = 10;
  InputEncoding encoding_;
  TerminalKeyReader reader_;
  std::vector<TerminalKey> decoded_;
  KeyPacer keys_;
  std::optional<RealTimePacer::Clock::time_point> last_ctrl_c_;
  bool input_closed_ = false;
  int empty_reads_ = 0;
  ColourDepth claimed_depth_;  // by TERM and COLORTERM
  bool queries_;               // the terminal takes queries
  TerminalPainter painter_;
  // A door's caller on the board's pseudo-terminal: a BBS client far away, not a terminal
  // of this machine, so the board's TERM, TMUX and display say nothing about it.
  bool door_caller_;
  bool sound_;
  int64_t time_limit_seconds_, idle_limit_seconds_;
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

std::unique_ptr<FrontEnd> MakeTerminal(const HostOptions& options, std::unique_ptr<SoundOutput> sound) {
  return std::make_unique<Terminal>(options, std::move(sound));
}

}  // namespace host
