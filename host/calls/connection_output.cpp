/*
 * Sends output by the connection kind found at opening: sockets and pipes go through
 * WriteConnection, anything else through LineOutput.
 */
#include "host/calls/connection_output.h"

namespace host {

// Each opening looks the kind up again, so kind_ matches the new fd.
void ConnectionOutput::Open(int fd, int64_t baud) {
  LineOutput::Open(fd, baud);
  kind_ = KindOf(fd);
}

int ConnectionOutput::SystemQueue() const {
  return kind_ == ConnectionKind::kOther ? 0 : QueuedForCaller(fd(), kind_);
}

long ConnectionOutput::Send(const char* data, size_t size) {
  if (kind_ == ConnectionKind::kOther) return LineOutput::Send(data, size);
  return WriteConnection(fd(), kind_, data, size);
}

}  // namespace host
