// The system's files on Windows.
//
// A replacement is written to a new file in the same directory under the first free name
// of NAME.$00 to NAME.$FF (created only where no file has it, so nobody's file is ever
// overwritten), flushed, and put in the old file's place by ReplaceFileW, which keeps the old
// file's permissions (its security descriptor) and identity, or by MoveFileExW with
// write-through where there is no old file. Until it is placed the new file is hidden, the
// mark of a save's temporary file, and held open without sharing its deletion: a hidden file
// of such a name that can be deleted is what a killed save left, and the next replacement
// removes it, so leftovers never use the names up. Names are UTF-8 (the programs' narrow
// strings) and reach the system as UTF-16.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/replacement.h"

namespace platform {

enum class Kind : uint8_t {
  kPlain,    // an open file, or a replacement once placed
  kNamed,    // a replacement under a temporary name
  kInPlace,  // a replacement written over the old file itself
};

struct File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  Kind kind = Kind::kPlain;
  // A replacement's: the name it is to take (as given, and for the system), its temporary
  // name, and what it holds.
  std::string target;
  std::wstring wide_target;
  std::wstring temporary;
  ReplacementBytes held;
};

namespace {

constexpr int kTemporaryNames = 256;
constexpr DWORD kMark = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, not in MinGW-w64's headers
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;


// The system's error codes are DOS's for the ones DOS has; the rest are mapped to those.
uint16_t ErrorFrom(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE: return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE:
    case ERROR_DELETE_PENDING:
    case ERROR_PRIVILEGE_NOT_HELD: return kAccessDenied;
    case ERROR_INVALID_HANDLE: return kInvalidHandle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return kNotEnoughMemory;
    case ERROR_WRITE_PROTECT: return kWriteProtected;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED: return kNotReady;
    case ERROR_WRITE_FAULT: return kWriteFault;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case kDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE: return kDiskFull;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return kFileExists;
    default: return kReadFault;
  }
}

// A write's or a flush's failure of the device is a write fault.
uint16_t WriteError(DWORD error) {
  const uint16_t mapped = ErrorFrom(error);
  return mapped == kReadFault ? kWriteFault : mapped;
}

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(std::max(n, 1) - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
  return text;
}

// ReplaceFileW takes whole paths (Wine's refuses names in the current directory).
std::wstring FullPath(const std::wstring& name) {
  const DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (n == 0) return name;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
  full.resize(written);
  return full;
}

std::wstring TemporaryName(const std::wstring& target, int n) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  const size_t dot = target.rfind(L'.');
  return target.substr(0, dot) + L".$" + kHex[n >> 4] + kHex[n & 15];
}

bool EndsWithSeparator(const std::wstring& path) {
  return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

uint16_t Flush(HANDLE handle) { return FlushFileBuffers(handle) ? 0 : WriteError(GetLastError()); }

// An existing file that cannot be written (the read-only attribute, a directory) is refused
// as creating it anew would be: a rename alone would replace it regardless.
uint16_t RefuseReplacing(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : ErrorFrom(error);
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) return kAccessDenied;
  return 0;
}

// Removes what killed saves left under the temporary names: marked plain files that no save
// holds (a running save's cannot be deleted while it is open). Anything else of such a name
// is somebody's and stays.
void RemoveLeftovers(const std::wstring& target) {
  for (int n = 0; n < kTemporaryNames; ++n) {
    const std::wstring name = TemporaryName(target, n);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & kMark)) continue;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) continue;
    DeleteFileW(name.c_str());
  }
}

uint16_t CreateNamed(File& file) {
  uint16_t error = kFileExists;
  for (int n = 0; n < kTemporaryNames && error == kFileExists; ++n) {
    const std::wstring name = TemporaryName(file.wide_target, n);
    // Shared for reading only: held so, it is no leftover another save may remove.
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, kMark | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error = ErrorFrom(GetLastError());
      // A directory of that name refuses a file's creation as a directory that takes none does.
      if (error == kAccessDenied && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) error = kFileExists;
      continue;
    }
    file.handle = handle;
    file.kind = Kind::kNamed;
    file.temporary = name;
    return 0;
  }
  return error;
}

