// The member table on the manual clock: increments in and out of order,
// the 5000 ms gap wait, full lists (equal, reordered, renumbered, without
// the own user), quits kept with a mark, rejoins, fetch failures and
// refusals, and the fetch-all timer. Everything runs on the table's work
// task, as in the room.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfoMgr.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace userinfomgr_test {

using roomtest::hex;

constexpr uint64_t kSelf = 10001;

struct Event {
  std::string kind;
  std::vector<uint64_t> uins;
  std::vector<uint8_t> flags;
  std::vector<uint32_t> orders;
};

class RecordingUserSink : public IAVGUserInfoSink {
 public:
  RecordingUserSink() : job(new Cs0x0B_0x0C::CCsCmdJob()) {}
  ~RecordingUserSink() override { job->Release(); }
  void OnNeedFetchAll(Cs0x0B_0x0C::CCsCmdJob** out) override {
    ++fetchAsked;
    job->AddRef();
    *out = job;
  }
  void OnServerRefused(uint16_t subCmd, int32_t code) override {
    events.push_back({"refused", {subCmd, static_cast<uint64_t>(code)}, {}, {}});
  }
  void OnUserDelete(bi_array* users) override { record("delete", users); }
  void OnUserInfoUpdate(bi_array* users) override { record("update", users); }
  void OnUserJoin(bi_array* users) override { record("join", users); }
  void OnUserPosChanged(bi_array* users) override { record("pos", users); }

  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const Event& e : events) out.push_back(e.kind);
    return out;
  }

  Cs0x0B_0x0C::CCsCmdJob* job;
  int fetchAsked = 0;
  std::vector<Event> events;

 private:
  void record(const char* kind, bi_array* users) {
    Event e{kind, {}, {}, {}};
    for (int32_t i = 0; users && i < users->GetCount(); ++i) {
      bi_object* object = nullptr;
      if (!users->GetObject(i, &object)) continue;
      if (auto* info = dynamic_cast<tagAVGUserInfo*>(object)) {
        e.uins.push_back(info->u64Uin);
        e.flags.push_back(info->cFlag);
        e.orders.push_back(info->dwJoinOrder);
      }
      object->Release();
    }
    events.push_back(e);
  }
};

class UserInfoMgrTest : public xptasktest::ManualClockTest {
 protected:
  void SetUp() override {
    AVGAPI_SetSDKEnv(kSelf, 14, 0x010203, tag_bi_stru16(u"/data"));
    sink_ = new RecordingUserSink();
    mgr_ = new CAVGUserInfoMgr();
    task_ = mgr_->GetWorkTask();
    work([&] { mgr_->SetSink(sink_); });
  }
  void TearDown() override {
    work([&] { mgr_->Release(); });
    sink_->Release();
  }
  void work(const std::function<void()>& fn) { ASSERT_TRUE(xptasktest::runOn(task_, fn)); }
  // Moves the clock and lets every timer due by then fire.
  void pass(int64_t ms) {
    advanceMs(ms);
    ASSERT_TRUE(xptasktest::settle(task_));
  }

