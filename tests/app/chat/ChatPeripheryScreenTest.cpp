// The notice list and the group information screen as a user reaches
// them: the seeded student signed in against the loopback servers with the
// project's local content, a finger on the recent list's notice button and
// on a group chat's group icon; the chat-room lists and the friend search
// as the recent list opens them, over the access point's seeded public
// room and friendship. The screens are drawn and their pixels read
// (TAVOLEN_SNAPSHOT_DIR keeps the pictures).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQFindFiendViewController.h"
#include "app/chat/BQGroupListViewController.h"
#include "app/chat/BQGroupInfoCell.h"
#include "app/chat/BQGroupInfoTableCell.h"
#include "app/chat/BQGroupInfoViewController.h"
#include "app/chat/BQGroupInfoViewModel.h"
#include "app/chat/BQNotiFicationListViewController.h"
#include "app/chat/BQNoticeModel.h"
#include "app/chat/BQNoticeTableViewCell.h"
#include "app/chat/BQPublicGroupListViewController.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/chat/GroupUserModel.h"
#include "app/ui/BQHeadView.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace chatperipheryscreentest {

constexpr const char* kStudent = "100001";
constexpr const char* kGroupId = "@TGS#2000011";

class ChatPeripheryScreenTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    wallClockPastStoredAnswers();
    BQRecentMsgViewController::resetFetchMarksForTesting();
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(appServer_, &error)) << error;
    content_.applyTo(server, testnet::LocalContent::resourceBaseOf(appServer_));
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    nav_.reset();
    recent_.reset();
    window_.reset();
    BQRecentMsgViewController::resetFetchMarksForTesting();
    ChatSignedInTest::TearDown();
  }
  const testnet::LocalAccount& student() const {
    for (const auto& a : content_.accounts()) {
      if (a.uid == kStudent) return a;
    }
    return content_.accounts().front();
  }
  // The recent list of the signed-in student, its group row shown.
  void openRecentList() {
    apptest::signIn(kStudent, student().loginToken);
    ASSERT_EQ(signIn(kStudent, student().imUserSig), (std::vector<std::string>{"posted", "succ"}));
    recent_ = std::make_shared<BQRecentMsgViewController>(kRecentShowTab);
    nav_ = plat::ui::NavigationController::withRootViewController(recent_);
    window_->setRootViewController(nav_);
    recent_->view()->setFrame(window_->bounds());
    window_->layoutIfNeeded();
    recent_->reloadRecentList();
    ASSERT_TRUE(PumpUntil([&] { return groupRow() >= 0; }));
    Settle();
    window_->layoutIfNeeded();
  }
  int groupRow() const {
    const auto& rows = recent_->data();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]->user == kGroupId) return static_cast<int>(i);
    }
    return -1;
  }
  // Lets the screen pushed last finish its transition and lay out.
  void settleScreen() {
    Settle();
    clock_->advanceSeconds(0.5);
    Settle();
    window_->layoutIfNeeded();
  }
  std::shared_ptr<plat::ui::Image> picture(const std::string& name) {
    auto image = plat::ui::snapshotImage(*window_);
    if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
      EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/" + name + ".png"));
    }
    return image;
  }
  // Pixels of the picture inside a view's frame, as the window shows it.
  static size_t countPixels(const plat::ui::Image& image, const plat::ui::View& view,
                            const std::function<bool(const plat::ui::Color&)>& match) {
    const plat::ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    const double scale = image.scale();
    size_t count = 0;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y) {
      for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
        if (x >= 0 && y >= 0 && x < image.pixelWidth() && y < image.pixelHeight() && match(image.pixelAt(x, y))) {
          ++count;
        }
      }
    }
    return count;
  }
  static bool dark(const plat::ui::Color& c) { return c.red < 0.5 && c.green < 0.5 && c.blue < 0.5; }
  static bool white(const plat::ui::Color& c) { return c.red > 0.97 && c.green > 0.97 && c.blue > 0.97; }
  static bool orange(const plat::ui::Color& c) { return c.red > 0.8 && c.green > 0.5 && c.green < 0.8 && c.blue < 0.35; }
  static bool red(const plat::ui::Color& c) { return c.red > 0.8 && c.green < 0.3 && c.blue < 0.3; }
  // The row of a table showing `text` as its label, laid out; -1 when none.
  static int rowShowing(plat::ui::TableView& table, const std::string& text) {
    table.layoutIfNeeded();
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
      auto cell = table.cellForRowAtIndexPath({0, r});
      if (cell && cell->textLabel()->text() == text) return r;
    }
    return -1;
  }

  testnet::LocalContent content_;
  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<BQRecentMsgViewController> recent_;
};

