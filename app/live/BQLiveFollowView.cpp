/*
 * Draws a follow pill that is visible only while neither of two hide flags is set. One flag
 * follows the follow state, written by setData, by the outcome of a tap and by attention
 * notifications; the other is set through setHiddenWai. initWithFrame is the way to create the
 * view, since build needs an owned object, and setData must deliver a user before a tap does
 * anything. The view also pulses its background on request and moves up and down with the
 * keyboard.
 */
#include "app/live/BQLiveFollowView.h"

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/follow/FollowMgr.h"
#include "app/live/LiveAnchorView.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {
namespace livefollowview {

namespace ui = plat::ui;

constexpr const char* kTable = "tobrek";
constexpr double kGrey = 82.0 / 255.0;
constexpr double kFillAlpha = 0.4;
constexpr double kBorder = 1.5;
constexpr double kBorderAlpha = 0.52;

}  // namespace livefollowview
}  // namespace

// build runs after construction because it takes a weak pointer to the view, which needs a shared
// owner first.
std::shared_ptr<BQLiveFollowView> BQLiveFollowView::initWithFrame(const plat::ui::Rect& frame) {
  auto view = plat::ui::make<BQLiveFollowView>(frame);
  view->build();
  return view;
}

BQLiveFollowView::BQLiveFollowView(const plat::ui::Rect& frame) : View(frame) {}

// Observers are registered under this address, so they must be gone before the memory is reused.
BQLiveFollowView::~BQLiveFollowView() { NotificationUtil::removeObserver(this); }

std::shared_ptr<BQLiveFollowView> BQLiveFollowView::self() {
  return std::static_pointer_cast<BQLiveFollowView>(shared());
}

void BQLiveFollowView::build() {
  using namespace livefollowview;
  // Three layers of equal size: the pill, its caption and a clear button on top that takes the
  // taps. Keeping the pill apart lets animate scale it while the caption stands still.
  bg_ = std::make_shared<ui::View>(bounds());
  bg_->setBackgroundColor(ui::Color::rgba(kGrey, kGrey, kGrey, kFillAlpha));
  bg_->layer().setBorderWidth(kBorder);
  bg_->layer().setBorderColor(ui::Color::rgba(1, 1, 1, kBorderAlpha));
  // Half the height gives fully round ends, for example a radius of 12 on a pill 24 high.
  bg_->layer().setCornerRadius(bounds().height() / 2);
  addSubview(bg_);

  bgbtnAdd_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  bgbtnAdd_->setFrame(bounds());
  bgbtnAdd_->setTitle(LangUtil::fill("+%@", {LangUtil::langForKey("follow", kTable)}), ui::kControlStateNormal);
  bgbtnAdd_->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  bgbtnAdd_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  bgbtnAdd_->setBackgroundColor(ui::Color::clearColor());
  bgbtnAdd_->setUserInteractionEnabled(false);
  addSubview(bgbtnAdd_);

  btnAdd_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  btnAdd_->setFrame(bounds());
  btnAdd_->setBackgroundColor(ui::Color::clearColor());
  // Weak in the button handler and the observers alike, so that neither keeps the view alive and
  // the destructor can run.
  std::weak_ptr<BQLiveFollowView> weak = self();
  btnAdd_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto me = weak.lock()) me->btnAddClick();
      },
      ui::kControlEventTouchUpInside);
  addSubview(btnAdd_);

  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto me = weak.lock()) me->keyboardWillShow(n);
      },
      ui::kKeyboardWillShowNotification);
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto me = weak.lock()) me->keyboardWillHide(n);
      },
      ui::kKeyboardWillHideNotification);
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto me = weak.lock()) me->datachance(n);
      },
      kAttentionChangeNotification);
}

// Either flag alone hides the view. Calling setHidden directly would be overwritten by the next
// change of a flag.
void BQLiveFollowView::applyHidden() { setHidden(hiddennei_ || hiddenWai_); }

void BQLiveFollowView::setHiddenWai(bool hidden) {
  hiddenWai_ = hidden;
  applyHidden();
}

void BQLiveFollowView::setHiddennei(bool hidden) {
  hiddennei_ = hidden;
  applyHidden();
}

