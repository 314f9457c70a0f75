/*
 * Exercises CDownloadThread, a worker that fetches queued URLs on its own thread. A test serves
 * replies from a loopback server, queues jobs with AddJob, whose return is the job's id counting
 * up from 0, and wakes the worker with SetJobsPending; each job that completes or fails posts
 * kDone to the receiver with its id as lparam, and GetResult then copies the result, whose url has
 * become a local file. The tests also cover retries, Stop and destruction mid-job, download
 * targets with environment references and an expected size, removal of dead clients' partial
 * files, and how cached files are named.
 */
#include "net/download_thread.h"

#include <algorithm>

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "config/file_ops.h"
#include "net/loopback_server.h"
#include "net/net_test_support.h"
#include "support/gui_support.h"

namespace ardentia {
namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::Receiver;
using testsupport::SpinUntil;
using testsupport::TempDir;
using Job = CDownloadThread::THREAD_PARAM_DOWN;

// Offset from kWmUser so WaitForMessages counts only the posts these jobs ask for.
constexpr unsigned kDone = kWmUser + 50;

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Names in a folder without . and ..; a missing folder gives an empty list, which the tests read
// as nothing written.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

class DownloadThreadTest : public testing::Test {
 protected:
  // The worker caches under cache_/downloads, a folder it creates itself when a test has not.
  DownloadThreadTest() : worker_(cache_.path() + "/downloads") {}

  // Label and url both start as the served URL; a successful result keeps the label and replaces
  // url with the local file.
  Job MakeJob(const std::string& path, bool retry = false) {
    Job job;
    job.label = server_.Url(path);
    job.url = job.label;
    job.message = kDone;
    job.retry = retry;
    job.window = receiver_.handle();
    return job;
  }
  // Waits until at least n kDone posts have arrived in total, not n more.
  bool WaitForMessages(int n, std::chrono::milliseconds deadline = 10s) {
    return SpinUntil([&] { return receiver_.Count(kDone) >= n; }, deadline);
  }

