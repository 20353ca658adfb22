// kovread --follow over a real folder: what is there at the start is not shown; a record
// linked in (the inbox's way), a file moved in and a file written in place in pieces are
// each shown once, whole, in the order they came; hidden files, symbolic links and
// subfolders are not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string FormRecord(const std::string& handle) {
  std::ifstream in(std::string(KOVREAD_FIXTURES) + "/form.kov", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string record = bytes.str();
  record.replace(40, 26, std::string(26, '\0'));
  record[40] = static_cast<char>(handle.size());
  record.replace(41, handle.size(), handle);
  return record;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// kovread --follow running with its standard output on a pipe.
class Follower {
 public:
  explicit Follower(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    child_ = fork();
    if (child_ == 0) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      close(pipe_ends[0]);
      std::vector<const char*> argv = {KOVREAD_BINARY};
      for (const std::string& argument : arguments) argv.push_back(argument.c_str());
      argv.push_back(nullptr);
      execv(argv[0], const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(pipe_ends[1]);
    out_ = pipe_ends[0];
  }
  ~Follower() {
    kill(child_, SIGINT);
    int status = 0;
    waitpid(child_, &status, 0);
    close(out_);
  }
  // The output so far, once it holds text (or the time has passed).
  const std::string& WaitFor(const std::string& text, std::chrono::milliseconds time = std::chrono::seconds(10)) {
    const auto give_up = std::chrono::steady_clock::now() + time;
    while (output_.find(text) == std::string::npos && std::chrono::steady_clock::now() < give_up) {
      pollfd ready{out_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<size_t>(n));
    }
    return output_;
  }

 private:
  pid_t child_ = -1;
  int out_ = -1;
  std::string output_;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(KovreadFollow, ShowsEachArrivalOnceWholeAndNothingElse) {
  const fs::path dir = fs::temp_directory_path() / ("kovread-follow-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "inbox");
  const fs::path inbox = dir / "inbox";
  Write(inbox / "old.KOV", FormRecord("Before"));

  Follower follower({"--json", "--follow", inbox.string()});
  // Ready once a record linked in shows (what came before its watch is not new).
  std::string output;
  for (int i = 0; output.find("Ready") == std::string::npos && i < 50; ++i) {
    Write(dir / "ready", FormRecord("Ready"));
    fs::create_hard_link(dir / "ready", inbox / ("ready-" + std::to_string(i) + ".KOV"));
    fs::remove(dir / "ready");
    output = follower.WaitFor("Ready", std::chrono::milliseconds(200));
  }
  ASSERT_NE(output.find("Ready"), std::string::npos) << "kovread --follow showed nothing";

  // Linked in whole, as the inbox delivers; moved in; written in place in two pieces.
  Write(dir / "linked", FormRecord("Linked"));
  fs::create_hard_link(dir / "linked", inbox / "linked.KOV");
  Write(dir / "moved", FormRecord("Moved") + FormRecord("Moved2"));
  fs::rename(dir / "moved", inbox / "moved.KOV");
  {
    const std::string record = FormRecord("Pieces");
    const int fd = open((inbox / "pieces.KOV").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, record.data(), 300), 300);
    usleep(200 * 1000);
    ASSERT_EQ(write(fd, record.data() + 300, record.size() - 300), static_cast<ssize_t>(record.size() - 300));
    close(fd);
  }
  Write(inbox / ".hidden", FormRecord("Hidden"));
  fs::create_symlink(dir / "linked", inbox / "symlink.KOV");
  fs::create_directories(inbox / "sub");
  Write(inbox / "sub" / "inner.KOV", FormRecord("Inner"));
  Write(dir / "last", FormRecord("Last"));
  fs::create_hard_link(dir / "last", inbox / "last.KOV");
  output = follower.WaitFor("\"Last\"");

  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  std::vector<std::string> handles;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.front(), '{') << line;
    const size_t at = line.find("\"Handle\":\"");
    ASSERT_NE(at, std::string::npos) << line;
    handles.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
  }
  ASSERT_FALSE(handles.empty());
  handles.erase(handles.begin(), handles.begin() + static_cast<long>(Count(output, "\"Ready\"")));
  EXPECT_EQ(handles, (std::vector<std::string>{"Linked", "Moved", "Moved2", "Pieces", "Last"})) << output;
  EXPECT_EQ(Count(output, "Before"), 0u) << "what was there at the start is not new";
  fs::remove_all(dir);
}

TEST(KovreadFollow, RefusesWhatIsNotOneFolder) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--follow"}, {"--follow", "a", "b"}, {"--follow", "-"}, {"--follow", "/nonexistent"}}) {
    std::string command = std::string(KOVREAD_BINARY);
    for (const std::string& argument : arguments) command += " " + argument;
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << command;
  }
}

}  // namespace
