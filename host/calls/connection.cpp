// A caller's connection on POSIX: poll, read and write on its descriptor; a socket sent to
// with MSG_DONTWAIT (the board's socket keeps its own blocking mode), a pipe written no
// more than it has room for.
#include "host/calls/connection.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

ConnectionKind KindOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return ConnectionKind::kOther;
  if (S_ISSOCK(info.st_mode)) return ConnectionKind::kSocket;
  if (S_ISFIFO(info.st_mode)) return ConnectionKind::kPipe;
  return ConnectionKind::kOther;
}

bool IsALine(int fd) { return KindOf(fd) != ConnectionKind::kOther || isatty(fd); }

bool WaitForConnection(int fd, int timeout_ms) {
  struct pollfd input = {fd, POLLIN, 0};
  if (poll(&input, 1, timeout_ms) <= 0) return false;
  // A hang-up with nothing left to read: the next read finds the end.
  return (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

long ReadConnection(int fd, char* buffer, size_t size) {
  struct pollfd input = {fd, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return 0;
  const ssize_t n = read(fd, buffer, size);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  if (n <= 0) return -1;  // the end of input, or a reset: the caller has gone
  return n;
}

int QueuedForCaller(int fd, ConnectionKind kind) {
  int queued = 0;
  switch (kind) {
    case ConnectionKind::kSocket:
      // TCP: the bytes not yet sent; a local socket: those its reader has not taken.
      if (ioctl(fd, SIOCOUTQNSD, &queued) == 0) return queued;
      if (ioctl(fd, SIOCOUTQ, &queued) == 0) return queued;
      return 0;
    case ConnectionKind::kPipe:
      return ioctl(fd, FIONREAD, &queued) == 0 ? queued : 0;
    case ConnectionKind::kOther:
      return 0;
  }
  return 0;
}

long WriteConnection(int fd, ConnectionKind kind, const char* data, size_t size) {
  for (;;) {
    ssize_t n;
    if (kind == ConnectionKind::kSocket) {
      n = send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else if (kind == ConnectionKind::kPipe) {
      // No more than the pipe has room for, so the write never waits.
      const int room = fcntl(fd, F_GETPIPE_SZ) - QueuedForCaller(fd, kind);
      if (room <= 0) return 0;
      n = write(fd, data, std::min(size, static_cast<size_t>(room)));
    } else {
      n = write(fd, data, size);
    }
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;  // EPIPE, ECONNRESET: the caller is gone
  }
}

void KeepFromPrograms(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

int ConnectTo(const std::string& host, const std::string& port, int timeout_ms, std::string& error) {
  struct addrinfo hints {};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;  // nothing looked up
  struct addrinfo* found = nullptr;
  if (const int failed = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0) {
    error = gai_strerror(failed);
    return -1;
  }
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    freeaddrinfo(found);
    return -1;
  }
  int failure = connect(fd, found->ai_addr, found->ai_addrlen) == 0 ? 0 : errno;
  freeaddrinfo(found);
  if (failure == EINPROGRESS) {
    struct pollfd ready = {fd, POLLOUT, 0};
    socklen_t length = sizeof failure;
    if (poll(&ready, 1, timeout_ms) <= 0) failure = ETIMEDOUT;
    else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) failure = errno;
  }
  if (failure != 0) {
    close(fd);
    error = std::strerror(failure);
    return -1;
  }
  // Blocking again, as a board's socket is; each frame goes out at once.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace host
