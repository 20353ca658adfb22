// How long a call may last and how long it may go without a key (the dropfile's time
// left, --time-limit, --idle-limit): checked by the front end at each frame, on its own
// clock (the wall clock, or virtual time headless). A call that reaches one ends as a
// hang-up does, with a line for the board's log.
#pragma once
#include <cstdint>
#include <string>

namespace host {

class CallLimits {
 public:
  // Limits in seconds, 0 for none; now in microseconds on the front end's clock.
  void Start(int64_t time_limit_seconds, int64_t idle_limit_seconds, int64_t now_us) {
    time_limit_us_ = time_limit_seconds * 1000000;
    idle_limit_us_ = idle_limit_seconds * 1000000;
    started_us_ = last_key_us_ = now_us;
  }
  void KeyArrived(int64_t now_us) { last_key_us_ = now_us; }
  // Empty while the call may go on; once a limit is reached, the log line that says so
  // (only once).
  std::string Check(int64_t now_us);
  // Once a limit is reached, the line that tells the caller why the call ends.
  const std::string& caller_words() const { return caller_words_; }

 private:
  int64_t time_limit_us_ = 0, idle_limit_us_ = 0;
  int64_t started_us_ = 0, last_key_us_ = 0;
  bool reached_ = false;
  std::string caller_words_;
};

}  // namespace host
