#include "config/resources.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>

namespace ardentia {

std::string ResourcePath(std::string_view type, int id) {
  return "/com/velmora/client/" + std::string(type) + "/" + std::to_string(id);
}

namespace {

std::optional<std::string> LoadPath(const std::string& path) {
  GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data != nullptr ? data : "", data != nullptr ? size : 0);
  g_bytes_unref(bytes);
  return out;
}

}  // namespace

std::optional<std::string> LoadResource(std::string_view type, int id) {
  return LoadPath(ResourcePath(type, id));
}

std::vector<int> IconSizes(int id) {
  std::vector<int> sizes;
  char** names = g_resources_enumerate_children(ResourcePath("ICON", id).c_str(),
                                                G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (names == nullptr) return sizes;
  for (char** n = names; *n != nullptr; ++n) {
    int size = std::atoi(*n);
    if (size > 0) sizes.push_back(size);
  }
  g_strfreev(names);
  std::sort(sizes.rbegin(), sizes.rend());
  return sizes;
}

std::optional<std::string> LoadIconPng(int id, int size) {
  return LoadPath(ResourcePath("ICON", id) + "/" + std::to_string(size));
}

}  // namespace ardentia
