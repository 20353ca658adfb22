// The system's files on POSIX (Linux, and Emscripten's memory file system for the page).
//
// A replacement is written to a new file in the same directory, so that the rename stays on
// one disk. Where the file system allows it (Linux's O_TMPFILE), the file has no name until
// it is whole, and then has one only for the moment before the rename: a process killed at
// any moment leaves nothing behind. Elsewhere it is a named temporary file from the start.
// Either name is a new one of NAME.$00 to NAME.$FF that no file has, so nobody's file is
// ever overwritten. Until it is placed the new file carries the sticky bit (which means
// nothing on a plain file) as the mark of a save's temporary file, and each save holds a
// lock (flock) on its own: a marked file that no save holds is what a killed save left, and
// the next replacement removes it, so leftovers never use the names up.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/replacement.h"

#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
#define KOV_UNNAMED_FILES 1
#endif

namespace platform {

enum class Kind : uint8_t {
  kPlain,    // an open file, or a replacement once placed
  kUnnamed,  // a replacement with no name yet
  kNamed,    // a replacement under a temporary name
  kInPlace,  // a replacement written over the old file itself
};

struct File {
  int fd = -1;
  Kind kind = Kind::kPlain;
  // A replacement's: the name it is to take, its temporary name (kNamed), what it holds,
  // and the permissions it takes when placed.
  std::string target;
  std::string temporary;
  ReplacementBytes held;
  mode_t mode = 0;
};

namespace {

constexpr int kTemporaryNames = 256;

bool unnamed_files_allowed = true;

uint16_t ErrorFrom(int host_errno) {
  switch (host_errno) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kNotEnoughMemory;
    case EROFS: return kWriteProtected;
    case ENODEV:
    case ENXIO: return kNotReady;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    default: return kReadFault;
  }
}

// A write's or a flush's failure of the device is a write fault.
uint16_t WriteError(int host_errno) { return host_errno == EIO ? kWriteFault : ErrorFrom(host_errno); }

// An open refused because nothing is behind a FIFO or device is refused as for a directory.
uint16_t OpenError(int host_errno) { return host_errno == ENXIO ? kAccessDenied : ErrorFrom(host_errno); }

void Block(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

std::string TemporaryName(const std::string& target, int n) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return target.substr(0, target.rfind('.')) + ".$" + kHex[n >> 4] + kHex[n & 15];
}

bool SameFile(int fd, const std::string& name) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

uint16_t Flush(int fd) { return ::fsync(fd) == 0 ? 0 : WriteError(errno); }

// The current directory's entries to the disk, as a database does after a rename: until
// then a power cut may lose the new name, the old file's coming back.
void FlushDirectory() {
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  ::fsync(directory);
  ::close(directory);
}

// An existing file that cannot be written (no one may, a directory, not a file at all) is
// refused as creating it anew would be: a rename alone would replace it regardless. Judged
// as an open for writing judges it (so root too is refused a read-only file); on a
// read-only disk the new file's creation gives the refusal.
uint16_t RefuseReplacing(const char* name) {
  int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == EROFS) fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? 0 : OpenError(errno);
  struct stat info {};
  const bool writable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) != 0;
  ::close(fd);
  return writable ? 0 : kAccessDenied;
}

// Removes what killed saves left under the temporary names: marked plain files that no
// save holds. Anything else of such a name is somebody's and stays.
void RemoveLeftovers(const std::string& target) {
  for (int n = 0; n < kTemporaryNames; ++n) {
    const std::string name = TemporaryName(target, n);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;  // no such file (the usual case), or none of ours
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_ISVTX) != 0 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(name.c_str());  // while it is still held
    ::close(fd);
  }
}

bool CreateUnnamed(File& file) {
#ifdef KOV_UNNAMED_FILES
  if (!unnamed_files_allowed) return false;
  // Naming it takes /proc (linkat through the descriptor's link) or, for root, AT_EMPTY_PATH.
  if (::access("/proc/self/fd", X_OK) != 0 && ::geteuid() != 0) return false;
  const int fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  file.fd = fd;
  file.kind = Kind::kUnnamed;
  return true;
#else
  (void)file;
  return false;
#endif
}

