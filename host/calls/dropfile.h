// The dropfile a BBS writes for a door: DOOR32.SYS (with the caller's socket), and the
// older DOOR.SYS and DORINFO1.DEF (the caller on standard input and output). Every field
// is outside input: numbers are parsed with bounds, names are kept as short printable
// text for the board's log, and nothing in the file is ever taken as a path or a command.
#pragma once
#include <string>
#include <string_view>

namespace host {

enum class DropfileKind { kDoor32, kDoorSys, kDorinfo };
// How the caller is connected: at the board's own console, on a serial port (which we
// cannot drive), by telnet on a socket handed to us, or on standard input and output.
enum class CallLine { kLocal, kSerial, kSocket, kStandardIo };

struct Dropfile {
  DropfileKind kind = DropfileKind::kDoor32;
  CallLine line = CallLine::kLocal;
  int socket_handle = -1;   // kSocket: the caller's telnet socket, inherited
  std::string handle;       // the caller's alias, printable ASCII, at most kMaxName
  std::string real_name;
  int seconds_left = -1;    // -1: the file does not say
  bool ascii_only = false;  // the caller's client shows no ANSI
  int node = 0;             // 0: the file does not say
};

constexpr size_t kMaxName = 40;
constexpr size_t kMaxDropfileBytes = 16 * 1024;

// The kind a file's name gives (DOOR32.SYS, DOOR.SYS, DORINFO*.DEF, any case); for
// another name, the kind its first line shows. False when neither tells.
bool DropfileKindOf(std::string_view file_name, std::string_view text, DropfileKind& kind);

// Parses a dropfile's text. False with a message that names the line when a field the
// call needs is missing or cannot be right.
bool ParseDropfile(std::string_view file_name, std::string_view text, Dropfile& dropfile, std::string& error);

// Reads and parses the dropfile at path (the board's, given on the command line).
bool ReadDropfile(const std::string& path, Dropfile& dropfile, std::string& error);
// The system's read of it: up to most bytes of the plain file at path into text. False with
// a message where it is no plain file or cannot be read (dropfile_read.cpp,
// dropfile_read_windows.cpp).
bool ReadDropfileText(const std::string& path, size_t most, std::string& text, std::string& error);

// The caller's time left as the board's log says it: whole minutes, the seconds under one.
std::string TimeLeftText(int seconds_left);

}  // namespace host
