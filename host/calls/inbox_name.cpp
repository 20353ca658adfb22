// The names of the inbox's files, the same on every system.
#include <chrono>
#include <cstdio>

#include "host/calls/inbox.h"

namespace host {

std::string NodeSource(int node) { return node > 0 ? std::string("n").append(std::to_string(node)) : std::string(); }

std::string InboxFileName(std::time_t seconds, int milliseconds, std::string_view source, long process, int counter) {
  using namespace std::chrono;
  const sys_seconds moment{std::chrono::seconds(seconds)};
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{moment - day};
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02u-%02d%02d%02d.%03d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), milliseconds);
  std::string name = stamp;
  if (!source.empty()) (name += '-') += source;
  name += "-p" + std::to_string(process) + "-" + std::to_string(counter) + ".KOV";
  return name;
}

}  // namespace host
