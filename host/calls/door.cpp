#include "host/calls/door.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "host/calls/connection_output.h"

namespace host {

namespace {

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

}  // namespace

bool PrepareDoor(HostOptions& options, Dropfile& drop, std::string& error) {
  if (!ReadDropfile(options.door_path, drop, error)) return false;
  const bool socket = drop.line == CallLine::kSocket;
  const int caller = socket ? drop.socket_handle : STDOUT_FILENO;
  if (drop.line == CallLine::kSerial) {
    error = "DOOR32.SYS says the caller is on a serial line (comm type 1); this door takes telnet (2) or a "
            "local call (0)";
    return false;
  }
  if (socket && !IsSocket(drop.socket_handle)) {
    error = "DOOR32.SYS gives socket handle " + std::to_string(drop.socket_handle) + ", which is not an open socket";
    return false;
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
  if (socket) {
    options.caller_fd = drop.socket_handle;
    options.telnet = true;
    fcntl(drop.socket_handle, F_SETFD, FD_CLOEXEC);
  }
  // A door speaks to BBS clients: code page 437. A call at the board's own console is a
  // terminal like any other (UTF-8 unless --cp437).
  if (drop.line != CallLine::kLocal) options.cp437_output = true;
  if (drop.seconds_left > 0)
    options.time_limit_seconds = options.time_limit_seconds > 0
                                     ? std::min<int64_t>(options.time_limit_seconds, drop.seconds_left)
                                     : drop.seconds_left;
  return true;
}

}  // namespace host
