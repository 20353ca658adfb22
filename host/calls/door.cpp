#include "host/calls/door.h"

#include <algorithm>

#include "host/calls/connection.h"
#include "host/calls/connection_output.h"
#include "host/core/call_log.h"

namespace host {

namespace {

// How long a connection to the board's port may take to be made.
constexpr int kConnectMilliseconds = 5000;

// A word for the caller before the door closes, in plain ASCII that any client shows.
void TellCaller(int fd, const std::string& text) {
  ConnectionOutput output;
  output.Open(fd, 0);
  output.WriteNow("\r\n" + text + "\r\n");
}

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

bool IsSocket(int fd) { return KindOf(fd) == ConnectionKind::kSocket; }

// Standard input is a line a caller can be on: a terminal (a board's pseudo-terminal), a
// pipe or a socket; not a file or /dev/null.
bool StandardInputIsALine() { return IsALine(kStandardInput); }

}  // namespace

bool PrepareDoor(HostOptions& options, Dropfile& drop, std::string& error) {
  const bool read = ReadDropfile(options.door_path, drop, error);
  // The caller is on the board's connection (--connect, made already: the caller's,
  // whatever the dropfile says), on the socket the dropfile names, or on standard output.
  const bool connected = options.caller_fd >= 0;
  const bool on_socket = !connected && drop.line == CallLine::kSocket && IsSocket(drop.socket_handle);
  const int caller = connected ? options.caller_fd : on_socket ? drop.socket_handle : kStandardOutput;
  if (!read) {
    TellCaller(caller, "Sorry, the KOV application cannot start: the board's dropfile cannot be read. "
                       "Please tell the sysop.");
    return false;
  }
  // From here on the log's lines, a refusal's among them, say the node and who calls.
  SetCallLogNode(options.node > 0 ? static_cast<int>(options.node) : drop.node);
  if (drop.line == CallLine::kSerial) {
    error = WhoCalls(drop) + ": DOOR32.SYS says the caller is on a serial line (comm type 1); this door takes telnet (2) or a "
            "local call (0)";
    return false;
  }
  if (!connected && drop.line == CallLine::kSocket && !on_socket) {
    if (!StandardInputIsALine()) {
      error = "DOOR32.SYS gives socket handle " + std::to_string(drop.socket_handle) + ", which is not an open socket";
      return false;
    }
    // A board that does not hand its sockets over but writes a number all the same.
    CallLog("DOOR32.SYS gives socket handle " + std::to_string(drop.socket_handle) +
            ", which is not an open socket: the caller is taken to be on standard input and output");
    drop.line = CallLine::kStandardIo;
  }
  if (drop.ascii_only) {
    TellCaller(caller, "Sorry, the KOV application needs ANSI graphics. Turn ANSI on and call again.");
    error = WhoCalls(drop) + ": the caller's client shows no ANSI (the dropfile says ASCII only): call refused";
    return false;
  }
  if (drop.seconds_left == 0) {
    TellCaller(caller, "Sorry, you have no time left for the KOV application today.");
    error = WhoCalls(drop) + ": the caller has no time left: call refused";
    return false;
  }
  if (on_socket) {
    options.caller_fd = drop.socket_handle;
    KeepFromPrograms(drop.socket_handle);
  }
  // A door speaks to BBS clients far away: code page 437, and the colours the dropfile
  // says. A call at the board's own console is a terminal like any other (UTF-8 unless
  // --cp437).
  if (drop.line != CallLine::kLocal || connected) {
    options.cp437_output = true;
    options.door_caller = true;
  }
  if (drop.seconds_left > 0)
    options.time_limit_seconds = options.time_limit_seconds > 0
                                     ? std::min<int64_t>(options.time_limit_seconds, drop.seconds_left)
                                     : drop.seconds_left;
  return true;
}

std::string WhoCalls(const Dropfile& drop) {
  std::string who = drop.handle.empty() ? "a caller" : drop.handle;
  if (!drop.real_name.empty() && drop.real_name != drop.handle) who += " (" + drop.real_name + ")";
  return who;
}

bool ConnectToBoard(HostOptions& options, std::string& error) {
  std::string host;
  int port = 0;
  if (!ParseAddress(options.connect_address, host, port)) {
    error = "--connect " + options.connect_address + " is not HOST:PORT with a numeric address";
    return false;
  }
  std::string reason;
  const int fd = ConnectTo(host, std::to_string(port), kConnectMilliseconds, reason);
  if (fd < 0) {
    error = "cannot connect to " + options.connect_address + ": " + reason;
    return false;
  }
  options.caller_fd = fd;
  // The board's caller, far away: a BBS client.
  options.cp437_output = true;
  options.door_caller = true;
  return true;
}

}  // namespace host
