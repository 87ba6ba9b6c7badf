#include "app/feed/BQImageArrayView.h"

#include "platform/ui/Screen.h"

BQImageArrayView::BQImageArrayView(std::vector<std::shared_ptr<BQImageArrayModel>> array,
                                   const std::string& key, const plat::ui::Rect& fromRect)
    : View(plat::ui::Screen::mainScreen().bounds()), array_(std::move(array)), fromRect_(fromRect) {
  setBackgroundColor(plat::ui::Color::blackColor());
  for (size_t i = 0; i < array_.size(); ++i) {
    if (array_[i] && array_[i]->imageId() == key) {
      currentPage_ = i;
      break;
    }
  }
}
