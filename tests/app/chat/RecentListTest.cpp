// The recent-conversations screen with the IM kit signed in against the
// loopback access point: the rebuild from the kit's conversations and the
// super-student groups, the badges and the stored list, the notices of the
// administrative account, the live updates and the row actions.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include "app/account/UserUtil.h"
#include "app/chat/BQAVPlayerViewController.h"
#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/chat/ChatNoticeModel.h"
#include "app/chat/RecentMsgCell.h"
#include "app/feed/BQImageArrayMgr.h"
#include "app/feed/BQImageArrayModel.h"
#include "app/ui/BQVedioMiniView.h"
#include "platform/SystemSound.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"
#include "tests/imkit/imcore/src/sqlite_store/GatedReadVfs.h"
#include "tests/imkit/imcore/src/sqlite_store/StoredConversations.h"

namespace recentlisttest {

using chatsignedintest::ChatSignedInTest;
using chattest::PostedNames;
// The two endpoints that fill the notice rows. The fixture answers both with an empty list, so a
// test that wants such a row has to answer again with an entry of its own.
constexpr const char* kAdmireApi = "v2/im/dynamic/message/loadList";
constexpr const char* kEvaluateApi = "singlelive/evaluate/loadList";

// The fixture leaves the screen unbuilt until open(), because what a test puts in place first (kit
// conversations, groups, stored defaults, server answers) is what the screen finds when it loads.
// Tests that need the kit's conversations call signInOrFail() before receive(). Tests that only
// post notices or read the stored list do without it.
class RecentListTest : public ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    // The marks of running fetches belong to the class, not to one screen. One left set by an
    // earlier test would make this test's first fetch look as if it were already under way.
    BQRecentMsgViewController::resetFetchMarksForTesting();
    plat::SystemSound::resetForTesting();
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    answer(kAdmireApi, 0, Json::Value(Json::arrayValue));
    answer(kEvaluateApi, 0, Json::Value(Json::arrayValue));
    answer("account/info/getBasic", 1, Json::Value(Json::objectValue));
  }
  // Resetting screen_ drops only the test's reference, since the navigation controller and the
  // window still hold the screen. All three go before the base teardown, and the fetch marks are
  // cleared after them so that nothing the screen did last carries over.
  void TearDown() override {
    screen_.reset();
    nav_.reset();
    window_.reset();
    BQRecentMsgViewController::resetFetchMarksForTesting();
    ChatSignedInTest::TearDown();
  }
  // Puts the screen in a navigation controller in the key window, which presenting a player and
  // pushing a chat rely on. The frame is set last, from the window's bounds, so the table has a
  // real size.
  void open(int64_t showType = kRecentShowTab) {
    screen_ = std::make_shared<BQRecentMsgViewController>(showType);
    nav_ = plat::ui::NavigationController::withRootViewController(screen_);
    window_->setRootViewController(nav_);
    screen_->view()->setFrame(window_->bounds());
  }
  // In these tests type 1 is a person and type 2 a group. It also works for a peer without any
  // messages, which is how a first message gets saved.
  std::shared_ptr<ZELConversation> chat(int type, const std::string& receiver) {
    return ZELManager::sharedInstance().getConversation(type, receiver);
  }
  // A received text, `gap` seconds after the last one.
  std::shared_ptr<ZELMessage> receive(int type, const std::string& receiver, const std::string& text,
                                      double gap = 10, const std::string& sender = "") {
    // The clock moves before the message is saved, so successive calls give rising times: with the
    // default gap three calls land 10, 20 and 30 seconds after the start. A gap of 0 gives two
    // messages the same time.
    clock_->advanceSeconds(gap);
    auto msg = std::make_shared<ZELMessage>();
    auto elem = std::make_shared<ZELTextElem>();
    elem->text = text;
    msg->addElem(elem);
    // The last argument false marks the message as received; an outgoing one passes true with the
    // user's own id. An empty sender stands for the peer, so a group message has to name its
    // sender, as the receiver there is the group's id. EXPECT is used because ASSERT cannot return
    // from a function that yields a value.
    EXPECT_EQ(chat(type, receiver)->saveMessage(msg, sender.empty() ? receiver : sender, false), 0);
    Settle();
    return msg;
  }
  // Rebuilds and waits until the refresh wrote the tab's badge.
  void rebuild() {
    // The badge is emptied first because the wait below only looks for a value. One left from an
    // earlier refresh would end the wait before this rebuild had done anything.
    screen_->tabBarItem()->setBadgeValue(std::nullopt);
    screen_->reloadRecentList();
    // A failed ASSERT here leaves only this helper. The calling test goes on with whatever rows
    // the screen has.
    ASSERT_TRUE(PumpUntil([&] { return screen_->tabBarItem()->badgeValue().has_value(); }));
    Settle();
  }
  // The conversation rows, in display order (notice rows left out).
  std::vector<std::string> users() const {
    std::vector<std::string> out;
    for (const auto& row : screen_->data()) {
      // Notice rows are told apart by their type, not by their user text, so the result does not
      // depend on whether a notice fetch has finished.
      if (!std::dynamic_pointer_cast<ChatNoticeModel>(row)) out.push_back(row->user);
    }
    return out;
  }
  // A group conversation's unread count lives in the kit's group sequence
  // table: `unread` messages past the read mark.
  void groupUnread(const std::string& groupId, uint32_t unread) {
    // Needs a signed-in kit user. Without one there is no sequence table, and the helper stops at
    // the assertion with the count unchanged.
    auto user = imcore::IMCoreCtx::GetInstance().GetUserImp(kUid);
    ASSERT_NE(user, nullptr);
    imcore::GetGroupSeqCache(user->GetMsgManager())->GetOrAdd(groupId, [unread](imcore::GroupSeqTable::SeqPair& p) {
      // The pair is the newest sequence number and the read mark. For unread = 3 it becomes {13,
      // 10}, and the conversation reports 13 - 10 = 3. The base of 10 has no meaning beyond being
      // above zero.
      p = {10 + unread, 10};
    });
  }
  // Searches notice rows as well, so "admireModel" can be looked up like a person. The result is
  // the model the list itself holds, so a change made through it shows in the screen, and null
  // means no such row.
  std::shared_ptr<BQChatModel> row(const std::string& user) const {
    for (const auto& r : screen_->data()) {
      if (r->user == user) return r;
    }
    return nullptr;
  }
  // Both times are milliseconds and are stored as whole decimal texts, while the rows' timestamps
  // are in seconds. A test therefore multiplies by 1000 on the way in and expects the plain
  // seconds back.
  std::shared_ptr<BQGroupInfoModel> group(const std::string& id, double createMs, bool expired = false,
                                          double expireMs = 0) {
    auto g = std::make_shared<BQGroupInfoModel>();
    g->group_id = id;
    g->name = "Group " + id;
    g->create_time = plat::text::format("%.0f", createMs);
    g->is_expired = expired;
    g->expire_time = plat::text::format("%.0f", expireMs);
    g->uid = "9001";
    return g;
  }
  // Posts straight to the notification centre, so no kit sign-in is needed. Observers run before
  // the call returns, which lets tests check marks and dots on the next line.
  void postNotice(const std::string& tag, const std::string& msg = "") {
    BQNotifyMsgModel model;
    model.tag = tag;
    model.msg = msg;
    plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationNotifyMessage,
                                                                    plat::NotificationObject::make(model));
  }
  static Json::Value list(const Json::Value& entry) {
    Json::Value l(Json::arrayValue);
    l.append(entry);
    return l;
  }
  // Writes only the stored login record with the given user type. It does not sign the IM kit in,
  // and a later call replaces the whole record.
  void signInAs(const std::string& userType) {
    Json::Value record(Json::objectValue);
    record["login_uid"] = kUid;
    record["login_token"] = chattest::kToken;
    record["user_type"] = userType;
    plat::UserDefaults::standardUserDefaults().setObject(
        Json::Value(plat::json::write(record, plat::json::Style::kCompact)), "KEY_LOGIN_MEMBER_INFO");
  }

  static constexpr const char* kUid = chatsignedintest::kUid;
  // Filled by open() and null before it. The window holds the navigation controller, which holds
  // the screen.
  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<BQRecentMsgViewController> screen_;
};

