#include "receiver/judge.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "form/application_record.h"
#include "kovread/record_check.h"

namespace receiver {

namespace {

constexpr size_t kRecordSize = form::kApplicationRecordSize;

bool AllowedOrigin(const Settings& settings, const std::string& origin) {
  if (origin.empty()) return false;
  const std::string normal = NormalOrigin(origin);
  return !normal.empty() && std::find(settings.origins.begin(), settings.origins.end(), normal) != settings.origins.end();
}

// The media type without its parameters, lower case: "application/octet-stream".
std::string MediaType(std::string_view type) {
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  std::string lower;
  for (const char c : type) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

Outcome Refusal(int status, std::string reason, LogLevel level) {
  Outcome outcome;
  outcome.response.status = status;
  outcome.response.text = std::to_string(status) + " " + StatusPhrase(status) + ": " + reason;
  outcome.log = "refused " + std::to_string(status) + ": " + reason;
  outcome.level = level;
  return outcome;
}

Outcome InternalError(std::string why) {
  Outcome outcome = Refusal(500, "the group's inbox cannot take applications now; please try again later",
                            LogLevel::kError);
  outcome.log = "error 500: " + why;
  return outcome;
}

std::optional<Outcome> Screen(const Settings& settings, const std::vector<std::string>& setting_faults,
                              const Request& request) {
  if (!setting_faults.empty()) {
    std::string why;
    for (const std::string& fault : setting_faults) why += (why.empty() ? "" : "; ") + fault;
    return InternalError("the web server's settings for the receiver: " + why);
  }
  if (request.method == "OPTIONS") {
    // A preflight: answered for the origins of the settings only, with nothing for others.
    if (!request.origin.empty() && !AllowedOrigin(settings, request.origin)) {
      Outcome outcome = Refusal(403, "pages of this origin may not send applications here");
      outcome.log = "refused 403: a preflight from " + request.origin + ", which KOVAPPLY_ORIGINS does not name";
      return outcome;
    }
    Outcome outcome;
    outcome.response.status = 204;
    outcome.response.headers = {{"Allow", "POST, OPTIONS"}};
    if (!request.origin.empty()) {
      outcome.response.headers.push_back({"Access-Control-Allow-Methods", "POST"});
      outcome.response.headers.push_back({"Access-Control-Allow-Headers", "Content-Type"});
      outcome.response.headers.push_back({"Access-Control-Max-Age", "600"});
    }
    outcome.log = "preflight answered";
    outcome.level = LogLevel::kInfo;
    return outcome;
  }
  if (request.method != "POST") {
    Outcome outcome = Refusal(405, "only POST sends an application here");
    outcome.response.headers.push_back({"Allow", "POST, OPTIONS"});
    return outcome;
  }
  if (MediaType(request.type) != "application/octet-stream")
    return Refusal(415, "an application is sent as application/octet-stream");
  if (!request.length_given) return Refusal(411, "the request gives no Content-Length");
  if (!request.length_valid) return Refusal(400, "the Content-Length is not a number");
  const std::string exact = "an application is exactly " + std::to_string(kRecordSize) + " bytes";
  if (request.length > kRecordSize)
    return Refusal(413, "the body is " + std::to_string(request.length) + " bytes; " + exact);
  if (request.length < kRecordSize)
    return Refusal(400, "the body is " + std::to_string(request.length) + " bytes; " + exact);
  return std::nullopt;
}

std::optional<Outcome> ReadRecord(BodySource& body, std::string& record) {
  record.assign(kRecordSize, '\0');
  size_t got = 0;
  while (got < kRecordSize) {
    const long n = body.Read(record.data() + got, kRecordSize - got);
    if (n < 0) return InternalError("the body could not be read");
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < kRecordSize)
    return Refusal(400, "the body ended after " + std::to_string(got) + " of its " + std::to_string(kRecordSize) +
                            " bytes");
  form::ApplicationRecord application;
  static_assert(sizeof application == kRecordSize);
  std::memcpy(&application, record.data(), kRecordSize);
  const std::vector<std::string> faults = kovread::CheckRecord(application);
  if (faults.empty()) return std::nullopt;
  std::string rules;
  for (const std::string& fault : faults) rules += (rules.empty() ? "" : "; ") + fault;
  return Refusal(400, "not an application the program could have written: " + rules);
}

void AddCorsHeaders(const Settings& settings, const Request& request, Response& response) {
  if (settings.origins.empty()) return;
  response.headers.push_back({"Vary", "Origin"});
  if (AllowedOrigin(settings, request.origin)) {
    response.headers.push_back({"Access-Control-Allow-Origin", NormalOrigin(request.origin)});
    // A page on another site may read how long to wait after a 429 or a 507.
    response.headers.push_back({"Access-Control-Expose-Headers", "Retry-After"});
  }
}

}  // namespace receiver