  LoopbackServer server_;
  TempDir cache_;
  TempDir files_;
  Receiver receiver_;
  // Declared last so it is destroyed first, while the server and receiver it talks to still exist.
  CDownloadThread worker_;
};

TEST_F(DownloadThreadTest, JobsQueuedBeforeOneWakeUpAreDoneInOrder) {
  ASSERT_TRUE(server_.listening());
  server_.Serve("/a.txt", 200, "first");
  server_.Serve("/b.txt", 200, "second");
  worker_.Start(false);
  EXPECT_EQ(worker_.AddJob(MakeJob("/a.txt")), 0);
  // The query is not part of the path the server records, as the check on requests[1] below shows.
  EXPECT_EQ(worker_.AddJob(MakeJob("/b.txt?x=1")), 1);
  worker_.SetJobsPending();

  ASSERT_TRUE(WaitForMessages(2));
  ASSERT_EQ(receiver_.received.size(), 2u);
  // lparam carries the id AddJob returned, so the posts arrive in queue order.
  EXPECT_EQ(receiver_.received[0].lparam, 0);
  EXPECT_EQ(receiver_.received[1].lparam, 1);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/a.txt");
  EXPECT_EQ(requests[1].path, "/b.txt");
  // Every request asks past any cache, as "session".
  EXPECT_EQ(requests[0].headers.at("User-Agent"), "session");
  EXPECT_EQ(requests[0].headers.at("Cache-Control"), "no-cache");
  EXPECT_EQ(requests[0].headers.at("Pragma"), "no-cache");

  Job a, b;
  worker_.GetResult(0, a);
  worker_.GetResult(1, b);
  EXPECT_EQ(a.label, server_.Url("/a.txt"));
  // A job without a target lands at the URL's cache path, whose part after the last '-' is the
  // URL's last segment.
  EXPECT_EQ(a.url, worker_.CacheFilePath(server_.Url("/a.txt")));
  EXPECT_EQ(ReadFile(a.url), "first");
  EXPECT_EQ(ReadFile(b.url), "second");
  EXPECT_NE(a.url, b.url);
  EXPECT_EQ(a.url.substr(a.url.rfind('-') + 1), "a.txt");

  // Ids go on counting; a later job after the queue ran dry wakes the worker again.
  EXPECT_EQ(worker_.AddJob(MakeJob("/a.txt")), 2);
  worker_.SetJobsPending();
  ASSERT_TRUE(WaitForMessages(3));
  EXPECT_EQ(receiver_.received[2].lparam, 2);
}

TEST_F(DownloadThreadTest, FailedJobWithoutRetryPostsItsMessageAndStoresNothing) {
  server_.Serve("/missing", 404, "not here");
  worker_.Start(false);
  worker_.AddJob(MakeJob("/missing"));
  Job refused = MakeJob("/x");
  refused.url = "file:///etc/hostname";  // not a web address: fails without network access
  worker_.AddJob(refused);
  worker_.SetJobsPending();
  ASSERT_TRUE(WaitForMessages(2));
  for (int id : {0, 1}) {
    Job out;
    out.label = "untouched";
    // GetResult leaves the caller's Job unchanged for a failed job: the label set here survives
    // and url stays empty, although the job still posted its message.
    worker_.GetResult(id, out);
    EXPECT_EQ(out.label, "untouched");
    EXPECT_TRUE(out.url.empty());
  }
  // An error page is not stored as the file.
  EXPECT_FALSE(Exists(worker_.CacheFilePath(server_.Url("/missing"))));
}

TEST_F(DownloadThreadTest, RetryingJobSucceedsOnALaterAttempt) {
  server_.Serve("/late", 503, "busy");
  worker_.Start(false);
  worker_.AddJob(MakeJob("/late", /*retry=*/true));
  worker_.SetJobsPending();
  // The first attempt meets the 503; switching the reply only after it arrived lets a later
  // attempt succeed.
  ASSERT_TRUE(SpinUntil([&] { return server_.RequestCount("/late") >= 1; }));
  server_.Serve("/late", 200, "ready");
  ASSERT_TRUE(WaitForMessages(1, 10s));
  EXPECT_EQ(receiver_.Count(kDone), 1);  // the failed attempt posted nothing
  Job out;
  worker_.GetResult(0, out);
  EXPECT_EQ(ReadFile(out.url), "ready");
}

TEST_F(DownloadThreadTest, StopInARetryPauseEndsWithinASecondWithoutMessage) {
  // A 404 on a retrying job never succeeds, so only Stop can end it.
  server_.Serve("/never", 404, "");
  worker_.Start(false);
  worker_.AddJob(MakeJob("/never", /*retry=*/true));
  worker_.SetJobsPending();
  // Waiting for the first request puts the worker in its pause between attempts when Stop comes.
  ASSERT_TRUE(SpinUntil([&] { return server_.RequestCount("/never") >= 1; }));
  const auto stopped = std::chrono::steady_clock::now();
  worker_.Stop();
  ASSERT_TRUE(worker_.GetThreadHandle()->Wait(1500ms));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1200ms);
  // Stopped mid-job the thread exits with 0 and reports kThreadEnded, unlike the idle stop below.
  EXPECT_EQ(worker_.GetThreadHandle()->exit_code(), 0u);
  EXPECT_EQ(worker_.GetState(), kThreadEnded);
  testsupport::SpinFor(100ms);
  EXPECT_EQ(receiver_.Count(kDone), 0);
  // Ended: a further Stop does nothing, and no more attempts are made.
  worker_.Stop();
  EXPECT_LE(server_.RequestCount("/never"), 2);
}

TEST_F(DownloadThreadTest, StopWhileIdleEndsAtOnceWithExitCode1) {
  worker_.Start(false);
  worker_.Stop();
  ASSERT_TRUE(worker_.GetThreadHandle()->Wait(1s));
  EXPECT_EQ(worker_.GetThreadHandle()->exit_code(), 1u);
  // Stopped while idle the thread exits with 1 and GetState still reports kThreadRunning.
  EXPECT_EQ(worker_.GetState(), kThreadRunning);
}

struct TargetCase {
  const char* what;
  std::string existing;  // content of the file already at the target, if any
  // 0 means there is no size to compare, so the target is always downloaded.
  std::int32_t expected_size;
  bool downloads;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.what; }

class TargetPathTest : public DownloadThreadTest,
                       public testing::WithParamInterface<TargetCase> {};

