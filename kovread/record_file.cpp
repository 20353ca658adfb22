#include "kovread/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kovread {

namespace {

constexpr size_t kRecordSize = form::kApplicationRecordSize;
constexpr size_t kRecordsPerRead = 256;  // 133 KB reads

// Closes the descriptor on every way out, but never standard input.
struct InputFile {
  int fd = -1;
  bool owned = false;
  ~InputFile() {
    if (owned && fd >= 0) ::close(fd);
  }
};

}  // namespace

FileSummary ReadRecordFile(const std::string& path, const RecordVisitor& visit) {
  FileSummary summary;
  InputFile input;
  if (path == "-") {
    input.fd = STDIN_FILENO;
  } else {
    input.fd = ::open(path.c_str(), O_RDONLY);
    input.owned = true;
  }
  if (input.fd < 0) {
    summary.error = std::strerror(errno);
    return summary;
  }
  std::vector<uint8_t> buffer(kRecordSize * kRecordsPerRead);
  size_t filled = 0;  // bytes in buffer, less than one record after each pass
  for (;;) {
    const ssize_t got = ::read(input.fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      summary.error = std::strerror(errno);
      return summary;
    }
    if (got == 0) break;
    summary.size += static_cast<uint64_t>(got);
    filled += static_cast<size_t>(got);
    size_t at = 0;
    for (; filled - at >= kRecordSize; at += kRecordSize) {
      form::ApplicationRecord record;
      std::memcpy(&record, buffer.data() + at, kRecordSize);
      visit(record, ++summary.records);
    }
    std::memmove(buffer.data(), buffer.data() + at, filled - at);
    filled -= at;
  }
  summary.readable = true;
  summary.tail_bytes = filled;
  return summary;
}

}  // namespace kovread
