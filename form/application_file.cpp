#include "form/application_file.h"

#include <algorithm>

#include "device/dos.h"
#include "device/runtime.h"

namespace form {

ApplicationRecord Application = {};

namespace {

namespace dos = device::dos;

constexpr const char kApplicationFileName[] = "APPLY.KOV";
// The save's new record goes to a file in the same directory, so that the rename stays on
// one disk. Where the file system allows it, the file has no name until it is whole, and
// then has one only for the moment before the rename: a save killed at any moment leaves
// nothing behind. Elsewhere it is a named temporary file from the start. Either name is a
// new one of APPLY.$00 to APPLY.$FF that no file has, so nobody's file is ever overwritten.
constexpr int kTemporaryNames = 256;
char temporary_file_name[] = "APPLY.$00";
constexpr uint16_t kNoHandle = 0;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kShortRead = 100;
constexpr uint16_t kShortWrite = 101;
constexpr uint16_t kFileNotOpen = 103;

uint16_t file_handle = kNoHandle;  // the open APPLY.KOV, or the save's new file

enum class NewFile { kNone, kUnnamed, kNamed };
NewFile new_file = NewFile::kNone;
// The directory takes no new file or no rename (no write permission, or a sticky one and
// APPLY.KOV somebody else's) while APPLY.KOV itself may be written: the save writes over it.
bool save_in_place = false;

// Every file operation below does nothing while an earlier I/O result is pending, as the
// runtime's file calls do; the first failure is the one CheckIO reports.
bool Pending() { return device::PendingIOResult() != 0; }

void ReleaseHandle() {
  if (file_handle != kNoHandle) dos::Close(file_handle);
  file_handle = kNoHandle;
}

void SetTemporaryName(int n) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  temporary_file_name[7] = kHex[n >> 4];
  temporary_file_name[8] = kHex[n & 15];
}

void RemoveTemporaryFile() {
  if (new_file == NewFile::kNone) return;
  ReleaseHandle();  // an unnamed file goes with its handle
  if (new_file == NewFile::kNamed) dos::Delete(temporary_file_name);
  new_file = NewFile::kNone;
  device::RemoveExitStep(RemoveTemporaryFile);
}

// What a killed save may have left under a temporary name: a file that no running save
// holds (each locks its file), empty or one whole record of ours (every form stores the
// credit line). Such a file is removed, so leftovers never use the names up; any other
// file of such a name is somebody's and stays.
void RemoveIfLeftover(const char* name) {
  const dos::Result opened = dos::Open(name, dos::Access::kRead);
  if (opened.error != 0) return;  // no such file (the usual case), or none of ours
  if (dos::Lock(opened.value) == 0) {
    uint8_t bytes[kApplicationRecordSize + 1];
    const dos::Result read = dos::Read(opened.value, bytes, sizeof bytes);
    const bool whole_record = read.value == kApplicationRecordSize && bytes[0] == kCreditText.size() &&
                              std::equal(kCreditText.begin(), kCreditText.end(), bytes + 1);
    const bool ours = read.error == 0 && (read.value == 0 || whole_record);
    if (ours) dos::Delete(name);  // while it is still held
  }
  dos::Close(opened.value);
}

void RemoveLeftovers() {
  for (int n = 0; n < kTemporaryNames; ++n) {
    SetTemporaryName(n);
    RemoveIfLeftover(temporary_file_name);
  }
}

// An existing APPLY.KOV that cannot be written to (read-only, a directory, not a file at
// all) is refused as creating it anew would be: a rename alone would replace it regardless.
// Opening it for writing tells, as DOS's open does (the read-only attribute counting for
// every user, root included).
uint16_t RefuseReplacing() {
  const dos::Result probe = dos::Open(kApplicationFileName, dos::Access::kWrite);
  if (probe.error == 2) return 0;  // no file yet
  if (probe.error != 0) return probe.error;
  dos::Close(probe.value);
  return 0;
}

// Tries the temporary names in turn with make(name) until one is free (80: taken).
template <typename Make>
uint16_t TakeTemporaryName(Make make) {
  uint16_t error = dos::kFileExists;
  for (int n = 0; n < kTemporaryNames && error == dos::kFileExists; ++n) {
    SetTemporaryName(n);
    error = make(temporary_file_name);
  }
  return error;
}

uint16_t CreateNewFile() {
  const dos::Result unnamed = dos::CreateUnnamed();
  if (unnamed.error == 0) {
    file_handle = unnamed.value;
    new_file = NewFile::kUnnamed;
    return 0;
  }
  const uint16_t error = TakeTemporaryName([](const char* name) {
    const dos::Result created = dos::CreateNew(name);
    if (created.error == 0) file_handle = created.value;
    return created.error;
  });
  if (error != 0) return error;
  new_file = NewFile::kNamed;
  dos::Lock(file_handle);  // so that no other save takes it for a leftover
  // Whatever way the program ends before the rename, the temporary file goes with it.
  device::AddExitStep(RemoveTemporaryFile);
  return 0;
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
  if (Pending() || new_file == NewFile::kNone) return;
  if (new_file == NewFile::kUnnamed) {
    // A name for the moment of the rename, which takes a name to replace the old file by.
    const uint16_t error = TakeTemporaryName([](const char* name) { return dos::GiveName(file_handle, name); });
    if (error != 0) {
      device::SetIOResult(error);
      return;
    }
    new_file = NewFile::kNamed;
    device::AddExitStep(RemoveTemporaryFile);
  }
  if (const uint16_t error = dos::Rename(temporary_file_name, kApplicationFileName)) {
    if (error == kAccessDenied) save_in_place = true;
    else device::SetIOResult(error);
    return;
  }
  // The handle now names APPLY.KOV and stays open, as the loaded file's did.
  new_file = NewFile::kNone;
  device::RemoveExitStep(RemoveTemporaryFile);
}

// The record is written over the old one from position 0 and only then is the file cut to
// one record, so that it is never shorter than a whole record; the file keeps its owner and
// permissions, as DOS would write it. A link in APPLY.KOV's place is not written through.
void SaveInPlace() {
  save_in_place = false;
  if (Pending()) return;
  const dos::Result opened = dos::OpenToWriteOver(kApplicationFileName);
  if (opened.error != 0) {
    device::SetIOResult(opened.error);
    return;
  }
  file_handle = opened.value;
  WriteRecord();
  if (!Pending()) {
    if (const dos::Result cut = dos::Write(file_handle, nullptr, 0); cut.error != 0) device::SetIOResult(cut.error);
  }
  FlushRecord();
  if (!Pending()) dos::TellPlaced(kApplicationFileName);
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
  save_in_place = false;
  if (Pending()) return;
  if (const uint16_t refusal = RefuseReplacing()) {
    device::SetIOResult(refusal);
    return;
  }
  RemoveLeftovers();
  if (const uint16_t error = CreateNewFile()) {
    // RefuseReplacing found any existing APPLY.KOV writable.
    if (error == kAccessDenied && dos::FileExists(kApplicationFileName)) save_in_place = true;
    else device::SetIOResult(error);
    return;
  }
  // The new file keeps the old one's permissions: an application holds addresses and
  // phone numbers, and a private file must stay private.
  if (const uint16_t error = dos::MatchPermissions(file_handle, kApplicationFileName)) device::SetIOResult(error);
}

void SaveApplication() {
  if (!save_in_place) {
    WriteRecord();
    FlushRecord();
    ReplaceApplicationFile();
    RemoveTemporaryFile();  // after a failure or a refused rename; a rename that succeeded left nothing
  }
  if (save_in_place) SaveInPlace();
  device::CheckIO();
}

}  // namespace form