TEST_P(TargetPathTest, ExistingFileOfTheExpectedSizeIsKept) {
  const TargetCase& c = GetParam();
  server_.Serve("/file.bin", 200, "fresh content");
  const std::string url = server_.Url("/file.bin");
  const std::string target = files_ / "file.bin";
  if (!c.existing.empty()) testsupport::WriteFile(target, c.existing);
  // The URL's cache copy goes before every attempt, even one that is then skipped.
  ASSERT_EQ(g_mkdir_with_parents(worker_.cache_dir().c_str(), 0700), 0);
  testsupport::WriteFile(worker_.CacheFilePath(url), "stale");

  // The worker expands this reference on its own thread, so the variable stays set until the job's
  // message arrives.
  g_setenv("ARDENTIA_TEST_TARGET", files_.path().c_str(), TRUE);
  Job job = MakeJob("/file.bin");
  job.targetPath = "%ARDENTIA_TEST_TARGET%/file.bin";
  job.expectedSize = c.expected_size;
  worker_.Start(false);
  worker_.AddJob(job);
  worker_.SetJobsPending();
  ASSERT_TRUE(WaitForMessages(1));
  g_unsetenv("ARDENTIA_TEST_TARGET");

  Job out;
  worker_.GetResult(0, out);
  // With a target, the result's url is the expanded target path rather than the cache path.
  EXPECT_EQ(out.url, target);
  EXPECT_EQ(out.label, url);
  EXPECT_EQ(ReadFile(target), c.downloads ? "fresh content" : c.existing);
  EXPECT_EQ(server_.RequestCount("/file.bin"), c.downloads ? 1 : 0);
  EXPECT_FALSE(Exists(worker_.CacheFilePath(url)));
  EXPECT_EQ(Entries(files_.path()).size(), 1u);  // no temporary file left beside it
}

// "12345" is 5 bytes and 5 are expected, so no request is made; "1234" is 4 bytes, so it is
// fetched; 13 is the length of "fresh content".
INSTANTIATE_TEST_SUITE_P(
    Table, TargetPathTest,
    testing::Values(TargetCase{"exact_size_skips", "12345", 5, false},
                    TargetCase{"other_size_downloads", "1234", 5, true},
                    TargetCase{"size_zero_always_downloads", "12345", 0, true},
                    TargetCase{"missing_file_downloads", "", 13, true}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.what; });

TEST_F(DownloadThreadTest, OverlongTargetPathFailsAndWritesNothing) {
  server_.Serve("/file.bin", 200, "x");
  Job job = MakeJob("/file.bin");
  // kMaxPath characters in the name alone push the whole path past the limit, so the job fails
  // before any request and creates nothing, yet still posts its message.
  job.targetPath = files_.path() + "/" + std::string(CDownloadThread::kMaxPath, 'n');
  worker_.Start(false);
  worker_.AddJob(job);
  worker_.SetJobsPending();
  ASSERT_TRUE(WaitForMessages(1));
  Job out;
  worker_.GetResult(0, out);
  EXPECT_TRUE(out.url.empty());
  EXPECT_EQ(server_.RequestCount("/file.bin"), 0);
  EXPECT_TRUE(Entries(files_.path()).empty());
}

TEST_F(DownloadThreadTest, StopDuringASlowTransferEndsAtOnceAndLeavesNoFile) {
  LoopbackServer::Reply slow;
  slow.pieces = {std::string(64 * 1024, 'a')};
  slow.stall = true;  // the rest never comes
  server_.Serve("/slow.bin", slow);
  Job job = MakeJob("/slow.bin");
  job.targetPath = files_ / "slow.bin";
  worker_.Start(false);
  worker_.AddJob(job);
  worker_.AddJob(MakeJob("/slow.bin"));  // queued behind: never started
  worker_.SetJobsPending();
  // The transfer is under way once its temporary file holds data.
  ASSERT_TRUE(SpinUntil([&] { return !Entries(files_.path()).empty(); }));

  const auto stopped = std::chrono::steady_clock::now();
  worker_.Stop();
  ASSERT_TRUE(worker_.GetThreadHandle()->Wait(2s));
  // Stop must cut the stalled read short; the temporary file goes, neither job posts, and the
  // second never reaches the server.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s);
  EXPECT_EQ(worker_.GetState(), kThreadEnded);
  EXPECT_TRUE(Entries(files_.path()).empty());
  testsupport::SpinFor(100ms);
  EXPECT_EQ(receiver_.Count(kDone), 0);
  EXPECT_EQ(server_.RequestCount("/slow.bin"), 1);
}

TEST_F(DownloadThreadTest, DestroyingTheWorkerMidTransferReturnsPromptly) {
  LoopbackServer::Reply slow;
  slow.pieces = {"begin"};
  slow.stall = true;
  server_.Serve("/slow.bin", slow);
  // A cache folder of its own, so the emptiness check below sees only this worker's files.
  auto worker = std::make_unique<CDownloadThread>(cache_.path() + "/other");
  worker->Start(false);
  worker->AddJob(MakeJob("/slow.bin"));
  worker->SetJobsPending();
  ASSERT_TRUE(SpinUntil([&] { return server_.RequestCount("/slow.bin") == 1; }));
  const auto start = std::chrono::steady_clock::now();
  // The destructor has to end the stalled transfer itself, within a second.
  worker.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(Entries(cache_.path() + "/other").empty());
}

