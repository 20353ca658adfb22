// The terminal's line to a terminal of this machine (standard input and output): its
// modes saved and raw mode taken, its size from TIOCGWINSZ and SIGWINCH, SIGTSTP taken at
// a wait (the terminal given back, the process stopped, the screen taken again on
// SIGCONT), its type from TERM and COLORTERM and, on the Linux console, the characters
// its font has. With --baud its output is paced as a modem's (host/core/line_output.h),
// the frames coalescing while the last one is still on its way.
#pragma once
#include <termios.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "host/core/line_output.h"
#include "host/core/terminal_line.h"

namespace host {

class LocalLine final : public TerminalLine {
 public:
  // door_caller: a door's caller on the board's pseudo-terminal, a BBS client far away
  // (so this machine's TERM need not place the cursor, and its tmux and display are not
  // the caller's); baud 0 for no pacing.
  LocalLine(int in_fd, int out_fd, bool cp437, bool door_caller, int64_t baud);

  bool Open(std::string& error) override;
  const FarTerminal& far() const override { return far_; }
  void MeasureSize(int& columns, int& rows) override;

  void Enter(std::string_view sequence) override;
  void Leave() override;
  void LeaveFromSignal() override;
  // The default actions back for the end signals, SIGTSTP, SIGCONT and SIGWINCH, so the
  // shell's job control works again.
  void Close() override;

  void Write(std::string_view bytes) override {
    if (entered_) output_.Write(bytes);
  }
  void WriteNow(std::string_view bytes) override { output_.WriteNow(bytes); }
  void Flush() override { output_.Flush(); }
  bool ReadyForFrame() override { return entered_ && output_.Ready(); }

  // Only while the screen is taken and the terminal there; else it only sleeps.
  bool WaitForInput(int timeout_ms) override;
  void Read(std::string& keys) override;
  bool hung_up() const override { return false; }  // SIGHUP says it
  // A stop asked for is taken here, between two writes, so that no half-written update
  // lands on the shell's screen.
  LineEvent TakeEvent() override;

 private:
  bool EnterRawMode();

  int in_fd_, out_fd_;
  bool cp437_, door_caller_;
  int64_t baud_;
  FarTerminal far_;
  LineOutput output_;
  struct termios saved_modes_ = {};
  bool modes_saved_ = false;
  std::atomic<bool> entered_{false};
  bool input_closed_ = false;
  int empty_reads_ = 0;
};

}  // namespace host
