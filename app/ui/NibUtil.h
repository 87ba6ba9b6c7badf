// NibUtil: loads a view from one of the application's interface files.
#pragma once

#include <memory>
#include <string>

namespace plat::ui {
class Responder;
class View;
}  // namespace plat::ui

class NibUtil {
 public:
  // The last top-level object of the named interface file, built with that
  // owner; null for an empty or unknown file.
  static std::shared_ptr<plat::ui::View> loadNibViewWithNibName(const std::string& name,
                                                                plat::ui::Responder* owner);
  // A screen's root view from its interface file, or an empty view as big
  // as the screen when the file yields none.
  static std::shared_ptr<plat::ui::View> loadScreenView(const std::string& name, plat::ui::Responder* owner);
};
