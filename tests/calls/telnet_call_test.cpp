// kovapply behind systemd's socket activation, each connection a process of its own,
// called by Debian's telnet client in tmux: the menu, the whole form typed with Enter as
// the client sends it, the record in the inbox; a call that only negotiates stays on the
// menu; two calls at once each keep their own application.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/form/form_run.h"
#include "tests/support/run_headless.h"

namespace {

using std::chrono::milliseconds;

bool Have(const char* tool) {
  const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

// systemd-socket-activate listening on a free port of 127.0.0.1 with kovapply --telnet.
struct Listener {
  std::string dir, inbox, tmp, log;
  int port = 0;
  pid_t pid = -1;
  explicit Listener(const std::string& name) {
    dir = testing_support::MakeTempDirectory(name);
    inbox = dir + "/inbox";
    tmp = dir + "/tmp";
    log = dir + "/listener.log";
    std::filesystem::create_directories(inbox);
    std::filesystem::create_directories(tmp);
    for (int attempt = 0; attempt < 5 && pid < 0; ++attempt) {
      port = FreePort();
      const std::string address = "127.0.0.1:" + std::to_string(port);
      pid = fork();
      if (pid == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        if (chdir(dir.c_str()) != 0 || !freopen(log.c_str(), "w", stderr)) _exit(127);
        execlp("systemd-socket-activate", "systemd-socket-activate", "--inetd", "-l", address.c_str(), "--accept",
               "--", KOVAPPLY_BINARY, "--telnet", "--inbox", inbox.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int i = 0; i < 200 && testing_support::ReadFileText(log).find("Listening on") == std::string::npos; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
          pid = -1;  // the port was taken meanwhile: another one
          break;
        }
        std::this_thread::sleep_for(milliseconds(10));
      }
    }
  }
  ~Listener() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string Log() const { return testing_support::ReadFileText(log); }
};

// A telnet client in a tmux of its own (a socket per test, so tests run side by side).
struct TelnetClient {
  std::string tmux;
  explicit TelnetClient(const Listener& listener, const std::string& name) {
    tmux = "tmux -L kovapply-" + std::to_string(getpid()) + "-" + name;
    // The pane stays when telnet ends, so its last words can be read.
    Run(tmux + " new-session -d -x 100 -y 30 'telnet 127.0.0.1 " + std::to_string(listener.port) +
        "' \\; set-option remain-on-exit on");
  }
  ~TelnetClient() { Run(tmux + " kill-server 2>/dev/null"); }
  std::string Screen() const { return Run(tmux + " capture-pane -p 2>/dev/null"); }
  bool WaitFor(const std::string& text, milliseconds most) const {
    const auto until = std::chrono::steady_clock::now() + most;
    while (std::chrono::steady_clock::now() < until) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
  }
  // Keys as a person types them: a field, then Enter, a pause after each.
  void Keys(const std::string& keys) const {
    Run(tmux + " send-keys " + keys);
    std::this_thread::sleep_for(milliseconds(250));
  }
  void Line(const std::string& text) const { Keys("-l '" + text + "' \\; send-keys Enter"); }
};

const std::vector<std::string> kFields = {"Zed Kool", "Void Crew", "Alfred", "03-14-77", "12 Nowhere Lane", "1234 AB",
                                          "Nowhere / Oz", "+31-555-0101", "+31-555-010"};

void TypeForm(const TelnetClient& client, const std::string& handle) {
  client.Keys("Enter");
  ASSERT_TRUE(client.WaitFor("Handle:", milliseconds(5000)));
  client.Line(handle);
  for (size_t i = 1; i < kFields.size(); ++i) client.Line(kFields[i]);
  client.Keys("n");
  client.Keys("y");
  for (const char* text : {"KOV, NULL", "Coding in asm", "Because I code fast"}) client.Line(text);
  client.Keys("Y");
  ASSERT_TRUE(client.WaitFor("UPL0AD APPLY.KOV", milliseconds(5000))) << client.Screen();
  client.Keys("x");
}

// The record the same answers give headless.
std::vector<uint8_t> Expected(const std::string& handle) {
  std::string script = form_tests::kOpenForm + form_tests::Line(handle);
  for (size_t i = 1; i < kFields.size(); ++i) script += form_tests::Line(kFields[i]);
  script += "n y " + form_tests::Line("KOV, NULL") + form_tests::Line("Coding in asm") +
            form_tests::Line("Because I code fast") + "Y wait:10 " + form_tests::kCloseNoticeAndQuit;
  const std::string dir = testing_support::MakeTempDirectory("telnet_expected");
  testing_support::RunHeadless({"--keys", script, "--max-frames", "30000"}, dir);
  return form_tests::ReadBytes(dir + "/APPLY.KOV");
}

std::vector<std::string> Kept(const std::string& inbox) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(inbox)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

class TelnetCall : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"telnet", "tmux", "systemd-socket-activate"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh --test installs it)";
  }
};

