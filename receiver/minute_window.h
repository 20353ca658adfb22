// The cap on applications a minute for the whole inbox: a count a second over the last
// 60 seconds, kept in a small hidden file in the inbox, read and written under a lock, so
// every receiver running at once counts the same arrivals.
#pragma once
#include <ctime>
#include <string>

namespace receiver {

class MinuteWindow {
 public:
  MinuteWindow() = default;
  MinuteWindow(const MinuteWindow&) = delete;
  MinuteWindow& operator=(const MinuteWindow&) = delete;
  ~MinuteWindow();

  // Opens (or makes) the window's file in the inbox folder; false with a message.
  bool Open(int folder, std::string& error);
  // Counts one arrival at now unless cap arrived in the 60 seconds before: then false,
  // with the seconds until one more may arrive. error is set (and false given) when the
  // file cannot be used.
  bool Take(long cap, std::time_t now, long& retry_after, std::string& error);
  // Takes back the arrival Take counted at now (its delivery failed).
  void GiveBack(std::time_t now);

  static constexpr const char* kFileName = ".receive-window";

 private:
  int fd_ = -1;
};

}  // namespace receiver
