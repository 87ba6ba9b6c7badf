// The chat input bar, driven as a user drives it: typing, pasting and
// composing in its field, the emoji keyboard's keys, the toggles and the
// system keyboard, holding the talk button on a manual clock, and the
// picture picker with its preview.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/chat/BQChatToolBarView.h"
#include "app/chat/BQEmojListView.h"
#include "app/chat/BQImAudioRecordView.h"
#include "app/chat/BQChatSoundCell.h"
#include "app/chat/BQSendImageController.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/EmojHelper.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/ui/UIImageUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/WorkQueue.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/chat/ChatMediaTestSupport.h"

namespace chattoolbartest {

// What the bar hands its host.
class ToolBarHost final : public BQChatToolBarViewDelegate {
 public:
  void sendText(const std::string& text) override { texts.push_back(text); }
  void didChangeToolBarHight(double height) override { heights.push_back(height); }
  void getImage(const plat::ui::Image::Ptr& image, const std::string&) override { images.push_back(image); }
  void sendAudioData(const std::string& data, uint64_t duration) override {
    audio.push_back(data);
    durations.push_back(duration);
  }
  plat::ui::ViewController* presentingScreen() override { return screen.get(); }

  std::vector<std::string> texts;
  std::vector<double> heights;
  std::vector<plat::ui::Image::Ptr> images;
  std::vector<std::string> audio;
  std::vector<uint64_t> durations;
  std::shared_ptr<plat::ui::ViewController> screen;
};

class ChatToolBarTest : public chatmediatest::ChatMediaTest {
 protected:
  void SetUp() override {
    ChatMediaTest::SetUp();
    plat::ui::Keyboard::shared().resetForTesting();
    plat::ui::Pasteboard::generalPasteboard().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
    plat::CameraAccess::shared().resetForTesting();
    host_ = std::make_shared<ToolBarHost>();
    host_->screen = std::make_shared<plat::ui::ViewController>();
    window_->setRootViewController(host_->screen);
    auto root = host_->screen->view();
    root->setFrame(window_->bounds());
    hostHeight_ = root->bounds().height();
    bar_ = BQChatToolBarView::initWithFrame(
        plat::ui::Rect(0, hostHeight_ - kChatToolRowHeight, root->bounds().width(), kChatToolRowHeight));
    bar_->setDelegate(std::weak_ptr<BQChatToolBarViewDelegate>(host_));
    root->addSubview(bar_);
    plat::MainLoop::main().runUntilIdle();
  }
  void TearDown() override {
    bar_->textInputView()->resignFirstResponder();
    bar_->removeFromSuperview();
    bar_.reset();
    window_->setRootViewController(nullptr);
    host_.reset();
    plat::ui::Keyboard::shared().resetForTesting();
    ChatMediaTest::TearDown();
  }
  plat::ui::TextView& field() { return *bar_->textInputView(); }
  double rowHeight() { return UIViewMorlin::height(*bar_->toolBarView()); }
  // Taps a view where it shows, as a finger would.
  void tap(plat::ui::View& view) {
    plat::ui::TouchInjector finger(*window_);
    ASSERT_TRUE(finger.tapView(view));
    plat::MainLoop::main().runUntilIdle();
  }
  void typeIntoField(const std::string& text) {
    field().becomeFirstResponder();
    field().insertText(text);
    plat::MainLoop::main().runUntilIdle();
  }
  // The first board of the emoji keyboard.
  BQEmojBoardView& board() {
    for (const auto& v : bar_->emojView()->emojScrollView()->subviews()) {
      if (auto* b = dynamic_cast<BQEmojBoardView*>(v.get())) return *b;
    }
    ADD_FAILURE() << "no emoji board";
    static BQEmojBoardView none(plat::ui::Rect(), 0, true);
    return none;
  }
  // Holds the talk button down (microphone allowed) and answers the touch.
  std::shared_ptr<plat::ui::Touch> pressTalk(plat::ui::TouchInjector& finger) {
    plat::AudioSession::sharedInstance().answerRecordPermission(true);
    auto touch = finger.down(plat::ui::TouchInjector::centerInWindow(*bar_->voiceBtn()));
    plat::MainLoop::main().runUntilIdle();
    return touch;
  }
  void enterVoiceMode() {
    tap(*bar_->yyBtn());
    ASSERT_FALSE(bar_->voiceBtn()->isHidden());
  }
  // Delayed calls come back through the global queue: the clock stands
  // still while up to 10 s of real time are given for them to arrive.
  static bool deliveredWhen(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      plat::WorkQueue::global().drain();
      if (plat::MainLoop::main().runUntilIdle() == 0) std::this_thread::yield();
    }
    return done();
  }
  static plat::ui::Image::Ptr picture() {
    return UIImageUtils::imageWithColor(plat::ui::Color::fromBytes(200, 30, 30), plat::ui::Size{40, 30});
  }

