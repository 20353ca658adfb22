// kovread's command line.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovread {

enum class OutputMode { kPlain, kJson, kCsv, kCheck };

struct Options {
  OutputMode mode = OutputMode::kPlain;
  bool show_help = false;
  bool show_version = false;
  bool follow = false;  // --follow DIR: the applications that arrive in DIR, until interrupted
  std::vector<std::string> files;
};

// kovread's options, a row each: the parser takes them by their rows, --help prints the
// rows, and the manual page is checked against them.
struct OptionRow {
  std::string_view name = {};   // "--json"
  std::string_view alias = {};  // a short name ("-h"), or none
  std::string_view help = {};   // its text in --help; a line break goes on in the same column
  // The flag it sets; without one, the way of output it chooses (one at a time).
  bool Options::*flag = nullptr;
  OutputMode mode = OutputMode::kPlain;
};

std::span<const OptionRow> OptionTable();

// False with error set for a command line that cannot be run.
bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options, std::string& error);
std::string HelpText();
std::string VersionText();

}  // namespace kovread
