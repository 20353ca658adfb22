#include "host/calls/inbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace host {

namespace {

constexpr int kMaxTries = 1000;
// Applications hold addresses and telephone numbers: the board's user and group only.
constexpr mode_t kFileMode = 0640;

std::string Errno(int number) { return std::strerror(number); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

Inbox::~Inbox() {
  if (folder_ >= 0) ::close(folder_);
}

bool Inbox::Open(const std::string& path, std::string_view source, std::string& error) {
  path_ = path;
  source_ = source;
  folder_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    last_error_ = errno;
    error = "cannot open the inbox " + path + ": " + Errno(errno);
    return false;
  }
  // Find out now, before a caller types a whole form, that nothing can be delivered,
  // and whether unnamed files can be linked in here.
  const int unnamed = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kFileMode);
  if (unnamed >= 0) {
    const std::string probe = ".probe-p" + std::to_string(::getpid());
    int number = 0;
    unnamed_files_ = Link(unnamed, {}, probe, number);
    ::close(unnamed);
    if (unnamed_files_) ::unlinkat(folder_, probe.c_str(), 0);
  }
  if (unnamed_files_) return true;
  std::string hidden;
  const int probe = CreateUnnamed(hidden, error);
  if (probe < 0) return false;
  ::close(probe);
  ::unlinkat(folder_, hidden.c_str(), 0);
  return true;
}

int Inbox::CreateUnnamed(std::string& hidden_name, std::string& error) {
  hidden_name.clear();
  int fd = -1;
  if (unnamed_files_) {
    fd = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kFileMode);
    if (fd >= 0) return fd;
  }
  // File systems without unnamed files: a hidden name, which readers of the folder pass
  // over, removed once the file has its real name.
  for (int n = 0; n < kMaxTries; ++n) {
    hidden_name = ".incoming-p" + std::to_string(::getpid()) + "-" + std::to_string(n);
    fd = ::openat(folder_, hidden_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  last_error_ = errno;
  error = "cannot write into the inbox " + path_ + ": " + Errno(errno);
  hidden_name.clear();
  return -1;
}

bool Inbox::Link(int fd, const std::string& hidden_name, const std::string& name, int& error_number) {
  int linked;
  if (hidden_name.empty()) {
    // An unnamed file is linked in through its /proc entry (no privilege needed).
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    linked = ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
  } else {
    linked = ::linkat(folder_, hidden_name.c_str(), folder_, name.c_str(), 0);
  }
  error_number = linked == 0 ? 0 : errno;
  return linked == 0;
}

bool Inbox::Deliver(std::string_view bytes, std::string& name, std::string& error) {
  std::string hidden;
  const int fd = CreateUnnamed(hidden, error);
  if (fd < 0) return false;
  const auto fail = [&](const std::string& what, int number) {
    last_error_ = number;
    error = what + " in the inbox " + path_ + ": " + Errno(number);
    ::close(fd);
    if (!hidden.empty()) ::unlinkat(folder_, hidden.c_str(), 0);
    return false;
  };
  if (!WriteAll(fd, bytes)) return fail("cannot write a record", errno);
  if (::fsync(fd) != 0) return fail("cannot flush a record", errno);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  int number = 0;
  for (int tries = 0;; ++tries) {
    name = InboxFileName(static_cast<std::time_t>(ms / 1000), static_cast<int>(ms % 1000), source_, ::getpid(),
                         ++counter_);
    if (Link(fd, hidden, name, number)) break;
    if (number != EEXIST || tries >= kMaxTries) return fail("cannot name a record " + name, number);
  }
  ::close(fd);
  if (!hidden.empty()) ::unlinkat(folder_, hidden.c_str(), 0);
  ::fsync(folder_);  // the new name itself on the disk
  return true;
}

}  // namespace host
