// ClearUrlCache: removes one cached site of the embedded browser so that the next load of
// its pages reaches the server again. The browser's disk cache keeps one record per host;
// the first record (in the engine's order) whose name contains the pattern, compared with
// case, is removed, at most one per call.
#ifndef ARDENTIA_WINDOWS_CACHE_CLEANER_H
#define ARDENTIA_WINDOWS_CACHE_CLEANER_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ardentia {

// The index of the first name containing `pattern` (case-sensitive); none for an empty
// pattern.
std::optional<size_t> FirstMatchingRecord(const std::vector<std::string>& names,
                                          const std::string& pattern);

// Starts the removal for `pattern` and calls `done` on the GUI thread once it is over,
// whatever the outcome; the caller reloads there. An empty pattern asks nothing of the
// engine and calls `done` at once. A caller that may be gone before then must guard its
// callback.
void ClearUrlCache(const std::string& pattern, std::function<void()> done = {});

}  // namespace ardentia

#endif
