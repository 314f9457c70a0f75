#include "windows/cache_cleaner.h"

#include <webkit2/webkit2.h>

#include "config/browser_session.h"

namespace ardentia {
namespace {

struct Job {
  std::string pattern;
  std::function<void()> done;
  WebKitWebsiteDataManager* manager;
};

void Finish(Job* job) {
  if (job->done) job->done();
  delete job;
}

void OnRemoved(GObject* source, GAsyncResult* result, gpointer data) {
  // A refused removal is not reported; the caller reloads either way.
  webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                            nullptr);
  Finish(static_cast<Job*>(data));
}

void OnFetched(GObject* source, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<Job*>(data);
  g_autolist(WebKitWebsiteData) records = webkit_website_data_manager_fetch_finish(
      WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
  std::vector<std::string> names;
  for (GList* l = records; l != nullptr; l = l->next) {
    const char* name = webkit_website_data_get_name(static_cast<WebKitWebsiteData*>(l->data));
    names.emplace_back(name != nullptr ? name : "");
  }
  const std::optional<size_t> match = FirstMatchingRecord(names, job->pattern);
  if (!match) {
    Finish(job);
    return;
  }
  // The list only; its one record stays the fetched list's.
  g_autoptr(GList) chosen =
      g_list_append(nullptr, g_list_nth_data(records, static_cast<guint>(*match)));
  // The memory cache of the same site goes too, so that the next load of its pages
  // reaches the server and not a copy the web process still holds.
  webkit_website_data_manager_remove(
      job->manager,
      static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_DISK_CACHE |
                                          WEBKIT_WEBSITE_DATA_MEMORY_CACHE),
      chosen, nullptr, OnRemoved, job);
}

}  // namespace

std::optional<size_t> FirstMatchingRecord(const std::vector<std::string>& names,
                                          const std::string& pattern) {
  if (pattern.empty()) return std::nullopt;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].find(pattern) != std::string::npos) return i;
  }
  return std::nullopt;
}

void ClearUrlCache(const std::string& pattern, std::function<void()> done) {
  if (pattern.empty()) {
    if (done) done();
    return;
  }
  WebKitWebsiteDataManager* manager = BrowserDataManager();
  auto* job = new Job{pattern, std::move(done), manager};
  webkit_website_data_manager_fetch(manager, WEBKIT_WEBSITE_DATA_DISK_CACHE, nullptr, OnFetched,
                                    job);
}

}  // namespace ardentia
