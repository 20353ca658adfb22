// DOS services (INT 21h) as typed calls. Files live in the host's current directory;
// names are plain DOS file names (no drive or directory). The system's files are reached
// through platform/files.h; its errors are DOS error codes, and the critical errors come
// back as the runtime's critical-error handler gives them: 150 write-protected (a read-only
// file system), 152 drive not ready. Also 2 file not found, 3 path not found, 4 too many
// open files, 5 access denied, 6 invalid handle, 29/30 write/read fault.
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
// and a file on a write-protected disk is: its writes fail with 150. A FIFO or a device in
// the file's place is refused (5) without waiting for it.
Result Open(const char* name, Access access);
// AH=3Ch: the file anew, empty, open for reading and writing. The old file of the name
// stays whole until the new one is committed or closed, and stays as it was if the program
// ends before that (the system's file service, platform/files.h).
Result Create(const char* name);
Result Read(uint16_t handle, void* buffer, uint16_t count);  // AH=3Fh
// AH=40h; fewer bytes when the disk is full. As on DOS, a count of 0 truncates the file at
// its position.
Result Write(uint16_t handle, const void* buffer, uint16_t count);
uint16_t Close(uint16_t handle);   // AH=3Eh
uint16_t Commit(uint16_t handle);  // AH=68h: flush to disk

InterruptHandler GetInterruptVector(uint8_t number);               // AH=35h
void SetInterruptVector(uint8_t number, InterruptHandler handler);  // AH=25h

// Closes every handle as the program's end does: a created file not yet committed or
// closed is discarded (also between in-process tests).
void CloseAll();

}  // namespace device::dos