uint16_t CreateNamed(File& file) {
  uint16_t error = kFileExists;
  for (int n = 0; n < kTemporaryNames && error == kFileExists; ++n) {
    const std::string name = TemporaryName(file.target, n);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      error = errno == EEXIST ? kFileExists : ErrorFrom(errno);
      continue;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);  // so that no other save takes it for a leftover
    file.fd = fd;
    file.kind = Kind::kNamed;
    file.temporary = name;
    return 0;
  }
  return error;
}

// Names an unnamed replacement, for the rename, which takes a name to replace the old file by.
uint16_t GiveName(File& file) {
#ifdef KOV_UNNAMED_FILES
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", file.fd);
  for (int n = 0; n < kTemporaryNames; ++n) {
    const std::string name = TemporaryName(file.target, n);
    if (::linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        (errno != ENOENT || ::linkat(file.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) != 0)) {
      if (errno == EEXIST) continue;
      return ErrorFrom(errno);
    }
    file.kind = Kind::kNamed;
    file.temporary = name;
    return 0;
  }
  return kFileExists;
#else
  (void)file;
  return kAccessDenied;
#endif
}

// The new file keeps the old one's permissions (an application holds addresses and phone
// numbers, and a private file must stay private), the group where the user is in it (the
// group that shared the old file, a board's say, keeps reading the new one), and for root
// the owner; and the mark until it is placed.
uint16_t TakePermissions(File& file) {
  struct stat info {};
  if (::stat(file.target.c_str(), &info) == 0) {
    if (::geteuid() == 0 && ::fchown(file.fd, info.st_uid, info.st_gid) != 0) return ErrorFrom(errno);
    if (::geteuid() != 0 && info.st_gid != ::getegid()) (void)::fchown(file.fd, static_cast<uid_t>(-1), info.st_gid);
  } else if (::fstat(file.fd, &info) != 0) {
    return ErrorFrom(errno);
  }
  file.mode = info.st_mode & 07777 & ~S_ISVTX;
  if (::fchmod(file.fd, file.mode | S_ISVTX) == 0 || ::fchmod(file.fd, file.mode) == 0) return 0;
  return ErrorFrom(errno);
}

// The old file itself, to be written over: only where it is a plain file of this one name
// (no symbolic link, no other hard link) that may be written, so that a link somebody put in
// a shared directory never leads the write into another file.
uint16_t OpenToWriteOver(const char* name, int& fd) {
  fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ELOOP ? kAccessDenied : OpenError(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || info.st_nlink != 1) {
    ::close(fd);
    fd = -1;
    return kAccessDenied;
  }
  Block(fd);
  return 0;
}

