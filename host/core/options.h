// The host's command line: options begin with "--" and are taken off before the
// program sees what remains.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class FrontEndKind { kAuto, kHeadless, kWindow, kTerminal };

struct HostOptions {
  FrontEndKind front_end = FrontEndKind::kAuto;
  std::string key_script;
  std::string key_script_path;  // --keys-file: the script is read from there
  bool has_key_script = false;
  std::string dump_text_path;
  std::string dump_attributes_path;
  std::string screenshot_path;
  std::string wav_path;
  std::string opl_emulator;
  int64_t max_frames = 100000;
  bool cp437_output = false;
  bool no_blink = false;
  // Calls: a caller of a board (--door) or over the net (--telnet), and the inbox where
  // every confirmed application is kept (any run given one works as a call).
  bool telnet = false;
  std::string door_path;
  std::string inbox_path;
  int64_t time_limit_seconds = 0;   // 0: none
  int64_t idle_limit_seconds = -1;  // -1: the default (10 minutes in a call, none elsewhere); 0: none
  bool no_sound = false;
  std::string scaling;  // --scaling: the window's look at the start, by name (empty: sharp)
  int64_t baud = 0;  // terminal output paced to this many bits a second; 0: as fast as it goes
  std::string connect_address;  // --connect HOST:PORT: the caller is on a connection made there
  int64_t node = 0;             // --node: the board's node, over what the dropfile says; 0: none given
  std::string log_path;         // --log: the board's log of the call, appended to
  int64_t colours = 0;          // --colours: 16, 256 or kTrueColours; 0: as the terminal says
  // Set from the dropfile or the connection:
  int caller_fd = -1;        // the caller's socket (a door's, inherited, or --connect's); -1: standard I/O
  bool door_caller = false;  // a door's caller, at a client far away, not at this machine's terminal
  bool show_help = false;
  bool show_version = false;
  std::vector<std::string> program_arguments;  // what the program sees
};

// Parses argv; on a bad option returns false with a message (exit code 2).
bool ParseCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error);
// A call (a door or telnet): where the program must run as one.
inline bool IsCall(const HostOptions& options) {
  return options.telnet || !options.door_path.empty() || !options.connect_address.empty();
}
// --colours 24bit.
constexpr int64_t kTrueColours = 1 << 24;
// Works in a call directory and delivers into an inbox.
inline bool KeepsApplications(const HostOptions& options) { return IsCall(options) || !options.inbox_path.empty(); }
// --connect's HOST:PORT: a numeric IPv4 address, an IPv6 one in brackets, or localhost
// (127.0.0.1), and a port from 1 to 65535. Nothing is looked up, so only the command line
// says where a call connects.
bool ParseAddress(std::string_view text, std::string& host, int& port);
constexpr int64_t kDefaultIdleLimitSeconds = 10 * 60;
// The idle limit in force: the option's, else 10 minutes in a call.
int64_t IdleLimitSeconds(const HostOptions& options);
std::string HelpText();
std::string VersionText();

}  // namespace host
