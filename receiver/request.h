// What the web server tells the receiver of one request (the CGI variables), and the
// answer it gives.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "receiver/settings.h"

namespace receiver {

struct Request {
  std::string method;         // REQUEST_METHOD
  bool length_given = false;  // CONTENT_LENGTH set and not empty
  bool length_valid = false;  // ... and a number
  uint64_t length = 0;
  std::string type;     // CONTENT_TYPE
  std::string origin;   // HTTP_ORIGIN, as a browser sends it; empty when none
  std::string address;  // REMOTE_ADDR, for the log only
};

Request ReadRequest(const Environment& environment);

struct Response {
  int status = 500;
  std::string text;  // the body: one line of printable text, without its line end
  std::vector<std::pair<std::string, std::string>> headers;
};

// The answer as a CGI program writes it: Status, Content-Type, the other headers, the text.
std::string CgiOutput(const Response& response);
// The reason phrase of each status the receiver gives ("Created", "Too Many Requests").
const char* StatusPhrase(int status);

// Text safe for a log line: printable ASCII kept, every other byte as \xNN, at most max
// bytes of the original.
std::string Printable(std::string_view text, size_t max = 200);

}  // namespace receiver
