// The sandbox decision of the shared browser session: the probe of the sandbox helper and
// the state chosen from it and from the user's explicit opt-out.
#include "config/browser_session.h"

#include <gtest/gtest.h>
#include <glib.h>

namespace ardentia {
namespace {

TEST(BrowserSandboxTest, ProbeFollowsTheHelpersExitStatus) {
  EXPECT_TRUE(SandboxHelperWorks("/bin/true"));
  EXPECT_FALSE(SandboxHelperWorks("/bin/false"));
  EXPECT_FALSE(SandboxHelperWorks("/nonexistent/bwrap"));
}

TEST(BrowserSandboxTest, StateFromOptOutAndProbe) {
  EXPECT_EQ(ChooseSandboxState(false, true), SandboxState::kOn);
  EXPECT_EQ(ChooseSandboxState(false, false), SandboxState::kUnavailable);
  EXPECT_EQ(ChooseSandboxState(true, true), SandboxState::kOptedOut);
  EXPECT_EQ(ChooseSandboxState(true, false), SandboxState::kOptedOut);
}

TEST(BrowserSandboxTest, OptOutNeedsTheEnginesVariableSetToSomethingButZero) {
  const char* kName = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";
  g_unsetenv(kName);
  EXPECT_FALSE(SandboxOptedOut());
  for (const char* off : {"", "0"}) {
    g_setenv(kName, off, TRUE);
    EXPECT_FALSE(SandboxOptedOut()) << '"' << off << '"';
  }
  g_setenv(kName, "1", TRUE);
  EXPECT_TRUE(SandboxOptedOut());
  g_unsetenv(kName);
}

}  // namespace
}  // namespace ardentia
