// TEMPORARY, Windows build only: a caller's line (telnet, a door's socket or pipes) is not
// yet written for Windows. A door refuses with a message before the run, so the rest of
// kovapply.exe works (--inbox too).
#include "host/calls/caller_line.h"
#include "host/calls/door.h"

namespace host {

namespace {
constexpr char kNotYet[] = "callers (--telnet, --door) are not served on Windows yet";
}  // namespace


std::string TimeLeftText(int) { return {}; }

bool PrepareDoor(HostOptions&, Dropfile&, std::string& error) {
  error = kNotYet;
  return false;
}

CallerLine::CallerLine(int, int, bool, bool, int64_t) {}
CallerLine::~CallerLine() = default;
bool CallerLine::Open(std::string& error) {
  error = kNotYet;
  return false;
}
void CallerLine::MeasureSize(int&, int&) {}
void CallerLine::Enter(std::string_view) {}
void CallerLine::Leave() {}
void CallerLine::LeaveFromSignal() {}
void CallerLine::Write(std::string_view) {}
void CallerLine::WriteNow(std::string_view) {}
bool CallerLine::WaitForInput(int) { return false; }
void CallerLine::Read(std::string&) {}
LineEvent CallerLine::TakeEvent() { return LineEvent::kNone; }
void ConnectionOutput::Open(int fd, int64_t baud) { LineOutput::Open(fd, baud); }
long ConnectionOutput::Send(const char* data, size_t size) { return LineOutput::Send(data, size); }
int ConnectionOutput::SystemQueue() const { return 0; }

}  // namespace host
