#include "host/capture/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

std::FILE* OpenOutputFile(const std::string& path) {
  // Without blocking, the open of a FIFO with no reader fails with ENXIO rather than
  // waiting; a file, a device or a FIFO that is read is written as usual, blocking again.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return file;
}

bool CheckOutputFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
    return ::access(path.c_str(), W_OK) == 0;
  std::FILE* file = OpenOutputFile(path);
  if (!file) return false;
  return std::fclose(file) == 0;
}

}  // namespace host
