#include "host/core/end_dumps.h"

#include <cerrno>

#include "device/display_model.h"
#include "host/capture/output_failures.h"
#include "host/capture/output_file.h"
#include "host/capture/screenshot.h"
#include "host/capture/text_dump.h"

namespace host {

namespace {

struct EndDump {
  TokenKind kind;
  const std::string HostOptions::*path;
};

constexpr EndDump kEndDumps[] = {{TokenKind::kDumpText, &HostOptions::dump_text_path},
                                 {TokenKind::kDumpAttributes, &HostOptions::dump_attributes_path},
                                 {TokenKind::kDumpPng, &HostOptions::screenshot_path}};

}  // namespace

void WriteDump(TokenKind kind, const std::string& path) {
  static device::DisplayModel display;  // large: not on the stack
  display.Sample();
  bool written = false;
  std::string error;
  errno = 0;
  if (kind == TokenKind::kDumpText) written = WriteFile(path, TextDump(display));
  else if (kind == TokenKind::kDumpAttributes) written = WriteFile(path, AttributeDump(display));
  else written = WriteScreenshot(display, path, error);
  if (!written) ReportOutputFailure(error.empty() ? CannotWrite(path, errno) : error);
}

bool CheckEndDumps(const HostOptions& options, std::string& error) {
  for (const EndDump& dump : kEndDumps) {
    const std::string& path = options.*dump.path;
    errno = 0;
    if (!path.empty() && !CheckOutputFile(path)) {
      error = CannotWrite(path, errno);
      return false;
    }
  }
  return true;
}

void WriteEndDumps(const HostOptions& options) {
  for (const EndDump& dump : kEndDumps)
    if (!(options.*dump.path).empty()) WriteDump(dump.kind, options.*dump.path);
}

}  // namespace host
