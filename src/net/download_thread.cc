#include "net/download_thread.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "config/file_ops.h"
#include "net/http_transfer.h"

namespace ardentia {
namespace {

// The last path segment of a URL, without query or fragment, kept to characters that are
// safe in a file name; "download" when nothing is left.
std::string UrlFileName(std::string_view url) {
  // Relaxed and undecoded: the path as the address spells it, whatever else it holds.
  g_autofree gchar* path = nullptr;
  const std::string text(url);
  g_uri_split(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED),
              nullptr, nullptr, nullptr, nullptr, &path, nullptr, nullptr, nullptr);
  // What follows the path's last '/'; a path ending in '/' (a folder) names no file, and
  // neither does a bare word, which the address has as its host or a relative name.
  const char* slash = path != nullptr ? strrchr(path, '/') : nullptr;
  const std::string_view last = slash != nullptr ? std::string_view(slash + 1) : std::string_view();
  std::string name;
  for (char c : last) {
    if (name.size() >= 64) break;
    if (g_ascii_isalnum(c) || c == '.' || c == '-' || c == '_') name.push_back(c);
  }
  // No hidden files and no "." or "..".
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  return name.empty() ? "download" : name;
}

bool FileHasSize(const std::string& path, std::int64_t size) {
  GStatBuf st;
  return g_stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size;
}

}  // namespace

std::string DownloadCacheDir(std::string_view name) {
  return std::string(g_get_user_cache_dir()) + "/Velmora/" + std::string(name) + "/downloads";
}

std::string ExpandEnvironmentReferences(
    std::string_view text, const std::function<const char*(const std::string&)>& lookup) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('%', i);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::string name(text.substr(open + 1, close - open - 1));
    const char* value = name.empty() ? nullptr : lookup(name);
    if (value != nullptr) {
      out.append(value);
    } else {
      out.append(text.substr(open, close - open + 1));
    }
    i = close + 1;
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

std::string ExpandEnvironmentReferences(std::string_view text) {
  return ExpandEnvironmentReferences(
      text, [](const std::string& name) { return g_getenv(name.c_str()); });
}

CDownloadThread::CDownloadThread(std::string cache_dir, const TransferPace& pace)
    : cache_dir_(std::move(cache_dir)), pace_(pace) {
  // Before the worker's first session, on this thread: see HttpTransfer::RegisterTypes.
  HttpTransfer::RegisterTypes();
  // A stop aborts the transfer in progress, so exit never waits out a download.
  stop_event().SetObserver([this] { CancelTransfer(); });
}

CDownloadThread::~CDownloadThread() {
  Stop();
  CancelTransfer();
  JoinThread();
}

std::int32_t CDownloadThread::AddJob(THREAD_PARAM_DOWN job) {
  std::lock_guard<std::mutex> hold(lock_);
  job.id = next_id_++;
  queue_.push_back(std::move(job));
  return queue_.back().id;
}

void CDownloadThread::GetResult(std::int32_t id, THREAD_PARAM_DOWN& out) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = results_.find(id);
  if (it != results_.end()) out = it->second;
}

void CDownloadThread::CancelTransfer() {
  std::lock_guard<std::mutex> hold(transfer_lock_);
  if (transfer_ != nullptr) transfer_->Cancel();
}

std::string CDownloadThread::CacheFilePath(std::string_view url) const {
  g_autofree gchar* digest = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(url.data()), url.size());
  return cache_dir_ + "/" + std::string(digest, 16) + "-" + UrlFileName(url);
}

CDownloadThread::Outcome CDownloadThread::Attempt(const THREAD_PARAM_DOWN& job,
                                                  std::string& local_path) {
  // The earlier copy of this URL goes first, whatever follows.
  g_unlink(CacheFilePath(job.url).c_str());

  auto too_long = [](const std::string& path) {
    return static_cast<std::size_t>(g_utf8_strlen(path.c_str(), -1)) > kMaxPath;
  };
  std::string path;
  if (job.targetPath.empty()) {
    path = CacheFilePath(job.url);
    if (too_long(path)) return Outcome::kFailed;
    if (g_mkdir_with_parents(cache_dir_.c_str(), 0700) != 0) {
      g_warning("downloads: the cache folder %s cannot be created; %s is not downloaded",
                cache_dir_.c_str(), job.url.c_str());
      return Outcome::kFailed;
    }
  } else {
    path = ExpandEnvironmentReferences(job.targetPath);
    if (too_long(path)) return Outcome::kFailed;
    if (job.expectedSize > 0 && FileHasSize(path, job.expectedSize)) {
      local_path = path;
      return Outcome::kDone;
    }
  }
  HttpTransfer* transfer;
  {
    std::lock_guard<std::mutex> hold(transfer_lock_);
    transfer = transfer_;
  }
  if (transfer == nullptr || !transfer->DownloadToFile(job.url, path, job.sizeLimit)) {
    return Outcome::kFailed;
  }
  local_path = path;
  return Outcome::kDone;
}

std::uint32_t CDownloadThread::Run() {
  // Partial downloads of a client that died, never those of one that runs: each is
  // locked by its writer while it exists.
  RemoveStaleTemps(cache_dir_, kPartTag);

  // The thread's libsoup session, known to CancelTransfer while it exists.
  auto transfer = std::make_unique<HttpTransfer>(&stop_event(), pace_);
  {
    std::lock_guard<std::mutex> hold(transfer_lock_);
    transfer_ = transfer.get();
  }
  struct Unregister {
    CDownloadThread* self;
    ~Unregister() {
      std::lock_guard<std::mutex> hold(self->transfer_lock_);
      self->transfer_ = nullptr;
    }
  } unregister{this};

  auto end = [this] {
    SetState(kThreadEnded);
    return 0u;
  };

  for (;;) {
    // The stop event first: a stop wins over pending work.
    if (WaitForEvents({&stop_event(), &jobs_pending_}, kWaitForever) != 1) return 1;

    // Drain the queue, one job at a time.
    for (;;) {
      THREAD_PARAM_DOWN job;
      {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_pending_.Reset();
        if (queue_.empty()) break;
        job = queue_.front();
        queue_.pop_front();
      }
      for (int attempts = 0;;) {
        std::string local_path;
        if (Attempt(job, local_path) == Outcome::kDone) {
          THREAD_PARAM_DOWN done = job;
          done.url = local_path;
          {
            std::lock_guard<std::mutex> hold(lock_);
            results_[done.id] = done;
          }
          PostAppMessage(job.window, job.message, 0, job.id);
          break;
        }
        // A stop that cut a transfer short ends the worker; the job is dropped.
        if (stop_event().IsSet()) return end();
        if (!job.retry) {
          PostAppMessage(job.window, job.message, 0, job.id);
          break;
        }
        // Retry pause: a stop or a pause is honoured between attempts.
        if (WaitForEvents({&stop_event()}, kRetryPause) != kWaitTimeout) return end();
        if (!HoldWhilePaused()) return end();
        ++attempts;
        if (stop_event().IsSet()) return end();
        if (!HoldWhilePaused()) return end();
        if (attempts >= kMaxAttempts) break;  // dropped without a message
      }
    }
  }
}

}  // namespace ardentia
