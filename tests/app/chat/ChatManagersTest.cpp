// The IM manager's switches, mutes and guards, and its IM group calls,
// against a recording core group manager and against the kit's own (which
// refuses with 6014 while nobody is signed in); the connection listener's
// events; the
// group chat's opening.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/IMMgr.h"
#include "app/chat/ZELConnListenerImpl.h"
#include "app/core/BugMgr.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "platform/ConsoleLog.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace chatmanagerstest {

using chattest::PostedNames;
using ChatManagersTest = chattest::ChatTest;

// Drives the IM and group managers through their shared instances. Most group tests install a
// recording core that keeps each request with its callback, so the test decides when and how it is
// answered; this helper then delivers the answer on the main loop and runs the loop until idle, so
// the follow-up can be checked at once. Answers from the kit itself and bug reports arrive in
// their own time, so tests poll for them with runUntil. Resetting a manager plays a restart: the
// object goes, while the user defaults stay and must bring its state back.
void completeOnMain(std::function<void()> complete) {
  plat::postToMain(std::move(complete));
  plat::MainLoop::main().runUntilIdle();
}

imcore::GroupListItem groupItem(const std::string& id, const std::string& name) {
  imcore::GroupListItem item;
  item.group = id;
  item.groupName = name;
  return item;
}

TEST_F(ChatManagersTest, AlertSwitchesStartOnAndEveryChoiceSurvivesARestart) {
  EXPECT_TRUE(IMMgr::sharedInstance().isShock());
  EXPECT_TRUE(IMMgr::sharedInstance().isSound());
  IMMgr::sharedInstance().setIsSound(false);
  // The choice is stored as the text "0", not as a boolean, and is there as soon as the setter
  // returns.
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey(kIMIsSoundKey), "0");
  IMMgr::resetForTesting();
  EXPECT_FALSE(IMMgr::sharedInstance().isSound());
  // Only the sound was changed, so the other switch must still read as on after the restart.
  EXPECT_TRUE(IMMgr::sharedInstance().isShock());
  IMMgr::sharedInstance().setIsShock(false);
  IMMgr::sharedInstance().setIsSound(true);
  IMMgr::resetForTesting();
  EXPECT_FALSE(IMMgr::sharedInstance().isShock());
  EXPECT_TRUE(IMMgr::sharedInstance().isSound());
}

TEST_F(ChatManagersTest, MutesAreKeptPerGroupAndUserAcrossARestart) {
  IMMgr::sharedInstance().addMemberId("m1", "g1");
  IMMgr::resetForTesting();
  EXPECT_TRUE(IMMgr::sharedInstance().isHaveMemberId("m1", "g1")) << "the first query after a start";
  // Follows a restart, so the manager has to merge the new mute with the stored ones; starting
  // from an empty set would lose m1.
  IMMgr::sharedInstance().addMemberId("m2", "g1");
  EXPECT_TRUE(IMMgr::sharedInstance().isHaveMemberId("m1", "g1")) << "a new mute keeps the old ones";
  EXPECT_TRUE(IMMgr::sharedInstance().isHaveMemberId("m2", "g1"));
  EXPECT_FALSE(IMMgr::sharedInstance().isHaveMemberId("m1", "g2"));
  const Json::Value stored = plat::UserDefaults::standardUserDefaults().objectForKey(kGroupSilencesKey);
  // The entry's key joins group, member and signed-in uid. All mutes share one stored object, and
  // the uid in the key keeps the users apart: for 6002 the lookup finds no entry for m1 in g1.
  EXPECT_EQ(stored["g1-m1-5001"].asString(), "1");
  EXPECT_EQ(stored["g1-m2-5001"].asString(), "1");
  apptest::signIn("6002", "other");
  EXPECT_FALSE(IMMgr::sharedInstance().isHaveMemberId("m1", "g1")) << "another user's mutes";
}

