// The receiver's one line a request: to syslog (or, where the web server's settings say,
// standard error, which the server writes to its error log), printable ASCII only.
#pragma once
#include <string>

#include "receiver/judge.h"
#include "receiver/request.h"

namespace receiver {

// "received 20261224-073012.123-web-p4711-1.KOV from 203.0.113.7", "refused 415 from ...: why".
std::string LogLine(const Outcome& outcome, const Request& request);
void WriteLog(const std::string& line, LogLevel level, bool to_stderr);

}  // namespace receiver
