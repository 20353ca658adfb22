// kovapply-receive: the CGI program a web server runs for each application a page sends.
// It takes one record by POST, checks it as kovread --check does and delivers it into the
// inbox as a call does; everything it needs comes from the server's settings (KOVAPPLY_*).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "receiver/judge.h"
#include "receiver/log.h"
#include "receiver/request.h"
#include "receiver/settings.h"
#include "receiver/store.h"

namespace {

// A request that takes longer than this (a body that never comes) is given up.
constexpr unsigned kTimeLimitSeconds = 30;

class StandardInput : public receiver::BodySource {
 public:
  long Read(char* data, size_t size) override {
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, data, size);
      if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
  }
};

bool WriteAll(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

constexpr const char* kHelp =
    "Usage: kovapply-receive            (run by a web server as a CGI program)\n"
    "       kovapply-receive --help | --version\n"
    "Takes one KOV application (a 522-byte record, POSTed as application/octet-stream),\n"
    "checks it with kovread's rules and delivers it into the inbox as a call does.\n"
    "Its settings come from the web server's environment:\n"
    "  KOVAPPLY_INBOX        the inbox folder (required)\n"
    "  KOVAPPLY_ORIGINS      other sites whose pages may send, e.g. https://kov.example\n"
    "  KOVAPPLY_PER_MINUTE   applications the inbox takes a minute (default 60)\n"
    "  KOVAPPLY_QUOTA        files the inbox may hold (default 10000)\n"
    "  KOVAPPLY_MIN_FREE_MB  free megabytes below which the inbox is full (default 64)\n"
    "  KOVAPPLY_LOG          syslog (the default) or stderr\n"
    "  -h, --help            this text\n"
    "  --version             the version\n"
    "See kovapply-receive(8).\n";

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("REQUEST_METHOD")) {
    // Not run by a web server: only --help and --version. Under a server the command line
    // is ignored, since a query string can put words on it.
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (option == "--version") {
      std::puts("kovapply-receive " KOV_VERSION);
      return 0;
    }
    std::fputs("kovapply-receive: a CGI program, run by a web server (kovapply-receive --help)\n", stderr);
    return 2;
  }
  ::alarm(kTimeLimitSeconds);
  const receiver::Environment environment = [](const char* name) { return std::getenv(name); };
  receiver::Settings settings;
  const std::vector<std::string> faults = receiver::ReadSettings(environment, settings);
  const receiver::Request request = receiver::ReadRequest(environment);

  std::optional<receiver::Outcome> outcome = receiver::Screen(settings, faults, request);
  std::string record;
  if (!outcome) {
    StandardInput body;
    outcome = receiver::ReadRecord(body, record);
  }
  if (!outcome) outcome = receiver::Store(settings, record);
  receiver::AddCorsHeaders(settings, request, outcome->response);
  const bool answered = WriteAll(receiver::CgiOutput(outcome->response));
  std::string line = receiver::LogLine(*outcome, request);
  if (!answered) line += " (the answer could not be written: " + std::string(std::strerror(errno)) + ")";
  receiver::WriteLog(line, outcome->level, settings.log_to_stderr);
  return 0;
}
