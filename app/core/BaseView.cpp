/*
 * Ties a view's texts to the language notification and holds the overlay it shows.
 */
#include "app/core/BaseView.h"

#include "app/core/AppNotifications.h"
#include "app/core/NotificationUtil.h"
#include "platform/ui/ProgressHUD.h"

BaseView::BaseView(const plat::ui::Rect& frame) : plat::ui::View(frame) {}

// The registered block captures a raw `this`, so it has to go before a later notification could
// reach a destroyed view.
BaseView::~BaseView() { NotificationUtil::removeObserver(this); }

void BaseView::willMoveToSuperview(plat::ui::View* newSuperview) {
  plat::ui::View::willMoveToSuperview(newSuperview);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { updateViewForLanguage(); }, kNotificationLanguageUpdate);
  updateViewForLanguage();
}

void BaseView::showLoading() { _loading = plat::ui::ProgressHUD::show(true); }

void BaseView::hideLoading() {
  if (_loading) _loading->hide(true);
}
