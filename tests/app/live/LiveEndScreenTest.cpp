// The viewer's room to its end on the local server's live services, as
// the user sees it: the student menu comes with the first pictures, its
// money button sends the quick gift and its share button shows the share
// panel; a barrage line of the room's chat flies over the room; room
// message 9 pushes the end page, whose picture (written as PNG and read
// back) shows the card, the minutes and the money line of the local bill;
// a finger on its close button closes the room.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/account/UserMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/TimeUtil.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/GiftMgr.h"
#include "app/live/GiftModel.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveBarrageView.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveRoomLink.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveStudentMenuView.h"
#include "app/live/LiveViewBox.h"
#include "app/live/WatchLiveViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/core/shareView.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "platform/WorkQueue.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/live/LiveTestSupport.h"

namespace liveendscreentest {

namespace fs = std::filesystem;
using plat::ui::Rect;

constexpr const char* kStream = "rtmp://live.local/live/300001";
constexpr const char* kGroup = "@TGS#local300001";

// The course's chat-room group, found and joined at once.
class JoinedGroup : public LiveRoomLink {
 public:
  void getGroupInfo(const std::string& groupId, GroupsSucc ok, Fail) override {
    auto info = std::make_shared<ZELGroupInfo>();
    info->group = groupId;
    info->owner = "200001";
    ok({info});
  }
  void joinGroup(const std::string&, const std::string&, Succ ok, Fail) override {
    if (ok) ok();
  }
};

class LiveEndScreenTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    LiveRoomLink::setSharedForTesting(&link_);
    kit_ = std::make_shared<plat::net::LocalStreamPlayerKit>();
    kit_->setAutomatic(false);
    plat::net::StreamPlayerKit::setShared(kit_);
    GiftMgr::sharedInstance().resetForTesting();
    root_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    window_->layoutIfNeeded();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
    shots_ = fs::temp_directory_path() / ("tavolen-live-end-" + std::to_string(getpid()));
    fs::create_directories(shots_);
  }
  void TearDown() override {
    if (room_) room_->clearPage();
    pass(6);
    finger_.reset();
    room_.reset();
    DeviceMgr::sharedInstance().setIsBusy(false);
    plat::net::StreamPlayerKit::setShared(nullptr);
    LiveRoomLink::setSharedForTesting(nullptr);
    GiftMgr::sharedInstance().resetForTesting();
    fs::remove_all(shots_);
    LiveTest::TearDown();
  }
  void useLocalCatalogue() {
    testnet::LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    for (const testnet::LocalAnswer& a : content.answers()) {
      if (a.path == "/liveapi/v2/multilive/gift/list") server_.setRoute(a.path, a.route);
    }
    bool loaded = false;
    GiftMgr::sharedInstance().asyncLoadListSucc([&](const GiftMgr::GiftList&) { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }));
  }
  // The room on the live course, its first pictures played.
  void openPlaying() {
    Json::Value dic(Json::objectValue);
    dic["course_id"] = livetest::kCourse;
    dic["teacher_uid"] = 200001;
    dic["nickname"] = "Dan";
    dic["live_status"] = 1;
    dic["im_room_id"] = kGroup;
    dic["course_unit_price"] = 0;
    dic["live_url"] = testnet::LiveCourseService::encipherAddress(kStream);
    dic["course_content"] = R"({"msg": "Small talk that works", "image": "local/course/300001.jpg"})";
    answer("v2/multilive/course/getInfo", 0, dic);
    room_ = WatchLiveViewController::initWithLiveModel(LiveModel::modelWithDictionary(dic));
    room_->play(room_->liveModel()->live_url);
    nav_->pushViewController(room_, false);
    pass(0.2);
    kit_->lastPlayer()->report(plat::net::kStreamEventPlaying);
    pass(0.15);
  }
  // The window written as PNG and read back.
  plat::ui::Image::Ptr picture(const std::string& name) {
    window_->layoutIfNeeded();
    const std::string path = (shots_ / (name + ".png")).string();
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, path));
    if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
      plat::ui::writeSnapshot(*window_, std::string(dir) + "/" + name + ".png");
    }
    return plat::ui::Image::imageWithContentsOfFile(path);
  }
  // A pixel of the picture at a window point (the file keeps no scale).
  plat::ui::Color at(const plat::ui::Image& image, double x, double y) const {
    const double s = image.pixelWidth() / window_->bounds().width();
    return image.pixelAt(static_cast<int>(x * s), static_cast<int>(y * s));
  }
  static double luminance(const plat::ui::Color& c) { return (c.red + c.green + c.blue) / 3; }
  // Some pixel in the rectangle (window points) is darker than `below`.
  bool hasInk(const plat::ui::Image& image, const Rect& r, double below) {
    for (double y = r.y(); y < r.maxY(); y += 1) {
      for (double x = r.x(); x < r.maxX(); x += 1) {
        if (luminance(at(image, x, y)) < below) return true;
      }
    }
    return false;
  }

  JoinedGroup link_;
  std::shared_ptr<plat::net::LocalStreamPlayerKit> kit_;
  std::shared_ptr<BaseViewController> root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<WatchLiveViewController> room_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
  fs::path shots_;
};

