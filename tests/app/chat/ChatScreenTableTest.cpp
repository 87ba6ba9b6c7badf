// The chat screen's table as the user meets it: the live-class and advert
// rows drawn and tapped, the pull-down header that pages older history
// (the older page, the end, a failed load, a pull during the opening
// load), touches that put the input bar away, and a reused notice cell.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/chat/BQChatAdvertCell.h"
#include "app/chat/BQChatLivingCell.h"
#include "app/chat/BQChatSystemCell.h"
#include "app/chat/BQChatToolBarView.h"
#include "app/chat/BQEmojListView.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/course/SuperStudentMgr.h"
#include "app/live/LiveUtil.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/UIImageUtils.h"
#include "app/ui/WebViewController.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/app/chat/ChatRowsTestSupport.h"
#include "tests/app/chat/ChatScreenTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"

namespace chatscreentest {

namespace {

// The rectangle of a view in its window.
plat::ui::Rect inWindow(const plat::ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

// A picture of the window, read in the window's points.
class Shot {
 public:
  Shot(plat::ui::Image::Ptr image, double windowWidth)
      : image_(std::move(image)), scale_(image_ ? image_->pixelWidth() / windowWidth : 1) {}
  explicit operator bool() const { return image_ != nullptr; }
  plat::ui::Color at(double x, double y) const {
    return image_->pixelAt(static_cast<int>(x * scale_), static_cast<int>(y * scale_));
  }
  plat::ui::Color atCentre(const plat::ui::View& view) const {
    const plat::ui::Point c = inWindow(view).center();
    return at(c.x, c.y);
  }
  // Some pixel of the view is far darker than the white bubble: text drawn
  // in black or grey.
  bool hasDarkPixel(const plat::ui::View& view) const {
    const plat::ui::Rect r = inWindow(view);
    for (double y = r.minY(); y < r.maxY(); y += 1 / scale_) {
      for (double x = r.minX(); x < r.maxX(); x += 1 / scale_) {
        const plat::ui::Color c = at(x, y);
        if (c.red + c.green + c.blue < 2.0) return true;
      }
    }
    return false;
  }

 private:
  plat::ui::Image::Ptr image_;
  double scale_;
};

template <class T>
int indexOf(const BQChatRows& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (std::dynamic_pointer_cast<T>(rows[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

class ChatScreenTableTest : public ChatGroupScreenTest {
 protected:
  // A finger pulls the table down from its top, far past the header, a
  // minute after the last pull; true once the load it started has ended
  // and with it the header's refreshing, which notes the time it ended.
  // (The load may end before the finger's lift returns.)
  bool pullDown() {
    clock_->advanceSeconds(60);
    auto header = screen_->header();
    auto table = screen_->table();
    table->setContentOffset(plat::ui::Point{0, 0}, false);
    const plat::ui::Point from = inWindow(*table).center();
    plat::ui::TouchInjector(*window_).drag(from, plat::ui::Point{from.x, from.y + 200}, 0.2, 10);
    const auto refreshed = [&] {
      const auto at = header->lastUpdatedTime();
      return at && plat::Clock::current().wallNow() - *at < std::chrono::seconds(30);
    };
    return PumpUntil([&] {
      return !screen_->isRefreshing() && header->state() == plat::ui::RefreshState::Idle && refreshed();
    });
  }
};

// ---- Live-class and advert rows ----

TEST_F(ChatScreenTableTest, TheLiveClassAndAdvertRowsShowTheirPicturesAndTextsAndTheirTapsOpen) {
  // The peer's group, which the signed-in user belongs to.
  imGroupOfPeer();
  signInOrFail();
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  // The rows' pictures on the resource server: the class's thumbnail and the
  // advert's picture, each of one colour.
  const std::string res = plat::AppPaths::documents() + "/res";
  ASSERT_TRUE(plat::FileManager::createDirectory(res + "/user/image/live", true));
  ASSERT_TRUE(plat::FileManager::writeAtomically(
      res + "/user/image/live/vowels-s.jpg",
      UIImageUtils::imageWithColor(plat::ui::Color::fromBytes(30, 160, 90), plat::ui::Size{160, 90})->jpegData(0.9)));
  ASSERT_TRUE(plat::FileManager::writeAtomically(
      res + "/user/image/live/camp.jpg",
      UIImageUtils::imageWithColor(plat::ui::Color::fromBytes(230, 120, 20), plat::ui::Size{300, 150})->jpegData(0.9)));
  appServer_.addResourceFolder(res);
  // The group's history at the access point, as its owner (the peer)
  // and the server sent it: the advert, then the live class two minutes on.
  storeGroupHistory({R"({"type":"710","text":"{\"title\":\"Summer camp\",\"link\":\"https://ads.test/camp\",)"
                     R"(\"image\":\"live/camp.jpg\",\"width\":300,\"height\":150}"})",
                     R"({"type":"801","value":"42","title":"Vowels live","image":"live/vowels.jpg"})"});
  openGroup(group(chatsignedintest::kPeer));

  const int livingRow = indexOf<BQChatLivingModel>(screen_->dataArray());
  const int advertRow = indexOf<BQChatAdvertModel>(screen_->dataArray());
  ASSERT_GE(livingRow, 0) << ::testing::PrintToString(chatrowstest::describe(screen_->dataArray()));
  ASSERT_GE(advertRow, 0) << ::testing::PrintToString(chatrowstest::describe(screen_->dataArray()));
  auto table = screen_->table();
  const auto cellAt = [&](int row) { return table->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(row, 0)); };
  auto living = std::dynamic_pointer_cast<BQChatLivingCell>(cellAt(livingRow));
  auto advert = std::dynamic_pointer_cast<BQChatAdvertCell>(cellAt(advertRow));
  ASSERT_TRUE(living) << "the live-class row has its cell";
  ASSERT_TRUE(advert) << "the advert row has its cell";
  EXPECT_EQ(living->cont()->text(), "Vowels live");
  EXPECT_EQ(advert->title()->text(), "Summer camp");
  // The texts of the rows' own: the class's heading (with its full-width
  // colon) and the advert's call to its details, in the user's language.
  EXPECT_EQ(living->title()->text(), "The teacher has started a live class\uff1a");
  EXPECT_EQ(advert->detailTitle()->text(), "Tap to see the details");
  ASSERT_TRUE(PumpUntil([&] {
    auto a = living->imaView()->image();
    auto b = advert->image()->image();
    return a && a->pixelWidth() == 160 && b && b->pixelWidth() == 300;
  }));

  const Shot shot(apptest::drawn(*window_, "chat-live-and-advert-rows"), window_->bounds().width());
  ASSERT_TRUE(shot);
  EXPECT_TRUE(apptest::nearColour(shot.atCentre(*living->imaView()), 0x1EA05A)) << "the class's picture";
  EXPECT_TRUE(apptest::nearColour(shot.atCentre(*advert->image()), 0xE67814)) << "the advert's picture";
  EXPECT_TRUE(shot.hasDarkPixel(*living->title())) << "the heading is drawn";
  EXPECT_TRUE(shot.hasDarkPixel(*living->cont())) << "the class's title is drawn";
  EXPECT_TRUE(shot.hasDarkPixel(*advert->title())) << "the advert's title is drawn";
  EXPECT_TRUE(shot.hasDarkPixel(*advert->detailTitle())) << "the advert's call to its details is drawn";
  // Inside the received bubble's white body beside the title: its tail
  // and border take the bubble's first 7 points, and its tail lies beside
  // the first line only, so the point keeps clear of both.
  EXPECT_TRUE(apptest::nearColour(shot.at(inWindow(*advert->bubble()).minX() + 10, inWindow(*advert->title()).midY()),
                                  0xFFFFFF))
      << "the received bubble";
  EXPECT_FALSE(living->nameLable()->isHidden()) << "a received group row shows its sender's name";

  plat::ui::TouchInjector finger(*window_);
  // The class's avatar opens its sender's page.
  ASSERT_TRUE(finger.tapView(*living->headView()));
  ASSERT_TRUE(PumpUntil([&] { return nav_->topViewController() != screen_; }));
  nav_->popViewControllerAnimated(false);
  Settle();
  // The bubble opens the course.
  LiveUtil::sharedInstance().resetForTesting();
  ASSERT_TRUE(finger.tapView(*living->bubble()));
  EXPECT_EQ(LiveUtil::sharedInstance().lastCourseId(), "42");
  Settle();
  // The advert opens its link in the web screen pushed on the chat.
  while (nav_->topViewController() != screen_) {
    nav_->popViewControllerAnimated(false);
    Settle();
  }
  ASSERT_TRUE(finger.tapView(*advert->bubble()));
  const auto web = [&] { return std::dynamic_pointer_cast<WebViewController>(nav_->topViewController()); };
  ASSERT_TRUE(PumpUntil([&] { return web() != nullptr; }));
  // The web screen adds its own parameters to the address.
  EXPECT_EQ(web()->strurl().rfind("https://ads.test/camp", 0), 0u);
}

// ---- The pull-down header ----

TEST_F(ChatScreenTableTest, PullingDownShowsTheOlderPageAndThenTheEndOfTheHistory) {
  openTwentyFiveApart();
  ASSERT_EQ(screen_->dataArray().size(), 40u);
  auto header = screen_->header();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->state(), plat::ui::RefreshState::Idle) << "the opening load runs without the header";
  EXPECT_FALSE(header->lastUpdatedTime());
  // A tap on the status bar takes the table from the bottom to the top.
  auto table = screen_->table();
  ASSERT_GT(table->contentOffset().y, 0);
  table->scrollToTop();
  EXPECT_EQ(table->contentOffset().y, table->minimumContentOffset().y);

  ASSERT_TRUE(pullDown());
  ASSERT_EQ(screen_->dataArray().size(), 50u) << "the five older messages and their separators";
  auto oldest = std::dynamic_pointer_cast<BQChatTextModel>(screen_->dataArray()[1]);
  ASSERT_TRUE(oldest);
  EXPECT_EQ(oldest->msgText, "old 0");

  // Nothing older is left: the pull ends with the rows as they were.
  const BQChatRows before = screen_->dataArray();
  ASSERT_TRUE(pullDown());
  EXPECT_EQ(screen_->dataArray(), before);
}

// A pull while the opening load still runs, its first page not yet
// answered: the opening history of a group, twenty newest messages that
// make no rows (lesson records) and five older texts a second apart,
// takes more than one page. The
// pull starts no second load beside it: the server is asked for no page
// twice, each text shows once, and the header ends only with the load.
TEST_F(ChatScreenTableTest, APullDuringTheOpeningLoadStartsNoSecondLoad) {
  imGroupOfPeer();
  signInOrFail();
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  std::vector<std::string> history;
  for (int i = 0; i < 5; ++i) history.push_back("old " + std::to_string(i));
  for (int i = 0; i < 20; ++i) history.push_back(R"({"type":"602","text":"{}"})");
  storeGroupHistory(history, 1);
  const auto pageRequests = [&] {
    std::vector<std::string> bodies;
    for (const auto& r : server.requests()) {
      if (r.command == "group_open_svc.group_msg_get") bodies.push_back(r.body);
    }
    return bodies;
  };
  const size_t before = pageRequests().size();

  screen_ = std::make_shared<BQChatViewController>();
  screen_->setGid("g-1");
  screen_->setGroupInfo(group(chatsignedintest::kPeer));
  nav_ = plat::ui::NavigationController::withRootViewController(std::make_shared<plat::ui::ViewController>());
  window_->setRootViewController(nav_);
  nav_->pushViewController(screen_, false);
  screen_->view();
  ASSERT_TRUE(screen_->isRefreshing()) << "the opening load runs";
  // As the finger's pull ends: the header refreshes and asks for a load.
  auto header = screen_->header();
  header->beginRefreshing();
  ASSERT_EQ(header->state(), plat::ui::RefreshState::Refreshing);
  ASSERT_TRUE(PumpUntil([&] {
    if (screen_->isRefreshing() || header->state() != plat::ui::RefreshState::Idle) return false;
    return screen_->isFristConeIn();
  }));
  std::map<std::string, int> shown;
  for (const auto& row : screen_->dataArray()) {
    if (auto text = std::dynamic_pointer_cast<BQChatTextModel>(row)) ++shown[text->msgText];
  }
  EXPECT_EQ(shown, (std::map<std::string, int>{{"old 0", 1}, {"old 1", 1}, {"old 2", 1}, {"old 3", 1}, {"old 4", 1}}))
      << "the header ended with the whole opening load, each text once";
  std::vector<std::string> pages = pageRequests();
  pages.erase(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(before));
  ASSERT_FALSE(pages.empty()) << "the history came from the server";
  for (size_t i = 0; i < pages.size(); ++i) {
    for (size_t j = i + 1; j < pages.size(); ++j) EXPECT_NE(pages[i], pages[j]) << "a page asked for twice";
  }
}

// A conversation opened before the IM kit signed in has no store behind
// it: every page fails. The header still ends, and the rows stay.
TEST_F(ChatScreenTableTest, AFailedLoadEndsThePullAndKeepsTheRows) {
  screen_ = std::make_shared<BQChatViewController>();
  screen_->setUid(chatsignedintest::kPeer);
  window_->setRootViewController(screen_);
  screen_->view()->setFrame(window_->bounds());
  ASSERT_TRUE(PumpUntil([&] { return !screen_->isRefreshing(); }));
  EXPECT_FALSE(screen_->isFristConeIn()) << "the opening page failed";
  screen_->sendText("still here");
  Settle();
  ASSERT_EQ(screen_->dataArray().size(), 2u);
  const BQChatRows before = screen_->dataArray();
  ASSERT_TRUE(pullDown());
  EXPECT_EQ(screen_->dataArray(), before);
  // And the next pull starts a load again.
  ASSERT_TRUE(pullDown());
  EXPECT_EQ(screen_->dataArray(), before);
}

// ---- Touches ----

TEST_F(ChatScreenTableTest, ATouchOrADragOnTheSeparatorlessTablePutsTheInputBarAway) {
  signInOrFail();
  // The signed-in user's own group: no live course to look for.
  openGroup(group(chatsignedintest::kUid));
  auto table = screen_->table();
  EXPECT_EQ(table->separatorStyle(), plat::ui::TableViewCellSeparatorStyle::None);
  EXPECT_NEAR(table->rectForHeaderInSection(0).height(), kChatSectionEdgeHeight, 1e-9);
  EXPECT_NEAR(table->rectForFooterInSection(0).height(), kChatSectionEdgeHeight, 1e-9);
  auto bar = screen_->chatTool();
  plat::ui::TouchInjector finger(*window_);
  struct Case {
    const char* what;
    std::function<void(const plat::ui::Rect&)> touch;
  };
  const Case cases[] = {
      // Below the rows, where the table itself is touched.
      {"a tap", [&](const plat::ui::Rect& t) { finger.tap(plat::ui::Point{t.midX(), t.maxY() - 5}); }},
      {"a drag", [&](const plat::ui::Rect& t) {
         finger.drag(t.center(), plat::ui::Point{t.midX(), t.midY() - 60}, 0.2, 6);
       }}};
  for (const Case& c : cases) {
    bar->btnAction(kChatToolEmojTag);
    Settle();
    ASSERT_TRUE(bar->isShow()) << c.what;
    ASSERT_FALSE(bar->emojView()->isHidden()) << c.what;
    const plat::ui::Rect t = inWindow(*table);
    ASSERT_GT(t.maxY() - 5, t.minY() + table->contentSize().height) << "the rows leave room below them";
    c.touch(t);
    Settle();
    EXPECT_FALSE(bar->isShow()) << c.what;
    EXPECT_TRUE(bar->emojView()->isHidden()) << c.what;
  }
}

// ---- Notice rows ----

// The cell of the expiry notice, reused for a plain notice, keeps no tap:
// it would open the offer of the expired group's teacher.
TEST_F(ChatScreenTableTest, AReusedNoticeCellOpensNoOfferForAPlainNotice) {
  signInOrFail();
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  SuperStudentMgr::sharedInstance().resetForTesting();
  openGroup(group("6001", true));
  ASSERT_EQ(screen_->dataArray().size(), 1u);
  auto table = screen_->table();
  auto expiry = table->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(std::dynamic_pointer_cast<BQChatSystemCell>(expiry));
  auto plain = std::make_shared<BQImTextTypeModel>();
  plain->textType = BQImTextTypeGroupCreated;
  plain->text = "The group is open";
  // The notice above the expiry notice, which stays: the first row takes
  // the cell the expiry notice had.
  screen_->dataArray().insert(screen_->dataArray().begin(), plain);
  screen_->reloadData();
  auto cell =
      std::dynamic_pointer_cast<BQChatSystemCell>(table->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0)));
  ASSERT_EQ(cell, expiry) << "the notice's cell is reused";
  EXPECT_EQ(cell->textLab()->text(), "The group is open");
  cell->headPressed();
  Settle();
  EXPECT_TRUE(SuperStudentMgr::sharedInstance().lastTid().empty());
}

}  // namespace chatscreentest
