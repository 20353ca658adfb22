// The receiver's settings: only from the web server's configuration (environment
// variables KOVAPPLY_*), never from the request.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace receiver {

// getenv's shape: a variable's value, or null when it is not set.
using Environment = std::function<const char*(const char*)>;

struct Settings {
  std::string inbox;                 // KOVAPPLY_INBOX: the folder applications are delivered into
  std::vector<std::string> origins;  // KOVAPPLY_ORIGINS: other sites whose pages may send (CORS)
  long per_minute = 60;              // KOVAPPLY_PER_MINUTE: applications the whole inbox takes a minute
  long quota = 10000;                // KOVAPPLY_QUOTA: files the inbox may hold
  long min_free_mb = 64;             // KOVAPPLY_MIN_FREE_MB: free space below which it is full
  bool log_to_stderr = false;        // KOVAPPLY_LOG=stderr: the log line to standard error, not syslog
};

// Reads every setting; each one that cannot be right is a line of the result, naming the
// variable and why (for the log; the inbox is not used then).
std::vector<std::string> ReadSettings(const Environment& environment, Settings& settings);

// An origin as a browser sends it ("https://kov.example", "http://127.0.0.1:8080"),
// lower case and without its scheme's default port; empty when text is not one.
std::string NormalOrigin(std::string_view text);

}  // namespace receiver
