// Where a call's log goes when standard error is the caller's own line: syslog.
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include "host/calls/call.h"
#include "host/core/call_log.h"

namespace host {

namespace {

void LogToSyslog(const std::string& line) { syslog(LOG_INFO, "%s", line.c_str()); }

}  // namespace

void KeepLogFromCaller(int caller_fd) {
  struct stat log {}, caller {};
  if (fstat(STDERR_FILENO, &log) != 0 || fstat(caller_fd, &caller) != 0) return;
  if (log.st_dev == caller.st_dev && log.st_ino == caller.st_ino) {
    openlog("kovapply", LOG_PID, LOG_DAEMON);
    SetCallLogSink(LogToSyslog);
  }
}

}  // namespace host
