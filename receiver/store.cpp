#include "receiver/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/calls/inbox.h"
#include "receiver/minute_window.h"

namespace receiver {

namespace {

// The word for the web in the inbox's names.
constexpr const char* kSource = "web";
// Fewer free inodes than this is a full file system too.
constexpr unsigned long kMinFreeFiles = 16;

// The files the inbox holds (what kovread reads: hidden names are not counted), up to
// limit; -1 when the folder cannot be read.
long CountFiles(const std::string& path, long limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR* entries = ::fdopendir(fd);
  if (!entries) {
    ::close(fd);
    return -1;
  }
  long count = 0;
  while (const dirent* entry = ::readdir(entries)) {
    if (entry->d_name[0] == '.' || entry->d_type == DT_DIR) continue;
    if (++count >= limit) break;
  }
  ::closedir(entries);
  return count;
}

Outcome Full(const std::string& why) {
  Outcome outcome = Refusal(507, "the group's inbox is full; please try again later", LogLevel::kError);
  outcome.log = "refused 507: " + why;
  return outcome;
}

bool FullError(int number) { return number == ENOSPC || number == EDQUOT; }

}  // namespace

Outcome Store(const Settings& settings, const std::string& record) {
  host::Inbox inbox;
  std::string error;
  if (!inbox.Open(settings.inbox, kSource, error))
    return FullError(inbox.last_error()) ? Full(error) : InternalError(error);

  struct statvfs space {};
  if (::statvfs(settings.inbox.c_str(), &space) == 0) {
    const unsigned long long free_bytes = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
    const bool few_files = space.f_files > 0 && space.f_favail < kMinFreeFiles;
    if (free_bytes < static_cast<unsigned long long>(settings.min_free_mb) * 1024 * 1024 || few_files) {
      return Full("the file system of the inbox " + settings.inbox + " is nearly full (" +
                  std::to_string(free_bytes >> 20) + " MB free, KOVAPPLY_MIN_FREE_MB " +
                  std::to_string(settings.min_free_mb) + (few_files ? ", no files left" : "") + ")");
    }
  }
  const long files = CountFiles(settings.inbox, settings.quota);
  if (files < 0) return InternalError("cannot read the inbox " + settings.inbox + ": " + std::strerror(errno));
  if (files >= settings.quota) {
    return Full("the inbox " + settings.inbox + " holds its quota of " + std::to_string(settings.quota) +
                " files (KOVAPPLY_QUOTA)");
  }

  const int folder = ::open(settings.inbox.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return InternalError("cannot open the inbox " + settings.inbox + ": " + std::strerror(errno));
  MinuteWindow window;
  const bool opened = window.Open(folder, error);
  ::close(folder);
  if (!opened) return InternalError(error + " in " + settings.inbox);
  const std::time_t now = std::time(nullptr);
  long retry_after = 0;
  if (!window.Take(settings.per_minute, now, retry_after, error)) {
    if (!error.empty()) return InternalError(error + " in " + settings.inbox);
    Outcome outcome = Refusal(429, "the group's inbox takes no more applications this minute; please try again in " +
                                       std::to_string(retry_after) + " seconds");
    outcome.response.headers.push_back({"Retry-After", std::to_string(retry_after)});
    outcome.log = "refused 429: " + std::to_string(settings.per_minute) +
                  " applications arrived in the last minute (KOVAPPLY_PER_MINUTE)";
    return outcome;
  }

  std::string name;
  if (!inbox.Deliver(record, name, error)) {
    const int number = inbox.last_error();
    window.GiveBack(now);
    return FullError(number) ? Full(error) : InternalError(error);
  }
  Outcome outcome;
  outcome.response.status = 201;
  outcome.response.text = "201 Created: the application was received by the group";
  outcome.log = "received " + name;
  outcome.level = LogLevel::kInfo;
  return outcome;
}

}  // namespace receiver
