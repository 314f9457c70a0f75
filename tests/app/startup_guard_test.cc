// The start-up guard in a process of its own each time (death tests): a start-up that
// stops making progress is given up with a message saying where and why, one that makes
// progress (steps, a turning main context, a bounded wait) is left alone, and a
// termination signal is answered after the start-up or ends a start-up that is stuck.
#include "app/startup_guard.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/silent_bus.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;

constexpr StartupLimits kShort{1200ms, 60s};

void Sleep(std::chrono::milliseconds d) { g_usleep(static_cast<gulong>(d.count()) * 1000); }

// A session bus that never answers; the death test's process ends with it.
void UseSilentBus() {
  auto* bus = new testsupport::SilentBus;
  if (bus->address().empty()) std::abort();
  g_setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), TRUE);
}

// No session bus anywhere: GIO would start one through dbus-launch.
void UseNoBus() {
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  g_setenv("XDG_RUNTIME_DIR", "/nonexistent/runtime", TRUE);
}

struct StuckCase {
  const char* what;
  void (*bus)();
  const char* message;  // what stderr says
};

void PrintTo(const StuckCase& c, std::ostream* os) { *os << c.what; }

class StuckStartupTest : public testing::TestWithParam<StuckCase> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(StuckStartupTest, IsGivenUpWithWhereAndWhy) {
  const StuckCase& c = GetParam();
  EXPECT_EXIT(
      {
        c.bus();
        StartupGuard guard("client", kShort);
        StartupGuard::Step("waiting on purpose");
        Sleep(10s);
        std::_Exit(0);
      },
      testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, StuckStartupTest,
    testing::Values(
        StuckCase{"silent bus", UseSilentBus,
                  "client: start-up stopped while waiting on purpose and made no progress for "
                  "[0-9]+ s; giving up. The session bus \\(unix:abstract=ardentia-silent-bus-.*\\) "
                  "did not answer a connection from this process either"},
        StuckCase{"no bus", UseNoBus,
                  "client: start-up stopped while waiting on purpose .*giving up. No session "
                  "bus is set .*dbus-launch"}));

class StartupGuardTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Longer than the deadline in all, but never without progress for that long.
TEST_F(StartupGuardTest, ProgressKeepsTheStartUpAlive) {
  EXPECT_EXIT(
      {
        UseSilentBus();
        StartupGuard guard("client", kShort);
        // Steps reported one after another.
        for (int i = 0; i < 8; ++i) {
          StartupGuard::Step("working");
          Sleep(300ms);
        }
        // A question on screen: the GUI thread turns its main context.
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < end) {
          if (!g_main_context_iteration(nullptr, FALSE)) Sleep(10ms);
        }
        // A request with a time limit of its own.
        {
          StartupGuard::BoundedWait wait("asking the portal");
          Sleep(3s);
        }
        std::_Exit(guard.Finish() ? 3 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(StartupGuardTest, SignalIsAnsweredOnceTheStartUpIsDone) {
  EXPECT_EXIT(
      {
        StartupGuard guard("client", kShort);
        raise(SIGTERM);
        for (int i = 0; i < 8; ++i) {
          StartupGuard::Step("working");
          Sleep(250ms);
        }
        std::_Exit(guard.Finish() ? 3 : 0);
      },
      testing::ExitedWithCode(3), "");
}

struct SignalCase {
  const char* what;
  int signal;
  int count;            // how many times it comes
  StartupLimits limits;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.what; }

class SignalWhileStuckTest : public testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(SignalWhileStuckTest, EndsTheProcess) {
  const SignalCase& c = GetParam();
  EXPECT_EXIT(
      {
        StartupGuard guard("client", c.limits);
        StartupGuard::Step("waiting on purpose");
        for (int i = 0; i < c.count; ++i) {
          raise(c.signal);
          Sleep(300ms);
        }
        Sleep(20s);
        std::_Exit(0);
      },
      testing::KilledBySignal(c.signal),
      "client: .* during start-up, which had not finished \\(waiting on purpose\\)");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalWhileStuckTest,
    testing::Values(SignalCase{"SIGTERM after the grace", SIGTERM, 1, {60s, 1s}},
                    SignalCase{"SIGINT after the grace", SIGINT, 1, {60s, 1s}},
                    // A second signal does not wait for the grace.
                    SignalCase{"SIGTERM twice", SIGTERM, 2, {60s, 60s}}));

}  // namespace
}  // namespace ardentia