// ---- Rebuild ----

TEST_F(RecentListTest, OnlyOtherPeopleGetRowsNewestFirstAndTheUnreadSumReachesEveryBadge) {
  signInOrFail();
  const std::string admin = AppServerMgr::sharedInstance().getImAdminAccount();
  // The times are 10, 20 and 30 seconds for 7101, 7102 and 7100. The administrative message and
  // the one to the user follow at 40 and 50, so if either got a row it would stand at the top and
  // break the expected order.
  receive(1, "7101", "ten");
  receive(1, "7102", "twenty");
  receive(1, "7100", "thirty");
  // Saved at the same time as the one before it, so the row has to settle the tie in favour of the
  // later message. The last check of the test reads its text.
  receive(1, "7100", "thirty again", 0);
  receive(1, admin, R"({"msg": "m", "tag": "101"})");
  receive(1, kUid, "to myself");
  open();
  // Has to be stored before the rebuild, because the refresh adds it to the unread sum for the
  // application icon. That is the + 2 in the check below.
  plat::UserDefaults::standardUserDefaults().setObject(Json::Value("2"), kUserCenterBadgeNumberKey);
  rebuild();
  EXPECT_EQ(users(), (std::vector<std::string>{"7100", "7102", "7101"}));
  // The expected sum is read from the kit for the three listed people only. Counting the
  // administrative or the self conversation would make the screen's number differ.
  const int unread = chat(1, "7100")->getUnReadMessageNum() + chat(1, "7101")->getUnReadMessageNum() +
                     chat(1, "7102")->getUnReadMessageNum();
  // Guards the checks that follow: with a sum of zero they could pass without any unread count
  // having been carried over.
  ASSERT_GT(unread, 0);
  EXPECT_EQ(screen_->unReadNum(), unread);
  EXPECT_EQ(screen_->tabBarItem()->badgeValue(), std::optional<std::string>(std::to_string(unread)));
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey(kMessageBadgeNumberKey),
            std::optional<std::string>(std::to_string(unread)));
  EXPECT_EQ(plat::ui::Application::sharedApplication().applicationIconBadgeNumber(), unread + 2);
  EXPECT_EQ(row("7100")->elem ? std::dynamic_pointer_cast<ZELTextElem>(row("7100")->elem)->text : std::nullopt,
            std::optional<std::string>("thirty again"));
}

