// The system's files, as the emulated PC's DOS calls ask for them: the one seam between the
// program and the machine's file system. A port to another system replaces the file that
// implements this header (platform/posix/files.cpp) and nothing else; what a replacement
// holds until it is placed, and the observer told of it, are every system's
// (platform/replacement.h).
//
// Files are named in the current directory. Errors are DOS error codes, which are also the
// system error codes of Windows for all of these; 0 is success.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kNotEnoughMemory = 8;
constexpr uint16_t kWriteProtected = 19;  // a read-only file system
constexpr uint16_t kNotReady = 21;        // a device with nothing behind it
constexpr uint16_t kWriteFault = 29;
constexpr uint16_t kReadFault = 30;       // any other failure of the device
constexpr uint16_t kDiskFull = 39;        // no room, or a file size limit
constexpr uint16_t kFileExists = 80;

// An open file; what it holds is the port's.
struct File;

enum class Access : uint8_t { kRead, kWrite, kReadWrite };

struct Opened {
  uint16_t error = 0;
  File* file = nullptr;
  bool regular = false;    // a plain file (not a directory, FIFO or device)
  bool read_only = false;  // no one may write it (DOS's read-only attribute)
};

struct Moved {
  uint16_t error = 0;
  size_t count = 0;  // bytes moved before the error, if any
};

// The name of the current directory's file that name means, as DOS's names have no case:
// name itself where a file has exactly that name, else the first (in byte order) whose name
// differs from it only in the case of ASCII letters (apply.kov copied from a DOS disk), else
// name. A system whose names have no case gives name.
std::string NameInDirectory(const char* name);

// Opens an existing file without waiting: a FIFO or a device in its place is opened (or
// refused) at once and reported as not regular, for the caller to close.
Opened Open(const char* name, Access access);

// Starts a new file to take name's place, for reading and writing, empty. The old file
// stays whole until the new one is placed by Commit or Close; one never placed (Abandon,
// or a process killed) leaves it as it was and, where the system allows, nothing else.
// The new file takes the old one's permissions and group. A name that may not be replaced
// (no one may write it, a directory, a FIFO or device) is refused with 5 at once. Where the
// directory takes no new file or no rename while the old file may be written, the new
// bytes are written over the old file in place and it is cut to their length when placed,
// so it is never shorter than what was written, and never through a link.
Opened CreateReplacement(const char* name);

// Reads up to count bytes at the file's position (fewer at its end).
Moved Read(File* file, void* buffer, size_t count);
// Writes at the file's position; a full disk or a size limit stops it with kDiskFull and
// the count written.
Moved Write(File* file, const void* buffer, size_t count);
// Cuts the file off at its position.
uint16_t Truncate(File* file);
// Flushes the file to disk; a replacement is then placed under its name.
uint16_t Commit(File* file);
// Closes the file, placing a replacement first.
uint16_t Close(File* file);
// Closes the file; a replacement not yet placed is discarded.
void Abandon(File* file);

// Told each file a replacement has put in place: its name and the bytes it holds.
using PlacedObserver = void (*)(const char* name, std::span<const uint8_t> bytes);
void SetPlacedObserver(PlacedObserver observer);

// For tests: false makes replacements take the way of a system without unnamed files.
void AllowUnnamedFiles(bool allowed);

}  // namespace platform
