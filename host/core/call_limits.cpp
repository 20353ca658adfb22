#include "host/core/call_limits.h"

#include "device/machine.h"

namespace host {

namespace {

std::string Duration(int64_t us) {
  const int64_t seconds = us / 1000000;
  if (seconds % 60 != 0) return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  const int64_t minutes = seconds / 60;
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

}  // namespace

std::string CallLimits::Check(int64_t now_us) {
  if (reached_) return {};
  // A key held down types on by itself (the keyboard's repeats): somebody is there.
  if (device::pc.keyboard.repeating) last_key_us_ = now_us;
  if (time_limit_us_ > 0 && now_us - started_us_ >= time_limit_us_) {
    reached_ = true;
    caller_words_ = "Sorry, your time is up (" + Duration(time_limit_us_) + "): the KOV application ends.";
    return "time is up (" + Duration(time_limit_us_) + "): the call ends";
  }
  if (idle_limit_us_ > 0 && now_us - last_key_us_ >= idle_limit_us_) {
    reached_ = true;
    caller_words_ = "Sorry, no key for " + Duration(idle_limit_us_) + ": the KOV application ends.";
    return "no key for " + Duration(idle_limit_us_) + ": the call ends";
  }
  return {};
}

}  // namespace host
