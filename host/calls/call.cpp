#include "host/calls/call.h"

#include <strings.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "device/runtime.h"
#include "host/calls/call_directory.h"
#include "host/calls/inbox.h"
#include "host/core/call_log.h"
#include "host/capture/output_failures.h"
#include "platform/files.h"

namespace host {

namespace {

constexpr const char kApplicationFileName[] = "APPLY.KOV";

std::unique_ptr<Inbox> inbox;
std::string call_directory;
bool keep_call_directory = false;  // a delivery failed: the record is only here now

void LogToSyslog(const std::string& line) { syslog(LOG_INFO, "%s", line.c_str()); }

// The save has put the call's own APPLY.KOV in place: those bytes go into the inbox.
void OnPlaced(const char* name, std::span<const uint8_t> bytes) {
  if (!inbox || strcasecmp(name, kApplicationFileName) != 0) return;  // DOS names have no case
  std::string delivered, error;
  if (inbox->Deliver(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), delivered, error)) {
    CallLog("application kept as " + inbox->path() + "/" + delivered);
    return;
  }
  keep_call_directory = true;
  NoteUndeliveredRecord();
  CallLog("the application could not be kept: " + error);
}

void EndCall() {
  if (call_directory.empty()) return;
  if (keep_call_directory) {
    CallLog("the call's files are left in " + call_directory);
  } else if (!RemoveCallDirectory(call_directory)) {
    CallLog("cannot remove " + call_directory + ": " + std::strerror(errno));
  }
  call_directory.clear();
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[4096];
  if (!getcwd(here, sizeof here)) return path;
  return path.empty() || path == "." ? std::string(here) : std::string(here) + "/" + path;
}

}  // namespace

void KeepLogFromCaller(int caller_fd) {
  struct stat log {}, caller {};
  if (fstat(STDERR_FILENO, &log) != 0 || fstat(caller_fd, &caller) != 0) return;
  if (log.st_dev == caller.st_dev && log.st_ino == caller.st_ino) {
    openlog("kovapply", LOG_PID, LOG_DAEMON);
    SetCallLogSink(LogToSyslog);
  }
}

bool BeginCall(const std::string& inbox_path, int node, std::string& error) {
  SetCallLogNode(node);
  inbox = std::make_unique<Inbox>();
  if (!inbox->Open(Absolute(inbox_path), NodeSource(node), error)) return false;
  if (!EnterCallDirectory(call_directory, error)) return false;
  platform::SetPlacedObserver(OnPlaced);
  device::AddExitStep(EndCall);
  return true;
}

}  // namespace host