TEST_F(ChatManagersTest, UnreadMarkersAreStoredUnderTheSignedInUid) {
  IMMgr::sharedInstance().setIsUpdateBusiNotify(true);
  IMMgr::sharedInstance().setIsUpdateEvaluate(true);
  IMMgr::sharedInstance().setIsUpdateAdmire(false);
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  // The uid is appended directly to the name. The three names aren't spelled alike, and changing
  // one would cut users off from the value they have already stored.
  EXPECT_EQ(defaults.stringForKey("IM_IS_UPDATEBUSINOTIFY5001"), "1");
  EXPECT_EQ(defaults.stringForKey("IM_IS_UPDATE_EVALUATE5001"), "1");
  // Switching a marker off stores "0" rather than removing the entry.
  EXPECT_EQ(defaults.stringForKey("IM_IS_UPDATE_ADMIRE5001"), "0");
}

TEST_F(ChatManagersTest, TheGroupListRefreshWaitsForItsAnswerOrFiveSeconds) {
  auto& core = recordGroups();
  PostedNames posts({kNotificationUpdataGroupList});
  IMMgr::sharedInstance().requestGroupList();
  IMMgr::sharedInstance().requestGroupList();
  // Four seconds is still within the limit of five, so the third request is dropped like the
  // second, and the core sees one call in all.
  clock_->advanceSeconds(4);
  IMMgr::sharedInstance().requestGroupList();
  EXPECT_EQ(core.ops, std::vector<std::string>{"GetGroupList"}) << "a request under way";
  EXPECT_GT(GroupMgr::sharedInstance().curGroupListReqTime(), 0);

  completeOnMain([cb = core.lists[0]] { cb->OnSuccess({groupItem("g1", "One"), groupItem("g2", "Two")}); });
  // A request time of zero means that none is under way; the answer has to clear it.
  EXPECT_EQ(GroupMgr::sharedInstance().curGroupListReqTime(), 0);
  ASSERT_EQ(GroupMgr::sharedInstance().groupList().size(), 2u);
  EXPECT_EQ(GroupMgr::sharedInstance().groupList()[1]->group, "g2");
  EXPECT_EQ(GroupMgr::sharedInstance().groupList()[1]->groupName, "Two");
  EXPECT_EQ(posts.names(), std::vector<std::string>{kNotificationUpdataGroupList});

  // The clock hasn't moved since the dropped request, so only the cleared time can let this one
  // through.
  IMMgr::sharedInstance().requestGroupList();
  EXPECT_EQ(core.ops.size(), 2u) << "the answer ends the wait at once";
  completeOnMain([cb = core.lists[1]] { cb->OnError(10010, "group gone"); });
  EXPECT_EQ(GroupMgr::sharedInstance().curGroupListReqTime(), 0);
  // The report is filed after the callback in its own time, hence the wait.
  ASSERT_TRUE(runUntil([&] { return reportsOf("IMMgr").size() == 1; }));
  EXPECT_EQ(reportsOf("IMMgr")[0], BugMgr::reportText("GetGroupList: code=10010 err=group gone", "IMMgr"));
  EXPECT_EQ(GroupMgr::sharedInstance().groupList().size(), 2u) << "a failure keeps the list";
  // An error ends the wait just as a success does. This request is left unanswered on purpose, to
  // set up the time-out below.
  IMMgr::sharedInstance().requestGroupList();
  EXPECT_EQ(core.ops.size(), 3u);

  // Without an answer the guard lets the next refresh go after 5 s.
  clock_->advanceSeconds(5);
  // Exactly five seconds have passed since the unanswered request, so the limit itself already
  // counts as expired.
  IMMgr::sharedInstance().requestGroupList();
  EXPECT_EQ(core.ops.size(), 4u);
}

TEST_F(ChatManagersTest, AChatRoomIsCreatedThenTheGroupListRefreshed) {
  auto& core = recordGroups();
  std::vector<std::string> created;
  IMMgr::sharedInstance().createGroupWithName("Room", [&](const std::string& id) {
    created.push_back(id);
    // Runs inside the caller's callback: the two calls recorded by then are the creation and the
    // refresh.
    EXPECT_EQ(core.ops.size(), 2u) << "the refresh is asked for first";
  });
  ASSERT_EQ(core.ops, std::vector<std::string>{"CreateGroup:ChatRoom:Room:0"});
  completeOnMain([cb = core.creates[0]] { cb->OnSuccess("@TGS#room"); });
  EXPECT_EQ(created, std::vector<std::string>{"@TGS#room"});
  EXPECT_EQ(core.ops.back(), "GetGroupList");
}

