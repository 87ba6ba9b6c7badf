#include "app/live/LiveWatchRoomRightMenu.h"

#include "platform/ui/InterfaceFile.h"

namespace liveroommenu {
constexpr double kWidth = 120;
constexpr double kHeight = 90;
}  // namespace liveroommenu

void LiveWatchRoomRightMenu::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, [](plat::ui::InterfaceFileLoad&) {
    return std::vector<std::shared_ptr<plat::ui::View>>{std::make_shared<LiveWatchRoomRightMenu>(
        plat::ui::Rect(0, 0, liveroommenu::kWidth, liveroommenu::kHeight))};
  });
}

void LiveWatchRoomRightMenu::show(const std::shared_ptr<LiveModel>& model) {
  model_ = model;
  setAlpha(0);
  plat::ui::View::animateWithDuration(kFadeInSeconds, [this] { setAlpha(1); });
}

void LiveWatchRoomRightMenu::shareClick() { ++shareClicks_; }

void LiveWatchRoomRightMenu::reportClick() { ++reportClicks_; }
