#include "app/core/BQStartView.h"

#include "app/core/AppDelegate.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "platform/UserDefaults.h"

std::shared_ptr<BQStartView> BQStartView::initWithFrame(const plat::ui::Rect& frame) {
  auto view = std::make_shared<BQStartView>(frame);
  view->start();
  return view;
}

BQStartView::BQStartView(const plat::ui::Rect& frame) : View(frame) {
  setBackgroundColor(plat::ui::Color::whiteColor());
  const plat::ui::Rect b = bounds();
  btnClose_ = std::make_shared<plat::ui::Button>(
      plat::ui::Rect{{(b.size.width - kCloseSize) / 2, b.size.height - kCloseSize - kCloseBottomMargin},
                     {kCloseSize, kCloseSize}},
      plat::ui::ButtonType::Custom);
  btnClose_->setHidden(true);
  addSubview(btnClose_);
}

BQStartView::~BQStartView() { NotificationUtil::removeObserver(this); }

void BQStartView::start() {
  std::weak_ptr<BQStartView> weakSelf =
      std::static_pointer_cast<BQStartView>(shared());
  btnClose_->addTarget(
      this,
      [weakSelf](plat::ui::Control&) {
        if (auto self = weakSelf.lock()) self->end();
      },
      plat::ui::kControlEventTouchUpInside);
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification&) {
        if (auto self = weakSelf.lock()) self->BecomeActive();
      },
      plat::ui::kApplicationDidBecomeActiveNotification);
  TimeUtil::delayCall(kCloseShowsAfter, [weakSelf] {
    if (auto self = weakSelf.lock()) self->btnClose_->setHidden(false);
  });
}

void BQStartView::playEnd() { end(); }

void BQStartView::BecomeActive() {}

void BQStartView::end() {
  if (ended_) return;
  ended_ = true;
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value("1"), kDefaultsKeyFirstRunDone);
  defaults.synchronize();
  // The view stays alive until its end block has run.
  auto self = std::static_pointer_cast<BQStartView>(shared());
  TimeUtil::delayCall(kEndDelay, [self] {
    if (self->endBlock_) self->endBlock_();
    self->removeFromSuperview();
  });
  NotificationUtil::removeObserver(this);
}
