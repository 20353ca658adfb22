// Output to a caller that never holds the machine up. A frame is handed over only when
// the connection has taken the last one (nothing of ours waits, and the system holds
// little for it), so when the link is slower than the screen changes, frames coalesce
// and the next one sent paints the latest screen: a slow link shows a slower ticker,
// never a growing backlog. Sockets are written without blocking, pipes no more than they
// have room for; a terminal is written as it takes it. With a baud rate, output is paced
// to that many bits a second (ten a byte, as a modem sends 8N1).
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class ConnectionOutput {
 public:
  using Clock = std::chrono::steady_clock;
  // The system may hold this much for the caller before no new frame is started.
  static constexpr int kQueueLimit = 2048;
  // Replies and frames that wait here beyond this: the caller does not read at all.
  static constexpr size_t kMaxWaiting = 256 * 1024;

  // fd: the caller's side (a socket, a pipe, a terminal); baud 0 for no pacing.
  void Open(int fd, int64_t baud);
  int fd() const { return fd_; }
  // The next frame may be painted: everything before it has gone.
  bool Ready();
  // Queues bytes and sends what the connection takes now.
  void Write(std::string_view bytes);
  // Sends more of what waits, as the connection (and the pace) allow.
  void Flush();
  // Writes bytes at once, however long it takes (the last words of a call).
  void WriteNow(std::string_view bytes);
  // The caller is gone: a write failed with a broken pipe or a reset.
  bool hung_up() const { return hung_up_; }
  size_t waiting() const { return waiting_.size(); }
  // What the system holds for the caller, as far as it tells (0 when it does not).
  int SystemQueue() const;

 private:
  enum class Kind { kSocket, kPipe, kOther };
  // Sends up to size bytes; how many went, -1 when the caller is gone.
  long Send(const char* data, size_t size);

  int fd_ = -1;
  Kind kind_ = Kind::kOther;
  int64_t baud_ = 0;
  double allowance_ = 0;  // bytes the pace allows now
  Clock::time_point paced_at_ = {};
  std::string waiting_;
  bool hung_up_ = false;
};

}  // namespace host
