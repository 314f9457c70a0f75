/*
 * Sets each tip on its widget when there is one and keeps (id, text) pairs in order; ToolText
 * returns the first pair added for an id.
 */
#include "skin/skin_tooltip.h"

#include <gtk/gtk.h>

namespace ardentia {

void SkinTooltip::AddTool(GtkWidget* widget, int id, const std::string& text) {
  if (widget != nullptr) gtk_widget_set_tooltip_text(widget, text.c_str());
  tools_.emplace_back(id, text);
}

std::optional<std::string> SkinTooltip::ToolText(int id) const {
  for (const auto& [tool, text] : tools_) {
    if (tool == id) return text;
  }
  return std::nullopt;
}

}  // namespace ardentia
