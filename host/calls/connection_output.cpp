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

namespace {

// The pace's allowance never saves up more than a tenth of a second: a pause on the
// machine's side is not made up for by a burst.
constexpr double kMostSavedSeconds = 0.1;

}  // namespace

void ConnectionOutput::Open(int fd, int64_t baud) {
  fd_ = fd;
  baud_ = baud;
  struct stat info {};
  kind_ = Kind::kOther;
  if (fstat(fd, &info) == 0) {
    if (S_ISSOCK(info.st_mode)) kind_ = Kind::kSocket;
    else if (S_ISFIFO(info.st_mode)) kind_ = Kind::kPipe;
  }
  paced_at_ = Clock::now();
  allowance_ = 0;
}

int ConnectionOutput::SystemQueue() const {
  int queued = 0;
  switch (kind_) {
    case Kind::kSocket:
      // TCP: the bytes not yet sent; a local socket: those its reader has not taken.
      if (ioctl(fd_, SIOCOUTQNSD, &queued) == 0) return queued;
      if (ioctl(fd_, SIOCOUTQ, &queued) == 0) return queued;
      return 0;
    case Kind::kPipe:
      return ioctl(fd_, FIONREAD, &queued) == 0 ? queued : 0;
    case Kind::kOther:
      return 0;
  }
  return 0;
}

bool ConnectionOutput::Ready() {
  Flush();
  return waiting_.empty() && !hung_up_ && SystemQueue() < kQueueLimit;
}

void ConnectionOutput::Write(std::string_view bytes) {
  if (hung_up_) return;
  if (waiting_.size() + bytes.size() > kMaxWaiting) return;  // a caller who reads nothing loses the surplus
  waiting_.append(bytes);
  Flush();
}

long ConnectionOutput::Send(const char* data, size_t size) {
  for (;;) {
    ssize_t n;
    switch (kind_) {
      case Kind::kSocket:
        n = send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        break;
      case Kind::kPipe: {
        // No more than the pipe has room for, so the write never waits.
        const int room = fcntl(fd_, F_GETPIPE_SZ) - SystemQueue();
        if (room <= 0) return 0;
        n = write(fd_, data, std::min(size, static_cast<size_t>(room)));
        break;
      }
      case Kind::kOther:
      default:
        n = write(fd_, data, size);
        break;
    }
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;  // EPIPE, ECONNRESET, EIO: the caller is gone
  }
}

void ConnectionOutput::Flush() {
  if (hung_up_ || waiting_.empty()) return;
  size_t allowed = waiting_.size();
  if (baud_ > 0) {
    const auto now = Clock::now();
    const double bytes_a_second = static_cast<double>(baud_) / 10;
    allowance_ = std::min(allowance_ + std::chrono::duration<double>(now - paced_at_).count() * bytes_a_second,
                          std::max(1.0, bytes_a_second * kMostSavedSeconds));
    paced_at_ = now;
    allowed = std::min(allowed, static_cast<size_t>(allowance_));
  }
  size_t sent = 0;
  while (sent < allowed) {
    const long n = Send(waiting_.data() + sent, allowed - sent);
    if (n < 0) {
      hung_up_ = true;
      waiting_.clear();
      return;
    }
    if (n == 0) break;
    sent += static_cast<size_t>(n);
  }
  waiting_.erase(0, sent);
  if (baud_ > 0) allowance_ -= static_cast<double>(sent);
  if (waiting_.empty() && waiting_.capacity() > (64 << 10)) waiting_.shrink_to_fit();  // after a flood
}

void ConnectionOutput::WriteNow(std::string_view bytes) {
  waiting_.append(bytes);
  const int64_t baud = baud_;
  baud_ = 0;  // the pace is for the screen
  for (int tries = 0; tries < 200 && !waiting_.empty() && !hung_up_; ++tries) {
    Flush();
    if (!waiting_.empty()) usleep(5000);
  }
  baud_ = baud;
}

}  // namespace host
