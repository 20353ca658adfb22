// Output to the far end of the terminal's line that never holds the machine up. A frame
// is handed over only when the line has taken the last one (nothing of ours waits, and
// the system holds little for it), so when the line is slower than the screen changes,
// frames coalesce and the next one sent paints the latest screen: a slow line shows a
// slower ticker, never a growing backlog. With a baud rate, output is paced to that many
// bits a second (ten a byte, as a modem sends 8N1). Bytes go by write(2) as the file
// takes them (a terminal here); a caller's socket or pipe is written without waiting
// (host/calls/connection_output.h).
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class LineOutput {
 public:
  using Clock = std::chrono::steady_clock;
  // The system may hold this much for the far end before no new frame is started.
  static constexpr int kQueueLimit = 2048;
  // Replies and frames that wait here beyond this: the far end does not read at all.
  static constexpr size_t kMaxWaiting = 256 * 1024;

  virtual ~LineOutput() = default;
  // fd: the far end's side; baud 0 for no pacing.
  void Open(int fd, int64_t baud);
  int fd() const { return fd_; }
  // The next frame may be painted: everything before it has gone.
  bool Ready();
  // Queues bytes and sends what the line takes now.
  void Write(std::string_view bytes);
  // Sends more of what waits, as the line (and the pace) allow.
  void Flush();
  // Writes what waits and bytes at once, however long it takes (a query, the last words).
  void WriteNow(std::string_view bytes);
  // The far end is gone: a write failed (a broken pipe, a reset, a terminal hung up).
  bool hung_up() const { return hung_up_; }
  size_t waiting() const { return waiting_.size(); }

 protected:
  // Sends up to size bytes; how many went (0: none now), -1 when the far end is gone.
  virtual long Send(const char* data, size_t size);
  // What the system holds for the far end, as far as it tells (0 when it does not).
  virtual int SystemQueue() const { return 0; }

 private:
  int fd_ = -1;
  int64_t baud_ = 0;
  double allowance_ = 0;  // bytes the pace allows now
  Clock::time_point paced_at_ = {};
  std::string waiting_;
  bool hung_up_ = false;
};

// Writes all of data to fd, as long as it takes, with write(2) alone: async-signal-safe,
// for the way back from a crash. Stops where the far end is gone.
void WriteAll(int fd, const char* data, size_t size);

}  // namespace host