uint16_t WriteAll(int fd, const uint8_t* bytes, size_t count, size_t position, size_t& done) {
  for (done = 0; done < count;) {
    const ssize_t n = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return WriteError(errno);
    if (n == 0) return kWriteFault;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// A replacement in its place is a plain open file of that name at its position.
void Placed(File& file) {
  ::lseek(file.fd, static_cast<off_t>(file.held.position), SEEK_SET);
  file.kind = Kind::kPlain;
  file.temporary.clear();
  TellPlaced(file.target, file.held);
}

// The bytes written over the old file from position 0 are made its whole content only now,
// so that it is never shorter than what was written.
uint16_t PlaceInPlace(File& file) {
  if (::ftruncate(file.fd, static_cast<off_t>(file.held.bytes.size())) != 0) return WriteError(errno);
  if (const uint16_t error = Flush(file.fd)) return error;
  Placed(file);
  return 0;
}

// The directory took the new file but refuses the rename (a sticky one and the old file
// somebody else's, a file mounted there): the bytes go over the old file in place.
uint16_t WriteOver(File& file) {
  int fd = -1;
  if (const uint16_t error = OpenToWriteOver(file.target.c_str(), fd)) return error;
  if (SameFile(file.fd, file.temporary)) ::unlink(file.temporary.c_str());
  ::close(file.fd);
  file.fd = fd;
  file.kind = Kind::kInPlace;
  file.temporary.clear();
  size_t done = 0;
  if (const uint16_t error = WriteAll(fd, file.held.bytes.data(), file.held.bytes.size(), 0, done)) return error;
  return PlaceInPlace(file);
}

uint16_t Place(File& file) {
  if (file.kind == Kind::kInPlace) return PlaceInPlace(file);
  if (const uint16_t error = Flush(file.fd)) return error;
  if (file.kind == Kind::kUnnamed)
    if (const uint16_t error = GiveName(file)) return error;
  // Something put in the old file's place since that is not a file is not replaced.
  struct stat info {};
  if (::stat(file.target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return kAccessDenied;
  if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    const uint16_t error = ErrorFrom(errno);
    return error == kAccessDenied ? WriteOver(file) : error;
  }
  ::fchmod(file.fd, file.mode);  // the mark goes
  FlushDirectory();
  Placed(file);
  return 0;
}

}  // namespace

std::string NameInDirectory(const char* name) {
  struct stat info {};
  if (::lstat(name, &info) == 0) return name;
  DIR* directory = ::opendir(".");
  if (!directory) return name;
  std::string found;
  while (const dirent* entry = ::readdir(directory)) {
    if (::strcasecmp(entry->d_name, name) != 0) continue;
    if (found.empty() || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
  }
  ::closedir(directory);
  return found.empty() ? std::string(name) : found;
}

Opened Open(const char* name, Access access) {
  const int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  const int fd = ::open(name, flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {OpenError(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return {kAccessDenied};
  }
  const bool regular = S_ISREG(info.st_mode);
  if (regular) Block(fd);  // from now on it may wait, as a file's reads and writes do
  auto* file = new File;
  file->fd = fd;
  return {0, file, regular, (info.st_mode & 0222) == 0};
}

Opened CreateReplacement(const char* name) {
  if (const uint16_t refusal = RefuseReplacing(name)) return {refusal};
  auto* file = new File;
  file->target = name;
  RemoveLeftovers(file->target);
  uint16_t error = CreateUnnamed(*file) ? 0 : CreateNamed(*file);
  if (error == 0) {
    error = TakePermissions(*file);
  } else if (error == kAccessDenied) {
    // The directory takes no new file while the old one may be written: it is written over.
    const uint16_t in_place = OpenToWriteOver(name, file->fd);
    if (in_place == 0) file->kind = Kind::kInPlace;
    if (in_place != kFileNotFound) error = in_place;
  }
  if (error != 0) {
    if (file->fd >= 0) Abandon(file);
    else delete file;
    return {error};
  }
  return {0, file, true, false};
}

Moved Read(File* file, void* buffer, size_t count) {
  if (file->kind != Kind::kPlain) return {0, file->held.Read(buffer, count)};
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {ErrorFrom(errno), done};
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return {0, done};
}

Moved Write(File* file, const void* buffer, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (file->kind != Kind::kPlain) {
    size_t done = 0;
    const uint16_t error = WriteAll(file->fd, bytes, count, file->held.position, done);
    file->held.Wrote(bytes, done);
    return {error, done};
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(file->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {WriteError(errno), done};
    if (n == 0) return {kWriteFault, done};
    done += static_cast<size_t>(n);
  }
  return {0, done};
}

uint16_t Truncate(File* file) {
  if (file->kind != Kind::kPlain) {
    file->held.Cut();
    if (file->kind == Kind::kInPlace) return 0;  // the old file is cut when placed
    return ::ftruncate(file->fd, static_cast<off_t>(file->held.position)) == 0 ? 0 : WriteError(errno);
  }
  const off_t position = ::lseek(file->fd, 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->fd, position) != 0) return ErrorFrom(errno);
  return 0;
}

uint16_t Commit(File* file) { return file->kind == Kind::kPlain ? Flush(file->fd) : Place(*file); }

uint16_t Close(File* file) {
  const uint16_t placing = file->kind == Kind::kPlain ? 0 : Place(*file);
  if (file->kind != Kind::kPlain) {
    Abandon(file);
    return placing;
  }
  const uint16_t error = ::close(file->fd) == 0 ? 0 : ErrorFrom(errno);
  delete file;
  return placing != 0 ? placing : error;
}

void Abandon(File* file) {
  if (file->kind == Kind::kNamed && SameFile(file->fd, file->temporary)) ::unlink(file->temporary.c_str());
  ::close(file->fd);
  delete file;
}

void AllowUnnamedFiles(bool allowed) { unnamed_files_allowed = allowed; }

}  // namespace platform
