#include "host/calls/call.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "device/runtime.h"
#include "host/calls/call_directory.h"
#include "host/calls/inbox.h"
#include "host/core/call_log.h"
#include "host/capture/output_failures.h"
#include "platform/files.h"

namespace host {

namespace {

constexpr const char kApplicationFileName[] = "APPLY.KOV";
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

std::unique_ptr<Inbox> inbox;
std::string call_directory;
bool keep_call_directory = false;  // a delivery failed: the record is only here now

// DOS's names have no case: the file's name in any case of its ASCII letters.
bool IsApplicationFile(const char* name) {
  const size_t length = std::strlen(kApplicationFileName);
  if (std::strlen(name) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
    if (c != kApplicationFileName[i]) return false;
  }
  return true;
}

// The save has put the call's own APPLY.KOV in place: those bytes go into the inbox.
void OnPlaced(const char* name, std::span<const uint8_t> bytes) {
  if (!inbox || !IsApplicationFile(name)) return;
  std::string delivered, error;
  if (inbox->Deliver(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), delivered, error)) {
    CallLog("application kept as " + inbox->path() + kSeparator + delivered);
    return;
  }
  keep_call_directory = true;
  NoteUndeliveredRecord();
  CallLog("the application could not be kept: " + error);
}

void EndCall() {
  if (call_directory.empty()) return;
  if (keep_call_directory) {
    CallLog("the call's files are left in " + call_directory);
  } else if (!RemoveCallDirectory(call_directory)) {
    CallLog("cannot remove " + call_directory + ": " + std::strerror(errno));
  }
  call_directory.clear();
}

// The folder made whole, its bytes as they are (UTF-8 on Windows); "." is the directory itself.
std::string Absolute(const std::string& path) {
  const bool here = path.empty() || path == ".";
  std::error_code error;
  const std::filesystem::path whole = here ? std::filesystem::current_path(error)
                                           : std::filesystem::absolute(std::u8string(path.begin(), path.end()), error);
  if (error) return path;
  const std::u8string text = whole.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

bool BeginCall(const std::string& inbox_path, int node, std::string& error) {
  SetCallLogNode(node);
  inbox = std::make_unique<Inbox>();
  if (!inbox->Open(Absolute(inbox_path), NodeSource(node), error)) return false;
  if (!EnterCallDirectory(call_directory, error)) return false;
  platform::SetPlacedObserver(OnPlaced);
  device::AddExitStep(EndCall);
  return true;
}

}  // namespace host
