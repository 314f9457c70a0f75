// The client's embedded resources, looked up by type and id as the deployment names
// them: the configuration document (XML 400), the skin document (XML 401), the PNG
// pictures (PNG 311..355, each optionally also drawn at twice the pixels) and the icon
// (ICON 128, one PNG per size).
#ifndef ARDENTIA_CONFIG_RESOURCES_H
#define ARDENTIA_CONFIG_RESOURCES_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GBytes GBytes;

namespace ardentia {

inline constexpr int kConfigDocumentId = 400;
inline constexpr int kSkinDocumentId = 401;
inline constexpr int kIconId = 128;

// "/com/velmora/client/<type>/<id>", the bundle path of a resource.
std::string ResourcePath(std::string_view type, int id);

// The bytes of a resource, or nothing when the bundle has no such resource. An empty
// resource is returned as an empty string.
std::optional<std::string> LoadResource(std::string_view type, int id);
// The same bytes where the bundle keeps them, without a copy (a new reference; null when
// there is no such resource).
GBytes* LookupResourceBytes(std::string_view type, int id);
// The picture `id` drawn at twice the pixels ("PNG" "<id>@2x"), where the bundle has one;
// null otherwise (a new reference, as above).
GBytes* LookupDoublePngBytes(int id);

// The ids of every resource of `type` in the bundle, in increasing order.
std::vector<int> ResourceIds(std::string_view type);

// The sizes (in pixels, largest first) at which the icon `id` exists, and one of them.
std::vector<int> IconSizes(int id);
std::optional<std::string> LoadIconPng(int id, int size);
GBytes* LookupIconBytes(int id, int size);

}  // namespace ardentia

#endif
