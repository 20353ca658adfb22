// The board's log of a call: one line an event, "kovapply: node N: text" (without the node
// when none is known). It goes to standard error unless a sink was set (the calls send it
// to syslog where standard error is the caller's own line).
#pragma once
#include <string>

namespace host {

void CallLog(const std::string& text);
// The node that prefixes each line; 0: none.
void SetCallLogNode(int node);
// Takes each line (without "kovapply: " and the line feed) instead of standard error.
using CallLogSink = void (*)(const std::string& line);
void SetCallLogSink(CallLogSink sink);

}  // namespace host
