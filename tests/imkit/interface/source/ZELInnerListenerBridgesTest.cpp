// The listener bridges as the core calls them: friend cache and group cache
// events from the core's own threads reach the application's listener on
// the main loop in order; member updates and group tips, called on the
// main thread, reach the listener named by the manager's settings at once.
#include "imkit/interface/source/ZELInnerListenerBridges.h"

#include <gtest/gtest.h>

#include <thread>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"

namespace {

// Calls the bridges with core records and checks what the application's listener gets after
// conversion. Friend and group cache events are sent from a second thread and must stay unseen
// until the test runs the main loop, while member updates and group tips are checked straight
// after the call. The cache bridges are built from a listener and the other two from the user
// settings, which decides whether a listener set later is used. Log lines are caught for the whole
// test, so the counts of a text add up from one step to the next.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loop is reset before it is bound, so the binding to the test's thread is the state the
    // test starts with. That thread then counts as the main one, and runUntilIdle() delivers
    // queued events on it.
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    OMCustomLogger::sharedInstance().resetForTesting();
    // With an application logger set every level is written; without the
    // IM part the lines go to the console.
    ZELGlobalConfig::sharedInstance().resetForTesting();
    // Follows the reset of the settings, which would otherwise undo it.
    ZELGlobalConfig::sharedInstance().setEnableIM(false);
    OMCustomLogger::sharedInstance().setExtLogger([](int, const std::string&) {});
  }
  void TearDown() override {
    // Queued work runs before the logger, the settings and the loop are reset, so nothing is
    // carried into the next test.
    plat::MainLoop::main().runUntilIdle();
    OMCustomLogger::sharedInstance().resetForTesting();
    ZELGlobalConfig::sharedInstance().resetForTesting();
    plat::MainLoop::main().resetForTesting();
  }
  size_t Logged(const std::string& text) {
    size_t n = 0;
    // Adds 0 or 1 for each line, so a line holding the text twice still counts once.
    for (const std::string& line : console_.messages()) n += line.find(text) != std::string::npos;
    return n;
  }
  // Runs `fn` on another thread, as the core's queues do, and waits for it.
  static void FromCoreThread(const std::function<void()>& fn) { std::thread(fn).join(); }

  // Capturing starts when the fixture is built, before SetUp(), and ends with it.
  plat::ConsoleLog::Capture console_;
};

TEST_F(BridgeTest, FriendEventsReachTheMainLoopInTheCoresOrder) {
  auto listener = std::make_shared<ZELFriendshipProxyListener>();
  std::vector<std::string> seen;
  std::vector<std::thread::id> threads;
  // Keeps the thread next to each event, so the test can prove where a handler ran and not only
  // that it ran.
  auto mark = [&](std::string what) {
    seen.push_back(std::move(what));
    threads.push_back(std::this_thread::get_id());
  };
  listener->OnProxyStatusChange = [&](int32_t s) { mark("status " + std::to_string(s)); };
  listener->OnAddFriends = [&](const std::vector<std::shared_ptr<ZELUserProfile>>& p) {
    mark("add " + p.at(0)->identifier.value_or("?") + " " + p.at(1)->nickname.value_or("?"));
  };
  listener->OnDelFriends = [&](const std::vector<std::string>& ids) { mark("del " + ids.at(0)); };
  std::vector<std::shared_ptr<ZELSNSChangeInfo>> requests;
  listener->OnAddFriendReqs = [&](const std::vector<std::shared_ptr<ZELSNSChangeInfo>>& r) {
    requests = r;
    mark("reqs");
  };
  FriendshipProxyListenerImpl bridge(listener);
  // One profile has only an identifier and the other only a nickname. The handler reads one field
  // from each, so swapped or dropped entries would change the text "add a Bee".
  imcore::FriendProfile a;
  a.identifier = "a";
  imcore::FriendProfile b;
  b.nickname = "Bee";
  imcore::SNSChangeInfo request{"r", "Rae", "hello", "search", "secret remark", "grp"};
  // The lists passed here are temporaries that are gone before the main loop runs, so the bridge
  // has to hold its own converted data by the time each call returns.
  FromCoreThread([&] {
    bridge.OnProxyStatusChange(2);
    bridge.OnAddFriends({a, b});
    bridge.OnDelFriends({"gone"});
    bridge.OnFriendProfileUpdate({a});  // not answered: no call
    bridge.OnAddFriendReqs({request});
  });
  // The core thread has already finished here, so an empty list shows that no handler was called
  // on it.
  EXPECT_TRUE(seen.empty()) << "delivered through the main loop";
  plat::MainLoop::main().runUntilIdle();
  // Five calls give four entries: the listener has no handler for the profile update, and that
  // event passes without disturbing the order of the rest.
  EXPECT_EQ(seen, (std::vector<std::string>{"status 2", "add a Bee", "del gone", "reqs"}));
  for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]->identifier, std::optional<std::string>("r"));
  EXPECT_EQ(requests[0]->nickname, std::optional<std::string>("Rae"));
  EXPECT_EQ(requests[0]->wording, std::optional<std::string>("hello"));
  EXPECT_EQ(requests[0]->source, std::optional<std::string>("search"));
  EXPECT_FALSE(requests[0]->remark) << "the remark is dropped";
}

