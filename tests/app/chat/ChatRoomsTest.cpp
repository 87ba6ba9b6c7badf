// The chat-room lists and the friend search, opened as the recent list
// opens them (ToGroup, ToFind), signed in against the loopback IM access
// point: the user's rooms and the whiteboard room, room creation, the
// public rooms and joining them, and the lookup of a friend by identifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chat/BQChatViewController.h"
#include "app/chat/BQFindFiendViewController.h"
#include "app/chat/BQGroupListViewController.h"
#include "app/chat/BQPublicGroupListViewController.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/whiteboard/WBViewController.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace chatroomstest {

using chatsignedintest::kPeer;
using chatsignedintest::kPeerTinyId;
using chatsignedintest::kTinyId;
using chatsignedintest::kUid;

// Command names as the loopback access point records them. ServerCount takes them to count
// requests, setGroupError takes the join command to script its answer, and sent() compares the
// identifier command with each recorded request.
constexpr const char* kJoinCommand = "group_open_svc.apply_join_group";
constexpr const char* kFriendCommand = "Sns.FriendGetList_PB";
constexpr const char* kIdCommand = "openim.pbuseridtotinyid";

// Each test starts on the recent list inside a real navigation stack, so opening a room, a chat or
// a search is checked by asking which screen is on top.
class ChatRoomsTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    // The marks are static, so they outlive a single screen. Clearing them here and again in
    // TearDown keeps one test's fetches from affecting the next.
    BQRecentMsgViewController::resetFetchMarksForTesting();
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    // The answers are registered before sign-in and before the recent list exists, because either
    // step may already ask for them.
    answer("v2/im/dynamic/message/loadList", 0, Json::Value(Json::arrayValue));
    answer("singlelive/evaluate/loadList", 0, Json::Value(Json::arrayValue));
    answer("account/info/getBasic", 1, Json::Value(Json::objectValue));
    signInOrFail();
    // The recent list is both the root of the navigation stack and a member of the fixture, so
    // tests can call ToGroup and ToFind on it directly.
    recent_ = std::make_shared<BQRecentMsgViewController>(kRecentShowTab);
    nav_ = plat::ui::NavigationController::withRootViewController(recent_);
    window_->setRootViewController(nav_);
    recent_->view()->setFrame(window_->bounds());
    window_->layoutIfNeeded();
    // Lets the work started by sign-in and by the first layout run out, so that request counts
    // taken later in a test start from a quiet state.
    Settle();
  }
  // The screens are released before the base fixture shuts down, the navigation stack first and
  // the window last, so none of the fixture's references outlives what the base provides.
  void TearDown() override {
    nav_.reset();
    recent_.reset();
    window_.reset();
    BQRecentMsgViewController::resetFetchMarksForTesting();
    ChatSignedInTest::TearDown();
  }
  // An IM group of `type` with the signed-in user (a member, or the owner).
  void room(const std::string& id, const std::string& name, const std::string& type = "ChatRoom",
            bool member = true) {
    testnet::GroupRecord record;
    record.type = type;
    record.name = name;
    // The flag picks the owner, and the owner is the sole member added. With true the signed-in
    // user owns the room and it shows up in openRooms; with false it belongs to the peer and the
    // user's own list stays without it.
    record.owner = member ? kTinyId : kPeerTinyId;
    record.members.push_back({record.owner, 400, 1, "", 0, {}});
    // A record is stored under its id, so a test can read one back with server.group, change it
    // and store it again to replace the room.
    server.setGroup(id, record);
  }
  // Gives null when the top screen is of another type. That makes it usable both as a check and as
  // a condition to wait on while a push is still pending.
  template <class Screen>
  std::shared_ptr<Screen> top() const {
    return std::dynamic_pointer_cast<Screen>(nav_->topViewController());
  }
  // Opens the user's rooms from the recent list and waits until the expected number is loaded.
  // Callers must check the result for null before using it.
  std::shared_ptr<BQGroupListViewController> openRooms(size_t expected) {
    recent_->ToGroup();
    window_->layoutIfNeeded();
    auto rooms = top<BQGroupListViewController>();
    // EXPECT is used because the ASSERT macros need a function returning void. The early null
    // return then lets the caller's own ASSERT stop the test.
    EXPECT_NE(rooms, nullptr);
    if (!rooms) return nullptr;
    EXPECT_TRUE(PumpUntil([&] { return rooms->data().size() == expected; }));
    // With an expected count of 0 the wait above can succeed before any answer has come in, so
    // this gives a late answer the chance to arrive before the test goes on.
    Settle();
    return rooms;
  }
  std::vector<std::string> names(const std::vector<std::shared_ptr<ZELGroupInfo>>& rooms) const {
    std::vector<std::string> out;
    // A room without a name is listed as an empty string, so the result keeps one entry per room
    // and positions still match the rows.
    for (const auto& r : rooms) out.push_back(r->groupName.value_or(""));
    return out;
  }
  // Finds the first room whose name matches exactly, including case and trailing spaces, and gives
  // -1 if there is none. The index serves directly as a row of section 0, since the table shows
  // the data in order.
  int rowOf(const std::vector<std::shared_ptr<ZELGroupInfo>>& rooms, const std::string& name) const {
    for (size_t i = 0; i < rooms.size(); ++i) {
      if (rooms[i]->groupName.value_or("") == name) return static_cast<int>(i);
    }
    return -1;
  }
  void backToRecent() {
    while (nav_->topViewController() != recent_) nav_->popViewControllerAnimated(false);
    Settle();
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<BQRecentMsgViewController> recent_;
};

