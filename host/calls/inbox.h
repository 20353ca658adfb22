// The inbox: the folder where every confirmed application of every call is kept, each
// record a file of its own. A file appears whole or not at all (written unnamed, flushed,
// then linked in under its name), and its name sorts by time and never collides with
// another call's: UTC date and time to the millisecond, the node (when the board gives
// one), the process and a counter, as in 20261224-073012.123-n3-p4711-1.KOV.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace host {

// The name of a delivered record made at a moment (UTC seconds and milliseconds).
std::string InboxFileName(std::time_t seconds, int milliseconds, int node, long process, int counter);

class Inbox {
 public:
  Inbox() = default;
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;
  ~Inbox();

  // Opens the folder and makes sure a file can be written into it; false with a
  // message. node 0: the board gave none.
  bool Open(const std::string& path, int node, std::string& error);
  // Writes one delivery under a new name (given back in name); false with a message.
  bool Deliver(std::string_view bytes, std::string& name, std::string& error);
  const std::string& path() const { return path_; }

 private:
  // A file in the folder with no name yet (or, where the file system cannot make one,
  // a hidden name of its own); -1 with a message.
  int CreateUnnamed(std::string& hidden_name, std::string& error);
  // Gives the written file its name; false when the name is taken (EEXIST) or on error.
  bool Link(int fd, const std::string& hidden_name, const std::string& name, int& error_number);

  std::string path_;
  int folder_ = -1;
  bool unnamed_files_ = false;  // the folder's file system makes unnamed files we can link in
  int node_ = 0;
  int counter_ = 0;
};

}  // namespace host
