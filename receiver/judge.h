// What the receiver decides from the request alone, before the inbox is touched: the
// method, the type and the length, a CORS preflight, the record itself. Each refusal is a
// status, a reason for the sender and a line for the log.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "receiver/request.h"
#include "receiver/settings.h"

namespace receiver {

enum class LogLevel { kInfo, kNotice, kError };

struct Outcome {
  Response response;
  std::string log;  // what happened, for the log line (made printable there)
  LogLevel level = LogLevel::kNotice;
};

Outcome Refusal(int status, std::string reason, LogLevel level = LogLevel::kNotice);
// The server's own trouble: the sender learns only that it is not theirs; the log says why.
Outcome InternalError(std::string why);

// The answer for a request that must not go on to its body (another method, a preflight,
// a wrong type or length, settings that cannot be right); none when the record may be read.
std::optional<Outcome> Screen(const Settings& settings, const std::vector<std::string>& setting_faults,
                              const Request& request);

// Where the body comes from: standard input for a web server.
class BodySource {
 public:
  virtual ~BodySource() = default;
  // Up to size bytes into data; 0 at the end; -1 on an error.
  virtual long Read(char* data, size_t size) = 0;
};

// Reads the record a screened request announced and checks it as kovread --check does;
// the refusal when it is short or breaks a rule, else none with record set.
std::optional<Outcome> ReadRecord(BodySource& body, std::string& record);

// The headers a response carries for the request's origin when it is one of the settings'
// (and Vary: Origin whenever there are origins to choose from).
void AddCorsHeaders(const Settings& settings, const Request& request, Response& response);

}  // namespace receiver
