// A call's directory on Windows: made fresh in the user's temporary folder (which only the
// user may read), entered, and removed with what it holds. Windows removes no directory a
// process stands in, so the process steps out into the temporary folder first.
#include <windows.h>

#include <string>

#include "host/calls/call_directory.h"

namespace host {

namespace {

constexpr int kMaxTries = 100;

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
  return text;
}

std::wstring TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  return n > 0 && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring(L".\\");
}

}  // namespace

bool EnterCallDirectory(std::string& path, std::string& error) {
  const std::wstring base = TemporaryFolder();
  for (int n = 0; n < kMaxTries; ++n) {
    const unsigned long long mix = GetTickCount64() * 2654435761ull ^ (GetCurrentProcessId() * 40503ull) ^ n;
    wchar_t name[32];
    swprintf(name, 32, L"kovapply-call-%08llx", mix & 0xFFFFFFFFull);
    const std::wstring folder = base + name;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      break;
    }
    path = Narrow(folder);
    if (!SetCurrentDirectoryW(folder.c_str())) {
      error = "cannot enter " + path + " (error " + std::to_string(GetLastError()) + ")";
      RemoveDirectoryW(folder.c_str());
      return false;
    }
    return true;
  }
  error = "cannot make a directory for the call in " + Narrow(base) + " (error " + std::to_string(GetLastError()) + ")";
  return false;
}

bool RemoveCallDirectory(const std::string& path) {
  const std::wstring folder = Wide(path);
  SetCurrentDirectoryW(TemporaryFolder().c_str());
  // The program makes files only (APPLY.KOV and its save's temporary files).
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::wstring file = folder + L"\\" + entry.cFileName;
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(file.c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  return RemoveDirectoryW(folder.c_str()) != 0;
}

}  // namespace host
