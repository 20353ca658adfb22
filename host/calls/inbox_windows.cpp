// The inbox on Windows: each record is written to a hidden file of its own in the folder
// (created only where no file has its name), flushed, closed, and moved to its name with
// write-through (a move that replaces nothing: a name taken means the next counter), so a
// file appears there whole or not at all. The file takes the folder's permissions, as
// Windows' files do.
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "host/calls/inbox.h"

namespace host {

namespace {

constexpr int kMaxTries = 1000;

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The system's message for an error, in UTF-8, without its line end.
std::string Message(DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (!text) return "error " + std::to_string(error);
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string message(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, message.data(), n, nullptr, nullptr);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

// Errors as the C library numbers them, for the callers that tell a full disk apart.
int ErrorNumber(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : error == ERROR_ACCESS_DENIED ? EACCES
                                                                                                            : EIO;
}

}  // namespace

Inbox::~Inbox() = default;

bool Inbox::Open(const std::string& path, std::string_view source, std::string& error) {
  path_ = path;
  source_ = source;
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const DWORD code = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY;
    last_error_ = ErrorNumber(code);
    error = "cannot open the inbox " + path + ": " + Message(code);
    return false;
  }
  // Find out now, before a caller types a whole form, that nothing can be delivered.
  const std::wstring probe = Wide(path + "\\.probe-p" + std::to_string(GetCurrentProcessId()));
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    last_error_ = ErrorNumber(code);
    error = "cannot write into the inbox " + path + ": " + Message(code);
    return false;
  }
  CloseHandle(file);
  return true;
}

bool Inbox::Deliver(std::string_view bytes, std::string& name, std::string& error) {
  // Hidden, which readers of the folder pass over, until it has its name.
  std::wstring hidden;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = 0;
  for (int n = 0; n < kMaxTries && file == INVALID_HANDLE_VALUE; ++n) {
    hidden = Wide(path_ + "\\.incoming-p" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
    file = CreateFileW(hidden.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    code = GetLastError();
    if (file == INVALID_HANDLE_VALUE && code != ERROR_FILE_EXISTS) break;
  }
  const auto fail = [&](const std::string& what, DWORD failure) {
    last_error_ = ErrorNumber(failure);
    error = what + " in the inbox " + path_ + ": " + Message(failure);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileW(hidden.c_str());
    return false;
  };
  if (file == INVALID_HANDLE_VALUE) return fail("cannot write a record", code);
  DWORD written = 0;
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size())
    return fail("cannot write a record", GetLastError() ? GetLastError() : ERROR_DISK_FULL);
  if (!FlushFileBuffers(file)) return fail("cannot flush a record", GetLastError());
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  for (int tries = 0;; ++tries) {
    name = InboxFileName(static_cast<std::time_t>(ms / 1000), static_cast<int>(ms % 1000), source_,
                         static_cast<long>(GetCurrentProcessId()), ++counter_);
    if (MoveFileExW(hidden.c_str(), Wide(path_ + "\\" + name).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    code = GetLastError();
    if ((code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) || tries >= kMaxTries)
      return fail("cannot name a record " + name, code);
  }
}

}  // namespace host