  std::shared_ptr<ToolBarHost> host_;
  std::shared_ptr<BQChatToolBarView> bar_;
  double hostHeight_ = 0;
};

// ---- Row and field ----

TEST_F(ChatToolBarTest, TheRowFollowsTheTextUpToAScrollingField) {
  EXPECT_EQ(rowHeight(), kChatToolRowHeight);
  typeIntoField("a");
  field().deleteBackward();
  EXPECT_EQ(field().text(), "");
  EXPECT_EQ(rowHeight(), kChatToolRowHeight);
  EXPECT_FALSE(bar_->placeholder()->isHidden());
  // Lines enough to measure past the field's limit.
  std::string lines;
  for (int i = 0; i < 8; ++i) lines += "line " + std::to_string(i) + "\r";
  field().insertText(lines);
  EXPECT_EQ(rowHeight(), kChatToolMaxRowHeight);
  EXPECT_EQ(UIViewMorlin::height(field()), kChatToolMaxTextHeight);
  EXPECT_TRUE(field().isScrollEnabled());
  EXPECT_TRUE(bar_->placeholder()->isHidden());
  // The host hears the bar's new height: row plus the raised area.
  ASSERT_FALSE(host_->heights.empty());
  EXPECT_EQ(host_->heights.back(), UIViewMorlin::height(*bar_));
}

TEST_F(ChatToolBarTest, APastePastTheLimitIsCutAtWholeCharactersButNotWhileComposing) {
  struct Case {
    std::string pasted;
    std::string expected;
  };
  const std::string a1999(1999, 'a');
  const std::string a2000(2000, 'a');
  // U+1F625 starting at unit 1999 straddles the limit and stays whole;
  // U+2615 at unit 2000 is one unit and goes.
  const Case cases[] = {
      {a2000, a2000},
      {a2000 + "bcd", a2000},
      {a1999 + "\xF0\x9F\x98\xA5" + "xy", a1999 + "\xF0\x9F\x98\xA5"},
      {a2000 + "\xE2\x98\x95", a2000},
  };
  for (const Case& c : cases) {
    field().setText("");
    plat::ui::Pasteboard::generalPasteboard().setString(c.pasted);
    field().becomeFirstResponder();
    ASSERT_TRUE(field().canPerformAction(plat::ui::kTextViewPasteAction, nullptr));
    field().performAction(plat::ui::kTextViewPasteAction, nullptr);
    EXPECT_EQ(field().text(), c.expected) << plat::text::utf16Length(c.pasted);
  }
  // Composing past the limit: nothing is cut until the input method commits.
  field().setText(a2000);
  field().setSelectedRange(plat::text::Range{2000, 0});
  field().setMarkedText("zz", plat::text::Range{2, 0});
  EXPECT_EQ(plat::text::utf16Length(field().text()), 2002u);
  field().unmarkText();
  field().setSelectedRange(plat::text::Range{2002, 0});
  EXPECT_EQ(field().text(), a2000);
}

TEST_F(ChatToolBarTest, TheDeleteKeyTakesATableEmojiWholeAndAnyOtherUnitAlone) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"ab\xF0\x9F\x98\xA5", "ab"},          // U+1F625: both units
      {"ab\xE2\x98\x95", "ab"},              // U+2615: its one unit
      {"a\xE2\x98\x95\xE2\x98\x95", "a\xE2\x98\x95"},
      {"x", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    field().setText(c.text);
    board().delBtnAction();
    EXPECT_EQ(field().text(), c.expected);
  }
}

TEST_F(ChatToolBarTest, AnEmojiTappedWithTheCaretMidTextLandsAtTheEnd) {
  typeIntoField("hello");
  field().setSelectedRange(plat::text::Range{2, 0});
  ASSERT_FALSE(board().emojBtns().empty());
  board().emojBtnAction(*board().emojBtns().front());
  EXPECT_EQ(field().text(), "hello" + EmojHelper::emojAtIndex(0)->emjStr);
}

