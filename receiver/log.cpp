#include "receiver/log.h"

#include <syslog.h>
#include <unistd.h>

namespace receiver {

std::string LogLine(const Outcome& outcome, const Request& request) {
  std::string line = outcome.log;
  if (!request.address.empty()) {
    // "refused 415: why" becomes "refused 415 from ADDRESS: why".
    const size_t colon = line.find(": ");
    const std::string from = " from " + Printable(request.address, 64);
    if (colon == std::string::npos) line += from;
    else line.insert(colon, from);
  }
  return Printable(line, 600);
}

void WriteLog(const std::string& line, LogLevel level, bool to_stderr) {
  if (to_stderr) {
    const std::string text = "kovapply-receive: " + line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    return;
  }
  const int priority = level == LogLevel::kInfo ? LOG_INFO : level == LogLevel::kNotice ? LOG_NOTICE : LOG_ERR;
  openlog("kovapply-receive", LOG_PID, LOG_DAEMON);
  syslog(priority, "%s", line.c_str());
  closelog();
}

}  // namespace receiver
