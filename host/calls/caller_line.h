// The terminal's line to a caller who is not at a terminal here: a socket (telnet from
// systemd or inetd on standard input and output, or a door's inherited socket) or the
// pipes a board gives a door. It reads what the caller sends (through the telnet
// protocol when it is spoken, so only keys come out; the window size from NAWS, the
// charset and colours from the terminal type), writes without ever holding the machine
// up (host/calls/connection_output.h), and tells when the caller is gone: end of input,
// a reset, a broken pipe. While it is open, the program's standard output (a run-time
// error's message) goes to the caller and to the board's log.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "host/calls/connection_output.h"
#include "host/calls/telnet.h"
#include "host/core/terminal_line.h"

namespace host {

// What is spoken on the connection besides the caller's data.
enum class CallerProtocol {
  kTelnet,  // telnet, negotiated by us (--telnet)
  // As a board hands a caller over: on a socket, telnet the board has negotiated already
  // (nothing is said, but commands are still taken out of what arrives); on pipes, the
  // caller's data alone.
  kAsTheBoardSpeaks,
};

class CallerLine final : public TerminalLine {
 public:
  // How long the first screen waits for the caller's window size and terminal type.
  static constexpr auto kNegotiationWait = std::chrono::milliseconds(1000);

  // cp437: the caller's client takes code page 437 whatever its type (a door's caller);
  // baud 0 for no pacing.
  CallerLine(int in_fd, int out_fd, CallerProtocol protocol, bool cp437, int64_t baud);
  ~CallerLine() override;

  // Telnet: says what we want and reads the answers until the caller has told its size
  // and terminal type, or kNegotiationWait has passed. Keys typed meanwhile are kept.
  bool Open(std::string& error) override;
  const FarTerminal& far() const override { return far_; }
  // The size the caller's client reported (NAWS); 80 x 25 where it says none.
  void MeasureSize(int& columns, int& rows) override;

  void Enter(std::string_view sequence) override;
  void Leave() override;
  void LeaveFromSignal() override;
  void Close() override {}

  // The protocol's escapes are added here.
  void Write(std::string_view bytes) override;
  void WriteNow(std::string_view bytes) override;
  void Flush() override { output_.Flush(); }
  bool ReadyForFrame() override { return entered_ && !hung_up() && output_.Ready(); }

  bool WaitForInput(int timeout_ms) override;
  void Read(std::string& keys) override;
  bool hung_up() const override { return input_closed_ || output_.hung_up(); }
  // A new window size the caller's client reported.
  LineEvent TakeEvent() override;

 private:
  void AppendRaw(std::string_view bytes, std::string& keys);
  static void WriteStandardOutput(const char* text);

  int in_fd_ = -1, out_fd_ = -1;
  CallerProtocol protocol_;
  bool telnet_ = false;  // telnet on the connection, negotiated by us or by the board
  bool cp437_ = false;
  int64_t baud_ = 0;
  bool after_cr_ = false;  // without telnet: the last byte was a CR
  bool input_closed_ = false;
  TelnetSession session_;
  ConnectionOutput output_;
  FarTerminal far_;
  int size_reports_ = 0;    // the window size reports drawn for
  std::atomic<bool> entered_{false};
  std::string early_keys_;  // typed while negotiating
  std::string replies_, escaped_;
};

}  // namespace host
