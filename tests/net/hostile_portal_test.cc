// The download worker, the update check and the user-information request against a
// portal that misbehaves on loopback: endless, huge, trickling and silent replies. Every
// case ends in bounded time with a failed transfer, a warning that names the rule
// broken, nothing left on disk, and a worker that goes on working. The pace rules run
// with a 2 s window and 1 s of silence instead of 60 s and 30 s, so the cases end fast.
#include <dirent.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "config/file_ops.h"
#include "net/download_thread.h"
#include "net/http_transfer.h"
#include "net/loopback_server.h"
#include "net/net_test_support.h"
#include "net/update_check.h"
#include "support/gui_support.h"
#include "support/log_capture.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackServer;
using testsupport::Receiver;
using testsupport::SpinUntil;
using testsupport::TempDir;
using Job = CDownloadThread::THREAD_PARAM_DOWN;

constexpr unsigned kDone = kWmUser + 51;
constexpr TransferPace kFastPace{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                 1024};
constexpr SizeLimit kTestLimit{"test limit (1000 bytes)", 1000};

// Every entry below `dir`, hidden ones included, as paths relative to it.
std::vector<std::string> Tree(const std::string& dir, const std::string& prefix = "") {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      const std::string path = dir + "/" + n;
      if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        for (const std::string& inner : Tree(path, prefix + n + "/")) names.push_back(inner);
      } else {
        names.push_back(prefix + n);
      }
    }
    closedir(d);
  }
  return names;
}

struct HostileCase {
  const char* what;
  std::function<LoopbackServer::Reply()> reply;
  SizeLimit limit;
  const char* warning;  // what the warning names; null: the transfer succeeds
  // The server writes again after the client gave up, and so sees it hang up (a silent
  // server never writes again, and never notices).
  bool server_sees_hang_up = true;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

LoopbackServer::Reply Pieces(std::vector<std::string> pieces, std::chrono::milliseconds delay,
                             bool repeat = false, bool stall = false) {
  LoopbackServer::Reply r;
  r.pieces = std::move(pieces);
  r.piece_delay = delay;
  r.repeat = repeat;
  r.stall = stall;
  return r;
}

LoopbackServer::Reply Whole(std::string body) {
  LoopbackServer::Reply r;
  r.body = std::move(body);
  return r;
}

const HostileCase kHostileCases[] = {
    {"endless_chunked_reply",
     [] { return Pieces({std::string(64 * 1024, 'x')}, 0ms, /*repeat=*/true); },
     kUpdateDescriptionLimit, "over the update description limit (1 MiB)"},
    {"announced_size_over_the_limit",
     [] { return Whole(std::string(kUpdateDescriptionLimit.bytes + 1, '<')); },
     kUpdateDescriptionLimit, "announces 1048577 bytes, over the update description limit"},
    {"chunked_a_byte_over_the_limit",
     [] {
       return Pieces({std::string(600, 'a'), std::string(401, 'b')}, 10ms);
     },
     kTestLimit, "over the test limit (1000 bytes)"},
    {"trickling_a_byte_at_a_time", [] { return Pieces({"<"}, 300ms, /*repeat=*/true); },
     kUpdateDescriptionLimit, "under 1024 bytes/s on average over 2000 ms (transfer rate limit)"},
    {"fast_start_then_trickling",
     [] {
       std::vector<std::string> pieces = {std::string(8 * 1024, 'a')};
       // Over 30 s in all: the rule must catch it long before the stream ends.
       for (int i = 0; i < 150; ++i) pieces.push_back("b");
       return Pieces(pieces, 200ms);
     },
     kUpdateDescriptionLimit, "(transfer rate limit)"},
    {"silent_after_the_headers", [] { return Pieces({"<CLIENTUPDATE>"}, 10ms, false, true); },
     kUpdateDescriptionLimit, "nothing received for 1000 ms (silence limit)", false},
    // What the rules allow.
    {"exactly_the_limit",
     [] {
       return Pieces({std::string(600, 'a'), std::string(400, 'b')}, 10ms);
     },
     kTestLimit, nullptr},
    {"steady_just_above_the_rate",
     [] { return Pieces(std::vector<std::string>(16, std::string(400, 'c')), 200ms); },
     kUpdateDescriptionLimit, nullptr},
};

class HostilePortalTest : public testing::TestWithParam<HostileCase> {
 protected:
  HostilePortalTest() : worker_(cache_.path() + "/downloads", kFastPace) { worker_.Start(false); }