TEST_F(RecentListTest, AnEmptyPersonConversationIsDeletedAndTheListStillRefreshes) {
  signInOrFail();
  receive(1, "7100", "hello");
  // A conversation whose only message was taken back holds nothing to show.
  ASSERT_TRUE(receive(1, "7200", "taken back")->remove());
  Settle();
  const int before = ZELManager::sharedInstance().ConversationCount();
  // Removing its only message leaves the conversation itself in the kit, so there are still two.
  // The later drop below this number shows that the rebuild deleted the empty one.
  ASSERT_EQ(before, 2);
  open();
  rebuild();
  EXPECT_EQ(users(), (std::vector<std::string>{"7100"}));
  EXPECT_LT(ZELManager::sharedInstance().ConversationCount(), before);
  // The badge is written before the notice row's fetch reaches the server.
  ASSERT_TRUE(PumpUntil([&] { return !requestsTo(kAdmireApi).empty(); }));
  Settle();
  // The single request also shows that the empty conversation did not hold up the refresh or cause
  // a second one.
  EXPECT_EQ(requestsTo(kAdmireApi).size(), 1u) << "the single refresh after every row answered fetches the notice row";
}

TEST_F(RecentListTest, ARemovedNewestMessageIsPassedOver) {
  signInOrFail();
  receive(1, "7100", "kept");
  auto removed = receive(1, "7100", "taken back");
  // The conversation's newest message is now a removed one, so the row has to be filled from the
  // message before it.
  ASSERT_TRUE(removed->remove());
  Settle();
  open();
  rebuild();
  auto r = row("7100");
  ASSERT_NE(r, nullptr);
  auto text = std::dynamic_pointer_cast<ZELTextElem>(r->elem);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, std::optional<std::string>("kept"));
}

TEST_F(RecentListTest, AnExpiredGroupShowsNoUnreadSortsByItsExpiryAndIsMarkedRead) {
  signInOrFail();
  // Taken before receive() moves the clock. The message from 7100 therefore lies at now + 20,
  // between g-old's expiry at now + 100000 and g-new's creation at now - 1000, which gives the
  // order expected below.
  const double now = plat::Clock::current().unixSeconds();
  GroupMgr::sharedInstance().setSuperGroupList(
      {group("g-old", (now - 5000) * 1000, true, (now + 100000) * 1000), group("g-new", (now - 1000) * 1000)});
  receive(2, "g-old", "in the old group", 10, "7300");
  receive(1, "7100", "hello");
  // Saving a message does not set a group's unread count, so it is written here, after the save.
  // The assertion on the next line makes sure there is something for the rebuild to clear.
  groupUnread("g-old", 3);
  ASSERT_EQ(chat(2, "g-old")->getUnReadMessageNum(), 3);
  open();
  rebuild();
  EXPECT_EQ(users(), (std::vector<std::string>{"g-old", "7100", "g-new"}));
  EXPECT_EQ(row("g-old")->unreadCount, 0u);
  EXPECT_DOUBLE_EQ(row("g-old")->latestTimestamp, now + 100000);
  // Zero on the row alone would only hide the count. This asks the kit and shows that the rebuild
  // marked the conversation read there too.
  EXPECT_EQ(chat(2, "g-old")->getUnReadMessageNum(), 0);
  EXPECT_DOUBLE_EQ(row("g-new")->latestTimestamp, now - 1000) << "a group without messages sorts by its creation";
  EXPECT_EQ(row("g-new")->detailInfo, LangUtil::langForKey("younofabiao", "Tolvar"));
}

TEST_F(RecentListTest, WithoutAnIMUserTheRebuildLeavesTheListAsItIs) {
  open();
  // An empty model serves as a marker. A rebuild that cleared the list, or added notice rows to
  // it, would change the size from 1.
  screen_->addModel(std::make_shared<BQChatModel>());
  screen_->reloadRecentList();
  Settle();
  EXPECT_EQ(screen_->data().size(), 1u);
}

// ---- Stored list ----

TEST_F(RecentListTest, TheStoredListHoldsVersionedJsonTextsAndShowsAtTheNextStart) {
  signInOrFail();
  receive(1, "7100", "hello");
  open();
  rebuild();
  // The key ends in the user's id, so each user has a list of their own. The value is a JSON array
  // whose entries are themselves JSON texts, which is why the test parses twice.
  const auto stored = plat::UserDefaults::standardUserDefaults().stringForKey(std::string("RECENT_DATA_UID") + kUid);
  ASSERT_TRUE(stored);
  const auto rows = plat::json::parse(*stored);
  ASSERT_TRUE(rows && rows->isArray());
  // Notice rows may stand beside the conversation while their fetch runs.
  std::optional<Json::Value> dic;
  for (const Json::Value& text : *rows) {
    ASSERT_TRUE(text.isString());
    auto entry = plat::json::parse(text.asString());
    ASSERT_TRUE(entry && entry->isObject());
    EXPECT_EQ((*entry)["ver"].asString(), "3.0");
    if ((*entry)["user"].asString() == "7100") dic = entry;
  }
  ASSERT_TRUE(dic);
  // Conversation rows are stored without noticeTag. The burst test below uses the same difference
  // to leave notice rows out of the stored list.
  EXPECT_FALSE(dic->isMember("noticeTag"));
  EXPECT_EQ((*dic)["elem"]["text"].asString(), "hello");

  // The next start, before the IM kit answers anything.
  auto again = std::make_shared<BQRecentMsgViewController>();
  // Asking for the view loads it, and the load reads the stored list. No main loop turn runs
  // before the checks, so the rows cannot come from a rebuild.
  again->view();
  std::shared_ptr<BQChatModel> shown;
  for (const auto& r : again->data()) {
    if (r->user == "7100") shown = r;
  }
  ASSERT_NE(shown, nullptr);
  auto text = std::dynamic_pointer_cast<ZELTextElem>(shown->elem);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, std::optional<std::string>("hello"));
  EXPECT_TRUE(again->noNotiView()->isHidden());
}

