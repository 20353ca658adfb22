// kovread's command line.
#pragma once
#include <string>
#include <vector>

namespace kovread {

enum class OutputMode { kPlain, kJson, kCsv, kCheck };

struct Options {
  OutputMode mode = OutputMode::kPlain;
  bool show_help = false;
  bool show_version = false;
  std::vector<std::string> files;
};

// False with error set for a command line that cannot be run.
bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options, std::string& error);
std::string HelpText();
std::string VersionText();

}  // namespace kovread
