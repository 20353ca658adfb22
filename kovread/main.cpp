// kovread: shows the applications in APPLY.KOV files, as text, JSON or CSV, or checks them;
// or follows an inbox, showing each one as it arrives.
#include <cstdio>
#include <string>
#include <vector>

#include "kovread/command_line.h"
#include "kovread/follow.h"
#include "kovread/read_files.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  kovread::Options options;
  std::string error;
  if (!kovread::ParseCommandLine(arguments, options, error)) {
    std::fprintf(stderr, "kovread: %s\n", error.c_str());
    return 2;
  }
  if (options.show_help) {
    std::fputs(kovread::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.show_version) {
    std::fputs(kovread::VersionText().c_str(), stdout);
    return 0;
  }
  if (options.follow) return kovread::Follow(options, stdout, stderr);
  return kovread::ReadFiles(options, stdout, stderr);
}
