// End-to-end test support: runs the headless kovapply binary in a directory.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  int exit_code = -1;
  std::string standard_output;
  std::string standard_error;
};

// Runs kovapply --headless with the given extra arguments in directory (created if needed).
RunResult RunHeadless(const std::vector<std::string>& arguments, const std::string& directory);
// Runs kovapply with exactly these arguments (no --headless added), standard input empty.
RunResult RunKovapply(const std::vector<std::string>& arguments, const std::string& directory);
std::string ReadFileText(const std::string& path);
// True when the save's temporary file (APPLY.$00 to APPLY.$FF) is in directory.
bool HasTemporarySaveFile(const std::string& directory);
// A fresh empty directory under the test's temporary folder.
std::string MakeTempDirectory(const std::string& name);

}  // namespace testing_support
