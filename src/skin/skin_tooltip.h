// SkinTooltip: the tooltip control of a skinned window. Each skin button with a tip
// registers it here under its command id; the tip shows over the button's input box.
#ifndef ARDENTIA_SKIN_SKIN_TOOLTIP_H
#define ARDENTIA_SKIN_SKIN_TOOLTIP_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace ardentia {

class SkinTooltip {
 public:
  // Shows `text` as the tip of `widget` (may be null for a button without a widget) and
  // records the tool under `id`.
  void AddTool(GtkWidget* widget, int id, const std::string& text);
  // The tip registered for `id`, if any.
  std::optional<std::string> ToolText(int id) const;
  size_t ToolCount() const { return tools_.size(); }

 private:
  std::vector<std::pair<int, std::string>> tools_;
};

}  // namespace ardentia

#endif