TEST_F(RecentListTest, AnOlderVersionEndsTheLoadWhereItStands) {
  Json::Value first(Json::objectValue);
  first["user"] = "7100";
  first["type"] = 1;
  first["ver"] = "3.0";
  Json::Value old = first;
  old["user"] = "7101";
  old["ver"] = "2.9";
  // A valid row after the outdated one. If the load merely skipped the old entry, 7102 would
  // appear beside 7100; expecting 7100 alone shows that it stops at the first version that does
  // not fit.
  Json::Value later = first;
  later["user"] = "7102";
  Json::Value rows(Json::arrayValue);
  for (const auto& r : {first, old, later}) rows.append(plat::json::write(r, plat::json::Style::kCompact));
  // Stored before open(), because the list is read when the screen's view loads.
  plat::UserDefaults::standardUserDefaults().setObject(Json::Value(plat::json::write(rows, plat::json::Style::kCompact)),
                                                       std::string("RECENT_DATA_UID") + kUid);
  open();
  EXPECT_EQ(users(), (std::vector<std::string>{"7100"}));
}

// ---- Notices ----

TEST_F(RecentListTest, TeacherNoticesPostTheirNotificationThenMarkAndDotAsTheirTagSays) {
  open();
  PostedNames posts({kNotificationBecomeTeacher, kNotificationVIPIdentifyRemove});
  // Starts as true so that the later check for false also proves that the observer ran.
  bool markedWhenPosted = true;
  plat::NotificationCenter::defaultCenter().addObserver(this, kNotificationBecomeTeacher, [&](const plat::Notification&) {
    markedWhenPosted = IMMgr::sharedInstance().isUpdateBusiNotify();
  });
  postNotice("102");
  // The observer writes to a local variable by reference, so it has to be gone before the test
  // function returns.
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(posts.names(), (std::vector<std::string>{kNotificationBecomeTeacher}));
  EXPECT_FALSE(markedWhenPosted) << "the notification comes before the marker";
  EXPECT_TRUE(IMMgr::sharedInstance().isUpdateBusiNotify());
  EXPECT_FALSE(screen_->unRead()->isHidden());

  // Both traces of the first notice are wiped so that the second is judged alone. Tag 108 sets the
  // marker like 102 but leaves the dot hidden.
  screen_->unRead()->setHidden(true);
  IMMgr::sharedInstance().setIsUpdateBusiNotify(false);
  postNotice("108");
  EXPECT_TRUE(IMMgr::sharedInstance().isUpdateBusiNotify());
  EXPECT_TRUE(screen_->unRead()->isHidden());
}

TEST_F(RecentListTest, TagOneHundredFourTurnsASwipedAwayAdmireRowOnAgainAndTwoStartOneFetch) {
  open();
  // Puts the screen in the state that swiping the row away leaves behind. Tag 104 has to reverse
  // it, and the stored "1" checked below shows that the choice was saved as well.
  screen_->setshowAdmireModeLine(false);
  Json::Value entry(Json::objectValue);
  entry["type"] = 2;
  entry["nickname"] = "Mina";
  entry["create_time"] = "1767225600000";
  answer(kAdmireApi, 0, list(entry));
  // Opening the screen may already have asked for the list, so requests are counted from here
  // rather than from zero.
  const size_t before = requestsTo(kAdmireApi).size();
  postNotice("104");
  // Posted before the main loop can deliver the first answer, so it finds a fetch still running
  // and must not start another.
  postNotice("104");
  ASSERT_TRUE(PumpUntil([&] { return !screen_->updateAdmireModel(); }));
  Settle();
  EXPECT_EQ(requestsTo(kAdmireApi).size(), before + 1);
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey(std::string("SHOW_ADMIRE_LINE") + kUid),
            std::optional<std::string>("1"));
  ASSERT_NE(row("admireModel"), nullptr);
  EXPECT_EQ(screen_->admireModel()->detailInfo, LangUtil::fill(LangUtil::langForKey("%@ admire you", "varsk"), {"Mina"}));
  // The server's time is a text in milliseconds and the row keeps seconds: 1767225600000 / 1000 =
  // 1767225600.
  EXPECT_DOUBLE_EQ(screen_->admireModel()->latestTimestamp, 1767225600);
}

TEST_F(RecentListTest, TagOneThousandFortyOneFetchesButLeavesARemovedRowAway) {
  open();
  screen_->setshowAdmireModeLine(false);
  Json::Value entry(Json::objectValue);
  entry["type"] = 2;
  entry["nickname"] = "Mina";
  answer(kAdmireApi, 0, list(entry));
  const size_t before = requestsTo(kAdmireApi).size();
  // Unlike 104, this tag does not turn the row on again. The request still goes out and the update
  // mark is set, but the row stays away because the user removed it.
  postNotice("1041");
  ASSERT_TRUE(PumpUntil([&] { return requestsTo(kAdmireApi).size() == before + 1; }));
  // Lets the answer be handled before the row is looked for. Right after the request its absence
  // would prove nothing.
  Settle();
  EXPECT_TRUE(IMMgr::sharedInstance().isUpdateAdmire());
  EXPECT_EQ(row("admireModel"), nullptr);
}