// The old file itself, to be written over: only where it is a plain file of this one name
// (not a link of either kind) that may be written, so that a link somebody put in a shared
// directory never leads the write into another file.
uint16_t OpenToWriteOver(const std::wstring& name, HANDLE& handle) {
  handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrorFrom(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  const bool plain = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                     !(info.dwFileAttributes &
                       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) &&
                     info.nNumberOfLinks == 1;
  if (!plain) {
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    return kAccessDenied;
  }
  return 0;
}

uint16_t WriteAt(HANDLE handle, const uint8_t* bytes, size_t count, size_t position, size_t& done) {
  for (done = 0; done < count;) {
    OVERLAPPED at{};
    const uint64_t offset = position + done;
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!WriteFile(handle, bytes + done, chunk, &n, &at)) return WriteError(GetLastError());
    if (n == 0) return kWriteFault;
    done += n;
  }
  return 0;
}

bool SeekTo(HANDLE handle, size_t position) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(handle, at, nullptr, FILE_BEGIN);
}

uint16_t CutAt(HANDLE handle, size_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  return SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) ? 0 : WriteError(GetLastError());
}

// A replacement in its place is a plain open file of that name at its position.
void Placed(File& file) {
  SeekTo(file.handle, file.held.position);
  file.kind = Kind::kPlain;
  file.temporary.clear();
  TellPlaced(file.target, file.held);
}

// The bytes written over the old file from position 0 are made its whole content only now,
// so that it is never shorter than what was written.
uint16_t PlaceInPlace(File& file) {
  if (const uint16_t error = CutAt(file.handle, file.held.bytes.size())) return error;
  if (const uint16_t error = Flush(file.handle)) return error;
  Placed(file);
  return 0;
}

// The directory refuses the new file's rename (or the old file is held by another program
// that shares its writing): the bytes go over the old file in place.
uint16_t WriteOver(File& file) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const uint16_t error = OpenToWriteOver(file.wide_target, handle)) return error;
  DeleteFileW(file.temporary.c_str());
  file.temporary.clear();
  file.handle = handle;
  file.kind = Kind::kInPlace;
  size_t done = 0;
  if (const uint16_t error = WriteAt(handle, file.held.bytes.data(), file.held.bytes.size(), 0, done)) return error;
  return PlaceInPlace(file);
}

// The new file, closed, in the old one's place: ReplaceFileW where there is an old file (its
// permissions, attributes and creation time stay the name's), else a write-through move.
// ReplaceFileW's write-through is asked for where the system takes it.
DWORD MoveIntoPlace(const std::wstring& temporary, const std::wstring& target) {
  const std::wstring full_target = FullPath(target), full_temporary = FullPath(temporary);
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kFlags = REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS;
    BOOL replaced = ReplaceFileW(full_target.c_str(), full_temporary.c_str(), nullptr, kFlags, nullptr, nullptr);
    if (!replaced && GetLastError() == ERROR_INVALID_PARAMETER)
      replaced = ReplaceFileW(full_target.c_str(), full_temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                              nullptr, nullptr);
    if (replaced) return 0;
    const DWORD error = GetLastError();
    // The old file went but the new one was not renamed: the name is free for the move.
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
        error != ERROR_FILE_NOT_FOUND)
      return error == ERROR_UNABLE_TO_REMOVE_REPLACED ? ERROR_ACCESS_DENIED : error;
  }
  if (MoveFileExW(full_temporary.c_str(), full_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return GetLastError();
}

uint16_t Place(File& file) {
  if (file.kind == Kind::kInPlace) return PlaceInPlace(file);
  if (const uint16_t error = Flush(file.handle)) return error;
  // Something put in the old file's place since that is not a file is not replaced.
  const DWORD attributes = GetFileAttributesW(file.wide_target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return kAccessDenied;
  // The mark goes, and the file is closed: the system moves no file that is open.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(file.handle, FileBasicInfo, &basic, sizeof basic);
  CloseHandle(file.handle);
  file.handle = INVALID_HANDLE_VALUE;
  if (const DWORD error = MoveIntoPlace(file.temporary, file.wide_target)) {
    const uint16_t mapped = ErrorFrom(error);
    if (mapped == kAccessDenied) return WriteOver(file);
    DeleteFileW(file.temporary.c_str());
    file.temporary.clear();
    return mapped;
  }
  file.handle = CreateFileW(file.wide_target.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.handle == INVALID_HANDLE_VALUE) return ErrorFrom(GetLastError());
  // The rename on the disk as well: flushing a file of the volume commits its journal.
  Flush(file.handle);
  Placed(file);
  return 0;
}

}  // namespace

std::string NameInDirectory(const char* name) {
  if (std::strpbrk(name, "*?") != nullptr) return name;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(name).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return name;
  FindClose(search);
  // The name the file has, where it differs from the one asked for only in the case of
  // ASCII letters (not a short name that matched).
  const std::string has = Narrow(found.cFileName);
  if (has.size() != std::strlen(name)) return name;
  for (size_t i = 0; i < has.size(); ++i) {
    const auto a = static_cast<unsigned char>(has[i]), b = static_cast<unsigned char>(name[i]);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(a) != lower(b)) return name;
  }
  return has;
}

