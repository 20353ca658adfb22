// The telnet protocol on a caller's connection (RFC 854, with the options a BBS
// negotiates): we offer to echo and to suppress go-ahead, ask for the caller's window
// size (NAWS, RFC 1073) and terminal type (RFC 1091), and want binary both ways; every
// other option is refused. Commands and subnegotiations are parsed with bounds, so
// nothing of the protocol ever reaches the program as a key: what comes out is the
// caller's data alone, with IAC IAC as a data FFh and CR LF, CR NUL and a lone CR as one
// CR (one Enter). A pure state machine over bytes; the front end does the reading and
// writing.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

namespace telnet {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;  // subnegotiation begins
constexpr uint8_t kSe = 240;  // subnegotiation ends

constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;
constexpr uint8_t kTerminalType = 24;
constexpr uint8_t kWindowSize = 31;  // NAWS

constexpr uint8_t kTerminalTypeIs = 0;
constexpr uint8_t kTerminalTypeSend = 1;

// A subnegotiation longer than this is dropped whole (a terminal type has at most 40).
constexpr size_t kMaxSubnegotiation = 64;
constexpr size_t kMaxTerminalType = 40;
// A window side beyond this is no terminal's (a broken or hostile client): taken as unknown,
// so the screen is not drawn thousands of rows below what the caller sees.
constexpr int kMaxWindowSide = 1000;

}  // namespace telnet

// How a caller's client wants its text: raw code page 437 (BBS clients) or UTF-8.
enum class CallerCharset { kCp437, kUtf8 };

// The charset for a terminal type a client reported: UTF-8 for xterm-like terminals,
// code page 437 for everything else (ANSI-BBS, SyncTERM and the like, or no answer).
CallerCharset CharsetForTerminalType(std::string_view type);

class TelnetSession {
 public:
  // What we say first: WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL BINARY, DO BINARY,
  // DO NAWS, DO TERMINAL-TYPE.
  void Start(std::string& replies);
  // Instead of Start, on a connection whose board has negotiated already (a door's
  // socket): nothing is said or answered, commands and subnegotiations are still taken
  // out of the data, a window size the client reports is taken all the same, and the
  // data goes out as in binary mode (FFh doubled, CR as it is).
  void StartPassive() { passive_ = true; }
  // Takes bytes from the caller: the caller's data is appended to data, anything we
  // must answer to replies. Any bytes at all, cut anywhere.
  void Receive(std::string_view bytes, std::string& data, std::string& replies);
  // Data for the caller as the protocol carries it: FFh doubled, and CR followed by NUL
  // while our side is not binary.
  void Send(std::string_view data, std::string& out) const;

  // The caller has answered every question we asked that matters for the first screen:
  // the window size and the terminal type (each given, or refused).
  bool Settled() const;
  // The terminal type the caller reported, upper case, or empty.
  const std::string& terminal_type() const { return terminal_type_; }
  // The window size the caller reported; 0 while unknown (or not believable).
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Counts the window size reports, so a front end sees a change.
  int size_reports() const { return size_reports_; }
  bool binary_out() const { return passive_ || Enabled(us_[telnet::kBinary]); }

 private:
  // RFC 1143's option states, without the queue (we never change our mind).
  enum class State : uint8_t { kNo, kYes, kWantYes, kWantNo };
  enum class Parse : uint8_t { kData, kIac, kOption, kSub, kSubIac };

  static bool Enabled(State s) { return s == State::kYes; }
  void Command(uint8_t verb, uint8_t option, std::string& replies);
  void Subnegotiation();
  void Data(uint8_t byte, std::string& data);
  void IacByte(uint8_t byte, std::string& data);

  std::array<State, 256> us_ = {};   // options on our side (WILL / WONT)
  std::array<State, 256> him_ = {};  // options on the caller's side (DO / DONT)
  Parse parse_ = Parse::kData;
  uint8_t verb_ = 0;
  bool after_cr_ = false;  // the last data byte was a CR: a LF or NUL after it is part of it
  std::string sub_;        // the subnegotiation being read, its option first
  bool sub_overflow_ = false;
  bool type_answered_ = false;
  std::string terminal_type_;
  int columns_ = 0, rows_ = 0;
  int size_reports_ = 0;
  bool passive_ = false;
};

}  // namespace host
