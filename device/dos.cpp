#include "device/dos.h"

#include <array>
#include <cstring>
#include <string>

#include "device/runtime.h"
#include "platform/files.h"

namespace device::dos {

namespace {

// DOS handles 0-4 are the standard devices; files get 5 and up.
constexpr int kFirstFileHandle = 5;
constexpr int kMaxHandles = 20;
std::array<platform::File*, kMaxHandles> files = {};
// Files opened for writing on a write-protected disk: DOS opens them, their writes fail.
std::array<bool, kMaxHandles> write_protected = {};

using platform::kAccessDenied;
using platform::kInvalidHandle;
constexpr uint16_t kWriteProtectedDisk = 150;

bool ValidName(const char* name) {
  // A DOS file name in the current directory: no path, no drive, not empty.
  if (!name || !*name || std::strlen(name) > 12) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
  return true;
}

// The system's errors as the program sees them: the critical ones (a write-protected disk,
// a drive not ready) as the runtime's critical-error handler reports them, 150 and up; a
// full disk outside a write (where it is a short count) as a write fault.
uint16_t DosError(uint16_t error) {
  switch (error) {
    case platform::kWriteProtected: return kWriteProtectedDisk;
    case platform::kNotReady: return 152;
    case platform::kDiskFull: return platform::kWriteFault;
    default: return error;
  }
}

platform::File* FileOf(uint16_t handle) {
  if (handle < kFirstFileHandle || handle >= kMaxHandles) return nullptr;
  return files[handle];
}

Result Adopt(platform::File* file, bool protected_disk = false) {
  for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (!files[static_cast<size_t>(h)]) {
      files[static_cast<size_t>(h)] = file;
      write_protected[static_cast<size_t>(h)] = protected_disk;
      return {0, static_cast<uint16_t>(h)};
    }
  }
  platform::Abandon(file);
  return {4, 0};  // too many open files
}

}  // namespace

Result Open(const char* given, Access access) {
  if (!ValidName(given)) return {3, 0};
  // DOS's names have no case: the file is found, and kept, under the name it has.
  const std::string name = platform::NameInDirectory(given);
  const auto system_access = static_cast<platform::Access>(access);
  platform::Opened opened = platform::Open(name.c_str(), system_access);
  // A write-protected disk: DOS opens the file all the same; writing to it fails with 150.
  const bool protected_disk = opened.error == platform::kWriteProtected && access != Access::kRead;
  if (protected_disk) opened = platform::Open(name.c_str(), platform::Access::kRead);
  if (opened.error != 0) return {DosError(opened.error), 0};
  // Only a plain file; for writing, not one with the read-only attribute (for root too).
  if (!opened.regular || (access != Access::kRead && opened.read_only)) {
    platform::Abandon(opened.file);
    return {kAccessDenied, 0};
  }
  return Adopt(opened.file, protected_disk);
}

Result Create(const char* given) {
  if (!ValidName(given)) return {3, 0};
  const platform::Opened created = platform::CreateReplacement(platform::NameInDirectory(given).c_str());
  if (created.error != 0) return {DosError(created.error), 0};
  // Whatever way the program ends before the file is committed, the old one stays.
  AddExitStep(CloseAll);
  return Adopt(created.file);
}

Result Read(uint16_t handle, void* buffer, uint16_t count) {
  platform::File* file = FileOf(handle);
  if (!file) return {kInvalidHandle, 0};
  const platform::Moved read = platform::Read(file, buffer, count);
  return {DosError(read.error), static_cast<uint16_t>(read.count)};
}

Result Write(uint16_t handle, const void* buffer, uint16_t count) {
  platform::File* file = FileOf(handle);
  if (!file) return {kInvalidHandle, 0};
  if (write_protected[handle]) return {kWriteProtectedDisk, 0};
  // As on DOS, a write of no bytes cuts the file off at its position.
  if (count == 0) return {DosError(platform::Truncate(file)), 0};
  const platform::Moved written = platform::Write(file, buffer, count);
  // A full disk or a size limit makes DOS write fewer bytes, not fail.
  if (written.error == platform::kDiskFull) return {0, static_cast<uint16_t>(written.count)};
  return {DosError(written.error), static_cast<uint16_t>(written.count)};
}

uint16_t Close(uint16_t handle) {
  platform::File* file = FileOf(handle);
  if (!file) return kInvalidHandle;
  files[handle] = nullptr;
  write_protected[handle] = false;
  return DosError(platform::Close(file));
}

uint16_t Commit(uint16_t handle) {
  platform::File* file = FileOf(handle);
  if (!file) return kInvalidHandle;
  return DosError(platform::Commit(file));
}

InterruptHandler GetInterruptVector(uint8_t number) { return GetVector(number); }
void SetInterruptVector(uint8_t number, InterruptHandler handler) { SetVector(number, handler); }

void CloseAll() {
  for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (files[static_cast<size_t>(h)]) platform::Abandon(files[static_cast<size_t>(h)]);
    files[static_cast<size_t>(h)] = nullptr;
    write_protected[static_cast<size_t>(h)] = false;
  }
}

}  // namespace device::dos
