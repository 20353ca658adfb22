// The board's log of a call: one line an event, "kovapply: node N: text" (without the node
// when none is known). It goes to standard error unless a sink was set (the calls send it
// to syslog where standard error is the caller's own line) or a file was named (--log),
// which is appended to, each line with the date and time before it.
#pragma once
#include <string>

namespace host {

void CallLog(const std::string& text);
// The node that prefixes each line; 0: none.
void SetCallLogNode(int node);
// Takes each line (without "kovapply: " and the line feed) instead of standard error.
using CallLogSink = void (*)(const std::string& line);
void SetCallLogSink(CallLogSink sink);
// Every line from now on is appended to the file at path, and goes nowhere else; false
// with a message when it cannot be opened for appending.
bool OpenCallLogFile(const std::string& path, std::string& error);

}  // namespace host
