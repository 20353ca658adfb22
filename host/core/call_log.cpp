#include "host/core/call_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/core/message.h"

namespace host {

namespace {

int call_node = 0;
CallLogSink call_log_sink = nullptr;
std::FILE* call_log_file = nullptr;

// The local date and time a line of the log file begins with.
std::string Now() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

}  // namespace

void SetCallLogNode(int node) { call_node = node; }
void SetCallLogSink(CallLogSink sink) { call_log_sink = sink; }

bool OpenCallLogFile(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) {
    error = "cannot write the log " + path + ": " + std::strerror(errno);
    return false;
  }
  if (call_log_file) std::fclose(call_log_file);
  call_log_file = file;
  return true;
}

void CallLog(const std::string& text) {
  // A caller's handle or a file's name may hold any byte: neither a terminal nor syslog
  // nor the log file gets one that acts.
  std::string line = Harmless(call_node > 0 ? "node " + std::to_string(call_node) + ": " + text : text);
  if (call_log_file) {
    // A line a write, so that the lines of calls on other nodes never run into it.
    line = Now() + " kovapply: " + line + "\n";
    std::fwrite(line.data(), 1, line.size(), call_log_file);
    std::fflush(call_log_file);
    return;
  }
  if (call_log_sink) {
    call_log_sink(line);
    return;
  }
  line = "kovapply: " + line + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace host
