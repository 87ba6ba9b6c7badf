#include "app/live/LiveTranslationView.h"

#include <memory>

#include "app/ui/BQHitTableView.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"

namespace livetranslationview {
constexpr const char* kTextType = "text";
}  // namespace livetranslationview

void LiveTranslationView::addMsg(const std::string& text, const std::string& senderid) {
  addMsg(std::make_shared<avpairmessage>(livetranslationview::kTextType, text, senderid, "", false));
  setHidden(false);
}

void LiveTranslationView::clearList() {
  setHidden(true);
  datalist.clear();
  rowhieght.clear();
  reload();
}

plat::ui::View* LiveTranslationView::hitTest(plat::ui::Point point) {
  plat::ui::View* hit = translationListView::hitTest(point);
  return hit == this || hit == tableview.get() ? nullptr : hit;
}
