// The terminal front end's line to a caller who is not at a local terminal: a socket
// (telnet from systemd or inetd on standard input and output, or a door's inherited
// socket) or the pipes a board gives a door. It reads what the caller sends (through
// the telnet protocol when it is spoken, so only keys come out), writes without ever
// holding the machine up (host/connection_output.h), and tells when the caller is gone:
// end of input, a reset, a broken pipe.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "host/calls/connection_output.h"
#include "host/calls/telnet.h"

namespace host {

class CallerLink {
 public:
  // How long the first screen waits for the caller's window size and terminal type.
  static constexpr auto kNegotiationWait = std::chrono::milliseconds(1000);

  void Open(int in_fd, int out_fd, bool telnet, int64_t baud);
  // Telnet: says what we want and reads the answers until the caller has told its size
  // and terminal type, or kNegotiationWait has passed. Keys typed meanwhile are kept.
  void Negotiate();
  bool telnet() const { return telnet_; }
  const TelnetSession& session() const { return session_; }

  // Reads what has come, without waiting: the caller's keys are appended to keys.
  void Read(std::string& keys);
  // Waits up to timeout_ms for something to read; true when there is.
  bool WaitForInput(int timeout_ms);
  bool hung_up() const { return input_closed_ || output_.hung_up(); }

  // The screen's bytes; the protocol's escapes are added here.
  bool ReadyForFrame() { return !hung_up() && output_.Ready(); }
  void Write(std::string_view bytes);
  void WriteNow(std::string_view bytes);  // the call's last words, not paced
  void Flush() { output_.Flush(); }
  int out_fd() const { return output_.fd(); }
  const ConnectionOutput& output() const { return output_; }

 private:
  void AppendRaw(std::string_view bytes, std::string& keys);

  int in_fd_ = -1;
  bool telnet_ = false;
  bool after_cr_ = false;  // without telnet: the last byte was a CR
  bool input_closed_ = false;
  TelnetSession session_;
  ConnectionOutput output_;
  std::string early_keys_;  // typed while negotiating
  std::string replies_, escaped_;
};

}  // namespace host