TEST_F(TelnetCall, ARealClientTypesTheWholeForm) {
  const Listener listener("telnet_form");
  ASSERT_GT(listener.pid, 0) << listener.Log();
  const TelnetClient client(listener, "form");
  ASSERT_TRUE(client.WaitFor("HELP ME!", milliseconds(15000))) << client.Screen() << listener.Log();
  // The negotiation is over; nothing of it acted as a key (IAC WILL SUPPRESS-GO-AHEAD
  // ends in 03h, Ctrl-C): the menu stays.
  std::this_thread::sleep_for(milliseconds(2000));
  ASSERT_TRUE(client.WaitFor("HELP ME!", milliseconds(100))) << client.Screen();
  EXPECT_EQ(listener.Log().find("kovapply:"), std::string::npos) << listener.Log();
  TypeForm(client, "Zed Kool");
  ASSERT_TRUE(client.WaitFor("HELP ME!", milliseconds(5000)));
  const std::vector<std::string> kept = Kept(listener.inbox);
  ASSERT_EQ(kept.size(), 1u) << listener.Log();
  EXPECT_EQ(form_tests::ReadBytes(kept[0]), Expected("Zed Kool"));
  for (int i = 0; i < 4; ++i) client.Keys("Down");
  client.Keys("Enter");
  client.Keys("x");  // the credits wait for a key
  ASSERT_TRUE(client.WaitFor("Connection closed", milliseconds(10000))) << client.Screen();
  EXPECT_EQ(listener.Log().find("hung up"), std::string::npos) << listener.Log();
}

TEST_F(TelnetCall, TwoCallsAtOnceEachKeepTheirOwn) {
  const Listener listener("telnet_two");
  ASSERT_GT(listener.pid, 0) << listener.Log();
  const TelnetClient first(listener, "first"), second(listener, "second");
  ASSERT_TRUE(first.WaitFor("HELP ME!", milliseconds(15000))) << first.Screen();
  ASSERT_TRUE(second.WaitFor("HELP ME!", milliseconds(15000))) << second.Screen();
  // Field by field in turn, so the two calls are in the form together.
  first.Keys("Enter");
  second.Keys("Enter");
  ASSERT_TRUE(first.WaitFor("Handle:", milliseconds(5000)));
  ASSERT_TRUE(second.WaitFor("Handle:", milliseconds(5000)));
  first.Line("First Caller");
  second.Line("Second Caller");
  for (size_t i = 1; i < kFields.size(); ++i) {
    first.Line(kFields[i]);
    second.Line(kFields[i]);
  }
  for (const TelnetClient* client : {&first, &second}) {
    client->Keys("n");
    client->Keys("y");
  }
  for (const char* text : {"KOV, NULL", "Coding in asm", "Because I code fast"}) {
    first.Line(text);
    second.Line(text);
  }
  first.Keys("Y");
  second.Keys("Y");
  ASSERT_TRUE(first.WaitFor("UPL0AD APPLY.KOV", milliseconds(5000))) << first.Screen();
  ASSERT_TRUE(second.WaitFor("UPL0AD APPLY.KOV", milliseconds(5000))) << second.Screen();
  first.Keys("x");
  second.Keys("x");
  ASSERT_TRUE(first.WaitFor("HELP ME!", milliseconds(5000)));
  ASSERT_TRUE(second.WaitFor("HELP ME!", milliseconds(5000)));
  const std::vector<std::string> kept = Kept(listener.inbox);
  ASSERT_EQ(kept.size(), 2u) << listener.Log();
  std::vector<std::vector<uint8_t>> records = {form_tests::ReadBytes(kept[0]), form_tests::ReadBytes(kept[1])};
  if (form_tests::TextAt(records[0], "Handle") != "First Caller") std::swap(records[0], records[1]);
  EXPECT_EQ(records[0], Expected("First Caller"));
  EXPECT_EQ(records[1], Expected("Second Caller"));
}

}  // namespace
