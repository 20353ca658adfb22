#include "host/calls/connection_output.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host {

void ConnectionOutput::Open(int fd, int64_t baud) {
  LineOutput::Open(fd, baud);
  struct stat info {};
  kind_ = Kind::kOther;
  if (fstat(fd, &info) == 0) {
    if (S_ISSOCK(info.st_mode)) kind_ = Kind::kSocket;
    else if (S_ISFIFO(info.st_mode)) kind_ = Kind::kPipe;
  }
}

int ConnectionOutput::SystemQueue() const {
  int queued = 0;
  switch (kind_) {
    case Kind::kSocket:
      // TCP: the bytes not yet sent; a local socket: those its reader has not taken.
      if (ioctl(fd(), SIOCOUTQNSD, &queued) == 0) return queued;
      if (ioctl(fd(), SIOCOUTQ, &queued) == 0) return queued;
      return 0;
    case Kind::kPipe:
      return ioctl(fd(), FIONREAD, &queued) == 0 ? queued : 0;
    case Kind::kOther:
      return 0;
  }
  return 0;
}

long ConnectionOutput::Send(const char* data, size_t size) {
  if (kind_ == Kind::kOther) return LineOutput::Send(data, size);
  for (;;) {
    ssize_t n;
    if (kind_ == Kind::kSocket) {
      n = send(fd(), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      // No more than the pipe has room for, so the write never waits.
      const int room = fcntl(fd(), F_GETPIPE_SZ) - SystemQueue();
      if (room <= 0) return 0;
      n = write(fd(), data, std::min(size, static_cast<size_t>(room)));
    }
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;  // EPIPE, ECONNRESET: the caller is gone
  }
}

}  // namespace host
