#include "host/capture/output_failures.h"

#include <cstdio>
#include <cstring>

#include "device/cp437.h"

namespace host {

namespace {
bool output_failed = false;
bool record_undelivered = false;
}

void ReportOutputFailure(const std::string& message) {
  output_failed = true;
  const std::string line = "kovapply: " + device::Escaped(message, false) + "\n";
  std::fputs(line.c_str(), stderr);
}

void NoteUndeliveredRecord() { record_undelivered = true; }

int ExitCodeAfterOutputs(int code) {
  if (record_undelivered && (code == 0 || code == 124 || code == 255)) return kOutputFailedExitCode;
  return output_failed && (code == 0 || code == 124) ? kOutputFailedExitCode : code;
}

}  // namespace host
