#include <gtest/gtest.h>

#include "host/options.h"

namespace {

TEST(Options, HostOptionsAreTakenOffTheProgramArguments) {
  const char* argv[] = {"kovapply", "--headless", "x", "--keys", "Enter", "--max-frames=9", "/#"};
  host::HostOptions options;
  std::string error;
  ASSERT_TRUE(host::ParseCommandLine(7, argv, options, error)) << error;
  EXPECT_EQ(options.front_end, host::FrontEndKind::kHeadless);
  EXPECT_EQ(options.key_script, "Enter");
  EXPECT_EQ(options.max_frames, 9);
  EXPECT_EQ(options.program_arguments, (std::vector<std::string>{"x", "/#"}));
}

TEST(Options, BadOptionsSayWhy) {
  const std::pair<std::vector<const char*>, std::string> cases[] = {
      {{"kovapply", "--nope"}, "unknown option --nope"},
      {{"kovapply", "--keys"}, "--keys needs a value"},
      {{"kovapply", "--max-frames", "ten"}, "'ten'"},
  };
  for (const auto& [argv, message] : cases) {
    host::HostOptions options;
    std::string error;
    EXPECT_FALSE(host::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