TEST_F(ChatToolBarTest, TheReturnKeySendsTheWholeTextAndClearsTheField) {
  typeIntoField("  ");
  field().insertText("\n");
  ASSERT_EQ(host_->texts.size(), 1u);
  EXPECT_EQ(host_->texts[0], "  ");
  EXPECT_EQ(field().text(), "");
}

// ---- Toggles and the keyboard ----

TEST_F(ChatToolBarTest, TheKeyboardLeavingForTheEmojiPanelKeepsTheBarRaised) {
  field().becomeFirstResponder();
  plat::MainLoop::main().runFor(plat::seconds(1));
  ASSERT_TRUE(bar_->isShow());
  tap(*bar_->emojBtn());
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_FALSE(plat::ui::Keyboard::shared().isVisible());
  EXPECT_TRUE(bar_->emojBtn()->isSelected());
  EXPECT_FALSE(bar_->emojView()->isHidden());
  EXPECT_EQ(bar_->keyBoardH(), kChatToolPanelHeight);
  EXPECT_EQ(UIViewMorlin::height(*bar_), kChatToolPanelHeight + kChatToolRowHeight);
  EXPECT_EQ(UIViewMorlin::top(*bar_), hostHeight_ - (kChatToolPanelHeight + kChatToolRowHeight));
  // Collapsing puts it back at the bottom.
  bar_->hidden();
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(UIViewMorlin::top(*bar_), hostHeight_ - kChatToolRowHeight);
  EXPECT_FALSE(bar_->emojBtn()->isSelected());
}

TEST_F(ChatToolBarTest, TheMorePanelRaisesTheBarToItsHeight) {
  tap(*bar_->moreBtn());
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_FALSE(bar_->moreView()->isHidden());
  EXPECT_EQ(UIViewMorlin::height(*bar_), kMoreViewHeight + kChatToolRowHeight);
}

TEST_F(ChatToolBarTest, InALiveRoomTheVoiceToggleOnlyToasts) {
  bar_->setFrom_type(2);
  tap(*bar_->yyBtn());
  EXPECT_EQ(toastText(), LangUtil::langForKey("stopThisfunction", kChatMediaTable));
  EXPECT_FALSE(bar_->yyBtn()->isSelected());
  EXPECT_FALSE(field().isHidden());
  EXPECT_TRUE(bar_->voiceBtn()->isHidden());
}

// ---- Holding to talk ----

TEST_F(ChatToolBarTest, AShortHoldShowsTheTooShortPaneAndHalfASecondIsSent) {
  enterVoiceMode();
  plat::ui::TouchInjector finger(*window_);
  {
    auto touch = pressTalk(finger);
    ASSERT_TRUE(bar_->isTicking());
    EXPECT_FALSE(bar_->imARView()->isHidden());
    plat::MainLoop::main().runFor(plat::seconds(0.4));
    finger.up(touch);
    plat::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(host_->audio.empty());
    EXPECT_TRUE(bar_->imARView()->isSmall());
    EXPECT_FALSE(bar_->voiceBtn()->isUserInteractionEnabled());
    plat::MainLoop::main().runFor(plat::seconds(0.9));
    EXPECT_TRUE(bar_->imARView()->isSmall());
    plat::MainLoop::main().runFor(plat::seconds(0.15));
    ASSERT_TRUE(deliveredWhen([&] { return !bar_->imARView()->isSmall(); }));
    EXPECT_TRUE(bar_->imARView()->isHidden());
    EXPECT_TRUE(bar_->voiceBtn()->isUserInteractionEnabled());
  }
  {
    auto touch = pressTalk(finger);
    plat::MainLoop::main().runFor(plat::seconds(0.5));
    finger.up(touch);
    plat::MainLoop::main().runUntilIdle();
    ASSERT_EQ(host_->durations.size(), 1u);
    EXPECT_EQ(host_->durations[0], 1u);
    EXPECT_FALSE(host_->audio[0].empty());
    EXPECT_EQ(host_->audio[0], plat::FileManager::contentsOfFile(bar_->filePath()).value_or(""));
    EXPECT_TRUE(bar_->imARView()->isHidden());
  }
}

