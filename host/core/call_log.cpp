#include "host/core/call_log.h"

#include <cstdio>

namespace host {

namespace {

int call_node = 0;
CallLogSink call_log_sink = nullptr;

}  // namespace

void SetCallLogNode(int node) { call_node = node; }
void SetCallLogSink(CallLogSink sink) { call_log_sink = sink; }

void CallLog(const std::string& text) {
  std::string line = call_node > 0 ? "node " + std::to_string(call_node) + ": " + text : text;
  if (call_log_sink) {
    call_log_sink(line);
    return;
  }
  line = "kovapply: " + line + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace host
