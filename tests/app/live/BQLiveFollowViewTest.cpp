// The follow-the-teacher view against the local server's account service
// and follow answers, on the manual clock: hidden for a viewer who follows,
// a follow that hides it (and tells the delegate) or fails and shows it
// again, taps ignored while a follow runs, follow changes from elsewhere,
// the two hidden flags and the alpha, the pulses and the keyboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/home/follow/FollowMgr.h"
#include "app/live/BQLiveFollowView.h"
#include "app/live/LiveAnchorView.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/live/LiveTestSupport.h"

namespace bqlivefollowviewtest {

namespace ui = plat::ui;
constexpr const char* kAddApi = "relation/attention/add";
constexpr int64_t kTeacher = 200001;

class Delegate : public LiveAnchorViewDelegate {
 public:
  void onNotice() override { ++notices; }
  int notices = 0;
};

class BQLiveFollowViewTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    ui::Keyboard::shared().resetForTesting();
    delegate_ = std::make_shared<Delegate>();
  }
  void TearDown() override {
    if (view_) view_->removeFromSuperview();
    pass(5);
    view_.reset();
    ui::Keyboard::shared().resetForTesting();
    LiveTest::TearDown();
  }
  // The room's view as the viewer's room makes it, hidden from outside
  // until shown; `follows` is the teacher's profile's notice_status.
  void open(int follows) {
    seed(moneytest::kTeacherUid, moneytest::kTeacherToken,
         R"({"nickname": "Dan", "user_type": "2", "notice_status": )" + std::to_string(follows) + "}");
    view_ = BQLiveFollowView::initWithFrame(ui::Rect(250, 30, 55, 29));
    window_->addSubview(view_);
    view_->setMyY(30);
    view_->setDelegate(delegate_);
    view_->setHiddenWai(true);
    view_->setData(kTeacher);
    EXPECT_TRUE(view_->isHidden());
    EXPECT_TRUE(view_->hiddennei()) << "hidden from inside from setData on";
    ASSERT_TRUE(runUntil([&] { return view_->model() != nullptr; }));
    view_->setHiddenWai(false);
  }
  void change(const std::string& uid, const std::string& content) {
    Json::Value info(Json::objectValue);
    info["target_uid"] = uid;
    info["content"] = content;
    NotificationUtil::postNotification(kAttentionChangeNotification, plat::NotificationObject::make(info));
  }

  std::shared_ptr<Delegate> delegate_;
  std::shared_ptr<BQLiveFollowView> view_;
};

TEST_F(BQLiveFollowViewTest, AViewerWhoFollowsNeverSeesIt) {
  open(1);
  EXPECT_TRUE(view_->hiddennei());
  EXPECT_TRUE(view_->isHidden());
  // Hidden from inside: the room's flag does not show it.
  view_->setHiddenWai(false);
  view_->toggleAnima(false);
  EXPECT_TRUE(view_->isHidden());
  EXPECT_DOUBLE_EQ(view_->alpha(), 1);
}

TEST_F(BQLiveFollowViewTest, AFollowHidesItAndTellsTheDelegateOnce) {
  open(0);
  EXPECT_FALSE(view_->isHidden());
  // The follow's answer waits until the button has been looked at.
  apptest::HeldAnswer held(server_, "/liveapi/" + std::string(kAddApi),
                            testnet::Answer::envelope(0, "", Json::Value()));
  ui::TouchInjector finger(*window_);
  finger.tap({270, 40});
  EXPECT_FALSE(view_->btnAdd().isEnabled()) << "taps are ignored while the follow runs";
  finger.tap({270, 40});
  held.release();
  ASSERT_TRUE(runUntil([&] { return delegate_->notices == 1; }));
  settle();
  EXPECT_EQ(countOf(kAddApi), 1u);
  EXPECT_EQ(fieldOf(lastTo(kAddApi), "target_uid"), moneytest::kTeacherUid);
  EXPECT_TRUE(view_->isHidden());
  EXPECT_TRUE(view_->btnAdd().isEnabled());
  EXPECT_EQ(delegate_->notices, 1);
}

