// A caller at the far end of a door's socket (a socket pair) or a telnet connection,
// played by the test: a telnet client that answers what a BBS client answers, keeps the
// screen's bytes apart from the protocol's, and types with a person's pauses.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace calls_tests {

struct CallerOptions {
  std::string terminal_type = "ANSI-BBS";
  int columns = 80, rows = 25;
  bool answer = true;  // answers the negotiation; false: a raw client that says nothing
  bool cp437 = true;   // the screen's bytes are code page 437, not UTF-8
  bool error_on_line = false;  // standard error on the socket as well, as inetd leaves it
  bool pipes = false;  // with fd -1: two pipes on standard input and output, not a socket
  bool pty = false;    // with fd -1: a pseudo-terminal of columns x rows, as a board makes one
};

class Caller {
 public:
  explicit Caller(CallerOptions options = {}) : options_(std::move(options)) {}
  ~Caller();
  // The socket pair's far end is handed to the program as fd (-1: as standard input and
  // output); ours is kept. kovapply runs in directory with arguments (after the binary's
  // name); its standard error goes to a file read by error_text().
  bool Start(const std::string& directory, const std::vector<std::string>& arguments, int fd);
  // The board's port for its doors: the test listens on 127.0.0.1, kovapply is started
  // with --connect to it (and standard input and output on /dev/null), and the connection
  // it makes is the caller's. False when it does not connect.
  bool StartConnecting(const std::string& directory, std::vector<std::string> arguments);
  // A call over TCP to a listening port (systemd-socket-activate), no program of ours.
  bool Connect(int port);

  // Reads for a while, answering the negotiation, or until text is on the screen.
  bool ReadUntil(const std::string& text, std::chrono::milliseconds most);
  void Read(std::chrono::milliseconds how_long) { ReadUntil({}, how_long); }
  bool Shows(const std::string& text) const;
  // Types text a key at a time (Enter as CR LF, as a client in ASCII mode sends it; as
  // CR on a pseudo-terminal, as a terminal sends it).
  void Type(const std::string& text, std::chrono::milliseconds between = std::chrono::milliseconds(40));
  void Send(const std::string& bytes);
  void HangUp();
  // Waits for the program's end: its exit code, or -1 when it took longer than most.
  int Wait(std::chrono::milliseconds most);
  std::string error_text() const;

  const std::string& screen() const { return screen_; }
  size_t bytes_received() const { return received_; }
  // Telnet commands and subnegotiations among what the program sent.
  int protocol_received() const { return protocol_received_; }
  int fd() const { return fd_; }
  pid_t pid() const { return pid_; }

 private:
  void Take(const char* data, size_t size);

  CallerOptions options_;
  int fd_ = -1;        // what the program sends comes in here
  int send_fd_ = -1;   // and what we type goes out here (the same socket, or a pipe)
  pid_t pid_ = -1;
  std::string error_path_;
  std::string screen_;  // the data, protocol taken out
  size_t received_ = 0;
  int protocol_received_ = 0;
  int parse_ = 0;       // 0 data, 1 after IAC, 2 option verb, 3 in SB, 4 IAC in SB
  unsigned char verb_ = 0;
  std::string sub_;
};

}  // namespace calls_tests
