#include "host/core/call_log.h"

#include <cstdio>

#include "host/core/message.h"

namespace host {

namespace {

int call_node = 0;
CallLogSink call_log_sink = nullptr;

}  // namespace

void SetCallLogNode(int node) { call_node = node; }
void SetCallLogSink(CallLogSink sink) { call_log_sink = sink; }

void CallLog(const std::string& text) {
  // A caller's handle or a file's name may hold any byte: neither a terminal nor syslog
  // gets one that acts.
  std::string line = Harmless(call_node > 0 ? "node " + std::to_string(call_node) + ": " + text : text);
  if (call_log_sink) {
    call_log_sink(line);
    return;
  }
  line = "kovapply: " + line + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace host