TEST_F(BridgeTest, GroupCacheEventsConvertMembersAndGroups) {
  auto listener = std::make_shared<ZELGroupAssistantListener>();
  ZELGroupAssistantListener::Members joined;
  std::string joinGroup;
  std::vector<std::string> quit;
  std::shared_ptr<ZELGroupInfo> added;
  std::vector<std::string> order;
  listener->OnMemberJoin = [&](const std::string& g, const ZELGroupAssistantListener::Members& m) {
    joinGroup = g;
    joined = m;
    order.push_back("join");
  };
  listener->OnMemberQuit = [&](const std::string&, const std::vector<std::string>& m) {
    quit = m;
    order.push_back("quit");
  };
  listener->OnGroupAdd = [&](const std::shared_ptr<ZELGroupInfo>& g) {
    added = g;
    order.push_back("add");
  };
  listener->OnGroupDelete = [&](const std::string& g) { order.push_back("delete " + g); };
  GroupAssistantCallback bridge(listener);
  imcore::MemberInfo member;
  member.member = "m1";
  member.joinTime = 100;
  member.role = 300;
  member.silentUntil = 500;
  member.nameCard = "card";
  // The length is given explicitly because the value starts with a zero byte; built from the plain
  // literal it would be an empty string. The check below thus proves that custom values are
  // carried as bytes with their length.
  member.customInfo = {{"k1", std::string("\x00\x01", 2)}, {"k2", "v2"}};
  imcore::GroupCacheInfo info;
  info.group = "g9";
  info.groupName = "Nine";
  // Two of the six calls have no handler on the listener, so four entries are expected, in the
  // order of the calls.
  FromCoreThread([&] {
    bridge.OnMemberJoin("g1", {member});
    bridge.OnMemberQuit("g1", {"m2", "m3"});
    bridge.OnMemberUpdate("g1", {member});  // not answered
    bridge.OnGroupAdd(info);
    bridge.OnGroupUpdate(info);  // not answered
    bridge.OnGroupDelete("g9");
  });
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"join", "quit", "add", "delete g9"}));
  EXPECT_EQ(joinGroup, "g1");
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0]->member, std::optional<std::string>("m1"));
  EXPECT_EQ(joined[0]->nameCard, std::optional<std::string>("card"));
  EXPECT_EQ(joined[0]->joinTime, 100);
  EXPECT_EQ(joined[0]->role, 300);
  EXPECT_EQ(joined[0]->silentUntil, 500u);
  ASSERT_TRUE(joined[0]->customInfo);
  EXPECT_EQ(joined[0]->customInfo->size(), 2u);
  EXPECT_EQ(joined[0]->customInfo->at("k1"), std::string("\x00\x01", 2));
  EXPECT_EQ(quit, (std::vector<std::string>{"m2", "m3"}));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->group, std::optional<std::string>("g9"));
}

TEST_F(BridgeTest, AProxyListenerIsTheOneOfTheUserStart) {
  auto config = std::make_shared<ZELUserConfig>();
  auto first = std::make_shared<ZELFriendshipProxyListener>();
  int firstCalls = 0;
  first->OnDelFriends = [&](const std::vector<std::string>&) { ++firstCalls; };
  config->friendshipProxyListener = first;
  // The bridge is given the listener itself and not the settings. Replacing the listener in the
  // settings afterwards leaves the bridge with the first one, so a new listener takes effect only
  // for a bridge made later.
  FriendshipProxyListenerImpl bridge(config->friendshipProxyListener);
  auto later = std::make_shared<ZELFriendshipProxyListener>();
  int laterCalls = 0;
  later->OnDelFriends = [&](const std::vector<std::string>&) { ++laterCalls; };
  config->friendshipProxyListener = later;
  bridge.OnDelFriends({"x"});
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(laterCalls, 0);
}

