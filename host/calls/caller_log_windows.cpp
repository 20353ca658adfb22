// Where a call's log goes on Windows when standard error is the caller's own line (the
// same socket or pipe): the Application event log, as a service's lines go.
#include <windows.h>

#include <string>

#include "host/calls/call.h"
#include "host/core/call_log.h"

namespace host {

namespace {

HANDLE event_log = nullptr;

void LogToEventLog(const std::string& line) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), n);
  const wchar_t* strings[] = {wide.c_str()};
  ReportEventW(event_log, EVENTLOG_INFORMATION_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
}

// The kernel object behind a descriptor: two handles to one socket or pipe compare alike.
bool SameObject(HANDLE a, HANDLE b) {
  if (a == b) return true;
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

// caller_fd is a descriptor of the C runtime (standard output), or a board's socket handle.
void KeepLogFromCaller(int caller_fd) {
  const HANDLE log = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE caller = caller_fd <= 2 ? GetStdHandle(caller_fd == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE)
                                 : reinterpret_cast<HANDLE>(static_cast<intptr_t>(caller_fd));
  if (!log || log == INVALID_HANDLE_VALUE || GetFileType(log) == FILE_TYPE_CHAR) return;  // a console is the board's
  if (!SameObject(log, caller)) return;
  event_log = RegisterEventSourceW(nullptr, L"kovapply");
  if (event_log) SetCallLogSink(LogToEventLog);
}

}  // namespace host
