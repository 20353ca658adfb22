// The inbox: the folder where every confirmed application of every call is kept, each
// record a file of its own. A file appears whole or not at all (written unnamed, flushed,
// then linked in under its name), and its name sorts by time and never collides with
// another delivery's: UTC date and time to the millisecond, the word for its source (a
// board's node, "web"; none when there is nothing to say), the process and a counter, as in
// 20261224-073012.123-n3-p4711-1.KOV.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace host {

// The name of a delivered record made at a moment (UTC seconds and milliseconds). source
// is a word of letters and digits made by the program, never anything a caller sent.
std::string InboxFileName(std::time_t seconds, int milliseconds, std::string_view source, long process, int counter);
// A board's node as a source word: "n3"; none for node 0 (the board gave none).
std::string NodeSource(int node);

class Inbox {
 public:
  Inbox() = default;
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;
  ~Inbox();

  // Opens the folder and makes sure a file can be written into it; false with a
  // message. source goes into every name (InboxFileName).
  bool Open(const std::string& path, std::string_view source, std::string& error);
  // Writes one delivery under a new name (given back in name); false with a message.
  bool Deliver(std::string_view bytes, std::string& name, std::string& error);
  const std::string& path() const { return path_; }
  // The system's error number of the last failed Open or Deliver (ENOSPC: the disk is full).
  int last_error() const { return last_error_; }

 private:
  // A file in the folder with no name yet (or, where the file system cannot make one,
  // a hidden name of its own); -1 with a message.
  int CreateUnnamed(std::string& hidden_name, std::string& error);
  // Gives the written file its name; false when the name is taken (EEXIST) or on error.
  bool Link(int fd, const std::string& hidden_name, const std::string& name, int& error_number);

  std::string path_;
  int folder_ = -1;
  bool unnamed_files_ = false;  // the folder's file system makes unnamed files we can link in
  std::string source_;
  int counter_ = 0;
  int last_error_ = 0;
};

}  // namespace host
