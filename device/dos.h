// DOS services (INT 21h) as typed calls. Files live in the host's current directory;
// names are plain DOS file names (no drive or directory). Host errors are mapped onto
// DOS error codes: 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 150 write-protected (read-only file system),
// 152 drive not ready, 29/30 write/read fault. No host error escapes unmapped.
#pragma once
#include <cstdint>

#include "device/machine.h"

namespace device::dos {

struct Result {
  uint16_t error = 0;  // DOS error code, 0 for success
  uint16_t value = 0;  // handle, or bytes moved
};

enum class Access : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// AH=3Dh. As on DOS, a file with the read-only attribute is not opened for writing (5),
// and a file on a write-protected disk is: its writes fail with 150.
Result Open(const char* name, Access access);
// Host extension for a save that must write over the file in place: opens it for writing
// only where it is a plain file of this one name (no symbolic link, no other hard link), so
// a link somebody put in a shared directory never leads the write into another file (5).
Result OpenToWriteOver(const char* name);
Result CreateNew(const char* name);  // AH=5Bh: fails with 80 (file exists) when the name is taken
// Host extension for saves that leave nothing behind: a new, empty file in the current
// directory that has no name (the host's O_TMPFILE), locked (see Lock) from the start, so
// a program that dies before GiveName leaves no trace. Error 1 where the file system or
// the host has no such files.
Result CreateUnnamed();
// For tests: false makes CreateUnnamed fail as on a file system without such files.
void AllowUnnamedFiles(bool allowed);
// Host extension: gives a file from CreateUnnamed a name; 80 when the name is taken.
uint16_t GiveName(uint16_t handle, const char* name);
// Host extension: locks the whole open file for as long as it is open, against every
// other open of it (the host's flock); 33 (lock violation) when another holds it.
uint16_t Lock(uint16_t handle);
// Host extension: gives the open file the permissions, the group where the user is in it,
// and for root the owner of the existing file model, so that a file replaced by a rename
// keeps them.
uint16_t MatchPermissions(uint16_t handle, const char* model);
Result Read(uint16_t handle, void* buffer, uint16_t count);       // AH=3Fh
// AH=40h; fewer bytes when the disk is full. As on DOS, a count of 0 truncates the file at
// its position.
Result Write(uint16_t handle, const void* buffer, uint16_t count);
uint16_t Close(uint16_t handle);                                  // AH=3Eh
uint16_t Commit(uint16_t handle);                                 // AH=68h: flush to disk
uint16_t Delete(const char* name);                                // AH=41h
// AH=56h rename. Unlike DOS, an existing file of the new name is replaced in one step,
// as the host's rename does; callers rely on that for a save that never leaves a gap.
uint16_t Rename(const char* from, const char* to);
// Host extension: told the name a rename has just put a file in place under (a save's
// last step), so that the host can pass the saved file on. None by default.
using PlacedObserver = void (*)(const char* name);
void SetPlacedObserver(PlacedObserver observer);
// Tells the observer that a save wrote a whole file in place under name, without a rename.
void TellPlaced(const char* name);
bool FileExists(const char* name);

constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kLockViolation = 33;
constexpr uint16_t kFileExists = 80;

InterruptHandler GetInterruptVector(uint8_t number);               // AH=35h
void SetInterruptVector(uint8_t number, InterruptHandler handler);  // AH=25h

// Closes every handle (the program's end; also between in-process tests).
void CloseAll();
uint16_t ErrorFromErrno(int host_errno);

}  // namespace device::dos
