/*
 * Writes a window's screens and views as indented text, two spaces per level. Screens come first,
 * then the subviews, each parent before its children. View lines carry optional parts only when
 * they differ from the plain case, which keeps dumps short and easy to compare.
 */
#include "platform/ui/TreeDump.h"

#include "platform/Text.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {
void dumpScreens(const std::shared_ptr<ScreenController>& screen, int depth, std::string& out) {
  for (const auto& above : screen->screensOnTop()) {
    // A screen may list itself or a null entry; skipping itself avoids an endless descent.
    if (!above || above == screen) continue;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + "screen " + above->className() + "\n";
    // The depth limit ends the recursion even if screens refer to each other in a loop. A screen
    // at depth 32 is still written, but not those on top of it.
    if (depth < 32) dumpScreens(above, depth + 1, out);
  }
}

void dumpView(View& view, int depth, std::string& out) {
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += view.className() + " " + toString(view.frame());
  if (view.tag() != 0) line += " tag=" + std::to_string(view.tag());
  if (view.isHidden()) line += " hidden";
  if (view.alpha() < 1) line += " alpha=" + text::textFromDouble(view.alpha());
  // A scrolled view's bounds start elsewhere: its subviews' frames are
  // in its content, shifted by that origin on the screen.
  const Point origin = view.bounds().origin;
  if (origin.x != 0 || origin.y != 0) line += " bounds=" + toString(origin);
  const std::string details = view.dumpDetails();
  if (!details.empty()) line += " " + details;
  out += line + "\n";
  for (const auto& sub : view.subviews()) dumpView(*sub, depth + 1, out);
}
}  // namespace

std::string dumpViewTree(View& view, int depth) {
  std::string out;
  dumpView(view, depth, out);
  return out;
}

std::string dumpWindow(Window& window) {
  // Layout runs first, so the frames written are the settled ones.
  window.layoutTree();
  std::string out = "window " + toString(window.frame());
  if (window.isKeyWindow()) out += " key";
  if (window.isHidden()) out += " hidden";
  out += "\n";
  if (auto root = window.rootViewController()) {
    out += "root screen " + root->className() + "\n";
    dumpScreens(root, 1, out);
    if (auto top = ScreenController::topScreen(root)) out += "top screen " + top->className() + "\n";
  } else {
    out += "root screen none\n";
  }
  // The window has its own line above, so its subviews start at depth 1.
  for (const auto& sub : window.subviews()) dumpView(*sub, 1, out);
  return out;
}

}  // namespace plat::ui
