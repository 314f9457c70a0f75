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

GBytes* LookupPath(const std::string& path) {
  return g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

std::optional<std::string> LoadPath(const std::string& path) {
  g_autoptr(GBytes) bytes = LookupPath(path);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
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

std::vector<int> IconSizes(int id) {
  std::vector<int> sizes;
  g_auto(GStrv) names = g_resources_enumerate_children(ResourcePath("ICON", id).c_str(),
                                                       G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (names == nullptr) return sizes;
  for (char** n = names; *n != nullptr; ++n) {
    int size = std::atoi(*n);
    if (size > 0) sizes.push_back(size);
  }
  std::sort(sizes.rbegin(), sizes.rend());
  return sizes;
}

std::optional<std::string> LoadIconPng(int id, int size) { return LoadPath(IconPath(id, size)); }

GBytes* LookupIconBytes(int id, int size) { return LookupPath(IconPath(id, size)); }

}  // namespace ardentia
