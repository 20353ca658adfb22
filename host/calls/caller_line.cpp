#include "host/calls/caller_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "device/runtime.h"
#include "device/vga.h"
#include "host/calls/connection.h"
#include "host/core/call_log.h"

namespace host {

namespace {

constexpr size_t kReadSize = 4096;
// Keys typed while the first screen waits for the negotiation's answers, kept for it.
constexpr size_t kMostEarlyKeys = kReadSize;

// The line the program's standard output goes to (one call a process).
CallerLine* standard_output_line = nullptr;

}  // namespace

CallerLine::CallerLine(int in_fd, int out_fd, CallerProtocol protocol, bool cp437, int64_t baud)
    : in_fd_(in_fd), out_fd_(out_fd), protocol_(protocol), cp437_(cp437), baud_(baud) {}

CallerLine::~CallerLine() {
  if (standard_output_line != this) return;
  standard_output_line = nullptr;
  device::SetStandardOutput(nullptr);
}

bool CallerLine::Open(std::string&) {
  output_.Open(out_fd_, baud_);
  telnet_ = protocol_ == CallerProtocol::kTelnet || output_.socket();
  if (telnet_ && protocol_ != CallerProtocol::kTelnet) session_.StartPassive();
  if (protocol_ == CallerProtocol::kTelnet) {
    replies_.clear();
    session_.Start(replies_);
    output_.Write(replies_);
    const auto until = std::chrono::steady_clock::now() + kNegotiationWait;
    while (!session_.Settled() && !hung_up()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      // While our side still waits to go out (a paced line), wake to send it.
      const int wait = output_.waiting() > 0 ? std::min<int>(static_cast<int>(left), 5) : static_cast<int>(left);
      if (WaitForInput(wait)) {
        std::string keys;
        Read(keys);
        if (early_keys_.size() + keys.size() <= kMostEarlyKeys) early_keys_ += keys;
      }
      output_.Flush();
    }
  }
  // The charset and colours the caller's terminal type asks for. A BBS client (code
  // page 437) gets the 16 colours, whatever its type says; this machine's TERM says
  // nothing about the caller's terminal.
  std::string type = session_.terminal_type();
  far_.cp437 = cp437_ || (protocol_ == CallerProtocol::kTelnet && CharsetForTerminalType(type) == CallerCharset::kCp437);
  if (!far_.cp437) {
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool direct = type.find("direct") != std::string::npos || type.find("truecolor") != std::string::npos;
    far_.type = type;
    far_.colour_claim = direct ? "truecolor" : "";
  }
  size_reports_ = session_.size_reports();
  standard_output_line = this;
  device::SetStandardOutput(WriteStandardOutput);
  return true;
}

// The program's standard output in a call (a run-time error's message): to the caller,
// and to the board's log.
void CallerLine::WriteStandardOutput(const char* text) {
  if (standard_output_line) standard_output_line->WriteNow(text);
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  CallLog(line);
}

void CallerLine::MeasureSize(int& columns, int& rows) {
  columns = session_.columns() > 0 ? session_.columns() : device::kTextColumns;
  rows = session_.rows() > 0 ? session_.rows() : device::kTextRows;
}

void CallerLine::Enter(std::string_view sequence) {
  entered_ = true;
  Write(sequence);
}

// The caller gets what waits for him, then the way back, unpaced.
void CallerLine::Leave() {
  if (entered_.exchange(false)) WriteNow(leave_sequence());
}

void CallerLine::LeaveFromSignal() {
  if (!entered_.exchange(false)) return;
  const char* leave = leave_sequence();
  // As much as the connection takes at once: a crash waits for nobody.
  for (size_t sent = 0, size = std::strlen(leave), tries = 0; sent < size && tries < 100; ++tries) {
    const long n = WriteConnection(out_fd_, output_.kind(), leave + sent, size - sent);
    if (n < 0) return;
    sent += static_cast<size_t>(n);
  }
}

LineEvent CallerLine::TakeEvent() {
  if (session_.size_reports() == size_reports_ || !entered_ || hung_up()) return LineEvent::kNone;
  size_reports_ = session_.size_reports();
  return LineEvent::kResized;
}

bool CallerLine::WaitForInput(int timeout_ms) {
  if (input_closed_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return false;
  }
  return WaitForConnection(in_fd_, timeout_ms);
}

void CallerLine::Read(std::string& keys) {
  if (!early_keys_.empty() && &keys != &early_keys_) {
    keys += early_keys_;
    early_keys_.clear();
  }
  // While the caller reads nothing, nothing more is taken from him either: answers to
  // a flood of negotiation would pile up.
  for (size_t taken = 0; taken < kMostBytesARead && !input_closed_ && output_.waiting() < LineOutput::kMaxWaiting / 2;) {
    char buffer[kReadSize];
    const long n = ReadConnection(in_fd_, buffer, sizeof buffer);
    if (n == 0) return;
    if (n < 0) {  // the end of input, or a reset: the caller has gone
      input_closed_ = true;
      return;
    }
    taken += static_cast<size_t>(n);
    const std::string_view bytes(buffer, static_cast<size_t>(n));
    if (!telnet_) {
      AppendRaw(bytes, keys);
      continue;
    }
    replies_.clear();
    session_.Receive(bytes, keys, replies_);
    if (!replies_.empty()) output_.Write(replies_);
  }
}

// A board's pipes carry what the caller's client sent, its line ends too: CR LF (a client
// in ASCII mode) and CR NUL (one in NVT mode) are one Enter, as under telnet, not two.
void CallerLine::AppendRaw(std::string_view bytes, std::string& keys) {
  for (const char c : bytes) {
    if (after_cr_ && (c == '\n' || c == '\0')) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    keys += c;
  }
}

void CallerLine::Write(std::string_view bytes) {
  if (!entered_ || hung_up()) return;
  if (!telnet_) return output_.Write(bytes);
  escaped_.clear();
  session_.Send(bytes, escaped_);
  output_.Write(escaped_);
}

void CallerLine::WriteNow(std::string_view bytes) {
  if (hung_up()) return;
  if (!telnet_) return output_.WriteNow(bytes);
  escaped_.clear();
  session_.Send(bytes, escaped_);
  output_.WriteNow(escaped_);
}

}  // namespace host
