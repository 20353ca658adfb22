#include "host/calls/connection_output.h"

#include "host/calls/connection.h"

namespace host {

void ConnectionOutput::Open(int fd, int64_t baud) {
  LineOutput::Open(fd, baud);
  switch (KindOf(fd)) {
    case ConnectionKind::kSocket: kind_ = Kind::kSocket; break;
    case ConnectionKind::kPipe: kind_ = Kind::kPipe; break;
    case ConnectionKind::kOther: kind_ = Kind::kOther; break;
  }
}

int ConnectionOutput::SystemQueue() const { return kind_ == Kind::kOther ? 0 : QueuedForCaller(fd()); }

long ConnectionOutput::Send(const char* data, size_t size) {
  if (kind_ == Kind::kOther) return LineOutput::Send(data, size);
  return WriteConnection(fd(), data, size);
}

}  // namespace host