  // A full list at `seq` (result code 0).
  void fullList(uint32_t seq, const std::vector<std::pair<uint64_t, uint8_t>>& users, int32_t result = 0,
                uint32_t code = 0) {
    auto* reply = new Cs0x0B_0x0C::tagDataReply();
    reply->nResult = code;
    reply->dwUpdateSeq = seq;
    for (const auto& u : users) reply->users.push_back({u.first, u.second, 0});
    work([&] { mgr_->OnFetchAllCallback(result, reply); });
    reply->Release();
  }
  // An increment to `seq`; answers what the table answered.
  bool increment(uint32_t seq, const std::vector<Sc0x19_0x1A::tagChange>& changes, uint32_t quitMode = 0) {
    auto* push = new Sc0x19_0x1A::tagDataRecv();
    push->dwUpdateSeq = seq;
    push->wCount = static_cast<uint16_t>(changes.size());
    push->changes = changes;
    push->dwQuitMode = quitMode;
    auto* reply = new Sc0x19_0x1A::tagDataReply();
    bool answered = false;
    work([&] { answered = mgr_->HandleRecvData(push, reply); });
    push->Release();
    reply->Release();
    return answered;
  }
  static Sc0x19_0x1A::tagChange change(uint16_t type, uint64_t uin, uint8_t flag = 0x02) {
    Sc0x19_0x1A::tagChange c;
    c.wChangeType = type;
    c.u64Uin = uin;
    c.cFlag = flag;
    return c;
  }
  // The table at sequence 4 with the own user and 10002, events cleared.
  void startAtFour() {
    fullList(4, {{kSelf, 0x02}, {10002, 0x02}});
    sink_->events.clear();
  }
  struct Member {
    uint64_t u64Uin = 0;
    uint8_t cFlag = 0;
    uint8_t cClientType = 0;
    uint32_t dwJoinOrder = 0;
    uint8_t cQuitMark = 0;
  };
  Member member(uint64_t uin) {
    Member copy;
    tagAVGUserInfo* info = nullptr;
    if (mgr_->GetUserInfo(uin, &info)) {
      copy = {info->u64Uin, info->cFlag, info->cClientType, info->dwJoinOrder, info->cQuitMark};
      info->Release();
    }
    return copy;
  }
  std::vector<uint64_t> members() {
    std::vector<uint64_t> out;
    bi_array* list = nullptr;
    if (!mgr_->GetUserList(&list)) return out;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      bi_object* object = nullptr;
      if (list->GetObject(i, &object)) {
        out.push_back(static_cast<tagAVGUserInfo*>(object)->u64Uin);
        object->Release();
      }
    }
    list->Release();
    return out;
  }

  RecordingUserSink* sink_ = nullptr;
  CAVGUserInfoMgr* mgr_ = nullptr;
  CXPTaskBase* task_ = nullptr;
};

TEST_F(UserInfoMgrTest, IncrementsFiveSevenSixApplyInSequenceAndTheGapTimerIsKilled) {
  startAtFour();
  EXPECT_TRUE(increment(5, {change(1, 10003)}));
  EXPECT_EQ(mgr_->GetUpdateSeq(), 5u);
  EXPECT_TRUE(increment(7, {change(1, 10005)}));
  EXPECT_EQ(mgr_->GetUpdateSeq(), 5u) << "7 waits for 6";
  EXPECT_EQ(mgr_->GetUserCount(), 3u);
  pass(4000);
  EXPECT_TRUE(increment(6, {change(1, 10004)}));
  EXPECT_EQ(mgr_->GetUpdateSeq(), 7u);
  EXPECT_EQ(members(), (std::vector<uint64_t>{kSelf, 10002, 10003, 10004, 10005}));
  std::vector<uint64_t> joined;
  for (const Event& e : sink_->events)
    if (e.kind == "join") joined.insert(joined.end(), e.uins.begin(), e.uins.end());
  EXPECT_EQ(joined, (std::vector<uint64_t>{10003, 10004, 10005}));
  pass(6000);
  EXPECT_EQ(sink_->fetchAsked, 0) << "the gap timer was killed";
}

TEST_F(UserInfoMgrTest, ALoneSevenWaitsFiveSecondsIsDroppedAndAFetchIsAskedFor) {
  startAtFour();
  roomcmdtest::HeldProcessor held;
  sink_->job->SetProcessorProxy(held.proxy);
  EXPECT_TRUE(increment(7, {change(1, 10005)}));
  pass(4999);
  EXPECT_EQ(sink_->fetchAsked, 0);
  pass(1);
  EXPECT_EQ(sink_->fetchAsked, 1);
  ASSERT_EQ(held.processor->requests.size(), 1u);
  EXPECT_EQ(held.processor->requests[0].send->wSubCmdSend, 0x0B);
  EXPECT_EQ(held.processor->requests[0].body, hex("00000004")) << "the table's sequence";
  sink_->job->Cancel();
  sink_->job->SetProcessorProxy(nullptr);
  // 7 is gone: 5 and 6 do not bring it back.
  EXPECT_TRUE(increment(5, {change(1, 10003)}));
  EXPECT_TRUE(increment(6, {change(1, 10004)}));
  EXPECT_EQ(mgr_->GetUpdateSeq(), 6u);
  EXPECT_EQ(member(10005).u64Uin, 0u);
  EXPECT_TRUE(increment(6, {change(1, 10009)})) << "an old sequence is answered";
  EXPECT_EQ(member(10009).u64Uin, 0u) << "and ignored";
}

