// Output to a caller on a socket or a pipe (host/core/line_output.h), written without
// ever waiting: sockets without blocking, pipes no more than they have room for; and
// the system's queue for the caller told (TCP's unsent bytes, a local socket's unread
// ones, a pipe's), so a frame is started only once it is small. Anything else (a
// terminal) is written as it takes it.
#pragma once
#include <cstdint>

#include "host/calls/connection.h"
#include "host/core/line_output.h"

namespace host {

class ConnectionOutput final : public LineOutput {
 public:
  // fd: the caller's side (a socket, a pipe, a terminal); baud 0 for no pacing.
  void Open(int fd, int64_t baud);
  // What the connection is, found once when it is opened.
  ConnectionKind kind() const { return kind_; }
  bool socket() const { return kind_ == ConnectionKind::kSocket; }

 private:
  long Send(const char* data, size_t size) override;
  int SystemQueue() const override;

  ConnectionKind kind_ = ConnectionKind::kOther;
};

}  // namespace host
