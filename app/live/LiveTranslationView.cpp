/*
 * Wraps each new text in a message object for the inherited list, and empties that list again.
 */
#include "app/live/LiveTranslationView.h"

#include <memory>

#include "app/ui/BQHitTableView.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"

namespace livetranslationview {
constexpr const char* kMessageType = "MSG_LIVE_TRANSLATION_VIEW";
}  // namespace livetranslationview

void LiveTranslationView::addMsg(const std::string& text, const std::string& senderid) {
  // This call reaches the base overload, which the using-declaration in the class keeps visible.
  addMsg(std::make_shared<avpairmessage>(livetranslationview::kMessageType, text, senderid, "", false));
  setHidden(false);
}

void LiveTranslationView::clearList() {
  setHidden(true);
  datalist.clear();
  rowhieght.clear();
  // Reloading last makes the table read lists already empty.
  reload();
}

plat::ui::View* LiveTranslationView::hitTest(plat::ui::Point point) {
  plat::ui::View* hit = translationListView::hitTest(point);
  // The table itself already lets touches on its empty part through.
  return hit == this ? nullptr : hit;
}
