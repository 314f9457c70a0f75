/*
 * Maps resource types and ids to paths in the registered GResource bundles and fetches their
 * bytes, either copied into a string or as a GBytes reference. It also lists the numbered children
 * of a bundle folder to find resource ids and icon sizes. Lookup errors are discarded, so a
 * missing resource gives null or nothing.
 */
#include "config/resources.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>

namespace ardentia {

std::string ResourcePath(std::string_view type, int id) {
  return "/com/velmora/client/" + std::string(type) + "/" + std::to_string(id);
}

namespace {

std::string IconPath(int id, int size) {
  return ResourcePath("ICON", id) + "/" + std::to_string(size);
}

// Returns a new reference or null; no GError is requested, so the reason a lookup failed is not
// reported.
GBytes* LookupPath(const std::string& path) {
  return g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

std::optional<std::string> LoadPath(const std::string& path) {
  g_autoptr(GBytes) bytes = LookupPath(path);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // An empty resource may yield a null data pointer, so it becomes an empty string rather than a
  // missing resource.
  return std::string(data != nullptr ? data : "", data != nullptr ? size : 0);
}

}  // namespace

std::optional<std::string> LoadResource(std::string_view type, int id) {
  return LoadPath(ResourcePath(type, id));
}

GBytes* LookupResourceBytes(std::string_view type, int id) {
  return LookupPath(ResourcePath(type, id));
}

GBytes* LookupDoublePngBytes(int id) { return LookupPath(ResourcePath("PNG", id) + "@2x"); }

namespace {

// The positive numbers that name the children of a bundle folder, in increasing order.
std::vector<int> NumberedChildren(const std::string& folder) {
  std::vector<int> numbers;
  g_auto(GStrv) names =
      g_resources_enumerate_children(folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (names == nullptr) return numbers;
  for (char** n = names; *n != nullptr; ++n) {
    // atoi reads only the leading digits, so a child named "311@2x" counts as 311 and merges with
    // "311" below; names without a leading positive number are skipped.
    const int number = std::atoi(*n);
    if (number > 0) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  // Bundles registered side by side may name the same child.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

std::vector<int> ResourceIds(std::string_view type) {
  return NumberedChildren("/com/velmora/client/" + std::string(type));
}

std::vector<int> IconSizes(int id) {
  std::vector<int> sizes = NumberedChildren(ResourcePath("ICON", id));
  // NumberedChildren sorts upward, so reversing puts the largest size first.
  std::reverse(sizes.begin(), sizes.end());
  return sizes;
}

std::optional<std::string> LoadIconPng(int id, int size) { return LoadPath(IconPath(id, size)); }

GBytes* LookupIconBytes(int id, int size) { return LookupPath(IconPath(id, size)); }

}  // namespace ardentia
