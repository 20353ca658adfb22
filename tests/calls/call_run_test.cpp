// A call run headless with an inbox: it works in a private directory of its own, every
// confirmed record lands in the inbox whole, nothing is delivered for a call that never
// confirmed, the directory goes at the end, and the limits end the call on time.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/form/form_run.h"
#include "tests/support/run_headless.h"

namespace {

using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;
using testing_support::RunHeadless;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Call directories left in a temporary directory.
std::vector<std::string> CallDirectories(const std::string& tmp) {
  std::vector<std::string> left;
  for (const std::string& name : Entries(tmp))
    if (name.rfind("kovapply-call-", 0) == 0) left.push_back(name);
  return left;
}

// A board's node directory with an APPLY.KOV of an earlier applicant, an inbox, and a
// temporary directory of its own (so that no call directory can hide among others').
struct Node {
  std::string dir, inbox, tmp;
  std::string old_record;
  explicit Node(const std::string& name) {
    dir = MakeTempDirectory(name);
    inbox = dir + "/inbox";
    tmp = dir + "/tmp";
    std::filesystem::create_directories(inbox);
    std::filesystem::create_directories(tmp);
    const std::vector<uint8_t> record = form_tests::MakeRecord({{"Handle", "Earlier Guy"}});
    old_record.assign(record.begin(), record.end());
    form_tests::WriteBytes(dir + "/APPLY.KOV", record);
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  testing_support::RunResult Run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--inbox", inbox});
    return RunHeadless(arguments, dir);
  }
};

TEST(CallRun, EveryConfirmedApplicationIsKeptWhole) {
  const Node node("call_kept");
  form_tests::Pass first, second;
  first.personal[0] = "First Caller";
  second.personal[0] = "Second Try";
  second.sysop_keys = {"n"};
  const std::string script = form_tests::kOpenForm + form_tests::PassScript(first) + "wait:10 x wait:20 Enter wait:10 " +
                             form_tests::PassScript(second) + "wait:10 " + form_tests::kCloseNoticeAndQuit;
  const auto result = node.Run({"--keys", script, "--max-frames", "40000"});
  ASSERT_EQ(result.exit_code, 0) << result.standard_error;
  const std::vector<std::string> kept = Entries(node.inbox);
  ASSERT_EQ(kept.size(), 2u) << result.standard_error;
  const std::vector<uint8_t> one = form_tests::ReadBytes(node.inbox + "/" + kept[0]);
  const std::vector<uint8_t> two = form_tests::ReadBytes(node.inbox + "/" + kept[1]);
  EXPECT_EQ(form_tests::TextAt(one, "Handle"), "First Caller") << "the earlier applicant's record was not loaded";
  EXPECT_EQ(form_tests::TextAt(two, "Handle"), "Second Try");
  // The second record byte for byte as the program saves it outside a call.
  const std::string plain = MakeTempDirectory("call_kept_plain");
  ASSERT_EQ(RunHeadless({"--keys", script, "--max-frames", "40000"}, plain).exit_code, 0);
  EXPECT_EQ(two, form_tests::ReadBytes(plain + "/APPLY.KOV"));
  EXPECT_EQ(ReadFileText(node.dir + "/APPLY.KOV"), node.old_record) << "the node's own file is left alone";
  EXPECT_EQ(Entries(node.dir), (std::vector<std::string>{"APPLY.KOV", "inbox", "tmp"}));
  EXPECT_TRUE(CallDirectories(node.tmp).empty()) << "the call's directory is gone";
  EXPECT_NE(result.standard_error.find("kovapply: application kept as " + node.inbox + "/" + kept[0]),
            std::string::npos)
      << result.standard_error;
}

TEST(CallRun, NothingIsKeptOfACallThatNeverConfirmed) {
  const struct {
    const char* name;
    std::string keys;
    int exit_code;
  } cases[] = {
      {"left by the menu", "wait:60 Down Down Down Down Enter", 0},
      {"Ctrl-Break in the form", form_tests::kOpenForm + "\"Zed\" Enter Ctrl-Break", 255},
      {"answered no at the end, then Ctrl-Break", form_tests::kOpenForm + [] {
         form_tests::Pass pass;
         pass.confirm_key = "n";
         return form_tests::PassScript(pass);
       }() + "wait:20 Ctrl-Break", 255},
  };
  for (const auto& c : cases) {
    const Node node(std::string("call_none_") + std::to_string(c.exit_code));
    const auto result = node.Run({"--keys", c.keys, "--max-frames", "20000"});
    EXPECT_EQ(result.exit_code, c.exit_code) << c.name << ": " << result.standard_error;
    EXPECT_TRUE(Entries(node.inbox).empty()) << c.name;
    EXPECT_TRUE(CallDirectories(node.tmp).empty()) << c.name;
  }
}

// The limits count in virtual time headless. The last key of "wait:60 Enter wait:10
// "abc"" goes down at frame 82; 2 seconds are 140.2 frames at 70.09 Hz.
TEST(CallRun, LimitsEndTheCallWithinASecond) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    int64_t due_frame;
    const char* line;
  } cases[] = {
      {"idle in the form", {"--idle-limit", "2s", "--keys", "wait:60 Enter wait:10 \"abc\""}, 82 + 141,
       "kovapply: no key for 2 seconds: the call ends\n"},
      // A key held down from frame 74 to 474 repeats all that time: no idle until it is let go.
      {"a held key is no idle", {"--idle-limit", "2s", "--keys", "wait:60 Enter wait:10 hold:a:400"}, 474 + 141,
       "kovapply: no key for 2 seconds: the call ends\n"},
      {"time in the menu", {"--time-limit", "3s"}, 211, "kovapply: time is up (3 seconds): the call ends\n"},
      {"time in the roster, which does not look for Ctrl-Break",
       {"--time-limit", "4s", "--keys", "wait:60 Down Down Enter"}, 281, "time is up (4 seconds)"},
  };
  for (const auto& c : cases) {
    for (const bool in_time : {false, true}) {
      const Node node("call_limit");
      std::vector<std::string> arguments = c.options;
      const int64_t frames = in_time ? c.due_frame + 70 : c.due_frame - 3;
      arguments.insert(arguments.end(), {"--max-frames", std::to_string(frames)});
      const auto result = node.Run(arguments);
      if (in_time) {
        EXPECT_EQ(result.exit_code, 255) << c.name << ": ended within a second of its time";
        EXPECT_NE(result.standard_error.find(c.line), std::string::npos) << c.name << ": " << result.standard_error;
      } else {
        EXPECT_EQ(result.exit_code, 124) << c.name << ": not before its time";
      }
      EXPECT_TRUE(CallDirectories(node.tmp).empty()) << c.name;
    }
  }
}

