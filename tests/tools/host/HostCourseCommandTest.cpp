// The host's "course" command opens the local server's seeded live course
// from the screen in front: the viewer's room plays the deciphered stream
// on the local stream player, is pictured with its blurred cover and exit
// button before the first picture and with the player's colour once the
// stream plays and buffers, and a finger leaves it through the exit
// question.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/core/DeviceMgr.h"
#include "app/core/TimeUtil.h"
#include "app/live/LiveModel.h"
#include "app/live/WatchLiveViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"
#include "platform/WorkQueue.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/live/LiveTestSupport.h"
#include "tools/host/HostCommands.h"

namespace hostcoursecommandtest {

constexpr const char* kLiveCourse = "300004";
constexpr uint32_t kPlayingRgb = 0x00994C;

class HostCourseCommandTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    testnet::LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    // The course picture comes from the local content's files.
    server_.addResourceFolder(content.filesFolder());
    for (const testnet::LocalCourse& course : content.courses()) {
      if (course.recordId == kLiveCourse) {
        ASSERT_TRUE(testnet::LocalData(server_.store()).putCourse(course, &error));
      }
    }
    kit_ = std::make_shared<plat::net::LocalStreamPlayerKit>();
    kit_->setAutomatic(false);
    plat::net::StreamPlayerKit::setShared(kit_);
    root_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    window_->layoutIfNeeded();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    if (auto room = std::dynamic_pointer_cast<WatchLiveViewController>(nav_->topViewController())) room->clearPage();
    pass(1);
    finger_.reset();
    DeviceMgr::sharedInstance().setIsBusy(false);
    plat::net::StreamPlayerKit::setShared(nullptr);
    LiveTest::TearDown();
  }
  void pass(double seconds) {
    plat::MainLoop::main().runFor(plat::seconds(seconds));
    // Delayed calls fall due on the background queue, whose threads may
    // post them to the main loop after a later marker: let them go first.
    plat::WorkQueue::global().drain();
    bool marker = false;
    TimeUtil::delayCall(0, [&] { marker = true; });
    ASSERT_TRUE(runUntil([&] { return marker; }));
  }
  static plat::ui::Button* buttonTitled(plat::ui::View& view, const std::string& title) {
    if (auto* b = dynamic_cast<plat::ui::Button*>(&view)) {
      if (b->titleForState(plat::ui::kControlStateNormal).value_or("") == title) return b;
    }
    for (const auto& sub : view.subviews()) {
      if (auto* found = buttonTitled(*sub, title)) return found;
    }
    return nullptr;
  }

  std::shared_ptr<plat::net::LocalStreamPlayerKit> kit_;
  std::shared_ptr<BaseViewController> root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
};

TEST_F(HostCourseCommandTest, TheCourseCommandOpensTheLiveCourseWhoseRoomIsPicturedAndLeftByAFinger) {
  std::ostringstream out;
  host::HostCommands commands(out);
  std::string answer;
  commands.run("course", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "error: no course id");
  commands.run(std::string("course ") + kLiveCourse, [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "ok");
  std::shared_ptr<WatchLiveViewController> room;
  ASSERT_TRUE(runUntil([&] {
    room = std::dynamic_pointer_cast<WatchLiveViewController>(nav_->topViewController());
    return room != nullptr;
  }));
  EXPECT_EQ(room->liveModel()->course_id, kLiveCourse);
  ASSERT_NE(kit_->lastPlayer(), nullptr);
  EXPECT_EQ(kit_->lastPlayer()->url(), "rtmp://live.local/live/300004") << "the deciphered address";
  // The course picture arrives and is shown blurred in place of the
  // placeholder.
  ASSERT_TRUE(runUntil([&] {
    auto shown = room->layerImg()->image();
    return shown && shown->name() != WatchLiveViewController::kCoverPlaceholder;
  }));
  pass(1);
  window_->layoutIfNeeded();

  // Before the first picture: the blurred cover, the exit button top right.
  const auto waiting = apptest::drawn(*window_, "live_room_waiting");
  ASSERT_NE(waiting, nullptr);
  const auto cover = plat::ui::snapshotImage(*room->layerImg());
  ASSERT_NE(cover, nullptr);
  ASSERT_NE(room->layerImg()->image(), nullptr);
  const plat::ui::Color middle = apptest::centreOfView(*waiting, *room->view());
  const plat::ui::Color coverMiddle =
      cover->pixelAt(static_cast<int>(cover->size().width * cover->scale() / 2),
                     static_cast<int>(cover->size().height * cover->scale() / 2));
  EXPECT_NEAR(middle.red, coverMiddle.red, 0.05);
  EXPECT_NEAR(middle.green, coverMiddle.green, 0.05);
  EXPECT_NEAR(middle.blue, coverMiddle.blue, 0.05);
  EXPECT_FALSE(apptest::nearColour(middle, kPlayingRgb));
  const auto exitImage = plat::ui::Image::imageNamed("Exit2");
  ASSERT_NE(exitImage, nullptr);
  const plat::ui::Color exitDrawn = apptest::centreOfView(*waiting, *room->btnExit());
  const plat::ui::Color exitOwn =
      exitImage->pixelAt(static_cast<int>(exitImage->size().width * exitImage->scale() / 2),
                         static_cast<int>(exitImage->size().height * exitImage->scale() / 2));
  EXPECT_NEAR(exitDrawn.red, exitOwn.red, 0.1);
  EXPECT_NEAR(exitDrawn.green, exitOwn.green, 0.1);
  EXPECT_NEAR(exitDrawn.blue, exitOwn.blue, 0.1);
  EXPECT_EQ(room->btnExit()->frame().maxX(), window_->bounds().width() - 10);
  EXPECT_EQ(room->btnExit()->frame().y(), 30);

  // Pictures play, then the player's buffer reports twice: its colour
  // where the cover was.
  kit_->lastPlayer()->report(plat::net::kStreamEventPlaying);
  kit_->queueBufferLengths({10, 20});
  pass(4.5);
  window_->layoutIfNeeded();
  const auto playingPicture = apptest::drawn(*window_, "live_room_playing");
  ASSERT_NE(playingPicture, nullptr);
  EXPECT_TRUE(apptest::nearColour(apptest::centreOfView(*playingPicture, *room->view()), kPlayingRgb));

  // A finger on the exit button, then on the alert's done button.
  ASSERT_TRUE(finger_->tapView(*room->btnExit()));
  ASSERT_NE(room->curShowCustomAlertView(), nullptr);
  pass(0.5);
  plat::ui::Button* done = buttonTitled(*room->curShowCustomAlertView(), LangUtil::langForKey("tesk_exit", "demvo"));
  ASSERT_NE(done, nullptr);
  const size_t quits = countOf("v2/multilive/record/quit");
  ASSERT_TRUE(finger_->tapView(*done));
  pass(1);
  EXPECT_EQ(nav_->topViewController(), root_);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/record/quit") == quits + 1; }));
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
}

}  // namespace hostcoursecommandtest