TEST_F(LiveEndScreenTest, TheMenuGivesTheQuickGiftABarrageFliesAndTheEndPageClosesTheRoom) {
  useLocalCatalogue();
  openPlaying();
  // The student menu comes with the first pictures, at the lower right.
  ASSERT_NE(room_->menuView(), nullptr);
  EXPECT_EQ(room_->menuView()->superview(), room_->viewBox().get());
  const int64_t price = GiftMgr::sharedInstance().getGiftList()->front()->gift_price;
  MoneyMgr::sharedInstance().setAvailable_money(static_cast<double>(moneytest::kOpeningFen));
  ASSERT_TRUE(finger_->tapView(*room_->menuView()->btnMoney()));
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/gift/present") == 1; }));
  ASSERT_TRUE(runUntil([&] { return !room_->roomMessages().empty(); }));
  // The server records the request before it moves the money.
  EXPECT_TRUE(runUntil(
      [&] { return money_.ledger().balance(moneytest::kUid).available == moneytest::kOpeningFen - price; }))
      << money_.ledger().balance(moneytest::kUid).available;
  // The clear-screen switch folds the menu away.
  ASSERT_TRUE(finger_->tapView(*room_->menuView()->btnClose()));
  EXPECT_TRUE(room_->isClearScreem());
  pass(0.6);
  EXPECT_TRUE(room_->menuView()->btnMoney()->isHidden());
  ASSERT_TRUE(finger_->tapView(*room_->menuView()->btnClose()));
  EXPECT_FALSE(room_->isClearScreem());
  pass(0.6);
  // The share button asks once for the course's share page and shows the
  // share panel with the teacher's name.
  const size_t pages = countOf("/base/share/createStaticLive");
  ASSERT_TRUE(finger_->tapView(*room_->menuView()->btnShare()));
  ASSERT_TRUE(runUntil([&] { return room_->isShare(); }));
  pass(0.5);
  EXPECT_EQ(countOf("/base/share/createStaticLive"), pages + 1);
  const auto panel = shareView::sharedInstance();
  ASSERT_NE(panel->thebgview(), nullptr);
  EXPECT_EQ(panel->thebgview()->superview(), window_.get()) << "the share panel on the window";
  EXPECT_NE(panel->text().find("Dan"), std::string::npos) << panel->text();
  panel->close();
  pass(0.6);

  // A barrage line of the room's chat flies over the room, pictured half
  // way across.
  Json::Value peer(Json::objectValue);
  peer["uid"] = "100002";
  peer["nickname"] = "Leo";
  UserMgr::sharedInstance().addUserWithDic(peer);
  pass(2.5);
  ASSERT_NE(room_->commonChatView(), nullptr) << "the chat room joined";
  room_->commonChatView()->addMsgObj(LiveMsgObj(kLiveMsgBarrage, std::string("hello class"), std::string("100002")));
  pass(0.2);
  std::shared_ptr<LiveBarrageView> barrage;
  for (const auto& v : room_->viewBox()->subviews()) {
    if (auto b = std::dynamic_pointer_cast<LiveBarrageView>(v)) barrage = b;
  }
  ASSERT_NE(barrage, nullptr);
  EXPECT_EQ(barrage->textLabel()->text(), "hello class");
  EXPECT_EQ(barrage->nameLabel()->text(), "Leo");
  pass(2.5);
  {
    auto shot = picture("live_room_barrage");
    ASSERT_NE(shot, nullptr);
    const Rect shown = room_->viewBox()->convertRectToView(
        barrage->frame().offsetBy(barrage->layer().presentationTransform().tx, 0), nullptr);
    ASSERT_GT(shown.x(), 0);
    ASSERT_LT(shown.maxX(), room_->view()->bounds().width());
    // The pill dims what lies behind it to 60 %; the white text shows in it.
    const auto inside = at(*shot, shown.x() + 6, shown.midY());
    const auto outside = at(*shot, shown.x() + 6, shown.y() - 4);
    EXPECT_NEAR(inside.red, outside.red * 0.6, 0.03);
    EXPECT_NEAR(inside.green, outside.green * 0.6, 0.03);
    EXPECT_NEAR(inside.blue, outside.blue * 0.6, 0.03);
    const Rect text = barrage->textLabel()->frame().offsetBy(shown.x(), shown.y());
    bool white = false;
    for (double x = text.x(); x < text.maxX() && !white; x += 1) {
      white = luminance(at(*shot, x, text.midY())) > 0.9;
    }
    EXPECT_TRUE(white) << "the text in white";
  }

  // Room message 9: the end page over the room, with the local bill: what
  // the viewer paid in the class, the quick gift.
  room_->handleRoomMsg(*LiveMsgObj::initWithJsonStr(
      LiveMsgObj(kLiveMsgCourseEnd, std::string("end"), std::string("200001")).getJsonStr()));
  auto page = std::dynamic_pointer_cast<BQLiveEndViewController>(nav_->topViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(runUntil([&] { return page->bill() != nullptr; }));
  pass(0.5);
  EXPECT_EQ(page->timeLabel()->text(), "Time: 45 minutes");
  EXPECT_EQ(page->moneyLabel()->text(), LangUtil::langForKey("cost") + ":" + std::to_string(price / 100) + "coins");
  {
    auto shot = picture("live_end_page");
    ASSERT_NE(shot, nullptr);
    const Rect card = page->bgView()->convertRectToView(page->bgView()->bounds(), nullptr);
    // The card's own grey between the picture and the right edge, at the bottom.
    const auto grey = at(*shot, card.maxX() - 6, card.maxY() - 4);
    EXPECT_NEAR(grey.red, 0xF8 / 255.0, 0.02);
    EXPECT_NEAR(grey.green, 0xF8 / 255.0, 0.02);
    EXPECT_NEAR(grey.blue, 0xF8 / 255.0, 0.02);
    // The minutes and the money line are drawn.
    const Rect time = page->timeLabel()->convertRectToView(page->timeLabel()->bounds(), nullptr);
    EXPECT_TRUE(hasInk(*shot, time, 0.8));
    const Rect money = page->moneyLabel()->convertRectToView(page->moneyLabel()->bounds(), nullptr);
    EXPECT_TRUE(hasInk(*shot, money, 0.5));
    // The page is white beside the card.
    EXPECT_GT(luminance(at(*shot, 2, card.midY())), 0.98);
  }

  // A finger on the close button closes the room behind the page.
  const size_t quits = countOf("v2/multilive/record/quit");
  const auto& left = nav_->navigationBar()->leftItemViews();
  ASSERT_FALSE(left.empty());
  ASSERT_TRUE(finger_->tapView(*left.front()));
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/record/quit") == quits + 1; }));
  pass(1);
  EXPECT_EQ(nav_->topViewController(), root_);
}

}  // namespace liveendscreentest
