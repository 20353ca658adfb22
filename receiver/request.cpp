#include "receiver/request.h"

#include <cstdio>

namespace receiver {

Request ReadRequest(const Environment& environment) {
  const auto value = [&](const char* name) {
    const char* text = environment(name);
    return text ? std::string(text) : std::string();
  };
  Request request;
  request.method = value("REQUEST_METHOD");
  const std::string length = value("CONTENT_LENGTH");
  request.length_given = !length.empty();
  request.length_valid = request.length_given && length.size() <= 18 &&
                         length.find_first_not_of("0123456789") == std::string::npos;
  if (request.length_valid)
    for (const char c : length) request.length = request.length * 10 + static_cast<uint64_t>(c - '0');
  request.type = value("CONTENT_TYPE");
  request.origin = value("HTTP_ORIGIN");
  request.address = value("REMOTE_ADDR");
  return request;
}

const char* StatusPhrase(int status) {
  switch (status) {
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 507: return "Insufficient Storage";
    default: return "Internal Server Error";
  }
}

std::string CgiOutput(const Response& response) {
  std::string out = "Status: " + std::to_string(response.status) + " " + StatusPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  if (response.status == 204) return out + "\r\n";
  out += "Content-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n";
  out += "X-Content-Type-Options: nosniff\r\n\r\n";
  return out + response.text + "\n";
}

std::string Printable(std::string_view text, size_t max) {
  std::string out;
  for (const char c : text.substr(0, max)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  if (text.size() > max) out += "...";
  return out;
}

}  // namespace receiver
