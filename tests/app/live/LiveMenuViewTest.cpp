// The teacher's menu and whiteboard tool column hear new messages with the
// IM kit signed in against the loopback access point: the private-letter
// button shakes for one-to-one messages at most once in 3 s on the manual
// clock, never for the administrative account's notices or for group
// messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/chat/ChatNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveMenuView.h"
#include "app/live/LiveWbMenu.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace livemenutest {

// Puts a shown menu in a visible window on top of a signed-in chat, so that tests need only
// deliver messages and move the clock.
class LiveMenuViewTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    signInOrFail();
    menu_ = LiveMenuView::loadFromInterfaceFile();
    ASSERT_NE(menu_, nullptr);
    // The three callbacks do nothing, as no test here presses the menu's buttons.
    menu_->showWithSketchpad([] {}, [] {}, [](plat::ui::Button&) {});
    window_->addSubview(menu_);
  }
  void TearDown() override {
    // The menu and its window are released before the base class takes down the chat they were
    // built on.
    menu_.reset();
    window_.reset();
    ChatSignedInTest::TearDown();
  }
  // A message received in the conversation of `type` with `receiver`,
  // posted as the chat's listener posts a new batch.
  void arrive(int type, const std::string& receiver) {
    auto msg = std::make_shared<ZELMessage>();
    auto text = std::make_shared<ZELTextElem>();
    text->text = "hello";
    msg->addElem(text);
    // The message is saved before it is posted because the batch carries nothing but the message:
    // its type and peer come from the conversation it was saved in.
    ASSERT_EQ(ZELManager::sharedInstance().getConversation(type, receiver)->saveMessage(msg, receiver, false), 0);
    NotificationUtil::postNotification(kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{{msg}}));
  }
  // True only while the animation is on the layer; once the shake has ended this is false again,
  // so lastShakeTime is the lasting trace.
  bool shaking() const {
    return menu_->btnPrivateLetter()->layer().animationForKey(LiveMenuView::kShakeKey) != nullptr;
  }
  void pass(double seconds) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<LiveMenuView> menu_;
};

TEST_F(LiveMenuViewTest, OneToOneMessagesShakeThePrivateLetterAtMostOnceInThreeSeconds) {
  EXPECT_EQ(menu_->lastShakeTime(), 0);
  arrive(ZELConversationTypeC2C, chatsignedintest::kPeer);
  EXPECT_TRUE(shaking());
  const int32_t first = menu_->lastShakeTime();
  EXPECT_GT(first, 0);
  pass(2);
  EXPECT_FALSE(shaking()) << "the shake is short";
  // Another sender is used on purpose: the limit belongs to the button and not to each sender.
  arrive(ZELConversationTypeC2C, "7002");
  EXPECT_FALSE(shaking()) << "2 s after the shake";
  // A refused message leaves the time alone, so it does not start the 3 s anew.
  EXPECT_EQ(menu_->lastShakeTime(), first);
  pass(1);
  arrive(ZELConversationTypeC2C, chatsignedintest::kPeer);
  EXPECT_TRUE(shaking()) << "3 s after the shake";
  // Shakes at 0 and 3 s with a refusal at 2 s: exactly 3 s is enough, and the time is kept in
  // whole seconds.
  EXPECT_EQ(menu_->lastShakeTime(), first + 3);
}

TEST_F(LiveMenuViewTest, AdministrativeAndGroupMessagesNeverShake) {
  const std::string admin = AppServerMgr::sharedInstance().getImAdminAccount();
  // With an empty account the first case below would prove nothing.
  ASSERT_FALSE(admin.empty());
  struct Case {
    const char* what;
    int type;
    std::string receiver;
  };
  for (const Case& c : {Case{"administrative account", ZELConversationTypeC2C, admin},
                        Case{"group", ZELConversationTypeGroup, "@TGS#room"}}) {
    SCOPED_TRACE(c.what);
    arrive(c.type, c.receiver);
    EXPECT_FALSE(shaking());
    // Zero means that no shake has happened since the menu was made, even one that has already
    // ended.
    EXPECT_EQ(menu_->lastShakeTime(), 0);
  }
  // The same menu still shakes for a person.
  arrive(ZELConversationTypeC2C, chatsignedintest::kPeer);
  EXPECT_TRUE(shaking());
}

// Adds the whiteboard column to the same window, so both menus hear every message; the checks here
// look only at the column.
class LiveWbMenuShakeTest : public LiveMenuViewTest {
 protected:
  void SetUp() override {
    LiveMenuViewTest::SetUp();
    wb_ = LiveWbMenu::loadFromInterfaceFile();
    ASSERT_NE(wb_, nullptr);
    // All eight callbacks are left empty, since the column's buttons are not pressed.
    wb_->showWithBcamera({}, {}, {}, {}, {}, {}, {}, {});
    window_->addSubview(wb_);
  }
  void TearDown() override {
    wb_.reset();
    LiveMenuViewTest::TearDown();
  }
  bool wbShaking() const { return wb_->btnLetter()->layer().animationForKey(LiveWbMenu::kShakeKey) != nullptr; }

  std::shared_ptr<LiveWbMenu> wb_;
};

TEST_F(LiveWbMenuShakeTest, PrivateMessagesShakeOnceTwoSecondsApartAndTwiceThreeApart) {
  struct Case {
    double gap;
    int shakes;
  };
  for (const Case& c : {Case{2, 1}, Case{3, 2}}) {
    SCOPED_TRACE(c.gap);
    // Ten seconds outlast any shake of the case before, so the first message of each case is free
    // to shake.
    pass(10);
    int shakes = 0;
    int32_t last = wb_->lastShakeTime();
    for (int i = 0; i < 2; ++i) {
      if (i > 0) pass(c.gap);
      arrive(ZELConversationTypeC2C, chatsignedintest::kPeer);
      // Shakes are counted by the change of time, as an animation alone could be left from an
      // earlier message. The gap of 2 s or more keeps two shakes from sharing a second.
      if (wb_->lastShakeTime() != last) {
        EXPECT_TRUE(wbShaking());
        ++shakes;
        last = wb_->lastShakeTime();
      }
    }
    // At a gap of 2 the second message is refused, giving 1; at 3 it passes, giving 2.
    EXPECT_EQ(shakes, c.shakes);
  }
  // Administrative and group messages never shake it.
  pass(10);
  // The limit has run out by now, so an unchanged time can only be due to the kind of message.
  const int32_t before = wb_->lastShakeTime();
  arrive(ZELConversationTypeC2C, AppServerMgr::sharedInstance().getImAdminAccount());
  arrive(ZELConversationTypeGroup, "@TGS#room");
  EXPECT_EQ(wb_->lastShakeTime(), before);
}

}  // namespace livemenutest
