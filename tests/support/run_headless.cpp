#include "tests/support/run_headless.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

std::string ReadFileText(const std::string& path) { return Slurp(path); }

bool HasTemporarySaveFile(const std::string& directory) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 9 && name.rfind("APPLY.$", 0) == 0) return true;
  }
  return false;
}

namespace {
// Every directory a test made goes when the test program ends.
std::vector<std::filesystem::path>& MadeDirectories() {
  static std::vector<std::filesystem::path> made;
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ignored;
      for (const auto& dir : MadeDirectories()) {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir, ignored);
      }
    });
    return true;
  }();
  (void)cleanup;
  return made;
}
}  // namespace

std::string MakeTempDirectory(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("kovapply-test-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  MadeDirectories().push_back(dir);
  return dir.string();
}

RunResult RunHeadless(const std::vector<std::string>& arguments, const std::string& directory) {
  std::vector<std::string> all = {"--headless"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunKovapply(all, directory);
}

RunResult RunKovapply(const std::vector<std::string>& arguments, const std::string& directory) {
  // The output goes beside the run's directory, not into it: a test may fill that disk.
  static int runs = 0;
  const std::string stem = (std::filesystem::temp_directory_path() /
                            ("kovapply-out-" + std::to_string(getpid()) + "-" + std::to_string(++runs)))
                               .string();
  const std::string out_path = stem + ".stdout", err_path = stem + ".stderr";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr) ||
        !freopen("/dev/null", "r", stdin))
      _exit(127);
    std::vector<const char*> argv = {KOVAPPLY_BINARY};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    execv(KOVAPPLY_BINARY, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  RunResult result;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child)
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.standard_output = Slurp(out_path);
  result.standard_error = Slurp(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

}  // namespace testing_support