// ---- My chat rooms ----

TEST_F(ChatRoomsTest, TheRoomNamedExactlyWhiteboardOpensTheBoardAsTeacherOthersTheChat) {
  // The three names differ by one capital or one trailing space, so a comparison that ignored case
  // or trimmed the name would open the board for the wrong room.
  room("@TGS#5001", "whiteboard");
  room("@TGS#5002", "Whiteboard");
  room("@TGS#5003", "whiteboard ");
  auto rooms = openRooms(3);
  ASSERT_NE(rooms, nullptr);
  EXPECT_EQ(rooms->title(), "我的聊天室");
  struct TapCase {
    std::string name;
    bool board;
    std::string id;
  };
  const std::vector<TapCase> cases = {
      {"whiteboard", true, "@TGS#5001"},
      {"Whiteboard", false, "@TGS#5002"},
      {"whiteboard ", false, "@TGS#5003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int row = rowOf(rooms->data(), c.name);
    ASSERT_GE(row, 0);
    // The index path is written section first, then row.
    rooms->table()->userSelectRowAtIndexPath({0, row});
    Settle();
    if (c.board) {
      auto board = top<WBViewController>();
      ASSERT_NE(board, nullptr);
      EXPECT_EQ(board->master(), "teacher");
      EXPECT_EQ(board->gid(), c.id);
      // The board is opened for a room, so it carries the group's id and has no peer.
      EXPECT_FALSE(board->peerid().has_value());
      EXPECT_EQ(board->title(), "whiteboard");
    } else {
      auto chat = top<BQChatViewController>();
      ASSERT_NE(chat, nullptr);
      EXPECT_EQ(chat->gid(), c.id);
    }
    // Going back to the list leaves it on top for the next tap, so the screen checked in each
    // round is the one that round opened.
    nav_->popViewControllerAnimated(false);
    Settle();
  }
}

TEST_F(ChatRoomsTest, TheListFollowsUpdataGroupList) {
  room("@TGS#5001", "First");
  auto rooms = openRooms(1);
  ASSERT_NE(rooms, nullptr);
  ASSERT_NE(rooms->table(), nullptr);
  EXPECT_EQ(rooms->table()->numberOfRowsInSection(0), 1);
  // The manager's list changes; the screen shows it when told.
  auto added = std::make_shared<ZELGroupInfo>();
  added->group = "@TGS#5009";
  added->groupName = "Second";
  // This is a copy of the manager's list. Appending to it changes nothing until setGroupList
  // stores it again.
  auto list = GroupMgr::sharedInstance().groupList();
  list.push_back(added);
  GroupMgr::sharedInstance().setGroupList(list);
  // The screen works on its own data: after the manager's list has grown to two rooms it still
  // holds one, until the notification makes it read the list again.
  EXPECT_EQ(rooms->data().size(), 1u);
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationUpdataGroupList);
  Settle();
  EXPECT_EQ(names(rooms->data()), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(rooms->table()->numberOfRowsInSection(0), 2);
  // The new row needs a layout pass before the table can hand out a cell for it.
  rooms->table()->layoutIfNeeded();
  auto cell = rooms->table()->cellForRowAtIndexPath({0, 1});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->textLabel()->text(), "Second");
}

