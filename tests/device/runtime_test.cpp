/*
 * Checks that a pending I/O result makes CheckIO halt and blocks console writes, and that a call
 * site gives a repeatable error location. SetIOResult stores the failure; ReadIOResult returns and
 * clears it. A halt arrives here as a Halted exception, so the test can then inspect its effects.
 */
#include <gtest/gtest.h>

#include <string>

#include "device/console.h"
#include "device/runtime.h"
#include "tests/support/machine_fixture.h"

namespace {

using testing_support::Halted;
using testing_support::MachineTest;
using testing_support::ScreenText;

class RuntimeTest : public MachineTest {};

int exit_steps_run = 0;

TEST_F(RuntimeTest, CheckIOHaltsWithTheMessageAfterTheExitSteps) {
  // The counter outlives a single test, so a repeated run must start from zero.
  exit_steps_run = 0;
  device::AddExitStep([] { ++exit_steps_run; });
  device::SetIOResult(2);
  device::SetIOResult(5);  // the first failure stays
  try {
    device::CheckIO();
    FAIL() << "no halt";
  } catch (const Halted& halted) {
    EXPECT_EQ(halted.code, 2);
  }
  EXPECT_EQ(exit_steps_run, 1);
  // "Runtime error 002 at SSSS:OOOO." CR LF, four upper-case hexadecimal digits each.
  const std::string prefix = "Runtime error 002 at ";
  // Nine characters of location, then the full stop, CR and LF: 21 + 9 + 3 = 33.
  ASSERT_EQ(standard_output.size(), prefix.size() + 9 + 3) << standard_output;
  EXPECT_EQ(standard_output.substr(0, prefix.size()), prefix);
  const std::string location = standard_output.substr(prefix.size(), 9);
  for (size_t i = 0; i < location.size(); ++i) {
    if (i == 4) {
      EXPECT_EQ(location[i], ':');
    } else {
      EXPECT_NE(std::string("0123456789ABCDEF").find(location[i]), std::string::npos) << location;
    }
  }
  EXPECT_EQ(standard_output.substr(prefix.size() + 9), ".\r\n");
}

TEST_F(RuntimeTest, LocationIsStableForACallSite) {
  const auto here = device::CallSite::Here();
  EXPECT_EQ(device::RunTimeErrorLocation(here), device::RunTimeErrorLocation(here));
  // The second Here() is a separate call site, so its location must differ.
  EXPECT_NE(device::RunTimeErrorLocation(here), device::RunTimeErrorLocation(device::CallSite::Here()));
}

TEST_F(RuntimeTest, WritesDoNothingWhileAResultIsPending) {
  device::SetWindow(1, 1, 80, 25);
  // Clearing comes before the result is set, so the blanks are known.
  device::ClearWindow();
  device::SetIOResult(101);
  device::WriteChar('A');
  device::WriteText(device::MakeShortString<5>("BCD"));
  EXPECT_EQ(ScreenText(0, 0, 4), "    ");
  EXPECT_EQ(device::ReadIOResult(), 101);
  EXPECT_EQ(device::ReadIOResult(), 0);
  device::CheckIO();  // nothing pending: passes
  device::WriteChar('A');
  // Column 0 also shows that the blocked writes left the cursor unmoved.
  EXPECT_EQ(ScreenText(0, 0, 1), "A");
}

}  // namespace