TEST_F(ChatPeripheryScreenTest, TheNoticeButtonOpensTheNoticesOfTheLocalAnswers) {
  openRecentList();
  auto button = recent_->navigationItem()->rightBarButtonItem();
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->customView(), nullptr);
  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*button->customView()));
  settleScreen();
  auto list = std::dynamic_pointer_cast<BQNotiFicationListViewController>(nav_->topViewController());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return list->data().size() == 20; }));
  settleScreen();
  EXPECT_TRUE(list->isloadData()) << "a full first page";
  EXPECT_TRUE(list->noNotiView()->isHidden());
  EXPECT_EQ(list->data()[0]->type, kNoticeRedPacket);
  EXPECT_EQ(list->data()[0]->titleString(), "Coins received in a red packet: 13");

  auto image = picture("notice-list");
  ASSERT_NE(image, nullptr);
  auto first = std::dynamic_pointer_cast<BQNoticeTableViewCell>(list->table()->cellForRowAtIndexPath({0, 0}));
  auto second = std::dynamic_pointer_cast<BQNoticeTableViewCell>(list->table()->cellForRowAtIndexPath({1, 0}));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The red packet's row: a white panel with the notice icon and the dark
  // title text on it.
  const plat::ui::View& panel = *first->bgView();
  const size_t panelPixels = countPixels(*image, panel, [](const plat::ui::Color&) { return true; });
  EXPECT_GT(countPixels(*image, panel, white), panelPixels / 2) << "a white panel";
  EXPECT_GT(countPixels(*image, *first->titleLabel(), dark), 20u) << "the title's text is drawn";
  EXPECT_GT(countPixels(*image, *first->noticeIcon(), [](const plat::ui::Color& c) { return !white(c); }), 20u)
      << "the notice icon is drawn";
  // The share's row shows the sharer's name in orange and an avatar.
  EXPECT_EQ(list->data()[1]->type, kNoticeSharedLive);
  EXPECT_FALSE(second->avatar()->isHidden());
  EXPECT_GT(countPixels(*image, *second->titleLabel(), orange), 5u) << "the sharer's name";
  // Between the panels, the table's own background.
  const plat::ui::Rect gap = list->table()->rectForHeaderInSection(1);
  const plat::ui::Point inWindow =
      list->table()->convertPointToView({gap.minX() + 2, gap.minY() + gap.height() / 2}, nullptr);
  EXPECT_FALSE(white(image->pixelAt(static_cast<int>(inWindow.x * image->scale()),
                                    static_cast<int>(inWindow.y * image->scale()))))
      << "a grey gap between the notices";
}

TEST_F(ChatPeripheryScreenTest, TheGroupIconOfTheGroupChatOpensTheGroupsInformation) {
  openRecentList();
  plat::ui::TouchInjector finger(*window_);
  auto row = recent_->table()->cellForRowAtIndexPath({0, groupRow()});
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(finger.tapView(*row));
  settleScreen();
  auto chat = std::dynamic_pointer_cast<BQChatViewController>(nav_->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->gid(), kGroupId);
  // The IM group of the same id, from the access point's local content.
  const auto im = server.group(kGroupId);
  ASSERT_TRUE(im.has_value());
  EXPECT_EQ(im->name, "Speaking Club");
  const auto& right = nav_->navigationBar()->rightItemViews();
  ASSERT_FALSE(right.empty());
  ASSERT_TRUE(finger.tapView(*right[0]));
  settleScreen();
  auto info = std::dynamic_pointer_cast<BQGroupInfoViewController>(nav_->topViewController());
  ASSERT_NE(info, nullptr);
  // The members show once the grid's delayed relayout ran after the last
  // list (the stored one at once, the fetched one when it arrives): the
  // grid is as tall as its content and its cell is laid out.
  ASSERT_TRUE(PumpUntil([&] {
    settleScreen();
    auto grid = info->collectionView();
    return info->data().size() == 2 && grid->frame().height() == grid->contentSize().height &&
           grid->cellForItemAtIndexPath({0, 1}) != nullptr;
  }));
  // The owner is the first member, the student who joined after him the
  // second.
  EXPECT_EQ(info->data()[0]->nickname, "Daniel Brooks");
  EXPECT_EQ(info->data()[1]->uid, kStudent);
  EXPECT_EQ(info->data()[1]->nickname, "Mia Chen");
  EXPECT_FALSE(info->isOwer()) << "the teacher owns the group";
  ASSERT_EQ(info->tabelData().size(), 4u);
  EXPECT_EQ(info->tabelData()[1]->text, "Speaking Club");
  EXPECT_EQ(info->tabelData()[3]->text, "Thursday's topic: travel stories. Bring one photo!");
  EXPECT_EQ(info->title(), chat->title());

  auto image = picture("group-info");
  ASSERT_NE(image, nullptr);
  auto member = std::dynamic_pointer_cast<BQGroupInfoCell>(info->collectionView()->cellForItemAtIndexPath({0, 1}));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->title()->text(), "Mia Chen");
  EXPECT_GT(countPixels(*image, *member->title(), dark), 10u) << "the member's name is drawn";
  // The avatar fills its square inside the cell (a circle: more than half
  // of the square is drawn).
  const plat::ui::View& avatar = *member->headView()->imageView();
  EXPECT_GT(avatar.bounds().width(), 40);
  const size_t square = countPixels(*image, avatar, [](const plat::ui::Color&) { return true; });
  EXPECT_GT(countPixels(*image, avatar, [](const plat::ui::Color& c) { return !white(c); }), square / 2)
      << "the member's avatar is drawn";
  for (int r = 1; r < 4; ++r) {
    auto cell = std::dynamic_pointer_cast<BQGroupInfoTableCell>(info->tableView()->cellForRowAtIndexPath({0, r}));
    ASSERT_NE(cell, nullptr) << r;
    EXPECT_GT(countPixels(*image, *cell->title(), dark), 10u) << "row title " << r;
    EXPECT_GT(countPixels(*image, *cell->content(), [](const plat::ui::Color& c) { return !white(c); }), 10u)
        << "row text " << r;
    EXPECT_TRUE(cell->arrowView()->isHidden()) << "no arrows for a member, row " << r;
  }
}