Opened Open(const char* name, Access access) {
  const DWORD wanted = access == Access::kRead    ? GENERIC_READ
                       : access == Access::kWrite ? GENERIC_WRITE
                                                  : GENERIC_READ | GENERIC_WRITE;
  const std::wstring wide = Wide(name);
  if (EndsWithSeparator(wide)) return {kPathNotFound};
  const HANDLE handle = CreateFileW(wide.c_str(), wanted, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {ErrorFrom(GetLastError())};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                       !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  auto* file = new File;
  file->handle = handle;
  return {0, file, regular, regular && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0};
}

Opened CreateReplacement(const char* name) {
  auto* file = new File;
  file->target = name;
  file->wide_target = Wide(name);
  if (const uint16_t refusal = RefuseReplacing(file->wide_target)) {
    delete file;
    return {refusal};
  }
  RemoveLeftovers(file->wide_target);
  uint16_t error = CreateNamed(*file);
  if (error == kAccessDenied) {
    // The directory takes no new file while the old one may be written: it is written over.
    const uint16_t in_place = OpenToWriteOver(file->wide_target, file->handle);
    if (in_place == 0) file->kind = Kind::kInPlace;
    if (in_place != kFileNotFound) error = in_place;
  }
  if (error != 0) {
    if (file->handle != INVALID_HANDLE_VALUE) Abandon(file);
    else delete file;
    return {error};
  }
  return {0, file, true, false};
}

Moved Read(File* file, void* buffer, size_t count) {
  if (file->kind != Kind::kPlain) return {0, file->held.Read(buffer, count)};
  size_t done = 0;
  while (done < count) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!ReadFile(file->handle, static_cast<char*>(buffer) + done, chunk, &n, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      return {ErrorFrom(error), done};
    }
    if (n == 0) break;
    done += n;
  }
  return {0, done};
}

Moved Write(File* file, const void* buffer, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (file->kind != Kind::kPlain) {
    size_t done = 0;
    const uint16_t error = WriteAt(file->handle, bytes, count, file->held.position, done);
    file->held.Wrote(bytes, done);
    return {error, done};
  }
  size_t done = 0;
  while (done < count) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!WriteFile(file->handle, bytes + done, chunk, &n, nullptr)) return {WriteError(GetLastError()), done};
    if (n == 0) return {kWriteFault, done};
    done += n;
  }
  return {0, done};
}

uint16_t Truncate(File* file) {
  if (file->kind != Kind::kPlain) {
    file->held.Cut();
    if (file->kind == Kind::kInPlace) return 0;  // the old file is cut when placed
    return CutAt(file->handle, file->held.position);
  }
  return SetEndOfFile(file->handle) ? 0 : ErrorFrom(GetLastError());
}

uint16_t Commit(File* file) { return file->kind == Kind::kPlain ? Flush(file->handle) : Place(*file); }

uint16_t Close(File* file) {
  const uint16_t placing = file->kind == Kind::kPlain ? 0 : Place(*file);
  if (file->kind != Kind::kPlain) {
    Abandon(file);
    return placing;
  }
  const uint16_t error =
      file->handle == INVALID_HANDLE_VALUE || CloseHandle(file->handle) ? 0 : ErrorFrom(GetLastError());
  delete file;
  return placing != 0 ? placing : error;
}

void Abandon(File* file) {
  if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
  if (file->kind == Kind::kNamed && !file->temporary.empty()) DeleteFileW(file->temporary.c_str());
  delete file;
}

// Windows files always have a name.
void AllowUnnamedFiles(bool) {}

}  // namespace platform