TEST_F(RecentListTest, ARefusedFetchClearsItsRunningMarkAndKeepsTheRowMarked) {
  open();
  answer(kAdmireApi, 500, Json::Value(Json::arrayValue));
  const size_t before = requestsTo(kAdmireApi).size();
  screen_->getAdmireRecentInfo();
  // The mark is set within the call itself, before any answer can arrive, which is what keeps a
  // second fetch from starting in the same turn.
  EXPECT_TRUE(BQRecentMsgViewController::admireFetchRunning());
  ASSERT_TRUE(PumpUntil([&] { return !BQRecentMsgViewController::admireFetchRunning(); }))
      << "the refusal reaches the failure block, which clears the running mark";
  EXPECT_EQ(requestsTo(kAdmireApi).size(), before + 1);
  // Still true means the row counts as out of date. A successful fetch clears this mark, as the
  // test for tag 104 waits for.
  EXPECT_TRUE(screen_->updateAdmireModel()) << "the row is fetched again at the next refresh";
}

TEST_F(RecentListTest, ATimedToastShowsOnlyBeforeItsExpiryForItsDuration) {
  open();
  const double nowMs = LoginMgr::sharedInstance().getServerTime() * 1000;
  Json::Value tip(Json::objectValue);
  tip["content"] = "Class at eight";
  // The expiry is in milliseconds, like nowMs, and has to lie strictly after the server's time.
  // The equal case comes first, because the toast shown by the second notice would still be up.
  tip["expired_time"] = plat::text::format("%.0f", nowMs);
  tip["show_duration"] = "2.5";
  postNotice("999", plat::json::write(tip, plat::json::Style::kCompact));
  EXPECT_EQ(plat::ui::Toast::current(), nullptr) << "an expiry equal to now shows nothing";
  tip["expired_time"] = plat::text::format("%.0f", nowMs + 1000);
  postNotice("999", plat::json::write(tip, plat::json::Style::kCompact));
  auto toast = plat::ui::Toast::current();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->text(), "Class at eight");
  // show_duration is a text in seconds and may have a fraction: "2.5" becomes 2500 ms.
  EXPECT_EQ(toast->settings().durationMs, 2500);
}

TEST_F(RecentListTest, APlayNoticePresentsThePlayerWhoseCloseButtonTakesItDownAndClearsTheVideo) {
  open();
  Settle();
  // For this tag the message text is the address to play, not JSON as for the timed toast.
  postNotice("PLAY", "http://127.0.0.1/clip.mp4");
  auto player = std::dynamic_pointer_cast<BQAVPlayerViewController>(screen_->presentedViewController());
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(IMMgr::sharedInstance().isUpdateBusiNotify());
  player->view();
  // The test keeps its own reference, so the video view can still be examined after the player has
  // been dismissed: detached from its parent, stopped and without an address.
  auto video = player->videoView();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->mediaURL(), "http://127.0.0.1/clip.mp4");
  EXPECT_TRUE(video->isStarted());
  EXPECT_EQ(player->closeButton()->currentTitle(), "关闭");
  player->closeButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  // Past the dismissal's transition on the manual clock.
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(screen_->presentedViewController(), nullptr);
  EXPECT_EQ(video->superview(), nullptr);
  EXPECT_FALSE(video->isStarted());
  EXPECT_TRUE(video->mediaURL().empty());
}

TEST_F(RecentListTest, AStudentGetsNoEvaluationRowAndEvaluationTagsReadAsHashes) {
  signInAs("1");
  open();
  EXPECT_FALSE(screen_->showEvaluateLine());
  EXPECT_TRUE(screen_->showAdmireModelLine());

  // The same screen stays open and only the stored user type changes. The evaluation notice that
  // follows is handled for a user who is no student.
  signInAs("2");
  Json::Value entry(Json::objectValue);
  entry["nickname"] = "Tom";
  entry["star"] = 5;
  // Splitting at the commas gives "", "x", "" and "y". The empty parts are dropped, and each
  // remaining one gets a hash in front and a space behind, so the row reads "#x #y " with the
  // space at the end.
  entry["tag"] = ",x,,y";
  answer(kEvaluateApi, 0, list(entry));
  postNotice("103");
  ASSERT_TRUE(PumpUntil([&] { return !screen_->updateEvaluateModel(); }));
  EXPECT_EQ(screen_->evaluateModel()->detailInfo,
            LangUtil::fill(LangUtil::langForKey("%@: %dstar %@", "varsk"), {"Tom", "5", "#x #y "}));
}

// ---- Live updates ----

TEST_F(RecentListTest, ABatchAlertsOnceAndOnlyWhenSomethingIsUnread) {
  signInOrFail();
  open();
  auto a = receive(1, "7100", "one");
  auto b = receive(1, "7101", "two");
  // receive() only saves, so the notification that announces new messages is posted by hand. Two
  // unread messages in one batch give one vibration and one sound, not a pair for each.
  plat::NotificationCenter::defaultCenter().postNotificationName(
      kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{{a, b}}));
  auto played = plat::SystemSound::playedSounds();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].sound, plat::kSystemSoundVibrate);
  EXPECT_EQ(played[1].sound, plat::kSystemSoundNewMessage);

  // Reading both conversations leaves nothing unread, so the same batch posted again adds no
  // sound. The list of played sounds keeps growing through the test, which is why its size stays
  // at 2.
  chat(1, "7100")->setReadMessage();
  chat(1, "7101")->setReadMessage();
  Settle();
  plat::NotificationCenter::defaultCenter().postNotificationName(
      kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{{a, b}}));
  EXPECT_EQ(plat::SystemSound::playedSounds().size(), 2u) << "nothing unread: no alert";

  auto c = receive(1, "7102", "three");
  // With shock off only the sound plays. The list grows from 2 to 3, and the new entry at index 2
  // is the sound with no vibration before it.
  IMMgr::sharedInstance().setIsShock(false);
  plat::NotificationCenter::defaultCenter().postNotificationName(
      kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{{c}}));
  played = plat::SystemSound::playedSounds();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[2].sound, plat::kSystemSoundNewMessage);
}