TEST_F(BridgeTest, MemberUpdatesByTipType) {
  auto config = std::make_shared<ZELUserConfig>();
  // This bridge is given the settings and looks up the listener at each call, unlike the proxy
  // bridge above.
  ZELInnerGroupUpdateCallback bridge(config);
  imcore::GroupTipsElem tips;
  tips.group = "g";
  tips.userList = {"u1", "u2"};
  tips.type = 7;
  bridge.OnMembersUpdate(tips);
  // Without a listener the update is dropped and one line is logged.
  EXPECT_EQ(Logged("no group member update listener registered"), 1u);

  // Set after the bridge was made (after sign-in): used.
  auto listener = std::make_shared<ZELGroupMemberListener>();
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<ZELGroupTipsElemMemberInfo>> infos;
  listener->onMemberUpdate = [&](const std::string& g, int64_t t,
                                 const std::vector<std::string>& m) {
    calls.push_back(g + " " + std::to_string(t) + " " + std::to_string(m.size()));
  };
  listener->onMemberInfoUpdate =
      [&](const std::string& g, const std::vector<std::shared_ptr<ZELGroupTipsElemMemberInfo>>& i) {
        calls.push_back(g + " info");
        infos = i;
      };
  config->groupMemberListener = listener;

  // Type 7 goes to the member info handler, which is fed from memberChangeList and not from
  // userList. It is called even when that list is empty, and the result is visible without running
  // the main loop.
  bridge.OnMembersUpdate(tips);  // type 7, no changed members
  EXPECT_EQ(calls, (std::vector<std::string>{"g info"}));
  EXPECT_TRUE(infos.empty());
  EXPECT_EQ(Logged("member info update, size=0"), 1u);

  struct Case {
    int32_t type;
    std::vector<std::string> calls;
  };
  // Types 0 and 5 reach onMemberUpdate with the type and both users, as in "g 5 2". Types 6, 8 and
  // -1 call neither handler; a negative type is ignored like an unknown one.
  for (const Case& c : {Case{0, {"g 0 2"}}, Case{5, {"g 5 2"}}, Case{6, {}}, Case{8, {}},
                        Case{-1, {}}}) {
    calls.clear();
    tips.type = c.type;
    bridge.OnMembersUpdate(tips);
    EXPECT_EQ(calls, c.calls) << c.type;
  }
  // One line each for types 0 and 5; the ignored types log no such line.
  EXPECT_EQ(Logged("member update, size=2"), 2u);

  // The loop above left the type at -1, so it has to be set again for the info handler to be
  // reached.
  tips.type = 7;
  tips.memberChangeList = {{"u1", 60}, {"u2", 0}};
  bridge.OnMembersUpdate(tips);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0]->identifier, std::optional<std::string>("u1"));
  EXPECT_EQ(infos[0]->shutupTime, 60u);
}

TEST_F(BridgeTest, GroupTipsEventsBuildAWholeElement) {
  auto config = std::make_shared<ZELUserConfig>();
  ZELInnerGroupTipsEventCallback bridge(config);
  imcore::GroupTipsElem tips;
  tips.type = 4;
  tips.group = "g";
  tips.opUser = "op";
  tips.opUserInfo.identifier = "op";
  tips.groupChangeList = {{1, "New name"}};
  // The settings have no listener yet, so this event only leaves one log line.
  bridge.OnGroupTipsEvent(tips);
  EXPECT_EQ(Logged("no group tips update listner registered"), 1u);

  auto listener = std::make_shared<ZELGroupEventListener>();
  config->groupEventListener = listener;
  bridge.OnGroupTipsEvent(tips);  // does not answer: built and dropped, nothing logged

  std::shared_ptr<ZELGroupTipsElem> got;
  listener->onGroupTipsEvent = [&](const std::shared_ptr<ZELGroupTipsElem>& e) { got = e; };
  // The element is there as soon as the call returns; no main loop run is needed.
  bridge.OnGroupTipsEvent(tips);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->type, 4);
  EXPECT_EQ(got->group, std::optional<std::string>("g"));
  // Empty values in the core's record arrive as unset ones, so the application tests for presence
  // and not for an empty string or map.
  EXPECT_FALSE(got->groupName) << "empty name";
  EXPECT_FALSE(got->changedUserInfo) << "empty map";
  EXPECT_FALSE(got->changedGroupMemberInfo);
  EXPECT_FALSE(got->platform);
  EXPECT_TRUE(got->userList.empty());
  // Both operator objects are made although the core record filled only opUserInfo.
  ASSERT_TRUE(got->opUserInfo && got->opGroupMemberInfo);
  EXPECT_EQ(got->opUserInfo->identifier, std::optional<std::string>("op"));
  ASSERT_EQ(got->groupChangeList.size(), 1u);
  EXPECT_EQ(got->groupChangeList[0]->value, std::optional<std::string>("New name"));

  // The same record is sent again with the name and both maps filled, and the fields that were
  // unset before now appear. The new element replaces the one in got.
  tips.groupName = "Named";
  tips.changedUserInfo["u"].identifier = "u";
  tips.changedGroupMemberInfo["u"].identifier = "u";
  bridge.OnGroupTipsEvent(tips);
  EXPECT_EQ(got->groupName, std::optional<std::string>("Named"));
  ASSERT_TRUE(got->changedUserInfo && got->changedGroupMemberInfo);
  EXPECT_EQ(got->changedUserInfo->at("u")->identifier, std::optional<std::string>("u"));
  // The identifier of the core's member record arrives in the public field called member, under
  // the same map key.
  EXPECT_EQ(got->changedGroupMemberInfo->at("u")->member, std::optional<std::string>("u"));
  // Still the single line from the call without a listener: a listener lacking the handler logs
  // nothing.
  EXPECT_EQ(Logged("no group tips update listner registered"), 1u);
}

}  // namespace