// A client that died mid-download left its partial file; the next worker removes it when
// it starts, but not the one a running client is writing, nor any finished download.
TEST_F(DownloadThreadTest, StartRemovesPartialFilesOfADeadClientOnly) {
  const std::string dir = worker_.cache_dir();
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0700), 0);
  // A partial file as a dead client leaves it: a hidden name carrying .part- and a suffix, with
  // nothing holding it open.
  testsupport::WriteFile(dir + "/.0123456789abcdef-setup.run.part-Xy12Zw", "half");
  std::string live;
  // The descriptor stays open until the end of the test, standing for a client still writing this
  // download; live receives the created file's path.
  const int live_fd = CreateLockedTemp(dir + "/fedcba9876543210-update.xml", kPartTag, &live);
  ASSERT_GE(live_fd, 0);
  testsupport::WriteFile(dir + "/0123456789abcdef-setup.run", "whole");
  server_.Serve("/a.txt", 200, "a");
  worker_.Start(false);
  worker_.AddJob(MakeJob("/a.txt"));
  worker_.SetJobsPending();
  ASSERT_TRUE(WaitForMessages(1));
  std::vector<std::string> left = Entries(dir);
  std::sort(left.begin(), left.end());
  // Left behind must be the live partial file, the finished download, and the new download of
  // /a.txt.
  std::vector<std::string> expected = {live.substr(live.rfind('/') + 1),
                                       "0123456789abcdef-setup.run",
                                       worker_.CacheFilePath(server_.Url("/a.txt")).substr(dir.size() + 1)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  close(live_fd);
}

struct ExpandCase {
  const char* text;
  const char* expected;
};
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ExpandTest : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, ReferencesToDefinedVariablesAreReplaced) {
  const std::map<std::string, std::string> env = {{"TEMP", "/tmp/t"}, {"A", "x"}, {"E", ""}};
  // Unknown names give nullptr, which the expansion must tell apart from a defined but empty
  // value.
  auto lookup = [&](const std::string& name) -> const char* {
    auto it = env.find(name);
    return it != env.end() ? it->second.c_str() : nullptr;
  };
  EXPECT_EQ(ExpandEnvironmentReferences(GetParam().text, lookup), GetParam().expected);
}

// %E% is defined but empty, so it vanishes; "100%" has no closing sign and stays; in "%%/a%A%" the
// empty name is left and %A% becomes x.
INSTANTIATE_TEST_SUITE_P(Table, ExpandTest,
                         testing::Values(ExpandCase{"%TEMP%/setup.run", "/tmp/t/setup.run"},
                                         ExpandCase{"/no/references", "/no/references"},
                                         ExpandCase{"%UNDEFINED%/a", "%UNDEFINED%/a"},
                                         ExpandCase{"%A%%A%", "xx"},
                                         ExpandCase{"%E%/a", "/a"},
                                         ExpandCase{"100%", "100%"},
                                         ExpandCase{"%%/a%A%", "%%/ax"},
                                         ExpandCase{"a%B%c%A%", "a%B%cx"}));

// A cached download is named after the last segment of its address's path, kept to safe
// characters; query, fragment, folders and hidden names never reach the name.
TEST(DownloadCacheName, IsTheLastPathSegmentKeptSafe) {
  // Only names are computed here, so the worker is never started.
  const CDownloadThread worker("/cache");
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://host/files/setup.run", "setup.run"},
      {"http://host/files/setup.run?v=2&from=/x.zip#part/y", "setup.run"},
      {"http://host/files/", "download"},  // a folder names no file
      {"http://host", "download"},
      {"http://host?file=/x.zip", "download"},
      {"https://user@host:8443/a/b/c.tar.gz", "c.tar.gz"},
      {"http://host/a%20b.zip", "a20b.zip"},
      {"http://host/../..", "download"},  // no "." or ".."
      {"http://host/.profile", "profile"},  // no hidden file
      {"http://host/redirect/http://other/y.zip", "y.zip"},
      {"files/setup.run", "setup.run"},
      {"setup.run", "download"},
  };
  // Only the -name suffix and the /cache/ prefix are checked; what comes before the dash is left
  // open.
  for (const auto& c : cases) {
    const std::string path = worker.CacheFilePath(c.url);
    const std::string expected = std::string("-") + c.name;
    ASSERT_GT(path.size(), expected.size()) << c.url;
    // For instance a%20b.zip loses its % rather than being decoded, .profile loses its leading
    // dot, and setup.run with no slash yields download.
    EXPECT_EQ(path.substr(path.size() - expected.size()), expected) << c.url;
    EXPECT_EQ(path.rfind("/cache/", 0), 0u) << c.url;
  }
}

}  // namespace
}  // namespace ardentia
