#include "device/dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "device/runtime.h"

namespace device::dos {

namespace {

// DOS handles 0-4 are the standard devices; files get 5 and up.
constexpr int kFirstFileHandle = 5;
constexpr int kMaxHandles = 20;
std::array<int, kMaxHandles> host_fds = [] {
  std::array<int, kMaxHandles> fds{};
  fds.fill(-1);
  return fds;
}();
// Files opened for writing on a write-protected disk: DOS opens them, their writes fail.
std::array<bool, kMaxHandles> write_protected = {};

bool ValidName(const char* name) {
  // A DOS file name in the current directory: no path, no drive, not empty.
  if (!name || !*name || std::strlen(name) > 12) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
  return true;
}

PlacedObserver placed_observer = nullptr;
bool unnamed_files_allowed = true;

int HostFd(uint16_t handle) {
  if (handle < kFirstFileHandle || handle >= kMaxHandles) return -1;
  return host_fds[handle];
}

Result Adopt(int fd, bool protected_disk = false) {
  for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (host_fds[static_cast<size_t>(h)] < 0) {
      host_fds[static_cast<size_t>(h)] = fd;
      write_protected[static_cast<size_t>(h)] = protected_disk;
      return {0, static_cast<uint16_t>(h)};
    }
  }
  ::close(fd);
  return {4, 0};  // too many open files
}

// What an open without blocking gave (so that a FIFO or a device in the file's place was
// refused instead of hanging the open), kept where it is a plain file; for writing, not one
// with the read-only attribute (no write permission for anyone: DOS refuses it, for root
// too); with one_name, not one with another hard link. From then on it blocks.
Result AdoptPlainFile(int fd, bool for_writing, bool one_name, bool protected_disk = false) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (for_writing && (info.st_mode & 0222) == 0) ||
      (one_name && info.st_nlink != 1)) {
    ::close(fd);
    return {5, 0};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return Adopt(fd, protected_disk);
}

}  // namespace

uint16_t ErrorFromErrno(int host_errno) {
  switch (host_errno) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EROFS: return 150;  // critical error 0: write-protected disk
    case ENODEV:
    case ENXIO: return 152;  // critical error 2: drive not ready
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 29;  // write fault (a write reports these as a short count instead)
    default: return 30;     // read fault: any other failure of the device
  }
}

Result Open(const char* name, Access access) {
  if (!ValidName(name)) return {3, 0};
  const int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  int fd = ::open(name, flags | O_CLOEXEC | O_NONBLOCK);
  // A write-protected disk: DOS opens the file all the same; writing to it fails with 150.
  const bool protected_disk = fd < 0 && errno == EROFS;
  if (protected_disk) fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {errno == ENXIO ? uint16_t{5} : ErrorFromErrno(errno), 0};
  return AdoptPlainFile(fd, /*for_writing=*/access != Access::kRead, /*one_name=*/false, protected_disk);
}

Result OpenToWriteOver(const char* name) {
  if (!ValidName(name)) return {3, 0};
  const int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {errno == ELOOP || errno == ENXIO ? uint16_t{5} : ErrorFromErrno(errno), 0};
  return AdoptPlainFile(fd, /*for_writing=*/true, /*one_name=*/true);
}

void AllowUnnamedFiles(bool allowed) { unnamed_files_allowed = allowed; }

Result CreateUnnamed() {
#ifdef O_TMPFILE
  if (!unnamed_files_allowed) return {kInvalidFunction, 0};
  // Naming it takes /proc (linkat through the descriptor's link) or, for root, AT_EMPTY_PATH.
  if (::access("/proc/self/fd", X_OK) != 0 && ::geteuid() != 0) return {kInvalidFunction, 0};
  const int fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return {kInvalidFunction, 0};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return {kInvalidFunction, 0};
  }
  return Adopt(fd);
#else
  return {kInvalidFunction, 0};
#endif
}

uint16_t GiveName(uint16_t handle, const char* name) {
  const int fd = HostFd(handle);
  if (fd < 0) return 6;
  if (!ValidName(name)) return 3;
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return 0;
  return errno == EEXIST ? kFileExists : ErrorFromErrno(errno);
}