TEST_F(RecentListTest, AnAdministrativeMessageGetsNoRowAndNoChatNotification) {
  signInOrFail();
  open();
  const std::string admin = AppServerMgr::sharedInstance().getImAdminAccount();
  auto notice = receive(1, admin, R"({"msg": "m", "tag": "101"})");
  auto ordinary = receive(1, "7100", "hello");
  // Created after both messages were saved, so it records only what the posted batch causes.
  PostedNames posts({kNotificationChatMessage});
  plat::NotificationCenter::defaultCenter().postNotificationName(
      kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{{notice, ordinary}}));
  ASSERT_EQ(posts.posted.size(), 1u);
  EXPECT_EQ(posts.posted[0].object.as<ZELMessage>(), ordinary);
  // Waiting for the ordinary row shows that the batch has been worked through. Only then does a
  // missing administrative row mean that it was left out.
  ASSERT_TRUE(PumpUntil([&] { return row("7100") != nullptr; }));
  Settle();
  EXPECT_EQ(row(admin), nullptr);
}

TEST_F(RecentListTest, AGroupSystemElementOfTypeFourMarksItsConversationRead) {
  signInOrFail();
  open();
  receive(2, "g-1", "unread", 10, "7300");
  groupUnread("g-1", 2);
  ASSERT_EQ(chat(2, "g-1")->getUnReadMessageNum(), 2);
  // The store keeps no group-system element, so the element is handed to
  // the step that reads a listed message's first element.
  auto system = std::make_shared<ZELGroupSystemElem>();
  system->type = 4;
  system->group = std::string("g-1");
  screen_->updateFromFirstElem(system, chat(2, "g-1"));
  // The read mark and the group's fetch may take effect in a later turn, so both are waited for
  // and not checked at once.
  EXPECT_TRUE(PumpUntil([&] { return chat(2, "g-1")->getUnReadMessageNum() == 0; }));
  EXPECT_TRUE(PumpUntil([&] { return !requestsTo("superstudent/group/getInfo").empty(); }))
      << "the group's record is fetched again";
}

TEST_F(RecentListTest, GroupAndOfficialRowsOfferNoDeleteAndDeletingAPersonDropsTheirPictures) {
  signInOrFail();
  GroupMgr::sharedInstance().setSuperGroupList({group("g-1", 1000)});
  receive(1, "7100", "hello");
  receive(1, "7101", "official hello");
  open();
  rebuild();
  // Set on the live model after the rebuild, so that a person's conversation becomes an official
  // one without a server record to say so.
  row("7101")->is_admin = true;
  plat::ui::TableView& table = *screen_->table();
  // Rows are found by user, since their positions depend on order and on notice rows. A user
  // without a row gives row -1.
  auto indexOf = [&](const std::string& user) {
    const auto& rows = screen_->data();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]->user == user) return plat::ui::IndexPath::forRow(static_cast<int>(i), 0);
    }
    return plat::ui::IndexPath::forRow(-1, 0);
  };
  EXPECT_FALSE(screen_->tableViewCanEditRowAtIndexPath(table, indexOf("g-1")));
  EXPECT_FALSE(screen_->tableViewCanEditRowAtIndexPath(table, indexOf("7101")));
  ASSERT_TRUE(screen_->tableViewCanEditRowAtIndexPath(table, indexOf("7100")));

  // The picture manager works on one user at a time: add() and array() refer to whoever was set
  // last.
  BQImageArrayMgr::sharedInstance().setUser("7100");
  auto picture = std::make_shared<BQImageArrayModel>();
  picture->setImageId("p1");
  BQImageArrayMgr::sharedInstance().add(picture);
  ASSERT_EQ(BQImageArrayMgr::sharedInstance().array().size(), 1u);
  // Moves the manager to someone else, so the deletion has to find 7100's pictures by the row's
  // user and not through the current selection.
  BQImageArrayMgr::sharedInstance().setUser("7101");

  screen_->tableViewCommitEditingStyle(table, plat::ui::TableViewCellEditingStyle::Delete, indexOf("7100"));
  EXPECT_EQ(row("7100"), nullptr);
  BQImageArrayMgr::sharedInstance().setUser("7100");
  EXPECT_TRUE(BQImageArrayMgr::sharedInstance().array().empty());
  bool stillThere = false;
  // Walks the conversations the kit holds. Asking by receiver would not do, because
  // getConversation also gives a conversation for a peer that has none yet.
  for (int i = 0; i < ZELManager::sharedInstance().ConversationCount(); ++i) {
    auto c = ZELManager::sharedInstance().getConversationByIndex(i);
    stillThere = stillThere || (c && c->getReceiver() == "7100");
  }
  EXPECT_FALSE(stillThere);
}

TEST_F(RecentListTest, AMessageSentToANewPeerGivesARowWithNothingUnread) {
  signInOrFail();
  open();
  auto msg = std::make_shared<ZELMessage>();
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = "hi there";
  msg->addElem(elem);
  // Saved as the user's own outgoing message. This is why the new row counts nothing as unread.
  ASSERT_EQ(chat(1, "7400")->saveMessage(msg, std::string(kUid), true), 0);
  Settle();
  // This notification carries the peer's id as text, not the message. The screen has to look up
  // the conversation and its newest message itself.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationSendMessage,
                                                                  plat::NotificationObject::make(std::string("7400")));
  ASSERT_TRUE(PumpUntil([&] { return row("7400") != nullptr; }));
  EXPECT_EQ(row("7400")->unreadCount, 0u);
}

