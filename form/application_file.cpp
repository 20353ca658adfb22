#include "form/application_file.h"

#include "device/dos.h"
#include "device/runtime.h"

namespace form {

ApplicationRecord Application = {};

namespace {

namespace dos = device::dos;

constexpr const char kApplicationFileName[] = "APPLY.KOV";
constexpr uint16_t kNoHandle = 0;
constexpr uint16_t kShortRead = 100;
constexpr uint16_t kShortWrite = 101;
constexpr uint16_t kFileNotOpen = 103;

uint16_t file_handle = kNoHandle;  // APPLY.KOV as loaded, or as created anew

// Every file operation below does nothing while an earlier I/O result is pending, as the
// runtime's file calls do; the first failure is the one CheckIO reports.
bool Pending() { return device::PendingIOResult() != 0; }

void ReleaseHandle() {
  if (file_handle != kNoHandle) dos::Close(file_handle);
  file_handle = kNoHandle;
}

void WriteRecord() {
  if (Pending()) return;
  if (file_handle == kNoHandle) {
    device::SetIOResult(kFileNotOpen);
    return;
  }
  const dos::Result written = dos::Write(file_handle, &Application, sizeof Application);
  if (written.error != 0) device::SetIOResult(written.error);
  else if (written.value != sizeof Application) device::SetIOResult(kShortWrite);
}

// The record is on disk, and the new file in the old one's place, only once committed.
void CommitRecord() {
  if (Pending()) return;
  if (const uint16_t error = dos::Commit(file_handle)) device::SetIOResult(error);
}

}  // namespace

void LoadApplication() {
  if (!Pending()) {
    const dos::Result opened = dos::Open(kApplicationFileName, dos::Access::kReadWrite);
    if (opened.error != 0) device::SetIOResult(opened.error);
    else file_handle = opened.value;
  }
  // A file that is missing or cannot be opened is no error: the record stays empty.
  if (device::ReadIOResult() != 0) return;
  const dos::Result read = dos::Read(file_handle, &Application, sizeof Application);
  if (read.error != 0) device::SetIOResult(read.error);
  else if (read.value != sizeof Application) device::SetIOResult(kShortRead);
  device::CheckIO();
  ClampTextLengths(Application);
}

void CreateApplicationFile() {
  ReleaseHandle();
  if (Pending()) return;
  const dos::Result created = dos::Create(kApplicationFileName);
  if (created.error != 0) device::SetIOResult(created.error);
  else file_handle = created.value;
}

void SaveApplication() {
  WriteRecord();
  CommitRecord();
  device::CheckIO();
}

}  // namespace form
