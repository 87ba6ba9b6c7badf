#include "app/core/BQStartView.h"

#include <exception>

#include "app/core/AppDelegate.h"
#include "app/core/BugMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/ui/BQAVPlayerMp4View.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/Toast.h"

namespace startview {
constexpr const char* kFailedToast = "启动动画报错了";
constexpr const char* kFailedReport = "启动动画报错";
constexpr const char* kClassName = "BQStartView";
}  // namespace startview

std::shared_ptr<BQStartView> BQStartView::initWithFrame(const plat::ui::Rect& frame) {
  auto view = std::make_shared<BQStartView>(frame);
  view->start();
  return view;
}

BQStartView::BQStartView(const plat::ui::Rect& frame) : View(frame) {}

BQStartView::~BQStartView() { NotificationUtil::removeObserver(this); }

void BQStartView::start() {
  // A failure on the way leaves the view as far as it was built.
  try {
    build();
  } catch (const std::exception&) {
    plat::ui::Toast::tip(std::string(startview::kFailedToast));
    BugMgr::sharedInstance().bugInfo(startview::kFailedReport, startview::kClassName);
  }
}

void BQStartView::build() {
  setBackgroundColor(plat::ui::Color::whiteColor());
  auto self = std::static_pointer_cast<BQStartView>(shared());
  std::weak_ptr<BQStartView> weakSelf = self;
  const plat::ui::Rect b = bounds();

  mp4_ = BQAVPlayerMp4View::initWithFrame(b);
  mp4_->setUserInteractionEnabled(false);
  mp4_->setBackgroundColor(plat::ui::Color::whiteColor());
  mp4_->setIsLoop(false);
  mp4_->setIsAlpha(false);
  mp4_->setDelegate(std::weak_ptr<BQAVPlayerMp4ViewDelegate>(self));
  addSubview(mp4_);
  const auto path = plat::Bundle::main().pathForResource(kVideoName, kVideoType);
  mp4_->playWithURL("file://" + path.value_or(plat::Bundle::main().resourcePath() + "/" + kVideoName + "." +
                                              kVideoType));

  btnClose_ = std::make_shared<plat::ui::Button>(
      plat::ui::Rect{{(b.size.width - kCloseSize) / 2, b.size.height - kCloseSize - kCloseBottomMargin},
                     {kCloseSize, kCloseSize}},
      plat::ui::ButtonType::Custom);
  btnClose_->addTarget(
      this,
      [weakSelf](plat::ui::Control&) {
        if (auto s = weakSelf.lock()) s->end();
      },
      plat::ui::kControlEventTouchUpInside);
  btnClose_->setHidden(true);
  addSubview(btnClose_);

  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification&) {
        if (auto s = weakSelf.lock()) s->BecomeActive();
      },
      plat::ui::kApplicationDidBecomeActiveNotification);
  TimeUtil::delayCall(kCloseShowsAfter, [weakSelf] {
    if (auto s = weakSelf.lock()) s->btnClose_->setHidden(false);
  });
}

void BQStartView::playEnd() { end(); }

void BQStartView::BecomeActive() {
  if (mp4_ && mp4_->player()) mp4_->player()->play();
}

void BQStartView::end() {
  if (ended_) return;
  ended_ = true;
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value("1"), kDefaultsKeyFirstRunDone);
  defaults.synchronize();
  if (mp4_) mp4_->close();
  // The view stays alive until its end block has run.
  auto self = std::static_pointer_cast<BQStartView>(shared());
  TimeUtil::delayCall(kEndDelay, [self] {
    if (self->endBlock_) self->endBlock_();
    self->removeFromSuperview();
  });
  NotificationUtil::removeObserver(this);
}