TEST_F(UserInfoMgrTest, AnEqualFullListRaisesNothingAndASwapOnlyMovesPositions) {
  fullList(4, {{kSelf, 0x02}, {10002, 0x01}, {10003, 0x13}});
  EXPECT_EQ(sink_->kinds(), (std::vector<std::string>{"join", "pos"}));
  EXPECT_EQ(mgr_->GetActiveUserCount(), 3u);
  sink_->events.clear();
  fullList(5, {{kSelf, 0x02}, {10002, 0x01}, {10003, 0x13}});
  EXPECT_TRUE(sink_->events.empty());
  EXPECT_EQ(mgr_->GetUpdateSeq(), 5u);
  fullList(6, {{kSelf, 0x02}, {10003, 0x13}, {10002, 0x01}});
  ASSERT_EQ(sink_->kinds(), std::vector<std::string>{"pos"});
  EXPECT_EQ(sink_->events[0].uins, (std::vector<uint64_t>{kSelf, 10003, 10002}));
  EXPECT_EQ(sink_->events[0].orders, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(UserInfoMgrTest, AQuitKeptWithModeOneIsAnUpdateAndARejoinTakesANewJoinOrder) {
  startAtFour();
  EXPECT_TRUE(increment(5, {change(1, 10003)}));
  sink_->events.clear();
  EXPECT_TRUE(increment(6, {change(2, 10002)}, Sc0x19_0x1A::kQuitModeKeep));
  ASSERT_EQ(sink_->kinds(), std::vector<std::string>{"update"});
  EXPECT_EQ(sink_->events[0].uins, std::vector<uint64_t>{10002});
  const Member quitted = member(10002);
  EXPECT_EQ(quitted.cFlag, kUserFlagQuited);
  EXPECT_EQ(quitted.cQuitMark, 1u);
  EXPECT_EQ(mgr_->GetActiveUserCount(), 2u);
  // Back with an update: the next join order, after 10003's.
  EXPECT_TRUE(increment(7, {change(3, 10002, 0x02)}));
  EXPECT_EQ(member(10002).dwJoinOrder, member(10003).dwJoinOrder + 1);
  EXPECT_EQ(sink_->kinds().back(), "pos");
  // A quit of the own user is ignored; another mode removes the member.
  sink_->events.clear();
  EXPECT_TRUE(increment(8, {change(2, kSelf), change(2, 10003)}));
  ASSERT_EQ(sink_->kinds(), (std::vector<std::string>{"delete", "pos"}));
  EXPECT_EQ(sink_->events[0].uins, std::vector<uint64_t>{10003});
  EXPECT_EQ(members(), (std::vector<uint64_t>{kSelf, 10002}));
}

TEST_F(UserInfoMgrTest, AFullListRenumbersFromOneInListOrder) {
  startAtFour();
  EXPECT_TRUE(increment(5, {change(1, 10003)}));
  EXPECT_TRUE(increment(6, {change(2, 10002)}, Sc0x19_0x1A::kQuitModeKeep));
  EXPECT_TRUE(increment(7, {change(1, 10002)}));
  EXPECT_EQ(member(10002).dwJoinOrder, 4u);
  fullList(8, {{10003, 0x02}, {kSelf, 0x02}, {10002, 0x02}});
  EXPECT_EQ(member(10003).dwJoinOrder, 1u);
  EXPECT_EQ(member(kSelf).dwJoinOrder, 2u);
  EXPECT_EQ(member(10002).dwJoinOrder, 3u);
  EXPECT_TRUE(increment(9, {change(1, 10004)}));
  EXPECT_EQ(member(10004).dwJoinOrder, 4u) << "the join counter went with the list";
}

TEST_F(UserInfoMgrTest, ThreeFailedFetchesAtLimitThreeClearTheTable) {
  startAtFour();
  mgr_->SetMaxFetchFail(3);
  work([&] { mgr_->OnFetchAllCallback(kCsCmdResultTimeout, nullptr); });
  work([&] { mgr_->OnFetchAllCallback(kCsCmdResultFail, nullptr); });
  EXPECT_TRUE(sink_->events.empty());
  EXPECT_EQ(mgr_->GetUserCount(), 2u);
  work([&] { mgr_->OnFetchAllCallback(kCsCmdResultTimeout, nullptr); });
  ASSERT_EQ(sink_->kinds(), (std::vector<std::string>{"delete", "pos"}));
  EXPECT_EQ(sink_->events[0].uins, (std::vector<uint64_t>{kSelf, 10002}));
  EXPECT_TRUE(sink_->events[1].uins.empty());
  EXPECT_EQ(mgr_->GetUserCount(), 0u);
  EXPECT_EQ(mgr_->GetUpdateSeq(), 0u);
}

TEST_F(UserInfoMgrTest, AnAnsweredFetchBetweenFailuresStartsTheCountAgain) {
  startAtFour();
  mgr_->SetMaxFetchFail(2);
  work([&] { mgr_->OnFetchAllCallback(kCsCmdResultTimeout, nullptr); });
  fullList(4, {{kSelf, 0x02}, {10002, 0x02}}, kCsCmdResultOk, static_cast<uint32_t>(-15));
  work([&] { mgr_->OnFetchAllCallback(kCsCmdResultTimeout, nullptr); });
  EXPECT_EQ(mgr_->GetUserCount(), 2u);
}

TEST_F(UserInfoMgrTest, ARefusingServerClearsTheTableAndIsReported) {
  startAtFour();
  fullList(4, {}, kCsCmdResultOk, static_cast<uint32_t>(-8));
  ASSERT_EQ(sink_->kinds(), (std::vector<std::string>{"delete", "pos", "refused"}));
  EXPECT_EQ(sink_->events[2].uins, (std::vector<uint64_t>{0x0C, static_cast<uint64_t>(-8)}));
  EXPECT_EQ(mgr_->GetUserCount(), 0u);
}

TEST_F(UserInfoMgrTest, AListWithoutTheOwnUserChangesNothingAndTheGapIsClosedByAFetch) {
  startAtFour();
  fullList(9, {{10002, 0x02}, {10003, 0x02}});
  EXPECT_TRUE(sink_->events.empty());
  EXPECT_EQ(mgr_->GetUpdateSeq(), 4u);
  EXPECT_EQ(members(), (std::vector<uint64_t>{kSelf, 10002}));
  // The join counter stayed too: the next join numbers on from the table.
  EXPECT_TRUE(increment(5, {change(1, 10003)}));
  EXPECT_EQ(member(10003).dwJoinOrder, 3u);
  // Increments past the refused list wait as a gap, then a fetch closes it.
  EXPECT_TRUE(increment(10, {change(1, 10006)}));
  pass(5000);
  EXPECT_EQ(sink_->fetchAsked, 1);
  EXPECT_EQ(member(10006).u64Uin, 0u);
}

TEST_F(UserInfoMgrTest, TheFetchAllTimerFetchesAtOnceAndEachPeriodAndStopsPushes) {
  startAtFour();
  mgr_->StartFetchAllTimer(20000);  // from this thread: posted and waited for
  EXPECT_EQ(sink_->fetchAsked, 1);
  pass(19999);
  EXPECT_EQ(sink_->fetchAsked, 1);
  pass(1);
  EXPECT_EQ(sink_->fetchAsked, 2);
  mgr_->KillFetchAllTimer();
  pass(40000);
  EXPECT_EQ(sink_->fetchAsked, 2);
  EXPECT_FALSE(increment(5, {change(1, 10003)})) << "not answered while stopped";
  EXPECT_EQ(mgr_->GetUpdateSeq(), 4u);
}

// The room logic clears the table's sink from its own thread as it goes,
// while a fetch result may be telling that sink who joined on the work
// task. The call keeps the sink alive: it goes once the call is over.
struct HeldCall {
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false;
  bool go = false;
  bool destroyed = false;
};

class BlockingUserSink : public IAVGUserInfoSink {
 public:
  explicit BlockingUserSink(std::shared_ptr<HeldCall> call) : call_(std::move(call)) {}
  ~BlockingUserSink() override {
    std::lock_guard<std::mutex> guard(call_->lock);
    call_->destroyed = true;
    call_->changed.notify_all();
  }
  void OnNeedFetchAll(Cs0x0B_0x0C::CCsCmdJob** out) override { *out = nullptr; }
  void OnServerRefused(uint16_t, int32_t) override {}
  void OnUserDelete(bi_array*) override {}
  void OnUserInfoUpdate(bi_array*) override {}
  void OnUserJoin(bi_array*) override {
    // Only the shared record is touched once the call is let go.
    const std::shared_ptr<HeldCall> call = call_;
    std::unique_lock<std::mutex> guard(call->lock);
    call->entered = true;
    call->changed.notify_all();
    call->changed.wait(guard, [&] { return call->go; });
  }
  void OnUserPosChanged(bi_array*) override {}

 private:
  std::shared_ptr<HeldCall> call_;
};

TEST_F(UserInfoMgrTest, ASinkClearedDuringItsCallGoesOnlyAfterTheCall) {
  auto call = std::make_shared<HeldCall>();
  auto* blocking = new BlockingUserSink(call);
  work([&] { mgr_->SetSink(blocking); });
  blocking->Release();  // the table holds the only reference now

  auto* reply = new Cs0x0B_0x0C::tagDataReply();
  reply->nResult = 0;
  reply->dwUpdateSeq = 1;
  reply->users.push_back({kSelf, 2, 0});
  reply->users.push_back({10002, 2, 0});
  std::thread result([&] { mgr_->OnFetchAllCallback(0, reply); });
  bool entered = false;
  {
    std::unique_lock<std::mutex> guard(call->lock);
    entered = call->changed.wait_for(guard, std::chrono::seconds(10), [&] { return call->entered; });
  }
  if (!entered) {
    {
      std::lock_guard<std::mutex> guard(call->lock);
      call->go = true;
      call->changed.notify_all();
    }
    result.join();
    reply->Release();
    FAIL() << "the join was never told";
  }
  mgr_->SetSink(nullptr);
  {
    std::lock_guard<std::mutex> guard(call->lock);
    EXPECT_FALSE(call->destroyed) << "the sink went while it was being called";
    call->go = true;
    call->changed.notify_all();
  }
  result.join();
  reply->Release();
  std::lock_guard<std::mutex> guard(call->lock);
  EXPECT_TRUE(call->destroyed) << "the call let go of its reference";
}

TEST_F(UserInfoMgrTest, APushFrameIsDecodedAppliedAndAnswered) {
  startAtFour();
  roomcmdtest::HeldProcessor held;
  work([&] { mgr_->SetProcessorProxy(held.proxy); });
  tagScPushPacketRecv* push =
      roomcmdtest::newPush(0x19, hex("0001 00000005 0001 0000000000002713 11 02 00000000"));
  work([&] { EXPECT_TRUE(mgr_->OnRecvScPush(push)); });
  EXPECT_EQ(member(10003).cFlag, 0x11u);
  EXPECT_EQ(member(10003).cClientType, 2u);
  ASSERT_EQ(held.processor->pushReplies.size(), 1u);
  EXPECT_EQ(held.processor->pushReplies[0].subCmd, 0x1A);
  EXPECT_EQ(held.processor->pushReplies[0].body, hex("00000000"));
  bi_array* active = nullptr;
  ASSERT_TRUE(mgr_->GetActiveUserList(&active));
  EXPECT_EQ(active->GetCount(), 3);
  active->Release();
  push->Release();
  work([&] { mgr_->SetProcessorProxy(nullptr); });
}

// The full list through the table's own fetch job: the request carries the
// table's sequence, the outcome comes on the processor's thread (here the
// test's) and is posted to the table's task.
class UserInfoFetchTest : public UserInfoMgrTest {
 protected:
  void SetUp() override {
    UserInfoMgrTest::SetUp();
    LogWriter::GetInstance()->SetLogLevel(5);
    sink_->job->SetProcessorProxy(held_.proxy);
    startAtFour();
  }
  void TearDown() override {
    sink_->job->Cancel();
    sink_->job->SetProcessorProxy(nullptr);
    UserInfoMgrTest::TearDown();
  }
  bool fetch() {
    bool started = false;
    work([&] { started = mgr_->FetchAllNow(); });
    return started;
  }
  // The server's answer to the pending fetch, as the processor gives it.
  void answer(const char* body, int32_t code = 0) {
    const roomtest::Bytes bytes = hex(body);
    held_.processor->answer(0, &bytes, static_cast<uint32_t>(code));
    work([] {});
  }
  roomtest::WriterLines lines_;
  roomcmdtest::HeldProcessor held_;
};

TEST_F(UserInfoFetchTest, AListWithTheClientTakesItsSequenceAndMembers) {
  ASSERT_TRUE(fetch());
  ASSERT_EQ(held_.processor->requests.size(), 1u);
  EXPECT_EQ(held_.processor->requests[0].body, hex("00000004"));
  EXPECT_FALSE(fetch()) << "one fetch at a time";
  EXPECT_EQ(held_.processor->requests.size(), 1u);
  answer("00000000 00000007 0002 0000000000002711 02 00 0000000000002715 13 01 00000000");
  EXPECT_EQ(mgr_->GetUpdateSeq(), 7u);
  EXPECT_EQ(members(), (std::vector<uint64_t>{kSelf, 10005}));
  EXPECT_EQ(member(10005).cFlag, 0x13u);
  EXPECT_EQ(member(10005).cClientType, 1u);
  EXPECT_EQ(lines_.count("FetchAll OK, UpdateSeq is changed - dwOldSeq = 4, dwNewSeq = 7"), 1);
  ASSERT_TRUE(fetch()) << "the next fetch may start";
  EXPECT_EQ(held_.processor->requests.back().body, hex("00000007"));
}

TEST_F(UserInfoFetchTest, AListOfOthersOnlyOrNoChangeLeavesTheTableAsItWas) {
  ASSERT_TRUE(fetch());
  answer("00000000 00000009 0002 0000000000002712 02 00 0000000000002713 02 00 00000000");
  EXPECT_EQ(lines_.count("SelfUin is not found in Cs0x0B_0x0C ReplyData"), 1);
  EXPECT_EQ(lines_.count("SelfUin is not found in CAVGUserInfoMgr::InternalResetAll()"), 1);
  EXPECT_EQ(mgr_->GetUpdateSeq(), 4u);
  EXPECT_EQ(members(), (std::vector<uint64_t>{kSelf, 10002}));
  EXPECT_TRUE(sink_->events.empty());

  ASSERT_TRUE(fetch());
  answer("00000000 00000009 0000 00000000", -15);
  EXPECT_EQ(lines_.count("FetchAll OK, No UserInfo Changed - nRetCode = -15"), 1);
  EXPECT_EQ(mgr_->GetUpdateSeq(), 4u);
  EXPECT_EQ(members(), (std::vector<uint64_t>{kSelf, 10002}));
  EXPECT_TRUE(sink_->events.empty());
}

}  // namespace userinfomgr_test
