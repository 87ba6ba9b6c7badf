// HostSight: what a person sees of a window, for the host's `look`
// command: every label whose text is in sight, with the rectangle its text
// is drawn in, and every image view in sight that shows a bundle picture
// (and every button whose background is one), by its name. A view is in sight when it and every view around it are
// shown (not hidden, not transparent), some of it lies inside every view
// around it that clips and inside the window, and no opaque view drawn
// after it covers that part whole. Rectangles are in window points, cut
// by the views that clip (not by the window: a text may run out of it).
// Also whether the screens stand still (no screen between its appear and
// disappear events) and the picture names asked for that found none.
// Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace plat::ui {
class Window;
}

namespace host {

struct SeenText {
  std::string text;
  plat::ui::Rect rect;
};

struct SeenPicture {
  std::string name;
  plat::ui::Rect rect;
};

struct Sight {
  std::string screen;  // the top screen's class
  plat::ui::Size window;
  bool settled = false;  // the top screen has appeared, no screen is coming or going
  std::vector<std::string> moving;  // the screens coming or going
  std::vector<SeenText> texts;
  std::vector<SeenPicture> pictures;
};

Sight lookAt(plat::ui::Window& window);

// The sight as one JSON text: {"screen", "window": [w, h], "settled", "moving",
// "texts": [{"text", "rect": [x, y, w, h]}], "pictures": [{"name", "rect"}],
// "missing": [names]}, where "missing" are the names given.
std::string sightJson(const Sight& sight, const std::vector<std::string>& missing);

}  // namespace host