TEST_F(ChatManagersTest, AFailedChatRoomOnlyWritesTheKitsLogPath) {
  auto& core = recordGroups();
  bool called = false;
  plat::ConsoleLog::Capture console;
  IMMgr::sharedInstance().createGroupWithName("Room", [&](const std::string&) { called = true; });
  completeOnMain([cb = core.creates[0]] { cb->OnError(10025, "too many"); });
  // The caller's callback reports success only; after an error it is not called, so a caller can't
  // wait for it to learn of the failure.
  EXPECT_FALSE(called);
  const std::vector<std::string> lines = console.messages();
  ASSERT_EQ(lines.size(), 3u);
  // The output is three lines: a row of equal signs, the log file's path and the same row again.
  EXPECT_EQ(lines[0], lines[2]);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("=+")));
  const std::string folder = ZELManager::sharedInstance().getLogPath();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // next check takes the rest of the path, from the slash on.
  ASSERT_EQ(lines[1].rfind(folder + "/vossa_", 0), 0u) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[1].substr(folder.size()), std::regex("/vossa_20[0-9]{6}\\.log")))
      << lines[1];
  EXPECT_EQ(core.ops.size(), 1u) << "no refresh";
}

TEST_F(ChatManagersTest, TheKitsGroupManagerRefusesAndEachCallerMeetsItsFailure) {
  // Nobody is signed in: the core's group manager refuses with 6014.
  plat::ConsoleLog::Capture console;
  IMMgr::sharedInstance().requestGroupList();
  ASSERT_TRUE(runUntil([&] { return reportsOf("IMMgr").size() == 1; }));
  EXPECT_EQ(reportsOf("IMMgr")[0], BugMgr::reportText("GetGroupList: code=6014 err=current user not login", "IMMgr"));
  // A refusal by the kit clears the request time too, so the next refresh needn't wait five
  // seconds.
  EXPECT_EQ(GroupMgr::sharedInstance().curGroupListReqTime(), 0);

  bool created = false;
  IMMgr::sharedInstance().createGroupWithName("Room", [&](const std::string&) { created = true; });
  // The three console lines show that the failure has been handled; checking the flag before that
  // would prove nothing.
  ASSERT_TRUE(runUntil([&] { return console.messages().size() >= 3; }));
  EXPECT_FALSE(created);

  // The optional separates "not called yet" from "called with an empty list". Unlike the creation
  // above, the member request does call back after a failure, with no ids, and shows the error as
  // a toast.
  std::optional<std::vector<std::string>> ids;
  GroupMgr::sharedInstance().GetNewGroupMembers("g1", [&](const std::vector<std::string>& got) { ids = got; });
  ASSERT_TRUE(runUntil([&] { return ids.has_value(); }));
  EXPECT_TRUE(ids->empty());
  const auto toast = plat::ui::Toast::current();
  ASSERT_NE(toast, nullptr);
  // The member pages are built in the kit: a signed-out user's request is
  // refused by the core's stand-by user, with its own text.
  EXPECT_EQ(toast->text(), "current user not login");
}

TEST_F(ChatManagersTest, TheMemberPreviewTakesTheFirstFive) {
  auto& core = recordGroups();
  std::optional<std::vector<std::string>> ids;
  GroupMgr::sharedInstance().GetNewGroupMembers("@TGS#g", [&](const std::vector<std::string>& got) { ids = got; });
  ASSERT_EQ(core.ops, std::vector<std::string>{"GetGroupMembersV2:@TGS#g:1:0:0"});
  imcore::GroupMemberInfoPage page;
  // Seven members, two more than the preview takes, so both the cut and the kept order show in the
  // result.
  for (const char* id : {"u1", "u2", "u3", "u4", "u5", "u6", "u7"}) {
    imcore::MemberInfo member;
    member.member = id;
    page.members.push_back(member);
  }
  // The callback and the page are captured by copy, so the posted task doesn't depend on the
  // core's list.
  completeOnMain([cb = core.pages[0], page] { cb->OnSuccess(page); });
  // No polling is needed, as the helper has already run the main loop until idle.
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (std::vector<std::string>{"u1", "u2", "u3", "u4", "u5"}));
}

