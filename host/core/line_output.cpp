#include "host/core/line_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host {

namespace {

// The pace's allowance never saves up more than a tenth of a second: a pause on the
// machine's side is not made up for by a burst.
constexpr double kMostSavedSeconds = 0.1;

}  // namespace

void LineOutput::Open(int fd, int64_t baud) {
  fd_ = fd;
  baud_ = baud;
  paced_at_ = Clock::now();
  allowance_ = 0;
}

bool LineOutput::Ready() {
  Flush();
  return waiting_.empty() && !hung_up_ && SystemQueue() < kQueueLimit;
}

void LineOutput::Write(std::string_view bytes) {
  if (hung_up_) return;
  if (waiting_.size() + bytes.size() > kMaxWaiting) return;  // a far end that reads nothing loses the surplus
  waiting_.append(bytes);
  Flush();
}

long LineOutput::Send(const char* data, size_t size) {
  for (;;) {
    const ssize_t n = write(fd_, data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;  // EPIPE, ECONNRESET, EIO: the far end is gone
  }
}

void LineOutput::Flush() {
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

void LineOutput::WriteNow(std::string_view bytes) {
  waiting_.append(bytes);
  const int64_t baud = baud_;
  baud_ = 0;  // the pace is for the screen
  for (int tries = 0; tries < 200 && !waiting_.empty() && !hung_up_; ++tries) {
    Flush();
    if (!waiting_.empty()) usleep(5000);
  }
  baud_ = baud;
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the far end is gone
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace host