uint16_t Lock(uint16_t handle) {
  const int fd = HostFd(handle);
  if (fd < 0) return 6;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  return errno == EWOULDBLOCK ? kLockViolation : ErrorFromErrno(errno);
}

Result CreateNew(const char* name) {
  if (!ValidName(name)) return {3, 0};
  const int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return {errno == EEXIST ? kFileExists : ErrorFromErrno(errno), 0};
  return Adopt(fd);
}

uint16_t MatchPermissions(uint16_t handle, const char* model) {
  const int fd = HostFd(handle);
  if (fd < 0) return 6;
  struct stat info {};
  if (!ValidName(model) || ::stat(model, &info) != 0) return 0;  // nothing to match
  if (::geteuid() == 0 && ::fchown(fd, info.st_uid, info.st_gid) != 0) return ErrorFromErrno(errno);
  // Anyone may give their file a group they belong to: the group that shared the old file
  // (a board's, say) keeps reading the new one. Where the user is not in it, the file
  // stays in the user's own group, as a new file would be.
  if (::geteuid() != 0 && info.st_gid != ::getegid()) (void)::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
  return ::fchmod(fd, info.st_mode & 07777) == 0 ? 0 : ErrorFromErrno(errno);
}

Result Read(uint16_t handle, void* buffer, uint16_t count) {
  const int fd = HostFd(handle);
  if (fd < 0) return {6, 0};
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {ErrorFromErrno(errno), static_cast<uint16_t>(done)};
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return {0, static_cast<uint16_t>(done)};
}

Result Write(uint16_t handle, const void* buffer, uint16_t count) {
  const int fd = HostFd(handle);
  if (fd < 0) return {6, 0};
  if (write_protected[handle]) return {150, 0};
  if (count == 0) {
    // As on DOS, a write of no bytes cuts the file off at its position.
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(fd, position) != 0) return {ErrorFromErrno(errno), 0};
    return {0, 0};
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A full disk or a size limit makes DOS write fewer bytes, not fail.
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;
      return {errno == EIO ? uint16_t{29} : ErrorFromErrno(errno), static_cast<uint16_t>(done)};
    }
    done += static_cast<size_t>(n);
  }
  return {0, static_cast<uint16_t>(done)};
}

uint16_t Close(uint16_t handle) {
  const int fd = HostFd(handle);
  if (fd < 0) return 6;
  host_fds[handle] = -1;
  write_protected[handle] = false;
  return ::close(fd) == 0 ? 0 : ErrorFromErrno(errno);
}

uint16_t Commit(uint16_t handle) {
  const int fd = HostFd(handle);
  if (fd < 0) return 6;
  if (::fsync(fd) == 0) return 0;
  return errno == EIO ? 29 : ErrorFromErrno(errno);  // a failed flush is a write fault
}

uint16_t Delete(const char* name) {
  if (!ValidName(name)) return 3;
  return ::unlink(name) == 0 ? 0 : ErrorFromErrno(errno);
}

uint16_t Rename(const char* from, const char* to) {
  if (!ValidName(from) || !ValidName(to)) return 3;
  struct stat info {};
  if (::stat(to, &info) == 0 && !S_ISREG(info.st_mode)) return 5;
  if (::rename(from, to) != 0) return ErrorFromErrno(errno);
  TellPlaced(to);
  return 0;
}

void SetPlacedObserver(PlacedObserver observer) { placed_observer = observer; }

void TellPlaced(const char* name) {
  if (placed_observer) placed_observer(name);
}

bool FileExists(const char* name) {
  struct stat info {};
  return ValidName(name) && ::stat(name, &info) == 0;
}

InterruptHandler GetInterruptVector(uint8_t number) { return GetVector(number); }
void SetInterruptVector(uint8_t number, InterruptHandler handler) { SetVector(number, handler); }

void CloseAll() {
  for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (host_fds[static_cast<size_t>(h)] >= 0) ::close(host_fds[static_cast<size_t>(h)]);
    host_fds[static_cast<size_t>(h)] = -1;
  }
}

}  // namespace device::dos
