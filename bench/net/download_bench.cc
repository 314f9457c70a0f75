// Downloads a 200 MB file from a loopback server through the client's download worker and
// through `curl -o`, in one run, so their throughputs can be compared. The file is made in
// a temporary folder when the benchmark starts and removed at the end.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "net/download_thread.h"
#include "net/loopback_server.h"
#include "net/net_test_support.h"

namespace {

using ardentia::CDownloadThread;
using testsupport::LoopbackServer;

// 200 MiB (209,715,200 bytes), an exact multiple of the 1 MiB block written below, so the file
// ends at this size, which HasFullSize then demands.
constexpr std::size_t kFileSize = 200u * 1024 * 1024;
// The message the worker is asked to post to the receiver when a job ends; the wait loop counts
// these.
constexpr unsigned kDone = ardentia::kWmUser + 70;

// The server, the folder and the file, shared by both benchmarks.
struct Fixture {
  // Writes the source file once, maps it, and has the loopback server answer /big.bin with the
  // mapped bytes, so both benchmarks fetch identical content.
  Fixture() {
    gchar* dir = g_dir_make_tmp("ardentia-bench-XXXXXX", nullptr);
    folder = dir != nullptr ? dir : "";
    g_free(dir);
    const std::string source = folder + "/source.bin";
    {
      std::string block(1024 * 1024, '\0');
      GRand* rand = g_rand_new_with_seed(42);
      FILE* f = fopen(source.c_str(), "wb");
      // 200 passes of one block; the loop stops at once if the file could not be opened.
      for (std::size_t written = 0; f != nullptr && written < kFileSize; written += block.size()) {
        // 1 MiB divides by 4, so each four-byte copy stays inside the block.
        for (std::size_t i = 0; i < block.size(); i += 4) {
          const guint32 r = g_rand_int(rand);
          memcpy(&block[i], &r, 4);
        }
        fwrite(block.data(), 1, block.size(), f);
      }
      if (f != nullptr) fclose(f);
      g_rand_free(rand);
    }
    // The mapping must outlive the server's use of its bytes; it is released only in the
    // destructor.
    mapped = g_mapped_file_new(source.c_str(), FALSE, nullptr);
    LoopbackServer::Reply reply;
    reply.shared = g_mapped_file_get_bytes(mapped);
    server.Serve("/big.bin", reply);
  }
  ~Fixture() {
    g_mapped_file_unref(mapped);
    // Removes the whole folder: source, the worker's cache and any leftover target.
    gchar* argv[] = {const_cast<gchar*>("rm"), const_cast<gchar*>("-rf"), folder.data(), nullptr};
    g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr);
  }
  std::string folder;
  GMappedFile* mapped = nullptr;
  LoopbackServer server;
};

bool HasFullSize(const std::string& path) {
  GStatBuf st;
  return g_stat(path.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == kFileSize;
}

// Built on first use by whichever benchmark runs first, so the file is written only once per run.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_WorkerDownload(benchmark::State& state) {
  Fixture& f = Shared();
  testsupport::Receiver receiver;
  CDownloadThread worker(f.folder + "/cache");
  worker.Start(false);
  const std::string target = f.folder + "/worker.bin";
  for (auto _ : state) {
    CDownloadThread::THREAD_PARAM_DOWN job;
    job.url = job.label = f.server.Url("/big.bin");
    job.targetPath = target;
    job.message = kDone;
    job.window = receiver.handle();
    // Read before AddJob so a completion that arrives quickly still raises the count past it.
    const int before = receiver.Count(kDone);
    const std::int32_t id = worker.AddJob(job);
    worker.SetJobsPending();
    while (receiver.Count(kDone) == before) g_main_context_iteration(nullptr, TRUE);
    CDownloadThread::THREAD_PARAM_DOWN result;
    worker.GetResult(id, result);
    // A run counts only if the result names a URL and the whole file landed on disk.
    if (result.url.empty() || !HasFullSize(target)) {
      state.SkipWithError("the worker's download failed");
    }
  }
  // With five iterations, 5 × 209,715,200 = 1,048,576,000 bytes, from which the throughput is
  // derived.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
  g_unlink(target.c_str());
}

void BM_CurlDownload(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string target = f.folder + "/curl.bin";
  const std::string url = f.server.Url("/big.bin");
  for (auto _ : state) {
    gchar* argv[] = {const_cast<gchar*>("curl"), const_cast<gchar*>("-s"),
                     const_cast<gchar*>("-o"),   const_cast<gchar*>(target.c_str()),
                     const_cast<gchar*>(url.c_str()), nullptr};
    gint status = -1;
    if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) ||
        status != 0) {
      state.SkipWithError("curl failed");
    }
    if (!HasFullSize(target)) state.SkipWithError("curl's file is incomplete");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
  g_unlink(target.c_str());
}

// Real time, since the transfer runs in another thread or process; five fixed iterations keep each
// case to about 1 GB.
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WorkerDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
