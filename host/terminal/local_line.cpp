#include "host/terminal/local_line.h"

#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/core/end_signals.h"
#include "host/terminal/kind.h"
#include "host/terminal/line_here.h"

namespace host {

namespace {

// Set by signal handlers, taken at the next wait.
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<bool> stop_wanted{false};

void OnResize(int) { resized = true; }
void OnContinue(int) { continued = true; }
void OnStop(int) { stop_wanted = true; }

// The characters of the Linux console's font on fd (its Unicode map); false where fd is
// not a console.
bool ConsoleFontCharacters(int fd, std::vector<char32_t>& characters) {
  struct unimapdesc map = {};
  if (ioctl(fd, GIO_UNIMAP, &map) != 0 && errno != ENOMEM) return false;  // not a console
  std::vector<struct unipair> pairs(map.entry_ct);
  map.entries = pairs.data();
  if (pairs.empty() || ioctl(fd, GIO_UNIMAP, &map) != 0) return false;
  characters.clear();
  for (size_t i = 0; i < std::min<size_t>(map.entry_ct, pairs.size()); ++i) characters.push_back(pairs[i].unicode);
  return true;
}

}  // namespace

LocalLine::LocalLine(int in_fd, int out_fd, bool cp437, bool door_caller, int64_t baud)
    : in_fd_(in_fd), out_fd_(out_fd), cp437_(cp437), door_caller_(door_caller), baud_(baud) {}

bool LocalLine::Open(std::string& error) {
  if (!isatty(in_fd_) || !isatty(out_fd_)) {
    error = "the terminal front end needs a terminal on standard input and output";
    return false;
  }
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  const TerminalAbilities abilities = AbilitiesOf(term);
  if (!door_caller_ && !abilities.places_cursor) {
    error = std::string("this terminal (TERM=") + (term ? term : "") +
            ") cannot place the cursor, so the screen cannot be drawn; run kovapply in one that can "
            "(an xterm, the Linux console, tmux), or in a window (--window)";
    return false;
  }
  if (tcgetattr(in_fd_, &saved_modes_) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  modes_saved_ = true;
  // A terminal here at a modem's pace (--baud): its output goes as a caller's does.
  output_.Open(out_fd_, baud_);
  // A door's caller sits at a BBS client far away: the board's own TERM and COLORTERM
  // (a tmux's, a desktop's) say nothing of it.
  far_.type = term && !door_caller_ ? term : "";
  far_.colour_claim = colorterm && !door_caller_ ? colorterm : "";
  far_.cp437 = cp437_;
  far_.here = !door_caller_;
  if (abilities.console_font && !cp437_) ConsoleFontCharacters(out_fd_, far_.font_characters);
  SetSignalHandler(SIGWINCH, OnResize);
  SetSignalHandler(SIGCONT, OnContinue);
  SetSignalHandler(SIGTSTP, OnStop);
  return true;
}

void LocalLine::MeasureSize(int& columns, int& rows) {
  struct winsize size = {};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
}

bool LocalLine::EnterRawMode() {
  struct termios raw = saved_modes_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return tcsetattr(in_fd_, TCSAFLUSH, &raw) == 0;
}

void LocalLine::Enter(std::string_view sequence) {
  EnterRawMode();
  output_.Write(sequence);
  entered_ = true;
}

// What a paced terminal still has to get goes at once, before the way back to the shell,
// so that no half-sent sequence runs into it and nothing lands on the shell's screen.
void LocalLine::Leave() {
  if (entered_) output_.WriteNow({});
  LeaveFromSignal();
}

void LocalLine::LeaveFromSignal() {
  if (!entered_.exchange(false)) return;
  const char* leave = leave_sequence();
  WriteAll(out_fd_, leave, std::strlen(leave));
  if (modes_saved_) tcsetattr(in_fd_, TCSAFLUSH, &saved_modes_);
}

void LocalLine::Close() {
  if (!modes_saved_) return;
  RestoreEndSignals();
  for (int signal : {SIGTSTP, SIGCONT, SIGWINCH}) SetSignalHandler(signal, SIG_DFL);
}

LineEvent LocalLine::TakeEvent() {
  if (stop_wanted.exchange(false)) {
    // SIGTSTP (kill -TSTP, a job-control shell): the shell gets its screen and modes back
    // before the process stops; SIGCONT takes raw mode again and everything is redrawn.
    const bool was_entered = entered_;
    Leave();
    SetSignalHandler(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until SIGCONT (at once in a group no shell controls)
    SetSignalHandler(SIGTSTP, OnStop);
    continued = false;
    resized = false;
    return was_entered ? LineEvent::kResumed : LineEvent::kNone;
  }
  // After a stop from outside (SIGSTOP) the shell may have reset the modes.
  if (continued.exchange(false) && entered_) {
    resized = false;
    return LineEvent::kResumed;
  }
  if (resized.exchange(false) && entered_) return LineEvent::kResized;
  return LineEvent::kNone;
}

bool LocalLine::WaitForInput(int timeout_ms) {
  const bool reading = entered_ && !input_closed_;
  struct pollfd input = {in_fd_, POLLIN, 0};
  if (poll(&input, reading ? 1 : 0, timeout_ms) <= 0 || !reading) return false;
  if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) input_closed_ = !(input.revents & POLLIN);
  return (input.revents & POLLIN) != 0;
}

void LocalLine::Read(std::string& keys) {
  char buffer[256];
  for (size_t taken = 0; taken < kMostBytesARead && WaitForInput(0);) {
    const ssize_t n = read(in_fd_, buffer, sizeof buffer);
    // In raw mode a read with nothing there gives 0; only an error means the terminal
    // is gone.
    if (n < 0 && errno != EINTR && errno != EAGAIN) input_closed_ = true;
    // Ready again and again with nothing to read: the far end is gone after all.
    if (n == 0 && ++empty_reads_ > 1000) input_closed_ = true;
    if (n <= 0) break;
    empty_reads_ = 0;
    taken += static_cast<size_t>(n);
    keys.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace host

namespace host {

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool TerminalHere() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<TerminalLine> MakeLineHere(bool cp437, bool door_caller, int64_t baud) {
  return std::make_unique<LocalLine>(STDIN_FILENO, STDOUT_FILENO, cp437, door_caller, baud);
}

}  // namespace host
