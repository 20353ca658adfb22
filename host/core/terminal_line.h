// The terminal front end's line to the person it serves: a terminal of this machine
// (host/terminal/local_line.h) or a caller on a connection (host/calls/caller_line.h),
// chosen by the executable. The front end speaks the terminal's language through it
// (the screen's bytes, its queries) and knows nothing of the transport: how bytes go,
// how keys come, when the far end is gone, what its size is.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/key_script.h"

namespace host {

// What a line knows of the terminal at its far end, in the words of a terminal's
// environment, so that the front end reads a terminal here and a caller's alike.
struct FarTerminal {
  std::string type;          // TERM, or the type a caller's client reported; empty: unknown
  std::string colour_claim;  // COLORTERM, or "truecolor" where the caller's type says so; empty: none
  bool cp437 = false;        // takes raw code page 437 bytes, not UTF-8 (a BBS client)
  // Takes only the classic ANSI cursor moves, no bare controls or slides (a console that
  // draws the sequences itself, as Wine's does; a BBS client always).
  bool plain_moves = false;
  // The person sits at this machine: the terminal may be asked what it has, and this
  // machine's tmux and display are theirs.
  bool here = false;
  std::vector<char32_t> font_characters;  // what its font has, where known (the Linux console)
};

// What happened on the line besides keys, taken at a wait between two writes.
enum class LineEvent {
  kNone,
  kResized,  // the far end has a new size: measured and drawn again at once
  kResumed,  // the screen was given back for a stop (SIGTSTP) and the run goes on: taken again
};

// A key that a line reads as a key rather than as a terminal's bytes (the Windows
// console's key events): a PC key going down or up, with the layout's character on a down.
struct LineKey {
  KeyStroke stroke;  // no shift or ctrl: modifiers come as keys of their own
  bool down = true;
};

class TerminalLine {
 public:
  virtual ~TerminalLine() = default;

  // Before the first screen: a terminal's modes are saved, a caller's client is
  // negotiated with (its size and type). False with a message.
  virtual bool Open(std::string& error) = 0;
  virtual const FarTerminal& far() const = 0;
  // The far end's size in cells where the line knows it; left as they are where not.
  virtual void MeasureSize(int& columns, int& rows) = 0;

  // Takes the far end's screen: a terminal's raw mode, then sequence.
  virtual void Enter(std::string_view sequence) = 0;
  // What gives the screen back; kept, not copied (a crash's handler writes it).
  void SetLeaveSequence(const char* sequence) { leave_ = sequence; }
  // Gives the screen back, once while it is taken: what waits first, then the leave
  // sequence, then a terminal's modes.
  virtual void Leave() = 0;
  // The same from a crash's signal handler, with write(2) and tcsetattr(3) alone
  // (async-signal-safe); what waits is lost.
  virtual void LeaveFromSignal() = 0;
  // On the way out: puts back what Open changed for the rest of the process.
  virtual void Close() = 0;

  // The screen's bytes: queued, and sent as the line takes them; only while the screen is
  // taken and the far end there (none go before, none after the way back).
  virtual void Write(std::string_view bytes) = 0;
  // What waits, then bytes, at once and unpaced (queries, the call's last words).
  virtual void WriteNow(std::string_view bytes) = 0;
  // At each frame: sends more of what waits.
  virtual void Flush() = 0;
  // The screen is taken and the last frame has gone: the next one may be painted.
  virtual bool ReadyForFrame() = 0;

  // Waits up to timeout_ms for input; true when there is some.
  virtual bool WaitForInput(int timeout_ms) = 0;
  // Appends the far end's key bytes that have come, without waiting, at most
  // kMostBytesARead: more than a person types (a flood) is read on at the next wait, so
  // the bytes waiting to be decoded stay few whatever comes (and the key pacer drops the
  // keys past its bound, whole).
  virtual void Read(std::string& keys) = 0;
  static constexpr size_t kMostBytesARead = 16 * 1024;
  // Appends the keys that have come as keys, without waiting (none from a line of bytes).
  virtual void ReadKeys(std::vector<LineKey>& keys) { (void)keys; }
  // The far end is gone (a caller's end of input, a reset, a broken pipe); a terminal
  // here that hangs up says so with SIGHUP instead.
  virtual bool hung_up() const = 0;
  virtual LineEvent TakeEvent() = 0;

 protected:
  // The sequence Leave and LeaveFromSignal write.
  const char* leave_sequence() const { return leave_.load(); }

 private:
  std::atomic<const char*> leave_{""};
};

}  // namespace host
