// The inbox: every delivery a whole file of its own, under a name that sorts by time and
// never collides, with nothing else left in the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/calls/inbox.h"
#include "tests/support/run_headless.h"

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Inbox, NamesSortByTime) {
  // UTC seconds and milliseconds, in the order they happened; node and process differ.
  const struct {
    std::time_t seconds;
    int ms, node;
    long process;
  } moments[] = {
      {946684799, 999, 9, 99999},  // 1999-12-31 23:59:59.999
      {946684800, 0, 0, 1},        // 2000-01-01 00:00:00.000
      {946684800, 1, 12, 7},
      {946684801, 0, 1, 3},
      {1798070400, 5, 3, 4711},  // 2026-12-24
  };
  std::vector<std::string> names;
  for (const auto& m : moments) names.push_back(host::InboxFileName(m.seconds, m.ms, host::NodeSource(m.node), m.process, 1));
  EXPECT_EQ(names.front(), "19991231-235959.999-n9-p99999-1.KOV");
  EXPECT_EQ(names[1], "20000101-000000.000-p1-1.KOV") << "no node given: none named";
  EXPECT_EQ(names.back(), "20261224-000000.005-n3-p4711-1.KOV");
  EXPECT_EQ(host::InboxFileName(1798070400, 5, "web", 4711, 2), "20261224-000000.005-web-p4711-2.KOV");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(Inbox, EachDeliveryIsAWholeFileOfItsOwn) {
  const std::string dir = testing_support::MakeTempDirectory("inbox");
  // Two nodes in one process at the same moment: the same process number, the same
  // millisecond and the same counter at first, so only the check for a taken name
  // keeps them apart.
  host::Inbox node1, node2;
  std::string error;
  ASSERT_TRUE(node1.Open(dir, "", error)) << error;
  ASSERT_TRUE(node2.Open(dir, "", error)) << error;
  EXPECT_TRUE(Names(dir).empty()) << "opening leaves nothing behind";
  std::vector<std::string> given;
  for (int i = 0; i < 20; ++i) {
    std::string name;
    const std::string record(522, static_cast<char>('a' + i));
    ASSERT_TRUE((i % 2 ? node2 : node1).Deliver(record, name, error)) << error;
    given.push_back(name);
  }
  const std::vector<std::string> names = Names(dir);
  ASSERT_EQ(names.size(), 20u) << "none replaced another";
  for (int i = 0; i < 20; ++i) {
    const std::string path = dir + "/" + given[static_cast<size_t>(i)];
    EXPECT_EQ(testing_support::ReadFileText(path), std::string(522, static_cast<char>('a' + i))) << path;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0007, 0u) << "an application is not for everyone to read";
  }
}

TEST(Inbox, AFolderThatCannotTakeADeliveryIsRefusedAtOnce) {
  const std::string dir = testing_support::MakeTempDirectory("inbox_refused");
  std::ofstream(dir + "/file") << "x";
  for (const std::string& path : {dir + "/missing", dir + "/file"}) {
    host::Inbox inbox;
    std::string error;
    EXPECT_FALSE(inbox.Open(path, "", error)) << path;
    EXPECT_NE(error.find("cannot open the inbox " + path), std::string::npos) << error;
  }
}

}  // namespace