TEST_F(ChatRoomsTest, ANewRoomIsNamedInAnAlertAndItsChatOpens) {
  auto rooms = openRooms(0);
  ASSERT_NE(rooms, nullptr);
  ASSERT_NE(rooms->createButton(), nullptr);
  EXPECT_EQ(rooms->createButton()->titleForState(plat::ui::kControlStateNormal), std::optional<std::string>("创建聊天室"));
  rooms->createButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  // The visible alerts are asked for globally and not through the screen, so the count of one also
  // shows that no other alert is open.
  auto alerts = plat::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  auto alert = alerts.back();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "请输入群名称");
  ASSERT_NE(alert->textFieldAtIndex(0), nullptr);
  alert->textFieldAtIndex(0)->insertText("Night owls");
  EXPECT_TRUE(alert->clickButtonWithTitle("确认"));
  // Creating a room takes a round trip to the access point, and the chat appears after the answer.
  // The test therefore pumps the loop until it is on top.
  ASSERT_TRUE(PumpUntil([&] { return top<BQChatViewController>() != nullptr; }));
  // The id is not chosen by the test. It is read from the opened chat and then used to look the
  // room up on the server, which ties the screen to the record really created.
  const std::string id = top<BQChatViewController>()->gid();
  ASSERT_FALSE(id.empty());
  auto created = server.group(id);
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created->name, "Night owls");
  EXPECT_EQ(created->type, "ChatRoom");
  // Back on the list, the new room is listed.
  nav_->popViewControllerAnimated(false);
  // The manual clock stands still unless moved, so without this step the second load of the list
  // would fall at the same instant as the first.
  clock_->advanceSeconds(60);
  // The appearance is triggered by hand, and the list is expected to load the rooms again and
  // include the new one.
  rooms->viewWillAppear(false);
  ASSERT_TRUE(PumpUntil([&] { return rooms->data().size() == 1; }));
  EXPECT_EQ(names(rooms->data()), (std::vector<std::string>{"Night owls"}));
}

TEST_F(ChatRoomsTest, CancellingTheNameAlertCreatesNothing) {
  auto rooms = openRooms(0);
  ASSERT_NE(rooms, nullptr);
  rooms->createGroup();
  auto alerts = plat::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  auto alert = alerts.back();
  ASSERT_NE(alert, nullptr);
  alert->textFieldAtIndex(0)->insertText("Never");
  EXPECT_TRUE(alert->clickButtonWithTitle("取消"));
  // A request sent by mistake needs time to reach the server. Counting without this pause could
  // give 0 simply because it had not arrived yet.
  Settle();
  EXPECT_EQ(ServerCount("group_open_svc.create_group"), 0u);
  EXPECT_EQ(nav_->topViewController(), rooms);
}

// ---- Public chat rooms ----

TEST_F(ChatRoomsTest, OnlyTheFirstTwentyPublicRoomsAreListed) {
  for (int i = 0; i < 25; ++i) {
    // The number is padded to two digits so that the ids sort as text in numeric order. Unpadded,
    // \"@TGS#610\" would come before \"@TGS#62\", while the test expects \"Public 0\" at the
    // front.
    room("@TGS#6" + std::string(i < 10 ? "0" : "") + std::to_string(i), "Public " + std::to_string(i), "Public", false);
  }
  room("@TGS#7000", "Not public", "ChatRoom", false);
  // All 26 rooms belong to the peer, so the user's own list is expected to be empty.
  auto rooms = openRooms(0);
  ASSERT_NE(rooms, nullptr);
  ASSERT_NE(rooms->navigationItem()->rightBarButtonItem(), nullptr);
  EXPECT_EQ(rooms->navigationItem()->rightBarButtonItem()->title(), "公共");
  rooms->navigationItem()->rightBarButtonItem()->perform();
  auto pub = top<BQPublicGroupListViewController>();
  ASSERT_NE(pub, nullptr);
  window_->layoutIfNeeded();
  ASSERT_TRUE(PumpUntil([&] { return pub->data().size() == 20; }));
  // Reaching 20 rows ends the wait, and the remaining five rooms could still follow. After this
  // pause the page index must still be 1 and the row count 20.
  Settle();
  EXPECT_EQ(pub->title(), "公共聊天室");
  EXPECT_EQ(pub->curPageIndex(), 1);
  EXPECT_EQ(pub->table()->numberOfRowsInSection(0), 20);
  EXPECT_EQ(names(pub->data()).front(), "Public 0");
  EXPECT_EQ(rowOf(pub->data(), "Not public"), -1);
}

