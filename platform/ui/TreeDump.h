// TreeDump: a text picture of a window for tests and the host: the root
// screen's class and the screens on top, then one line per view (class,
// frame, texts, images, hidden state), indented by depth.
#pragma once

#include <string>

namespace plat::ui {

class View;
class Window;

std::string dumpWindow(Window& window);
// The lines of a view and its subtree, starting at `depth`.
std::string dumpViewTree(View& view, int depth = 0);

}  // namespace plat::ui
