#include "platform/ui/ProgressHUD.h"

#include <algorithm>

namespace plat::ui {

namespace {
std::vector<std::shared_ptr<ProgressHUD>>& shownHUDs() {
  static std::vector<std::shared_ptr<ProgressHUD>> huds;
  return huds;
}
}  // namespace

std::shared_ptr<ProgressHUD> ProgressHUD::show(bool animated, std::string text) {
  std::shared_ptr<ProgressHUD> hud(new ProgressHUD());
  hud->animated_ = animated;
  hud->text_ = std::move(text);
  hud->visible_ = true;
  shownHUDs().push_back(hud);
  return hud;
}

void ProgressHUD::hide(bool animated) {
  (void)animated;
  if (!visible_) return;
  visible_ = false;
  auto& huds = shownHUDs();
  auto self = shared_from_this();
  huds.erase(std::remove(huds.begin(), huds.end(), self), huds.end());
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::visibleHUDs() { return shownHUDs(); }

void ProgressHUD::resetForTesting() {
  for (auto& hud : shownHUDs()) hud->visible_ = false;
  shownHUDs().clear();
}

}  // namespace plat::ui