TEST_F(RecentListTest, OpeningAGroupRowHandsTheChatItsRecordAndABackBlockThatStartsALiveClass) {
  signInOrFail();
  GroupMgr::sharedInstance().setSuperGroupList({group("g-1", 1000)});
  open();
  rebuild();
  auto model = row("g-1");
  ASSERT_NE(model, nullptr);
  // The group is the only conversation here and the notice lists are answered empty, so it stands
  // in row 0.
  screen_->tableViewDidSelectRowAtIndexPath(*screen_->table(), plat::ui::IndexPath::forRow(0, 0));
  auto chatScreen = std::dynamic_pointer_cast<BQChatViewController>(nav_->topViewController());
  ASSERT_NE(chatScreen, nullptr);
  // The chat's first page and the list's newest-message fetch are answered
  // on the main loop; they are let in before the kit is reset.
  ASSERT_TRUE(PumpUntil([&] { return !chatScreen->isRefreshing(); }));
  Settle();
  EXPECT_EQ(chatScreen->gid(), "g-1");
  // Compares pointers: the chat has to receive the very record the group manager holds, so that
  // later changes to it are seen in both places.
  EXPECT_EQ(chatScreen->groupInfo(), GroupMgr::sharedInstance().superGroupList()[0]);
  ASSERT_TRUE(chatScreen->back());
}

// ---- A heavy user ----

// Counts the replacements of one file (a store's atomic write makes a new
// file beside it and renames it over it), from the system's notices of the
// file's folder. The creations are watched too: the system merges notices
// that follow each other unread and are alike, and a creation stands
// between two renames.
class FileReplacements {
 public:
  // The path has to contain a folder. Counting starts at construction, so replacements made
  // earlier are not reported.
  explicit FileReplacements(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    name_ = path.substr(slash + 1);
    // Non-blocking, so that reading an empty queue fails at once and ends the loop in taken()
    // instead of hanging the test.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched and not the file, because a watch follows the file it was set on.
    // After the first rename it would hang on the replaced one and miss the rest.
    if (fd_ >= 0) inotify_add_watch(fd_, path.substr(0, slash).c_str(), IN_MOVED_TO | IN_CREATE);
  }
  // The object owns the descriptor, and closing it also ends the watch. A copy would close the
  // same descriptor twice.
  ~FileReplacements() {
    if (fd_ >= 0) close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  // The replacements told since the last call.
  int taken() {
    int count = 0;
    // The events are read in place through a cast pointer, so the buffer has to be aligned for
    // them. One read may return several.
    alignas(inotify_event) char buffer[8192];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        // Creations and renames of other files in the folder are read but not counted. The name is
        // padded with zero bytes and is missing when len is 0, so len is checked before the text
        // is compared.
        if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name_ == event->name) ++count;
        // Events vary in size, and len includes the padding. A name of 10 characters with its end
        // mark is padded to 16 bytes, so the next event starts 16 + 16 = 32 bytes on.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_ = -1;
  std::string name_;
};

// A burst of 1,000 messages from 250 people: one row each, with its newest
// message, and the stored list as the rows stand; many refreshes in one
// turn write the stored list once, on the next turn; a refresh the next
// turn has not written yet is on the disk when the application ends.
TEST_F(RecentListTest, ABurstOfMessagesGivesARowAPeerAndTheStoredListIsWrittenOnceATurn) {
  signInOrFail();
  open();
  rebuild();
  constexpr int kPeers = 250;
  constexpr int kEach = 4;
  std::vector<std::shared_ptr<ZELMessage>> burst;
  // The rounds form the outer loop, so every person's messages are spread over the whole burst. In
  // the last round 8249 writes last, which makes the final order 8249 down to 8000.
  for (int m = 0; m < kEach; ++m) {
    for (int p = 0; p < kPeers; ++p) {
      burst.push_back(receive(1, std::to_string(8000 + p), "message " + std::to_string(m) + " of " +
                                                               std::to_string(8000 + p), 1));
    }
  }
  // Ten batches of 100. The end of each slice is not limited, so kPeers * kEach has to stay a
  // multiple of 100 or the last slice would run past the vector.
  for (size_t at = 0; at < burst.size(); at += 100) {
    plat::NotificationCenter::defaultCenter().postNotificationName(
        kNotificationNewMessage,
        plat::NotificationObject::make(BQNewMessages{{burst.begin() + static_cast<std::ptrdiff_t>(at),
                                                      burst.begin() + static_cast<std::ptrdiff_t>(at + 100)}}));
  }
  // The newest text is that of the last round, for example "message 3 of 8000". A missing row or
  // one with another kind of element counts as not yet shown.
  auto newestShown = [&](int p) {
    auto r = row(std::to_string(8000 + p));
    auto text = r ? std::dynamic_pointer_cast<ZELTextElem>(r->elem) : nullptr;
    return text && text->text == "message " + std::to_string(kEach - 1) + " of " + std::to_string(8000 + p);
  };
  ASSERT_TRUE(PumpUntil([&] {
    for (int p = 0; p < kPeers; ++p) {
      if (!newestShown(p)) return false;
    }
    return true;
  }));
  Settle();
  // One row a person, the latest first.
  std::vector<std::string> expected;
  for (int p = kPeers - 1; p >= 0; --p) expected.push_back(std::to_string(8000 + p));
  EXPECT_EQ(users(), expected);
  const std::string key = std::string("RECENT_DATA_UID") + kUid;
  // Reads the defaults anew at each call, so it serves both the live store and the one reloaded
  // after the end of the application. A missing or unreadable list gives an empty result.
  auto storedUsers = [&] {
    std::vector<std::string> out;
    const auto rows = plat::json::parse(plat::UserDefaults::standardUserDefaults().stringForKey(key).value_or(""));
    if (!rows || !rows->isArray()) return out;
    for (const Json::Value& text : *rows) {
      const auto entry = plat::json::parse(text.asString());
      if (entry && !entry->isMember("noticeTag")) out.push_back((*entry)["user"].asString());
    }
    return out;
  };
  EXPECT_EQ(storedUsers(), expected);

  // A thousand refreshes in one turn.
  // (The list is a long text: it lives in a file of its own.)
  FileReplacements writes(plat::UserDefaults::standardUserDefaults().filePathForKey(key));
  ASSERT_TRUE(writes.watching());
  // No main loop turn runs inside this loop. Each of the 250 people is refreshed four times, and
  // all of it has to end in a single write.
  for (int i = 0; i < 1000; ++i) {
    plat::NotificationCenter::defaultCenter().postNotificationName(
        kNotificationCleanUnRead, plat::NotificationObject::make(std::to_string(8000 + i % kPeers)));
  }
  EXPECT_EQ(writes.taken(), 0) << "written during the turn that changed it";
  Settle();
  EXPECT_EQ(writes.taken(), 1);
  Settle();
  EXPECT_EQ(writes.taken(), 0) << "a turn that changed nothing writes nothing";

  // A new person writes, and the application ends (a quit or a signal)
  // before the next turn: the stored list on the disk holds the new row.
  auto late = receive(1, "8999", "the last word", 1);
  plat::NotificationCenter::defaultCenter().postNotificationName(
      kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{{late}}));
  // Waits for the row in memory only and does not settle afterwards, so the write may still be
  // outstanding when the application ends.
  ASSERT_TRUE(PumpUntil([&] { return row("8999") != nullptr && users().front() == "8999"; }));
  plat::ui::Application::sharedApplication().terminate();
  // Read back from the file, as the next start reads it.
  plat::UserDefaults::resetForTesting();
  const std::vector<std::string> saved = storedUsers();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.front(), "8999");
  EXPECT_EQ(saved.size(), static_cast<size_t>(kPeers) + 1);
}

