#include "host/end_dumps.h"

#include <cstdio>

#include "device/snapshot.h"
#include "host/screenshot.h"
#include "host/text_dump.h"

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
  static device::DisplaySnapshot snapshot;  // large: not on the stack
  device::TakeSnapshot(snapshot);
  bool written = false;
  std::string error = "cannot write " + path;
  if (kind == TokenKind::kDumpText) written = WriteFile(path, TextDump(snapshot));
  else if (kind == TokenKind::kDumpAttributes) written = WriteFile(path, AttributeDump(snapshot));
  else written = WriteScreenshot(snapshot, path, error);
  if (!written) std::fprintf(stderr, "kovapply: %s\n", error.c_str());
}

bool CheckEndDumps(const HostOptions& options, std::string& error) {
  for (const EndDump& dump : kEndDumps) {
    const std::string& path = options.*dump.path;
    if (!path.empty() && !WriteFile(path, "")) {
      error = "cannot write " + path;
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
