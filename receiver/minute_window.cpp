#include "receiver/minute_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace receiver {

namespace {

constexpr int kSeconds = 60;

// One slot a second of the minute (the second modulo 60): which second it counts, and how
// many arrived in it.
struct Slot {
  int64_t second = 0;
  int64_t count = 0;
};
using Slots = std::array<Slot, kSeconds>;

bool Counts(const Slot& slot, std::time_t now) {
  return slot.count > 0 && slot.second <= now && now - slot.second < kSeconds;
}

class Locked {
 public:
  explicit Locked(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~Locked() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

bool ReadSlots(int fd, Slots& slots) {
  slots = {};
  const ssize_t n = ::pread(fd, slots.data(), sizeof slots, 0);
  if (n < 0) return false;
  // A shorter file (a new one) counts nothing past its end.
  std::memset(reinterpret_cast<char*>(slots.data()) + n, 0, sizeof slots - static_cast<size_t>(n));
  return true;
}

bool WriteSlots(int fd, const Slots& slots) {
  return ::pwrite(fd, slots.data(), sizeof slots, 0) == static_cast<ssize_t>(sizeof slots);
}

}  // namespace

MinuteWindow::~MinuteWindow() {
  if (fd_ >= 0) ::close(fd_);
}

bool MinuteWindow::Open(int folder, std::string& error) {
  fd_ = ::openat(folder, kFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error = std::string("cannot open the inbox's ") + kFileName + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool MinuteWindow::Take(long cap, std::time_t now, long& retry_after, std::string& error) {
  error.clear();
  retry_after = 0;
  const Locked lock(fd_);
  Slots slots;
  if (!ReadSlots(fd_, slots)) {
    error = std::string("cannot read the inbox's ") + kFileName + ": " + std::strerror(errno);
    return false;
  }
  int64_t arrived = 0;
  retry_after = kSeconds;
  for (const Slot& slot : slots) {
    if (!Counts(slot, now)) continue;
    arrived += slot.count;
    retry_after = std::min<long>(retry_after, static_cast<long>(slot.second + kSeconds - now));
  }
  if (arrived >= cap) return false;
  Slot& slot = slots[static_cast<size_t>(now % kSeconds)];
  if (slot.second != now) slot = {now, 0};
  ++slot.count;
  if (!WriteSlots(fd_, slots)) {
    error = std::string("cannot write the inbox's ") + kFileName + ": " + std::strerror(errno);
    return false;
  }
  retry_after = 0;
  return true;
}

void MinuteWindow::GiveBack(std::time_t now) {
  const Locked lock(fd_);
  Slots slots;
  if (!ReadSlots(fd_, slots)) return;
  Slot& slot = slots[static_cast<size_t>(now % kSeconds)];
  if (slot.second != now || slot.count <= 0) return;
  --slot.count;
  WriteSlots(fd_, slots);
}

}  // namespace receiver
