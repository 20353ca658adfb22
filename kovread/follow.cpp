#include "kovread/follow.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "form/application_record.h"
#include "kovread/read_files.h"
#include "kovread/record_text.h"

namespace kovread {

namespace {

// A file as it was when it was last shown (or found at the start): a file written again
// is shown again, the same file named twice is not.
struct Seen {
  off_t size = 0;
  timespec modified{};
  bool operator==(const Seen& other) const {
    return size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

// The visible regular file name in folder, or false (what a run over the folder reads:
// no hidden file, subfolder, FIFO or symbolic link).
bool Look(int folder, const char* name, Seen& seen) {
  if (name[0] == '.') return false;  // hidden files, and a delivery still being written
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return false;
  seen = {info.st_size, info.st_mtim};
  return true;
}

}  // namespace

int Follow(const Options& options, std::FILE* out, std::FILE* err) {
  const std::string& path = options.files.front();
  const std::string shown = PrintableName(path);
  const auto fail = [&](const std::string& why) {
    std::fprintf(err, "kovread: %s: cannot follow: %s\n", shown.c_str(), why.c_str());
    return 2;
  };
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0) return fail(std::strerror(errno));
  // Arrivals: a name linked in (the inbox's way), a file moved in, a file written in place
  // and closed. A file moved out or removed is forgotten, so it is new if it comes back.
  constexpr uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  if (::inotify_add_watch(watch, path.c_str(), kEvents) < 0) return fail(std::strerror(errno));
  DIR* entries = ::opendir(path.c_str());
  if (!entries) return fail(std::strerror(errno));
  const int folder = ::dirfd(entries);
  const std::string prefix = path.back() == '/' ? path : path + "/";

  std::map<std::string, Seen> seen;
  const auto note_all = [&]() {
    ::rewinddir(entries);
    std::map<std::string, Seen> now;
    while (const dirent* entry = ::readdir(entries)) {
      Seen file;
      if (Look(folder, entry->d_name, file)) now[entry->d_name] = file;
    }
    return now;
  };
  seen = note_all();  // what is there at the start is not new

  RecordPrinter printer(options, out, err);
  if (!printer.Flush()) return 2;  // the CSV header at once
  // Shows a file that is new or changed since it was shown; a file that was only just
  // created (and may still be being written) waits for its close unless it is whole.
  const auto arrived = [&](const std::string& name, bool only_if_whole) {
    Seen file;
    if (!Look(folder, name.c_str(), file)) return true;
    if (only_if_whole && (file.size == 0 || file.size % form::kApplicationRecordSize != 0)) return true;
    const auto known = seen.find(name);
    if (known != seen.end() && known->second == file) return true;
    seen[name] = file;
    printer.ReadFile(prefix + name);
    return printer.Flush();
  };

  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t length = ::read(watch, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) return fail(length < 0 ? std::strerror(errno) : "no more events");
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) return fail("the folder was removed or moved");
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were lost: whatever is there now and was not shown is shown.
        for (const auto& [name, file] : note_all())
          if (!arrived(name, false)) return 2;
        continue;
      }
      if (event->len == 0) continue;
      const std::string name = event->name;
      if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
        seen.erase(name);
      } else if (!arrived(name, (event->mask & IN_CREATE) != 0)) {
        return 2;
      }
    }
  }
}

}  // namespace kovread
