#include "host/calls/call.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "device/dos.h"
#include "device/runtime.h"
#include "host/calls/call_directory.h"
#include "host/calls/inbox.h"
#include "host/core/call_log.h"
#include "host/capture/output_failures.h"

namespace host {

namespace {

constexpr const char kApplicationFileName[] = "APPLY.KOV";
constexpr size_t kRecordBytes = 522;

std::unique_ptr<Inbox> inbox;
std::string call_directory;
bool keep_call_directory = false;  // a delivery failed: the record is only here now

void LogToSyslog(const std::string& line) { syslog(LOG_INFO, "%s", line.c_str()); }

// Reads the call's own APPLY.KOV as the save has just put it in place.
bool ReadSavedRecord(std::string& bytes, std::string& error) {
  const int fd = open(kApplicationFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot read the saved ") + kApplicationFileName + ": " + std::strerror(errno);
    return false;
  }
  bytes.assign(kRecordBytes + 1, '\0');
  size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(size);
  if (size != kRecordBytes) {
    error = std::string("the saved ") + kApplicationFileName + " is " + std::to_string(size) + " bytes, not one record";
    return false;
  }
  return true;
}

void OnPlaced(const char* name) {
  if (!inbox || std::strcmp(name, kApplicationFileName) != 0) return;
  std::string bytes, error, delivered;
  if (ReadSavedRecord(bytes, error) && inbox->Deliver(bytes, delivered, error)) {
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
  device::dos::SetPlacedObserver(OnPlaced);
  device::AddExitStep(EndCall);
  return true;
}

}  // namespace host
