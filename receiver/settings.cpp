#include "receiver/settings.h"

#include <cctype>
#include <string_view>

namespace receiver {

namespace {

constexpr long kMaxNumber = 1000000000;

// A whole number from min to kMaxNumber, digits only; false when text is not one.
bool ReadNumber(std::string_view text, long min, long& value) {
  if (text.empty() || text.size() > 10) return false;
  long number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < min || number > kMaxNumber) return false;
  value = number;
  return true;
}

bool HostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

}  // namespace

std::string NormalOrigin(std::string_view text) {
  std::string origin;
  for (const char c : text) origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = origin;
  std::string_view scheme;
  for (const std::string_view known : {"https://", "http://"})
    if (rest.starts_with(known)) scheme = known;
  if (scheme.empty()) return {};
  rest.remove_prefix(scheme.size());
  // The host: a name or an IPv4 address, or an IPv6 address in brackets; then a port.
  size_t host_end = 0;
  if (rest.starts_with('[')) {
    host_end = rest.find(']');
    if (host_end == std::string_view::npos || host_end < 2) return {};
    for (const char c : rest.substr(1, host_end - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return {};
    ++host_end;
  } else {
    while (host_end < rest.size() && HostCharacter(rest[host_end])) ++host_end;
    if (host_end == 0 || rest[0] == '.' || rest[0] == '-') return {};
  }
  const std::string_view host = rest.substr(0, host_end);
  const std::string_view port = rest.substr(host_end);
  std::string normal = std::string(scheme) + std::string(host);
  if (!port.empty()) {
    long number = 0;
    if (!port.starts_with(':') || !ReadNumber(port.substr(1), 1, number) || number > 65535) return {};
    const bool default_port = (scheme == "https://" && number == 443) || (scheme == "http://" && number == 80);
    if (!default_port) normal += ":" + std::to_string(number);
  }
  return normal;
}

std::vector<std::string> ReadSettings(const Environment& environment, Settings& settings) {
  settings = Settings{};
  std::vector<std::string> faults;
  const auto value = [&](const char* name) -> std::string_view {
    const char* text = environment(name);
    return text ? std::string_view(text) : std::string_view();
  };

  settings.inbox = std::string(value("KOVAPPLY_INBOX"));
  if (settings.inbox.empty()) faults.push_back("KOVAPPLY_INBOX is not set: the folder applications go into");
  else if (settings.inbox.front() != '/') faults.push_back("KOVAPPLY_INBOX is not an absolute path");

  // Origins: separated by blanks or commas.
  std::string_view origins = value("KOVAPPLY_ORIGINS");
  while (!origins.empty()) {
    const size_t start = origins.find_first_not_of(" \t,");
    if (start == std::string_view::npos) break;
    origins.remove_prefix(start);
    const size_t end = std::min(origins.find_first_of(" \t,"), origins.size());
    const std::string_view item = origins.substr(0, end);
    origins.remove_prefix(end);
    const std::string origin = NormalOrigin(item);
    if (origin.empty()) faults.push_back("KOVAPPLY_ORIGINS: an entry is not an origin such as https://kov.example");
    else settings.origins.push_back(origin);
  }

  const struct {
    const char* name;
    long min;
    long* value;
  } numbers[] = {
      {"KOVAPPLY_PER_MINUTE", 1, &settings.per_minute},
      {"KOVAPPLY_QUOTA", 1, &settings.quota},
      {"KOVAPPLY_MIN_FREE_MB", 0, &settings.min_free_mb},
  };
  for (const auto& number : numbers) {
    const std::string_view text = value(number.name);
    if (environment(number.name) && !ReadNumber(text, number.min, *number.value))
      faults.push_back(std::string(number.name) + " is not a whole number from " + std::to_string(number.min) +
                       " to " + std::to_string(kMaxNumber));
  }

  const std::string_view log = value("KOVAPPLY_LOG");
  if (log == "stderr") settings.log_to_stderr = true;
  else if (!log.empty() && log != "syslog") faults.push_back("KOVAPPLY_LOG is neither syslog nor stderr");
  return faults;
}

}  // namespace receiver