TEST_F(ChatToolBarTest, HoldingSixtySecondsSendsAtTheSixtiethTickAndTheLaterReleaseIsIgnored) {
  enterVoiceMode();
  plat::ui::TouchInjector finger(*window_);
  auto touch = pressTalk(finger);
  plat::MainLoop::main().runFor(plat::seconds(59.5));
  EXPECT_TRUE(host_->audio.empty());
  EXPECT_EQ(bar_->times(), 59);
  plat::MainLoop::main().runFor(plat::seconds(0.6));
  ASSERT_EQ(host_->durations.size(), 1u);
  EXPECT_EQ(host_->durations[0], 60u);
  EXPECT_FALSE(bar_->isTicking());
  finger.up(touch);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(host_->durations.size(), 1u);
  EXPECT_TRUE(bar_->voiceBtn()->isUserInteractionEnabled());
  EXPECT_FALSE(bar_->imARView()->isSmall());
}

TEST_F(ChatToolBarTest, ReleasingOutsideTheButtonSendsNothing) {
  chattest::PostedNames posted({kNotificationStopPlayAudio});
  enterVoiceMode();
  plat::ui::TouchInjector finger(*window_);
  auto touch = pressTalk(finger);
  EXPECT_EQ(posted.names().size(), 1u);
  plat::MainLoop::main().runFor(plat::seconds(2));
  finger.move(touch, plat::ui::Point{10, 10});
  EXPECT_TRUE(bar_->imARView()->isOut());
  finger.up(touch);
  plat::MainLoop::main().runFor(plat::seconds(2));
  EXPECT_TRUE(host_->audio.empty());
  EXPECT_TRUE(bar_->imARView()->isHidden());
  EXPECT_FALSE(bar_->isTicking());
}

// ---- Pictures ----

TEST_F(ChatToolBarTest, ACameraPhotoArrivesAtOnceALibraryPhotoAfterThePreviewsSend) {
  plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
  bar_->moreView()->cameraBtn()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  plat::MainLoop::main().runFor(plat::seconds(1));
  ASSERT_TRUE(bar_->imagePicker());
  EXPECT_EQ(host_->screen->presentedViewController(), bar_->imagePicker());
  EXPECT_EQ(bar_->imagePicker()->sourceType(), plat::ui::ImagePickerSourceType::Camera);
  auto photo = picture();
  ASSERT_TRUE(bar_->imagePicker()->pick(photo));
  ASSERT_EQ(host_->images.size(), 1u);
  EXPECT_EQ(host_->images[0]->size().width, 40);
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_FALSE(host_->screen->presentedViewController());

  bar_->moreView()->photoBtn()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(bar_->imagePicker()->sourceType(), plat::ui::ImagePickerSourceType::PhotoLibrary);
  ASSERT_TRUE(bar_->imagePicker()->pick(photo));
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(host_->images.size(), 1u);
  auto preview = std::dynamic_pointer_cast<BQSendImageController>(bar_->imagePicker()->topViewController());
  ASSERT_TRUE(preview);
  preview->view();
  ASSERT_TRUE(preview->sendBtn());
  preview->sendBtn()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  ASSERT_EQ(host_->images.size(), 2u);
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_FALSE(host_->screen->presentedViewController());
}

TEST_F(ChatToolBarTest, TheCameraRefusedOrBusyOpensNoPicker) {
  plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Denied);
  bar_->moreViewCameraAction();
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_FALSE(host_->screen->presentedViewController());
  plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
  DeviceMgr::sharedInstance().setIsLiveing(true);
  bar_->moreViewCameraAction();
  EXPECT_EQ(toastText(), LangUtil::langForKey("Dormel_tip_you_busy_can_not_open_camera", "demvo"));
  plat::MainLoop::main().runFor(plat::seconds(1));
  DeviceMgr::sharedInstance().setIsLiveing(false);
  EXPECT_FALSE(host_->screen->presentedViewController());
}

TEST_F(ChatToolBarTest, TheMorePanelSpreadsTwoOrThreeButtonsEvenly) {
  auto panel = bar_->moreView();
  EXPECT_EQ(panel->btnView()->subviews().size(), 2u);
  panel->showLive();
  panel->showLive();
  const auto& buttons = panel->btnView()->subviews();
  ASSERT_EQ(buttons.size(), 3u);
  const double w = UIViewMorlin::width(*buttons[0]);
  const double gap = (UIViewMorlin::width(*panel) - 3 * w) / 4;
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_DOUBLE_EQ(UIViewMorlin::left(*buttons[i]), gap + i * (gap + w));
    EXPECT_EQ(UIViewMorlin::top(*buttons[i]), 20);
  }
  EXPECT_EQ(buttons[2]->tag(), kMoreLiveTag);
}

}  // namespace chattoolbartest