TEST_F(ChatRoomsTest, JoiningAPublicRoomOpensItsChatAlsoForAMember) {
  struct JoinCase {
    const char* name;
    std::string id;
    bool alreadyMember;
    // The code the server is made to answer with for a join. 0 scripts no error, so the server's
    // own handling decides, including for the room the user already belongs to.
    uint32_t errorCode;
    bool opens;
  };
  const std::vector<JoinCase> cases = {
      {"a new member", "@TGS#6101", false, 0, true},
      {"already a member (10013)", "@TGS#6102", true, 0, true},
      {"another refusal", "@TGS#6103", false, 10010, false},
  };
  for (const auto& c : cases) room(c.id, std::string("Room ") + c.name, "Public", false);
  // The lambda runs at once: it copies the stored room, adds the signed-in user as a second member
  // next to the peer and returns the copy, which replaces the record.
  server.setGroup("@TGS#6102", [&] {
    auto g = *server.group("@TGS#6102");
    g.members.push_back({kTinyId, 200, 1, "", 0, {}});
    return g;
  }());
  // One room is expected because, of the three, the user is so far a member of \"@TGS#6102\"
  // alone.
  auto rooms = openRooms(1);
  ASSERT_NE(rooms, nullptr);
  rooms->ToGroup();
  auto pub = top<BQPublicGroupListViewController>();
  ASSERT_NE(pub, nullptr);
  window_->layoutIfNeeded();
  ASSERT_TRUE(PumpUntil([&] { return pub->data().size() == cases.size(); }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew in each round, so a code never carries over: the first two rooms run with 0 and an
    // empty text, the third with 10010.
    server.setGroupError(kJoinCommand, c.errorCode, c.errorCode ? "no such group" : "");
    // The server's count runs on over the whole test. Taking it before the tap makes the wait
    // below react to this round's request and not to an earlier one.
    const size_t joins = ServerCount(kJoinCommand);
    const int row = rowOf(pub->data(), std::string("Room ") + c.name);
    ASSERT_GE(row, 0);
    pub->table()->userSelectRowAtIndexPath({0, row});
    ASSERT_TRUE(PumpUntil([&] { return ServerCount(kJoinCommand) > joins; }));
    if (c.opens) {
      // The join request has reached the server by now, but the chat opens only after its answer
      // has come back, hence a second wait.
      ASSERT_TRUE(PumpUntil([&] { return top<BQChatViewController>() != nullptr; }));
      EXPECT_EQ(top<BQChatViewController>()->gid(), c.id);
      nav_->popViewControllerAnimated(false);
    }
    // For the refused join this also gives a chat opened by mistake the time to appear, so that
    // the check of the top screen means something.
    Settle();
    EXPECT_EQ(nav_->topViewController(), pub);
  }
  // Opening the chat alone does not prove the join. The server's record of the first room, which
  // began with the peer as its one member, must now hold the user too.
  const auto joined = server.group("@TGS#6101");
  ASSERT_TRUE(joined.has_value());
  bool member = false;
  for (const auto& m : joined->members) member = member || m.tinyId == kTinyId;
  EXPECT_TRUE(member);
}

// ---- Friend search ----

class FriendSearchTest : public ChatRoomsTest {
 protected:
  std::shared_ptr<BQFindFiendViewController> openSearch() {
    recent_->ToFind();
    window_->layoutIfNeeded();
    auto search = top<BQFindFiendViewController>();
    EXPECT_NE(search, nullptr);
    return search;
  }
  // Types the text and presses the keyboard's search key; waits until the
  // kit asked the access point `asks` times.
  void search(BQFindFiendViewController& screen, const std::string& text, const std::string& command, size_t asks) {
    // Counts are compared with this starting value, since sign-in or an earlier search may already
    // have sent the same command.
    const size_t before = ServerCount(command);
    // insertText adds to what is there, so the field is emptied first. Otherwise a second search
    // would be for the earlier text with the new one appended.
    screen.searchBar()->setText("");
    screen.searchBar()->insertText(text);
    screen.searchBar()->insertText("\n");
    ASSERT_TRUE(PumpUntil([&] { return ServerCount(command) >= before + asks; }));
    Settle();
    // The wait accepts at least the wanted number, and this check, made after things have settled,
    // demands exactly that number. A surplus retry therefore fails the test.
    EXPECT_EQ(ServerCount(command), before + asks);
  }
  // The identifiers sent to the access point by the conversions since `from`.
  bool sent(const std::string& identifier) const {
    // Goes through the requests the server has recorded and looks for the identifier anywhere in
    // the body. Spaces count, so a trimmed identifier does not match a padded one.
    for (const auto& r : server.requests()) {
      if (r.command == kIdCommand && r.body.find(identifier) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(FriendSearchTest, TheFieldAndCaptionsAreThoseOfTheSearch) {
  auto screen = openSearch();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->title(), "查找");
  EXPECT_EQ(screen->searchBar()->placeholder(), "搜索");
  EXPECT_EQ(screen->searchBar()->returnKeyType(), plat::ui::ReturnKeyType::Search);
  // The screen has two tables: the search field is the header of the plain one, and the results
  // table stays hidden until a search has found somebody.
  EXPECT_EQ(screen->table()->tableHeaderView(), screen->searchBar());
  EXPECT_TRUE(screen->resultsTable()->isHidden());
  EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
}

TEST_F(FriendSearchTest, TheSingleResultShowsOverTheListAndOpensTheChat) {
  server.makeFriends(kTinyId, kPeerTinyId);
  auto screen = openSearch();
  ASSERT_NE(screen, nullptr);
  search(*screen, kPeer, kFriendCommand, 1);
  // The request count rises when the server gets the request, which can be before the screen has
  // handled the answer, so the result needs its own wait.
  ASSERT_TRUE(PumpUntil([&] { return !screen->filterData().empty(); }));
  EXPECT_EQ(screen->filterData(), std::vector<std::string>{kPeer});
  EXPECT_FALSE(screen->resultsTable()->isHidden());
  EXPECT_EQ(screen->resultsTable()->numberOfRowsInSection(0), 1);
  screen->resultsTable()->layoutIfNeeded();
  auto cell = screen->resultsTable()->cellForRowAtIndexPath({0, 0});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->textLabel()->text(), kPeer);
  screen->resultsTable()->userSelectRowAtIndexPath({0, 0});
  Settle();
  auto chat = top<BQChatViewController>();
  ASSERT_NE(chat, nullptr);
  // A chat with a friend is identified by the user and has an empty group id; a room's chat is
  // identified by the group id.
  EXPECT_EQ(chat->uid(), kPeer);
  EXPECT_TRUE(chat->gid().empty());
}

TEST_F(FriendSearchTest, AFailedLookupIsAskedOnceMoreThenNothingShows) {
  server.makeFriends(kTinyId, kPeerTinyId);
  server.setRelationFailure(kFriendCommand, "ERROR", 20001, "busy", "busy");
  auto screen = openSearch();
  ASSERT_NE(screen, nullptr);
  // Two requests are expected: the first lookup and one repeat. The exact count inside search()
  // shows that a second failure is not followed by a third attempt.
  search(*screen, kPeer, kFriendCommand, 2);
  EXPECT_TRUE(screen->filterData().empty());
  EXPECT_TRUE(screen->resultsTable()->isHidden());
  EXPECT_EQ(nav_->topViewController(), screen);
}

TEST_F(FriendSearchTest, SpacesAreSearchedAsTypedAndFindNobody) {
  server.makeFriends(kTinyId, kPeerTinyId);
  auto screen = openSearch();
  ASSERT_NE(screen, nullptr);
  const std::string typed = std::string(" ") + kPeer + " ";
  // Taken before the search, so the later comparison proves that this search added no friend
  // request.
  const size_t friendReads = ServerCount(kFriendCommand);
  // Nobody of that identifier: the lookup fails, is asked once more, and
  // no friend's profile is read.
  search(*screen, typed, kIdCommand, 2);
  EXPECT_TRUE(sent(typed));
  EXPECT_EQ(ServerCount(kFriendCommand), friendReads);
  EXPECT_TRUE(screen->filterData().empty());
  EXPECT_TRUE(screen->resultsTable()->isHidden());
}

TEST_F(FriendSearchTest, ANonFriendIsNoResultAndEarlierResultsStay) {
  server.makeFriends(kTinyId, kPeerTinyId);
  auto screen = openSearch();
  ASSERT_NE(screen, nullptr);
  search(*screen, kPeer, kFriendCommand, 1);
  ASSERT_TRUE(PumpUntil([&] { return !screen->filterData().empty(); }));
  // An account the access point knows, but no friend.
  testnet::ImAccountId stranger;
  // The account uses the same account type and application id as the signed-in user, so its
  // identifier can be converted and the lookup gets as far as the friend list.
  stranger.accountType = IMMgr::imAccountType();
  stranger.appId = chatsignedintest::kAppId;
  stranger.identifier = "7002";
  stranger.tinyid = 40002;
  stranger.uin = 40002;
  server.addAccount(stranger);
  // One friend request suffices here: the lookup itself succeeds, so nothing is repeated, and the
  // account is missing from the friends.
  search(*screen, "7002", kFriendCommand, 1);
  EXPECT_EQ(screen->filterData(), std::vector<std::string>{kPeer});
  EXPECT_FALSE(screen->resultsTable()->isHidden());
}

}  // namespace chatroomstest