TEST(CallRun, AnInboxThatCannotTakeARecordStopsTheRunBeforeItStarts) {
  const Node node("call_no_inbox");
  const auto result = RunHeadless({"--inbox", node.dir + "/missing", "--max-frames", "10"}, node.dir);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.standard_error.find("kovapply: cannot open the inbox " + node.dir + "/missing"), std::string::npos)
      << result.standard_error;
  EXPECT_TRUE(CallDirectories(node.tmp).empty());
}

// An inbox on a full disk: the record the applicant confirmed is not lost (the call's
// directory stays, record and all), the log says where, and the run does not end as if
// all went well, however it ends: through the menu, or by Ctrl-Break (a hang-up's and a
// limit's way) right after the notice.
TEST(CallRun, ARecordTheInboxCannotTakeIsLeftAndTheRunSaysSo) {
  const std::string form = form_tests::FormScript({form_tests::Pass{}});
  const std::string after_the_notice = form.substr(0, form.rfind(form_tests::kCloseNoticeAndQuit)) + "x wait:10 Ctrl-Break";
  for (const std::string& script : {form, after_the_notice}) {
    const Node node("call_full");
    if (mount("kovinbox", node.inbox.c_str(), "tmpfs", 0, "size=8k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    {
      std::ofstream filler(node.inbox + "/.filler", std::ios::binary);
      const std::string block(512, 'x');
      for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
    }
    const auto result = node.Run({"--keys", script, "--max-frames", "20000"});
    const std::vector<std::string> kept = Entries(node.inbox);
    umount(node.inbox.c_str());
    EXPECT_EQ(result.exit_code, 74) << result.standard_error;
    EXPECT_EQ(kept, std::vector<std::string>{".filler"});
    EXPECT_NE(result.standard_error.find("kovapply: the application could not be kept: cannot write a record in the "
                                         "inbox " + node.inbox + ": No space left on device"),
              std::string::npos)
        << result.standard_error;
    const std::vector<std::string> left = CallDirectories(node.tmp);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(result.standard_error.find("kovapply: the call's files are left in " + node.tmp + "/" + left[0]),
              std::string::npos)
        << result.standard_error;
    const std::vector<uint8_t> record = form_tests::ReadBytes(node.tmp + "/" + left[0] + "/APPLY.KOV");
    EXPECT_EQ(form_tests::TextAt(record, "Handle"), "Zed Kool");
    std::filesystem::remove_all(node.tmp + "/" + left[0]);
  }
}

}  // namespace