TEST_F(ChatPeripheryScreenTest, TheSeededPublicRoomIsListedAndJoinedFromTheRoomLists) {
  openRecentList();
  recent_->ToGroup();
  settleScreen();
  auto rooms = std::dynamic_pointer_cast<BQGroupListViewController>(nav_->topViewController());
  ASSERT_NE(rooms, nullptr);
  // The student's IM groups: the super-student group's.
  int mine = -1;
  ASSERT_TRUE(PumpUntil([&] {
    settleScreen();
    mine = rowShowing(*rooms->table(), "Speaking Club");
    return rooms->data().size() == 1 && mine == 0;
  }));
  EXPECT_EQ(rooms->data()[0]->group, kGroupId);
  auto image = picture("chat-rooms");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(rooms->createButton(), nullptr);
  const plat::ui::View& create = *rooms->createButton();
  const size_t buttonPixels = countPixels(*image, create, [](const plat::ui::Color&) { return true; });
  EXPECT_GT(countPixels(*image, create, red), buttonPixels / 2) << "the red creation button";
  EXPECT_GT(countPixels(*image, *rooms->table()->cellForRowAtIndexPath({0, mine})->textLabel(), dark), 10u)
      << "the room's name is drawn";

  plat::ui::TouchInjector finger(*window_);
  const auto& right = nav_->navigationBar()->rightItemViews();
  ASSERT_FALSE(right.empty());
  ASSERT_TRUE(finger.tapView(*right[0]));
  settleScreen();
  auto pub = std::dynamic_pointer_cast<BQPublicGroupListViewController>(nav_->topViewController());
  ASSERT_NE(pub, nullptr);
  int corner = -1;
  ASSERT_TRUE(PumpUntil([&] {
    settleScreen();
    corner = rowShowing(*pub->table(), "English Corner");
    return pub->data().size() == 1 && corner == 0;
  }));
  EXPECT_EQ(pub->data()[0]->group, "@TGS#3000001");
  auto row = pub->table()->cellForRowAtIndexPath({0, corner});
  image = picture("public-chat-rooms");
  ASSERT_NE(image, nullptr);
  EXPECT_GT(countPixels(*image, *row->textLabel(), dark), 10u) << "the public room's name is drawn";

  ASSERT_TRUE(finger.tapView(*row));
  std::shared_ptr<BQChatViewController> chat;
  ASSERT_TRUE(PumpUntil([&] {
    chat = std::dynamic_pointer_cast<BQChatViewController>(nav_->topViewController());
    return chat != nullptr;
  }));
  EXPECT_EQ(chat->gid(), "@TGS#3000001");
  // A chat room is no super-student group: the application server knows
  // no record of it, so its chat says so and leaves again, as the chat of
  // any group the server does not know.
  ASSERT_TRUE(PumpUntil([&] {
    settleScreen();
    return nav_->topViewController() == pub;
  }));
  const auto joined = server.group("@TGS#3000001");
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->members.size(), 2u) << "the student joined the owner's room";
}

TEST_F(ChatPeripheryScreenTest, TheFriendSearchFindsTheSeededFriendAndOpensTheChat) {
  openRecentList();
  recent_->ToFind();
  settleScreen();
  auto search = std::dynamic_pointer_cast<BQFindFiendViewController>(nav_->topViewController());
  ASSERT_NE(search, nullptr);
  search->searchBar()->becomeFirstResponder();
  search->searchBar()->insertText("200001");
  search->searchBar()->insertText("\n");
  ASSERT_TRUE(PumpUntil([&] { return !search->filterData().empty(); }));
  settleScreen();
  EXPECT_EQ(search->filterData(), std::vector<std::string>{"200001"});
  const int found = rowShowing(*search->resultsTable(), "200001");
  ASSERT_EQ(found, 0);
  auto row = search->resultsTable()->cellForRowAtIndexPath({0, found});
  auto image = picture("friend-search");
  ASSERT_NE(image, nullptr);
  EXPECT_GT(countPixels(*image, *row->textLabel(), dark), 10u) << "the friend's identifier is drawn";
  EXPECT_GT(countPixels(*image, *search->searchBar(), dark), 10u) << "the typed identifier is drawn";

  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*row));
  settleScreen();
  auto chat = std::dynamic_pointer_cast<BQChatViewController>(nav_->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->uid(), "200001");
}

}  // namespace chatperipheryscreentest
