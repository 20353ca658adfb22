// Reading a dropfile on POSIX: without blocking, so that a FIFO in its place is refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/calls/dropfile.h"

namespace host {

bool ReadDropfile(const std::string& path, Dropfile& dropfile, std::string& error) {
  // Non-blocking, so that a FIFO in the file's place is refused rather than waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot read the dropfile " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "the dropfile " + path + " is not a file";
    return false;
  }
  std::string text(kMaxDropfileBytes + 1, '\0');
  size_t size = 0;
  while (size < text.size()) {
    const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  if (size > kMaxDropfileBytes) {
    error = "the dropfile " + path + " is longer than a dropfile can be";
    return false;
  }
  text.resize(size);
  return ParseDropfile(path, text, dropfile, error);
}

}  // namespace host