TEST_F(BQLiveFollowViewTest, AFailedFollowShowsItAgain) {
  open(0);
  answer(kAddApi, 1, Json::Value());
  view_->btnAdd().sendActionsForControlEvents(ui::kControlEventTouchUpInside);
  ASSERT_TRUE(runUntil([&] { return view_->btnAdd().isEnabled(); }));
  EXPECT_FALSE(view_->isHidden());
  EXPECT_FALSE(view_->hiddennei());
  EXPECT_EQ(delegate_->notices, 0);
}

TEST_F(BQLiveFollowViewTest, FollowChangesElsewhereForTheTeacherOnly) {
  open(0);
  change(moneytest::kTeacherUid, "1");
  EXPECT_TRUE(view_->isHidden());
  change("100001", "0");
  EXPECT_TRUE(view_->isHidden()) << "another user's change";
  change(moneytest::kTeacherUid, "0");
  EXPECT_FALSE(view_->isHidden());
  // Unless the room hides it.
  view_->setHiddenWai(true);
  change(moneytest::kTeacherUid, "0");
  EXPECT_TRUE(view_->isHidden());
  // The alpha is apart from both flags.
  view_->toggleAnima(true);
  EXPECT_DOUBLE_EQ(view_->alpha(), 0);
  EXPECT_TRUE(view_->hiddenWai());
  EXPECT_FALSE(view_->hiddennei());
  view_->setHiddenWai(false);
  EXPECT_FALSE(view_->isHidden());
  EXPECT_DOUBLE_EQ(view_->alpha(), 0);
}

TEST_F(BQLiveFollowViewTest, TheKeyboardSendsItUpAndBackToMyY) {
  open(0);
  plat::Notification note;
  view_->keyboardWillShow(note);
  pass(BQLiveFollowView::kKeyboardSeconds);
  EXPECT_DOUBLE_EQ(view_->frame().y(), -100);
  view_->setMyY(44);
  view_->keyboardWillHide(note);
  pass(BQLiveFollowView::kKeyboardSeconds);
  EXPECT_DOUBLE_EQ(view_->frame().y(), 44);
  // The real keyboard's notifications do the same.
  auto field = std::make_shared<ui::TextField>(ui::Rect(0, 300, 200, 30));
  window_->addSubview(field);
  field->becomeFirstResponder();
  pass(1);
  EXPECT_DOUBLE_EQ(view_->frame().y(), -100);
  field->resignFirstResponder();
  pass(1);
  EXPECT_DOUBLE_EQ(view_->frame().y(), 44);
  field->removeFromSuperview();
}

TEST_F(BQLiveFollowViewTest, OneStartGivesFivePulsesInFourSeconds) {
  open(0);
  view_->starAnimate();
  EXPECT_EQ(view_->animateCount(), 1);
  // Each half sets its end state at once and ends after 0.3 + 0.1 s.
  EXPECT_DOUBLE_EQ(view_->bg().alpha(), BQLiveFollowView::kPulseAlpha);
  EXPECT_EQ(view_->bg().transform(), ui::AffineTransform::makeScale(1.05, 1.05));
  pass(0.4);
  EXPECT_DOUBLE_EQ(view_->bg().alpha(), 1) << "on the way back";
  EXPECT_EQ(view_->animateCount(), 1);
  pass(0.4);
  EXPECT_EQ(view_->animateCount(), 2);
  EXPECT_DOUBLE_EQ(view_->bg().alpha(), BQLiveFollowView::kPulseAlpha) << "the second pulse is under way";
  pass(3.3);
  EXPECT_EQ(view_->animateCount(), 5);
  EXPECT_DOUBLE_EQ(view_->bg().alpha(), 1);
  EXPECT_EQ(view_->bg().transform(), ui::AffineTransform::identity());
  pass(2);
  EXPECT_EQ(view_->animateCount(), 5);
  // A new start counts again from one.
  view_->starAnimate();
  EXPECT_EQ(view_->animateCount(), 1);
}

}  // namespace bqlivefollowviewtest
