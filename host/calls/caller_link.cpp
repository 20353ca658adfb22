#include "host/calls/caller_link.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host {

namespace {
constexpr size_t kReadSize = 4096;
}  // namespace

void CallerLink::Open(int in_fd, int out_fd, bool telnet, int64_t baud) {
  in_fd_ = in_fd;
  telnet_ = telnet;
  output_.Open(out_fd, baud);
}

void CallerLink::Negotiate() {
  if (!telnet_) return;
  replies_.clear();
  session_.Start(replies_);
  output_.Write(replies_);
  const auto until = std::chrono::steady_clock::now() + kNegotiationWait;
  while (!session_.Settled() && !hung_up()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    // While our side still waits to go out (a paced link), wake to send it.
    const int wait = output_.waiting() > 0 ? std::min<int>(static_cast<int>(left), 5) : static_cast<int>(left);
    if (WaitForInput(wait)) Read(early_keys_);
    output_.Flush();
  }
}

bool CallerLink::WaitForInput(int timeout_ms) {
  struct pollfd input = {in_fd_, POLLIN, 0};
  if (input_closed_) {
    poll(nullptr, 0, timeout_ms);
    return false;
  }
  if (poll(&input, 1, timeout_ms) <= 0) return false;
  // A hang-up with nothing left to read: the next read finds the end.
  return (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void CallerLink::Read(std::string& keys) {
  if (!early_keys_.empty() && &keys != &early_keys_) {
    keys += early_keys_;
    early_keys_.clear();
  }
  // While the caller reads nothing, nothing more is taken from him either: answers to
  // a flood of negotiation would pile up.
  while (!input_closed_ && output_.waiting() < ConnectionOutput::kMaxWaiting / 2) {
    struct pollfd input = {in_fd_, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return;
    char buffer[kReadSize];
    const ssize_t n = read(in_fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {  // the end of input, or a reset: the caller has gone
      input_closed_ = true;
      return;
    }
    const std::string_view bytes(buffer, static_cast<size_t>(n));
    if (!telnet_) {
      AppendRaw(bytes, keys);
      continue;
    }
    replies_.clear();
    session_.Receive(bytes, keys, replies_);
    if (!replies_.empty()) output_.Write(replies_);
  }
}

// A board's pipes carry what the caller's client sent, its line ends too: CR LF (a client
// in ASCII mode) and CR NUL (one in NVT mode) are one Enter, as under telnet, not two.
void CallerLink::AppendRaw(std::string_view bytes, std::string& keys) {
  for (const char c : bytes) {
    if (after_cr_ && (c == '\n' || c == '\0')) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    keys += c;
  }
}

void CallerLink::Write(std::string_view bytes) {
  if (!telnet_) return output_.Write(bytes);
  escaped_.clear();
  session_.Send(bytes, escaped_);
  output_.Write(escaped_);
}

void CallerLink::WriteNow(std::string_view bytes) {
  if (hung_up()) return;
  if (!telnet_) return output_.WriteNow(bytes);
  escaped_.clear();
  session_.Send(bytes, escaped_);
  output_.WriteNow(escaped_);
}

}  // namespace host
