// The empty-state view of the chat's lists: white, the "HomeHat" picture
// 80 points square and 80 points down, centred, and one grey line of text
// 14 points under it. Starts hidden; the list shows it when it has no rows.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace plat::ui {
class Label;
class View;
}  // namespace plat::ui

struct ChatEmptyView {
  std::shared_ptr<plat::ui::View> view;
  std::shared_ptr<plat::ui::Label> label;
};

// The view over `frame`, the picture centred on `width`.
ChatEmptyView makeChatEmptyView(const plat::ui::Rect& frame, double width, const std::string& text);
