// The host's "course" command opens the local server's seeded live course
// from the screen in front: the viewer's room plays the deciphered stream
// on the local stream player, is pictured with its blurred cover and exit
// button before the first picture and without it once the stream plays and
// buffers, and a finger leaves it through the exit question. Left alone,
// the player plays the class the local server serves, moving on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
// Where the local server serves the course's stream.
constexpr const char* kStreamPath = "/live-res/user/video/local/live/class-stream.mp4";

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
  EXPECT_EQ(kit_->lastPlayer()->url(), server_.baseAddress() + kStreamPath) << "the deciphered address";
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

  // Pictures play, then the player's buffer reports twice: the cover
  // makes way for the player's view (a scripted player shows nothing in
  // it).
  kit_->lastPlayer()->report(plat::net::kStreamEventPlaying);
  kit_->queueBufferLengths({10, 20});
  pass(4.5);
  window_->layoutIfNeeded();
  EXPECT_TRUE(room->layerImg()->isHidden());
  const auto playingPicture = apptest::drawn(*window_, "live_room_playing");
  ASSERT_NE(playingPicture, nullptr);
  const plat::ui::Color shown = apptest::centreOfView(*playingPicture, *room->view());
  EXPECT_GT(std::fabs(shown.red - coverMiddle.red) + std::fabs(shown.green - coverMiddle.green) +
                std::fabs(shown.blue - coverMiddle.blue),
            0.1)
      << "no cover";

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

// Colours of a picture on a grid of `step` points, each as 0xRRGGBB with
// its low bits dropped, so that a lossy picture's noise is one colour.
std::vector<uint32_t> gridColours(const plat::ui::Image& picture, const plat::ui::Rect& area, int step) {
  std::vector<uint32_t> colours;
  const double scale = picture.scale();
  for (double y = area.y() + step / 2.0; y < area.maxY(); y += step) {
    for (double x = area.x() + step / 2.0; x < area.maxX(); x += step) {
      const plat::ui::Color c = picture.pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
      const auto q = [](double v) { return static_cast<uint32_t>(v * 255) & 0xF0; };
      colours.push_back(q(c.red) << 16 | q(c.green) << 8 | q(c.blue));
    }
  }
  return colours;
}

// Left alone, the local player plays the stream the local server serves
// for the seeded course: the room shows the class, a picture of many
// colours, and the pictures move on as the stream plays.
TEST_F(HostCourseCommandTest, TheSeededLiveCourseShowsItsClassMovingInTheRoom) {
  kit_->setAutomatic(true);
  std::ostringstream out;
  host::HostCommands commands(out);
  std::string answer;
  commands.run(std::string("course ") + kLiveCourse, [&](const std::string& a) { answer = a; });
  ASSERT_EQ(answer, "ok");
  std::shared_ptr<WatchLiveViewController> room;
  ASSERT_TRUE(runUntil([&] {
    room = std::dynamic_pointer_cast<WatchLiveViewController>(nav_->topViewController());
    return room != nullptr;
  }));
  ASSERT_TRUE(runUntil([&] { return !kit_->recorder().callsOf("report").empty(); }));
  ASSERT_EQ(kit_->recorder().callsOf("report").front().args["code"].asInt(), plat::net::kStreamEventPlaying);
  // Two buffer tests that find the stream flowing take the cover away.
  pass(4.5);
  window_->layoutIfNeeded();
  EXPECT_TRUE(room->layerImg()->isHidden());
  const auto video = room->videoMinView();
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(kit_->lastPlayer()->showsPictures());

  const auto first = apptest::drawn(*window_, "live_room_class");
  ASSERT_NE(first, nullptr);
  // The class between the teacher's card and the chat: not one flat colour.
  const plat::ui::Rect middle(0, 110, window_->bounds().width(), 230);
  std::vector<uint32_t> colours = gridColours(*first, middle, 8);
  std::sort(colours.begin(), colours.end());
  const auto distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
  EXPECT_GE(distinct, 6) << "a picture of the class, not a flat square";

  // Two seconds on, the stream's own view shows other pictures.
  const auto before = plat::ui::snapshotImage(*video, 1);
  pass(2);
  const auto after = plat::ui::snapshotImage(*video, 1);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  const auto a = gridColours(*before, video->bounds(), 6);
  const auto b = gridColours(*after, video->bounds(), 6);
  ASSERT_EQ(a.size(), b.size());
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i] ? 1 : 0;
  EXPECT_GE(changed, 10u) << "the pictures move on";
  EXPECT_EQ(kit_->recorder().callsOf("report").size(), 1u) << "no stall, no failure";
}

}  // namespace hostcoursecommandtest
