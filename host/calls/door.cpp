#include "host/calls/door.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// Standard input is a line a caller can be on: a terminal (a board's pseudo-terminal), a
// pipe or a socket; not a file or /dev/null.
bool StandardInputIsALine() {
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) != 0) return false;
  return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || isatty(STDIN_FILENO);
}

}  // namespace

bool PrepareDoor(HostOptions& options, Dropfile& drop, std::string& error) {
  const bool read = ReadDropfile(options.door_path, drop, error);
  // The caller is on the board's connection (--connect, made already), on the socket the
  // dropfile names, or on standard output.
  int caller = STDOUT_FILENO;
  if (options.caller_fd >= 0) caller = options.caller_fd;
  else if (drop.line == CallLine::kSocket && IsSocket(drop.socket_handle)) caller = drop.socket_handle;
  if (!read) {
    TellCaller(caller, "Sorry, the KOV application cannot start: the board's dropfile cannot be read. "
                       "Please tell the sysop.");
    return false;
  }
  if (drop.line == CallLine::kSerial) {
    error = "DOOR32.SYS says the caller is on a serial line (comm type 1); this door takes telnet (2) or a "
            "local call (0)";
    return false;
  }
  // The command line's connection is the caller's, whatever the dropfile says.
  const bool connected = options.caller_fd >= 0;
  if (!connected && drop.line == CallLine::kSocket && !IsSocket(drop.socket_handle)) {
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
    error = "the caller's client shows no ANSI (the dropfile says ASCII only): call refused";
    return false;
  }
  if (drop.seconds_left == 0) {
    TellCaller(caller, "Sorry, you have no time left for the KOV application today.");
    error = "the caller has no time left: call refused";
    return false;
  }
  if (!connected && drop.line == CallLine::kSocket) {
    options.caller_fd = drop.socket_handle;
    fcntl(drop.socket_handle, F_SETFD, FD_CLOEXEC);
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

bool ConnectToBoard(HostOptions& options, std::string& error) {
  std::string host;
  int port = 0;
  if (!ParseAddress(options.connect_address, host, port)) {
    error = "--connect " + options.connect_address + " is not HOST:PORT with a numeric address";
    return false;
  }
  const std::string where = options.connect_address;
  struct addrinfo hints {};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;  // nothing looked up
  struct addrinfo* found = nullptr;
  if (const int failed = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); failed != 0) {
    error = "cannot connect to " + where + ": " + gai_strerror(failed);
    return false;
  }
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = "cannot connect to " + where + ": " + std::strerror(errno);
    freeaddrinfo(found);
    return false;
  }
  int failure = connect(fd, found->ai_addr, found->ai_addrlen) == 0 ? 0 : errno;
  freeaddrinfo(found);
  if (failure == EINPROGRESS) {
    struct pollfd ready = {fd, POLLOUT, 0};
    socklen_t length = sizeof failure;
    if (poll(&ready, 1, kConnectMilliseconds) <= 0) failure = ETIMEDOUT;
    else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) failure = errno;
  }
  if (failure != 0) {
    close(fd);
    error = "cannot connect to " + where + ": " + std::strerror(failure);
    return false;
  }
  // Blocking again, as a board's socket is; each frame goes out at once.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  options.caller_fd = fd;
  // The board's caller, far away: a BBS client.
  options.cp437_output = true;
  options.door_caller = true;
  return true;
}

}  // namespace host
