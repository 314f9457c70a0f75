/*
 * Checks the application message numbers and the two ways of delivering a message. Posted messages
 * queue to the main context even from another thread and arrive in order. A deleted target's
 * messages are dropped. Sending calls the target at once and returns its result.
 */
#include "app/app_message.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <memory>
#include <thread>
#include <vector>

#include "support/gui_support.h"

namespace ardentia {
namespace {

struct Recorder : MessageTarget {
  std::vector<std::pair<unsigned, std::intptr_t>> got;
  std::intptr_t OnAppMessage(unsigned m, std::uintptr_t, std::intptr_t l) override {
    got.emplace_back(m, l);
    // The 7 lets SentIsDirect see that SendAppMessage returns the handler's own result.
    return 7;
  }
};

TEST(AppMessage, NumbersOfTheTable) {
  EXPECT_EQ(kMsgTrayNotify, 1124u);
  EXPECT_EQ(kMsgUpdateReady, 1126u);
  EXPECT_EQ(kMsgInstallerReady, 1128u);
  EXPECT_EQ(kMsgGameName, 1130u);
  EXPECT_EQ(kMsgNewMessage, 1131u);
  EXPECT_EQ(kMsgGameReleased, 1132u);
  EXPECT_EQ(kIdAppExit, 57665u);
}

TEST(AppMessage, PostedFromAnotherThreadArrivesInOrderOnTheMainContext) {
  Recorder r;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(PostAppMessage(r.handle(), kMsgUpdateReady, 0, i));
  });
  worker.join();
  EXPECT_TRUE(r.got.empty());  // nothing runs before the loop does
  // The posted messages run only while the main context is spun, and arrive with their `l` values
  // in posting order.
  ASSERT_TRUE(testsupport::SpinUntil([&] { return r.got.size() == 3; }));
  EXPECT_EQ(r.got[0].second, 0);
  EXPECT_EQ(r.got[2].second, 2);
}

TEST(AppMessage, MessageForADeletedTargetIsDropped) {
  auto r = std::make_unique<Recorder>();
  const WindowHandle h = r->handle();
  EXPECT_TRUE(PostAppMessage(h, kMsgGameReleased));
  r.reset();
  testsupport::SpinFor(std::chrono::milliseconds(50));  // must not crash
  EXPECT_FALSE(PostAppMessage(h, kMsgGameReleased));
  // With the target gone, posting fails and sending answers 0.
  EXPECT_EQ(SendAppMessage(h, kMsgGameReleased), 0);
}

TEST(AppMessage, SentIsDirect) {
  Recorder r;
  EXPECT_EQ(SendAppMessage(r.handle(), kMsgNewMessage), 7);
  ASSERT_EQ(r.got.size(), 1u);
  // Every Recorder gets a handle of its own.
  EXPECT_NE(Recorder().handle(), r.handle());
}

}  // namespace
}  // namespace ardentia
