// CDownloadThread: the client's one background worker. It downloads files named by URL,
// one at a time in queue order, into its private download cache or to a given path,
// stores each finished job in a result table and posts the job's message, with the job's
// id, to the window that queued it. When it starts it removes the partial downloads an
// earlier client left in the cache when it died.
#ifndef ARDENTIA_NET_DOWNLOAD_THREAD_H
#define ARDENTIA_NET_DOWNLOAD_THREAD_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "app/app_message.h"
#include "net/thread_base.h"
#include "net/transfer_limits.h"

namespace ardentia {

class HttpTransfer;

class CDownloadThread : public CThreadBase {
 public:
  // One download job, copied by value wherever it goes.
  struct THREAD_PARAM_DOWN {
    std::string label;       // the URL as requested, unchanged through the job
    std::string url;         // the URL; in a finished record, the downloaded file's path
    std::string targetPath;  // where to save; may hold %NAME% references; empty: the cache
    std::string extraText;   // carried along, always empty
    std::int32_t expectedSize = 0;  // size of the complete file (target path only); 0: unknown
    std::uint32_t message = 0;      // posted to `window` when the job is done
    std::int32_t id = 0;            // assigned by AddJob
    bool retry = false;             // retry a failed download (up to 100 attempts)
    std::int32_t extraValue = 0;    // carried along, always 0
    WindowHandle window = 0;        // receives `message`
    // The most the download may bring; by default the largest file the client fetches.
    SizeLimit sizeLimit = kInstallerLimit;
  };

  static constexpr int kMaxAttempts = 100;
  static constexpr std::chrono::milliseconds kRetryPause{1000};
  // The longest local path a download may be written to, in characters.
  static constexpr std::size_t kMaxPath = 259;

  // `cache_dir`: the private download cache, one file per URL; created when needed.
  // `pace`: how slow a transfer may be before it fails.
  explicit CDownloadThread(std::string cache_dir, const TransferPace& pace = kTransferPace);
  // Stops the worker, cancels a transfer in progress and waits for the thread, so the
  // thread never runs on a deleted object.
  ~CDownloadThread() override;

  // Gives the job the next id (0, 1, ...) and appends a copy to the queue; returns the id.
  // Does not wake the worker: call SetJobsPending after one job or several.
  std::int32_t AddJob(THREAD_PARAM_DOWN job);
  // Wakes the worker to drain the queue.
  void SetJobsPending() { jobs_pending_.Set(); }
  // Copies the finished record of `id` into `out`; leaves `out` as it was when the job
  // has no result (failed, or not finished).
  void GetResult(std::int32_t id, THREAD_PARAM_DOWN& out) const;

  // Aborts the transfer in progress, if any; the job fails. Safe from any thread.
  void CancelTransfer();

  const std::string& cache_dir() const { return cache_dir_; }
  // The cache file that a download of `url` into the cache is written to.
  std::string CacheFilePath(std::string_view url) const;

 protected:
  std::uint32_t Run() override;

 private:
  enum class Outcome { kDone, kFailed };
  // One attempt at the job; on success `local_path` is the downloaded file.
  Outcome Attempt(const THREAD_PARAM_DOWN& job, std::string& local_path);

  std::string cache_dir_;
  const TransferPace pace_;
  ManualResetEvent jobs_pending_;
  mutable std::mutex lock_;  // guards next_id_, queue_, results_
  std::int32_t next_id_ = 0;
  std::deque<THREAD_PARAM_DOWN> queue_;
  std::map<std::int32_t, THREAD_PARAM_DOWN> results_;

  std::mutex transfer_lock_;              // guards transfer_
  HttpTransfer* transfer_ = nullptr;      // the worker thread's, while Run runs
};

// The private download cache: $XDG_CACHE_HOME/Velmora/<name>/downloads.
std::string DownloadCacheDir(std::string_view name);

// %NAME% references replaced by the environment's values as `lookup` gives them; a
// reference to an undefined variable (lookup returns null) stays as written.
std::string ExpandEnvironmentReferences(
    std::string_view text, const std::function<const char*(const std::string&)>& lookup);
std::string ExpandEnvironmentReferences(std::string_view text);

}  // namespace ardentia

#endif
