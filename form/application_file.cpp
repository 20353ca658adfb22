#include "form/application_file.h"

#include "device/dos.h"
#include "device/runtime.h"

namespace form {

ApplicationRecord Application = {};

namespace {

namespace dos = device::dos;

constexpr const char kApplicationFileName[] = "APPLY.KOV";
// The save's temporary file, in the same directory so that the rename stays on one disk:
// a new name APPLY.$00 to APPLY.$FF that no file has, so nobody's file is ever overwritten.
constexpr int kTemporaryNames = 256;
char temporary_file_name[] = "APPLY.$00";
constexpr uint16_t kNoHandle = 0;
constexpr uint16_t kShortRead = 100;
constexpr uint16_t kShortWrite = 101;
constexpr uint16_t kFileNotOpen = 103;

uint16_t file_handle = kNoHandle;  // the open APPLY.KOV, or the save's temporary file
bool temporary_file_exists = false;

// Every file operation below does nothing while an earlier I/O result is pending, as the
// runtime's file calls do; the first failure is the one CheckIO reports.
bool Pending() { return device::PendingIOResult() != 0; }

void ReleaseHandle() {
  if (file_handle != kNoHandle) dos::Close(file_handle);
  file_handle = kNoHandle;
}

void RemoveTemporaryFile() {
  if (!temporary_file_exists) return;
  ReleaseHandle();
  dos::Delete(temporary_file_name);
  temporary_file_exists = false;
  device::RemoveExitStep(RemoveTemporaryFile);
}

// An existing APPLY.KOV that cannot be written to (read-only, a directory, not a file at
// all) is refused as creating it anew would be: a rename alone would replace it regardless.
// The read-only attribute counts for every user, as it does on DOS, root included.
uint16_t RefuseReplacing() {
  const dos::Result attributes = dos::GetAttributes(kApplicationFileName);
  if (attributes.error == 2) return 0;  // no file yet
  if (attributes.error != 0) return attributes.error;
  if (attributes.value & (dos::kReadOnlyAttribute | dos::kDirectoryAttribute)) return 5;
  const dos::Result probe = dos::Open(kApplicationFileName, dos::Access::kWrite);
  if (probe.error != 0) return probe.error;
  dos::Close(probe.value);
  return 0;
}

dos::Result CreateTemporaryFile() {
  static constexpr char kHex[] = "0123456789ABCDEF";
  dos::Result created = {dos::kFileExists, 0};
  for (int n = 0; n < kTemporaryNames && created.error == dos::kFileExists; ++n) {
    temporary_file_name[7] = kHex[n >> 4];
    temporary_file_name[8] = kHex[n & 15];
    created = dos::CreateNew(temporary_file_name);
  }
  return created;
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

void FlushRecord() {
  if (Pending()) return;
  if (const uint16_t error = dos::Commit(file_handle)) device::SetIOResult(error);
}

void ReplaceApplicationFile() {
  if (Pending() || !temporary_file_exists) return;
  if (const uint16_t error = dos::Rename(temporary_file_name, kApplicationFileName)) {
    device::SetIOResult(error);
    return;
  }
  // The handle now names APPLY.KOV and stays open, as the loaded file's did.
  temporary_file_exists = false;
  device::RemoveExitStep(RemoveTemporaryFile);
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
  if (const uint16_t refusal = RefuseReplacing()) {
    device::SetIOResult(refusal);
    return;
  }
  const dos::Result created = CreateTemporaryFile();
  if (created.error != 0) {
    device::SetIOResult(created.error);
    return;
  }
  file_handle = created.value;
  temporary_file_exists = true;
  // Whatever way the program ends before the rename, the temporary file goes with it.
  device::AddExitStep(RemoveTemporaryFile);
  // The new file keeps the old one's permissions: an application holds addresses and
  // phone numbers, and a private file must stay private.
  if (const uint16_t error = dos::MatchPermissions(file_handle, kApplicationFileName)) device::SetIOResult(error);
}

void SaveApplication() {
  WriteRecord();
  FlushRecord();
  ReplaceApplicationFile();
  RemoveTemporaryFile();  // after a failure; a rename that succeeded left nothing to remove
  device::CheckIO();
}

}  // namespace form
