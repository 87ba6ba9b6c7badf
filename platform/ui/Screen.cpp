/*
 * Answers from the current device on each call and caches nothing.
 */
#include "platform/ui/Screen.h"

#include "platform/Device.h"

namespace plat::ui {

Screen& Screen::mainScreen() {
  static Screen screen;
  return screen;
}

Rect Screen::bounds() const {
  const ScreenRect r = Device::current().screenBounds();
  return Rect(r.x, r.y, r.width, r.height);
}

double Screen::scale() const { return Device::current().screenScale(); }

UserInterfaceIdiom Screen::userInterfaceIdiom() const {
  const std::string model = Device::current().model();
  if (model == "iPad") return UserInterfaceIdiom::Pad;
  // An empty model means the device is not described; a name other than exactly "iPad" counts as a
  // phone.
  if (model.empty()) return UserInterfaceIdiom::Unspecified;
  return UserInterfaceIdiom::Phone;
}

}  // namespace plat::ui