// The start of a user whose store holds 10,000 conversations: the storage
// is opened at the launch, as a stored sign-in has it, and its load is held
// at the store's reads until the sign-in has gone as far as it goes without
// it. The Messages tab then lists every conversation.
TEST_F(RecentListTest, EveryStoredConversationIsListedAfterAStartWhoseLoadIsSlowerThanTheSignIn) {
  constexpr size_t kConversations = 10000;
  answer("superstudent/group/getList", 0, Json::Value(Json::arrayValue));
  storefill::Conversations fill;
  fill.count = kConversations;
  std::string error;
  // The file has to be filled before the kit opens its storage, and at the path the kit forms from
  // its base folder and the user's id.
  const std::string storeFile = imcore::IMCoreCtx::GetInstance().GetBasePath() + "/" + kUid + "_v4.msgstore";
  ASSERT_TRUE(storefill::FillConversations(storeFile, kUid, fill, &error)) << error;
  open();
  screen_->view();
  // The flag's address also serves as the observer's identity, so it is removed by that address
  // before the variable goes out of scope.
  bool listed = false;
  plat::NotificationCenter::defaultCenter().addObserver(
      &listed, kNotificationRecentListChange, [&listed](const plat::Notification&) { listed = true; });

  // Has to exist before the storage is opened, so that the store's reads pass through it. It picks
  // the file by the end of its name.
  sqlitetest::GatedReadVfs gate("_v4.msgstore");
  ZELManager::sharedInstance().initStorage(IMMgr::loginParam(kUid, ""), nullptr, nullptr);
  // A waiting read shows that the load has begun and is held. Signing in before that could let the
  // load finish first, which is not the order under test.
  ASSERT_TRUE(PumpUntil([&] { return gate.waiting() > 0; }));
  bool signedIn = false;
  IMMgr::sharedInstance().IMLoginWithUid(kUid, chatsignedintest::kSig, [&] { signedIn = true; },
                                         [](int, const std::string&) {});
  // The user's tinyid appears once the sign-in's answer has been taken in. This shows how far the
  // sign-in got while the load was still held, without relying on its callback.
  ASSERT_TRUE(PumpUntil([&] {
    auto user = imcore::IMCoreCtx::GetInstance().GetUserImp(kUid);
    return user && user->GetSelfUser()->tinyid == chatsignedintest::kTinyId;
  }));
  Settle();
  // A kit that told the sign-in before its load had the list built now.
  if (ZELManager::sharedInstance().loginStatus() == ZELLoginStatusSignedIn) {
    ASSERT_TRUE(PumpUntil([&] { return listed; }));
  }
  gate.open();
  // All three have to hold: the callback came, the list change was announced and every row is
  // there. The count alone would not show that the sign-in finished.
  ASSERT_TRUE(PumpUntil([&] { return signedIn && listed && users().size() == kConversations; }))
      << users().size() << " listed";
  Settle();
  plat::NotificationCenter::defaultCenter().removeObserver(&listed);
  // The first and last peers of the fill have to stand at the two ends, so the rows are in the
  // right order and not merely complete.
  EXPECT_EQ(users().front(), storefill::PeerOf(fill, 0));
  EXPECT_EQ(users().back(), storefill::PeerOf(fill, kConversations - 1));
}

}  // namespace recentlisttest