void BQLiveFollowView::setData(int64_t uid) {
  // Hidden while the follow state is unknown, so the pill doesn't flash for a teacher already
  // followed. If loading fails it stays hidden.
  setHiddennei(true);
  std::weak_ptr<BQLiveFollowView> weak = self();
  UserMgr::sharedInstance().loadUserInfoWithId(
      plat::text::format("%lld", static_cast<long long>(uid)),
      [weak](const std::shared_ptr<UserModel>& user) {
        auto me = weak.lock();
        if (!me || !user) return;
        me->model_ = user;
        me->setHiddennei(user->notice_status > 0);
      },
      [](const std::string&) {});
}

void BQLiveFollowView::btnAddClick() {
  if (!model_) return;
  // Blocks a second request while one is running; both outcomes enable the button again.
  btnAdd_->setEnabled(false);
  std::weak_ptr<BQLiveFollowView> weak = self();
  FollowMgr::sharedInstance().addFollowById(
      model_->uid,
      [weak](const Json::Value&) {
        auto me = weak.lock();
        if (!me) return;
        // Only success hides the pill and tells the delegate; after a failure it is shown again
        // for another try.
        me->setHiddennei(true);
        me->btnAdd_->setEnabled(true);
        if (auto d = me->delegate_.lock()) d->onNotice();
      },
      [weak](const std::string&) {
        auto me = weak.lock();
        if (!me) return;
        me->setHiddennei(false);
        me->btnAdd_->setEnabled(true);
      });
}

void BQLiveFollowView::datachance(const plat::Notification& notification) {
  const auto change = notification.object.as<Json::Value>();
  if (!change || !model_) return;
  // The notification can concern another user, so anything but the loaded uid is ignored. For a
  // match, content "1" hides the pill and "0" shows it.
  if (ToolObject::getStringValueInDic(*change, "target_uid") != model_->uid) return;
  setHiddennei(plat::text::integerValue(ToolObject::getStringValueInDic(*change, "content")) != 0);
}

void BQLiveFollowView::starAnimate() {
  // The counter keeps its final value after a run, so without this reset a second run would stop
  // at once.
  animateCount_ = 0;
  animate();
}

void BQLiveFollowView::animate() {
  // Each pulse goes to the scaled state and back, and the end of the way back starts the next one.
  // If kPulses were 3, the counts 0, 1 and 2 would run and 3 would stop.
  if (animateCount_ > kPulses - 1) return;
  ++animateCount_;
  std::weak_ptr<BQLiveFollowView> weak = self();
  // Held strongly by the blocks, so the pill can return to full size even if the view is released
  // midway.
  auto pill = bg_;
  plat::ui::View::animateWithDuration(
      kPulseSeconds, kPulseDelay, plat::ui::kAnimationOptionCurveLinear,
      [pill] {
        pill->setTransform(plat::ui::AffineTransform::makeScale(kPulseScale, kPulseScale));
        pill->setAlpha(kPulseAlpha);
      },
      [weak, pill](bool) {
        plat::ui::View::animateWithDuration(
            kPulseSeconds, kPulseDelay, plat::ui::kAnimationOptionCurveLinear,
            [pill] {
              pill->setTransform(plat::ui::AffineTransform::identity());
              pill->setAlpha(1);
            },
            [weak](bool) {
              if (auto me = weak.lock()) me->animate();
            });
      });
}

// Changes only the alpha, leaving both hide flags as they are.
void BQLiveFollowView::toggleAnima(bool hide) { setAlpha(hide ? 0 : 1); }

void BQLiveFollowView::keyboardWillShow(const plat::Notification&) {
  auto keep = self();
  plat::ui::View::animateWithDuration(kKeyboardSeconds, [keep] {
    plat::ui::Rect f = keep->frame();
    // Only the height on the screen changes; x and size are kept.
    f.origin.y = kKeyboardTop;
    keep->setFrame(f);
  });
}

void BQLiveFollowView::keyboardWillHide(const plat::Notification&) {
  auto keep = self();
  plat::ui::View::animateWithDuration(kKeyboardSeconds, [keep] {
    plat::ui::Rect f = keep->frame();
    // Returns to myY_, not to the position before the keyboard came, so myY_ has to hold the
    // resting place by then.
    f.origin.y = keep->myY_;
    keep->setFrame(f);
  });
}