TEST_F(ChatManagersTest, TheGroupChatOpensWithItsGroupFromAnOrdinaryScreen) {
  // The plain root controller gives the navigation stack a screen from which the chat is opened;
  // the chat must then be on top.
  auto nav = plat::ui::NavigationController::withRootViewController(std::make_shared<BaseViewController>());
  GroupMgr::sharedInstance().goToChatWithGroup("@TGS#g", nav);
  auto chat = std::dynamic_pointer_cast<BQChatViewController>(nav->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->gid(), "@TGS#g");
  EXPECT_EQ(chat->from_type(), kChatFromOrdinary);
  // A group chat is identified by its gid alone; the uid stays empty.
  EXPECT_EQ(chat->uid(), "");
}

TEST_F(ChatManagersTest, ConnectionEventsBecomeNotificationsOnTheMainLoop) {
  ZELConnListenerImpl listener;
  PostedNames posts({kNotificationConnSucc, kNotificationDisconnect, kNotificationConnecting});
  listener.onConnecting();
  listener.onConnSucc();
  listener.onDisconnect(-1, "reset");
  // From the kit's reporting thread.
  std::thread reporter([&] { listener.onConnFailed(6002, "refused"); });
  // Joining only ensures that the event was raised. Its notification still needs the main loop,
  // which the wait below runs.
  reporter.join();
  ASSERT_TRUE(runUntil([&] { return posts.posted.size() == 4; }));
  // A failed connection posts the same notification as a lost one, so the last name appears twice.
  // The order is fixed because the thread starts after the first three events were raised.
  EXPECT_EQ(posts.names(), (std::vector<std::string>{kNotificationConnecting, kNotificationConnSucc,
                                                     kNotificationDisconnect, kNotificationDisconnect}));
  ASSERT_TRUE(runUntil([&] { return reportsOf("ZELConnListenerImpl").size() == 1; }));
  // The report carries the code and the text given to the failure event; the disconnect, with its
  // -1, adds none.
  EXPECT_EQ(reportsOf("ZELConnListenerImpl")[0],
            BugMgr::reportText("连接失败 Failed: code=6002 err=refused", "ZELConnListenerImpl"));
}

TEST_F(ChatManagersTest, AnotherDeviceOrAnExpiredSignatureSignsOutThenPrompts) {
  ZELConnListenerImpl listener;
  // The handlers are callable members of the listener, so both can run through the same steps in
  // one loop.
  const std::vector<std::function<void()>> events = {listener.onForceOffline, listener.onUserSigExpired};
  for (const auto& event : events) {
    // Each round needs a clean start: the first round leaves an alert visible and the user signed
    // out, which would spoil the counts of the second.
    plat::ui::AlertView::resetForTesting();
    apptest::signIn(chattest::kUid, chattest::kToken);
    IMMgr::sharedInstance().setIsLogin(true);
    std::vector<size_t> alertsAtSignOut;
    PostedNames posts({"10002"});
    // Counts the visible alerts at the moment "10002" is posted. A result of one zero proves both
    // that it was posted once and that no prompt was up yet.
    plat::NotificationCenter::defaultCenter().addObserver(&alertsAtSignOut, "10002", [&](const plat::Notification&) {
      alertsAtSignOut.push_back(plat::ui::AlertView::visibleAlerts().size());
    });
    event();
    // The vector's address serves as the observer's identity and the block refers to the vector,
    // so it must be removed before this round's vector goes out of scope.
    plat::NotificationCenter::defaultCenter().removeObserver(&alertsAtSignOut);
    EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());
    EXPECT_FALSE(IMMgr::sharedInstance().isLogin()) << "the sign-out clears the IM manager's flag";
    EXPECT_EQ(alertsAtSignOut, std::vector<size_t>{0}) << "signed out before the prompt";
    const auto alerts = plat::ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->tag(), 1000001);
  }
}

}  // namespace chatmanagerstest
