/*
 * Ties the table to language changes and forwards ended touches. The constructor subscribes
 * updateViewForLanguage under this object, and the destructor unsubscribes it. Touches reach the
 * base table first, then the second delegate if it still lives.
 */
#include "app/ui/BQTableView.h"

#include "app/ui/BaseLabel.h"
#include "app/core/AppNotifications.h"
#include "app/core/NotificationUtil.h"
#include "platform/Clock.h"
#include "platform/ui/Label.h"

BQTableView::BQTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style)
    : BaseTableView(frame, style), updateTime_(plat::Clock::current().unixSeconds()) {
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { updateViewForLanguage(); }, kNotificationLanguageUpdate);
}

// The registered callback captures a bare this, so it must not outlive the table.
BQTableView::~BQTableView() { NotificationUtil::removeObserver(this); }

void BQTableView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                               const plat::ui::Event& event) {
  BaseTableView::touchesEnded(touches, event);
  if (auto d = delegate1_.lock()) d->touchesEnded(touches, event);
}

std::shared_ptr<plat::ui::Label> BQTableView::createLableWithText(const std::string& text, int font) const {
  return makeBaseLabel(text, font, bounds());
}