  Job MakeJob(const std::string& path, const SizeLimit& limit) {
    Job job;
    job.url = job.label = server_.Url(path);
    job.message = kDone;
    job.window = receiver_.handle();
    job.sizeLimit = limit;
    return job;
  }
  // Runs one job to its message; its result record.
  Job RunJob(const Job& job) {
    const int before = receiver_.Count(kDone);
    const std::int32_t id = worker_.AddJob(job);
    worker_.SetJobsPending();
    EXPECT_TRUE(SpinUntil([&] { return receiver_.Count(kDone) > before; }, 20s)) << job.url;
    Job result;
    worker_.GetResult(id, result);
    return result;
  }

  testsupport::LogCapture warnings_;
  LoopbackServer server_;
  TempDir cache_;
  Receiver receiver_;
  CDownloadThread worker_;
};

TEST_P(HostilePortalTest, TransferEndsInTimeAndLeavesNothing) {
  const HostileCase& c = GetParam();
  server_.Serve("/client/update.xml", c.reply());
  const auto started = std::chrono::steady_clock::now();
  const Job result = RunJob(MakeJob("/client/update.xml", c.limit));
  // A hang guard, far above what any case takes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
  if (c.warning != nullptr) {
    EXPECT_TRUE(result.url.empty()) << result.url;
    EXPECT_TRUE(warnings_.Warned(c.warning)) << testing::PrintToString(warnings_.Warnings());
    // The partial file is gone, and nothing else was written.
    EXPECT_TRUE(Tree(cache_.path()).empty()) << Tree(cache_.path())[0];
    // The client hung up: the server's reply ended.
    if (c.server_sees_hang_up) {
      EXPECT_TRUE(SpinUntil([&] { return server_.FinishedCount() == 1; }, 5s));
    }
  } else {
    ASSERT_FALSE(result.url.empty());
    EXPECT_EQ(Tree(worker_.cache_dir()).size(), 1u);
    EXPECT_EQ(warnings_.Warnings(), std::vector<std::string>{});
  }
  // The worker goes on working.
  server_.Serve("/next.txt", 200, "next");
  const Job next = RunJob(MakeJob("/next.txt", kTestLimit));
  ASSERT_FALSE(next.url.empty());
  EXPECT_EQ(testsupport::ReadFile(next.url), "next");
}

INSTANTIATE_TEST_SUITE_P(Portal, HostilePortalTest, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                           return info.param.what;
                         });

// A server that takes the connection and never answers: the silence rule ends it.
TEST(HostilePortal, ServerThatNeverAnswersIsGivenUp) {
  testsupport::LogCapture warnings;
  testsupport::SilentServer silent;
  TempDir cache;
  Receiver receiver;
  CDownloadThread worker(cache.path(), kFastPace);
  worker.Start(false);
  Job job;
  job.url = job.label = silent.Url("/client/update.xml");
  job.message = kDone;
  job.window = receiver.handle();
  worker.AddJob(job);
  worker.SetJobsPending();
  EXPECT_TRUE(SpinUntil([&] { return receiver.Count(kDone) == 1; }, 15s));
  EXPECT_TRUE(warnings.Warned("(silence limit)")) << testing::PrintToString(warnings.Warnings());
  EXPECT_TRUE(Tree(cache.path()).empty());
}

// The user-information reply is one address: a larger reply is no answer at all, never
// the part of it that arrived.
struct ReplyCase {
  const char* what;
  std::function<LoopbackServer::Reply()> reply;
  std::size_t answer_size;
  const char* warning;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.what; }

class UserInfoReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(UserInfoReplyTest, RepliesOverTheLimitGiveNothing) {
  const ReplyCase& c = GetParam();
  testsupport::LogCapture warnings;
  LoopbackServer server;
  server.Serve("/api/userinfo", c.reply());
  const std::string body = HttpGetBody(server.Url("/api/userinfo"), 10s, kUserInfoReplyLimit);
  EXPECT_EQ(body.size(), c.answer_size);
  if (c.warning != nullptr) {
    EXPECT_TRUE(warnings.Warned(c.warning)) << testing::PrintToString(warnings.Warnings());
  } else {
    EXPECT_EQ(warnings.Warnings(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, UserInfoReplyTest,
    testing::Values(
        ReplyCase{"exactly_64_KiB", [] { return Whole(std::string(64 * 1024, 'u')); }, 64 * 1024,
                  nullptr},
        ReplyCase{"announced_over_64_KiB", [] { return Whole(std::string(64 * 1024 + 1, 'u')); }, 0,
                  "over the user-information reply limit (64 KiB)"},
        ReplyCase{"endless_chunked",
                  [] { return Pieces({std::string(16 * 1024, 'u')}, 0ms, /*repeat=*/true); }, 0,
                  "over the user-information reply limit (64 KiB)"}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.what; });

// The whole update check against a description over 1 MiB: nothing is queued, no scratch
// copy appears, the download cache is empty, and the client goes on.
TEST(HostilePortal, HugeDescriptionQueuesNothingAndLeavesNothing) {
  testsupport::LogCapture warnings;
  LoopbackServer server;
  LoopbackServer::Reply endless = Pieces({std::string(64 * 1024, ' ')}, 0ms, /*repeat=*/true);
  endless.pieces[0].replace(0, 14, "<CLIENTUPDATE>");
  server.Serve("/client/update.xml", endless);
  TempDir cache, client_dir;
  Receiver frame;
  CDownloadThread worker(cache.path() + "/downloads");
  worker.Start(false);
  int exits = 0;
  CUpdateCheck check(&worker, frame.handle(), client_dir.path(), "key", "BrightfoldArdentia",
                     {nullptr, [&] { ++exits; }});
  frame.on_message = [&](unsigned message, std::intptr_t lparam) {
    if (message == kMsgUpdateReady) check.OnDescriptionReady(static_cast<std::int32_t>(lparam));
  };
  check.CheckForUpdate(server.Url("/client/update.xml"), 1700000000);
  ASSERT_TRUE(SpinUntil([&] { return frame.Count(kMsgUpdateReady) == 1; }, 20s));
  testsupport::SpinFor(300ms);
  EXPECT_TRUE(warnings.Warned("over the update description limit (1 MiB)")) << testing::PrintToString(warnings.Warnings());
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(Tree(cache.path()).empty());
  EXPECT_TRUE(Tree(client_dir.path()).empty());
}

// A description file larger than the limit (one put there by hand) is not read: nothing
// is offered, and both it and any scratch copy are gone.
TEST(HostilePortal, DescriptionFileOverTheLimitIsNotRead) {
  TempDir dir;
  const std::string downloaded = dir / "update.xml";
  std::string text = "<U><CLIENT version=\"9.0.0.0\" url=\"http://h/s.run\"/></U><!--";
  text.resize(kUpdateDescriptionLimit.bytes - 3, ' ');
  testsupport::WriteFile(downloaded, text + "-->");
  EXPECT_TRUE(ReadDescriptionFile(downloaded, dir / "config.xml").has_value());
  testsupport::WriteFile(downloaded, text + " -->");
  EXPECT_FALSE(ReadDescriptionFile(downloaded, dir / "config.xml").has_value());
  EXPECT_TRUE(Tree(dir.path()).empty());
}

}  // namespace
}  // namespace ardentia
