// The receiver's reading of what a web server hands it: the environment (its settings
// and the request's CGI variables) and the body. The input is environment lines
// NAME=VALUE, a blank line, then the body. Whatever they hold, the answer's headers are
// printable lines (nothing from the request can start a header of its own), its text has
// no control codes, the log line is printable ASCII, CORS names only a configured origin,
// and a record let through to the inbox is one kovread's check passes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "form/application_record.h"
#include "kovread/record_check.h"
#include "receiver/judge.h"
#include "receiver/log.h"
#include "receiver/request.h"
#include "receiver/settings.h"

namespace {

class StringBody : public receiver::BodySource {
 public:
  explicit StringBody(std::string_view bytes) : bytes_(bytes) {}
  long Read(char* data, size_t size) override {
    // Small pieces, as a pipe may give them.
    const size_t n = std::min({size, bytes_.size(), size_t{97}});
    std::memcpy(data, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
};

bool PrintableAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t blank = input.find("\n\n");
  const std::string_view head = input.substr(0, blank);
  const std::string_view body = blank == std::string_view::npos ? std::string_view() : input.substr(blank + 2);
  std::map<std::string, std::string> variables;
  for (size_t start = 0; start <= head.size();) {
    const size_t end = std::min(head.find('\n', start), head.size());
    const std::string_view line = head.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos) variables[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    start = end + 1;
  }
  const receiver::Environment environment = [&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };

  receiver::Settings settings;
  const auto faults = receiver::ReadSettings(environment, settings);
  const receiver::Request request = receiver::ReadRequest(environment);
  std::optional<receiver::Outcome> outcome = receiver::Screen(settings, faults, request);
  std::string record;
  bool to_inbox = false;
  if (!outcome) {
    StringBody source(body);
    outcome = receiver::ReadRecord(source, record);
    if (!outcome) {
      // Let through: a whole record the check passes.
      if (record.size() != form::kApplicationRecordSize) __builtin_trap();
      form::ApplicationRecord application;
      std::memcpy(&application, record.data(), record.size());
      if (!kovread::CheckRecord(application).empty()) __builtin_trap();
      to_inbox = true;
      outcome = receiver::Refusal(201, "stands for the inbox's answer");
    }
  }
  if (!to_inbox && outcome->response.status == 201) __builtin_trap();
  receiver::AddCorsHeaders(settings, request, outcome->response);

  const std::string output = receiver::CgiOutput(outcome->response);
  const size_t end = output.find("\r\n\r\n");
  if (end == std::string::npos) __builtin_trap();
  std::string_view headers(output.data(), end + 2);
  while (!headers.empty()) {
    const size_t line_end = headers.find("\r\n");
    if (line_end == std::string_view::npos || !PrintableAscii(headers.substr(0, line_end))) __builtin_trap();
    headers.remove_prefix(line_end + 2);
  }
  for (const auto& [name, value] : outcome->response.headers)
    if (name == "Access-Control-Allow-Origin" &&
        std::find(settings.origins.begin(), settings.origins.end(), value) == settings.origins.end())
      __builtin_trap();
  for (const char c : outcome->response.text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
  if (!PrintableAscii(receiver::LogLine(*outcome, request))) __builtin_trap();
  return 0;
}
