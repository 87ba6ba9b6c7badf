#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "TestEnv.h"
#include "imkit/imcore/src/CacheSyncTask.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "platform/MainLoop.h"

namespace imcore::testing {
namespace {

struct SyncInitRecorder final : IInit {
  std::atomic<int> successes{0};
  std::atomic<int> errors{0};
  std::thread::id thread;
  void OnSuccess() override {
    thread = std::this_thread::get_id();
    ++successes;
  }
  void OnError(int, const std::string&) override { ++errors; }
};

// A friend cache whose sync state the test sets; a load either answers at
// once (success) or never, keeping its callbacks.
class ScriptedProxy final : public FriendshipProxy {
 public:
  ScriptedProxy() : FriendshipProxy("alice") {}
  ~ScriptedProxy() override {
    if (on_gone) on_gone();
  }
  int GetStatus() override { return status; }
  void Init(const std::string&, SuccessFn success, ErrorFn error) override {
    ++loads;
    // Wakes a test that pumps the main loop until the load was asked for.
    IMCoreCtx::GetInstance().RunOnMainThread([] {});
    if (answer) {
      success();
      return;
    }
    kept_success = std::move(success);
    kept_error = std::move(error);
  }
  void SyncProxy() override { ++syncs; }

  std::atomic<int> status{kFriendProxyNeverSynced};
  std::atomic<int> loads{0};
  std::atomic<int> syncs{0};
  bool answer = true;
  SuccessFn kept_success;
  ErrorFn kept_error;
  std::function<void()> on_gone;
};

class CacheSyncTaskTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    ctx().DisableStorage();
  }
  // Signs alice in with the given cache switches; with a proxy, that proxy
  // is alice's friend cache.
  void SignInAlice(bool friendCache, bool groupCache, std::unique_ptr<ScriptedProxy> proxy = {}) {
    if (proxy) {
      auto user = std::make_shared<UserImp>("alice");
      user->SetFriendShipPrxyForTesting(std::move(proxy));
      ctx().addUserForTesting(user);
    }
    FriendshipProxyConfig friends;
    friends.enable = friendCache;
    GroupAssistantConfig groups;
    groups.enable = groupCache;
    ASSERT_TRUE(ctx().InitUser(1400000001, "884", "1400000001", "alice", "10001", "a2", "", "",
                               nullptr, friends, groups, Unowned(init_)));
    SsoCall keys;
    ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &keys));
    keys.closure->Release();
  }
  // Pumps the main loop a little more, so that a second success would show.
  void Settle() {
    ASSERT_TRUE(sink_->Flush());
    ASSERT_TRUE(PumpUntil([] { return true; }));
  }
  SyncInitRecorder init_;
};

TEST_F(CacheSyncTaskTest, WithBothCachesOffSuccessComesOnceOnTheMainThread) {
  SignInAlice(false, false);
  FailOwnProfileFetch();
  ASSERT_TRUE(PumpUntil([&] { return init_.successes == 1; }));
  EXPECT_EQ(init_.thread, std::this_thread::get_id());
  Settle();
  EXPECT_EQ(init_.successes, 1);
  EXPECT_EQ(init_.errors, 0);
  EXPECT_EQ(sink_->CountContaining("group storage isEanbled: 0"), 1u);
  EXPECT_EQ(env_.LoginStatuses(), (std::vector<std::pair<std::string, int>>{{"alice", 1}}));
}

TEST_F(CacheSyncTaskTest, AFailedFriendCacheLoadStillCompletesTheSignIn) {
  SignInAlice(true, true);
  // The cache's first sync asks for the friend list (once the sign-in's
  // main-thread step has run); the request fails.
  auto asked = [&](const std::string& command) {
    SsoCall call;
    for (size_t i = 0; i < env_.SsoCount(); ++i) {
      if (env_.WaitForSso(i, &call) && call.command == command) return true;
    }
    return false;
  };
  // The group cache's sync asks for the group list after its load; that
  // request fails as well.
  for (const char* command : {"Sns.FriendGetAll_PB", "group_open_tcp_svc.get_group_list"}) {
    const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
    while (!asked(command) && std::chrono::steady_clock::now() < limit) {
      plat::MainLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(2));
    }
    SsoCall list;
    ASSERT_TRUE(env_.TakeSso(command, &list)) << command;
    list.closure->OnError(6014, "sdk not login");
    list.closure->Release();
  }
  FailOwnProfileFetch();
  ASSERT_TRUE(PumpUntil([&] { return init_.successes == 1; }));
  Settle();
  EXPECT_EQ(sink_->CountContaining("friend cache load failed: code=6014, desc=sdk not login"), 1u);
  EXPECT_EQ(sink_->CountContaining("group storage isEanbled: 1"), 1u);
}

TEST_F(CacheSyncTaskTest, TheFriendChildFollowsTheCachesSyncState) {
  struct Case {
    int status;
    int loads;
    int syncs;
  };
  for (const Case& c : std::vector<Case>{{kFriendProxyNeverSynced, 1, 0},
                                         {kFriendProxySyncing, 0, 0},
                                         {2, 0, 1}}) {
    SCOPED_TRACE(c.status);
    CoreTest::TearDown();
    CoreTest::SetUp();
    StartCore();
    ctx().DisableStorage();
    init_.successes = 0;
    auto proxy = std::make_unique<ScriptedProxy>();
    proxy->status = c.status;
    ScriptedProxy* seen = proxy.get();
    SignInAlice(true, false, std::move(proxy));
    FailOwnProfileFetch();
    ASSERT_TRUE(PumpUntil([&] { return init_.successes == 1; }));
    EXPECT_EQ(seen->loads, c.loads);
    EXPECT_EQ(seen->syncs, c.syncs);
  }
}

TEST_F(CacheSyncTaskTest, LoginSyncCacheRunsTheChildrenButCallsNoCallback) {
  auto proxy = std::make_unique<ScriptedProxy>();
  ScriptedProxy* seen = proxy.get();
  SignInAlice(true, false, std::move(proxy));
  FailOwnProfileFetch();
  ASSERT_TRUE(PumpUntil([&] { return init_.successes == 1; }));
  ctx().GetUserImp("alice")->LoginSyncCache();
  ASSERT_TRUE(PumpUntil([&] { return seen->loads == 2; }));
  FailOwnProfileFetch();
  Settle();
  EXPECT_EQ(init_.successes, 1);
}

TEST_F(CacheSyncTaskTest, AChildThatNeverAnswersEndsByTheTimeOut) {
  auto proxy = std::make_unique<ScriptedProxy>();
  proxy->answer = false;
  ScriptedProxy* seen = proxy.get();
  SignInAlice(true, false, std::move(proxy));
  ASSERT_TRUE(PumpUntil([&] { return seen->loads == 1; }));
  FailOwnProfileFetch();
  clock_->advanceSeconds(kCacheSyncTimeoutSeconds - 1);
  Settle();
  EXPECT_EQ(init_.successes, 0);
  clock_->advanceSeconds(1);
  ASSERT_TRUE(PumpUntil([&] { return init_.successes == 1; }));
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("cache sync timed out: friend=0 group=1 profile=1"), 1u);
  // The cache's late answer finds the finished sync gone and changes
  // nothing.
  seen->kept_error(6015, "late");
  Settle();
  EXPECT_EQ(init_.successes, 1);
}

TEST_F(CacheSyncTaskTest, ASyncForAnIdentifierNotSignedInAnswers6014) {
  struct Failed final : IInit {
    std::atomic<int> code{0};
    std::string text;
    void OnSuccess() override {}
    void OnError(int c, const std::string& t) override {
      text = t;
      code = c;
    }
  } init;
  (new CacheSyncTask("nobody", Unowned(init)))->work();
  ASSERT_TRUE(PumpUntil([&] { return init.code == 6014; }));
  EXPECT_EQ(init.text, "ERR_SDK_NOT_LOGGED_IN");
}

TEST_F(CacheSyncTaskTest, AUserThatGoesLetsItsRunningJobEndBeforeItsFriendCacheGoes) {
  // Shared with the job and the user's parts, which may outlive a failing
  // test's frame.
  struct Trace {
    std::promise<void> teardownBegun;
    std::atomic<bool> proxyGone{false};
    std::atomic<bool> jobGone{false};
    std::atomic<bool> cacheWentFirst{false};
  };
  auto trace = std::make_shared<Trace>();
  auto owned = std::make_unique<ScriptedProxy>();
  owned->on_gone = [trace] { trace->proxyGone = true; };
  SignInAlice(true, false, std::move(owned));
  FailOwnProfileFetch();
  ASSERT_TRUE(PumpUntil([&] { return init_.successes == 1; }));

  std::shared_ptr<UserImp> user = ctx().GetUserImp("alice");
  ASSERT_NE(user, nullptr);
  // The user's timers go first when it is destroyed: a timer's function
  // that lets go of this guard tells the job that the teardown has begun.
  std::shared_ptr<void> guard(nullptr, [trace](void*) { trace->teardownBegun.set_value(); });
  ASSERT_TRUE(user->AddTimer(Timer("teardown_marker", 3600, false, [guard] {})));
  guard.reset();
  // Gone when the job has run or was dropped with its queue.
  std::shared_ptr<void> jobAlive(nullptr, [trace](void*) { trace->jobGone = true; });
  ASSERT_TRUE(user->PostIOTask([trace, jobAlive, begun = trace->teardownBegun.get_future().share()] {
    begun.wait();
    // A job of the user's queues reaches its friend cache.
    trace->cacheWentFirst = trace->proxyGone.load();
  }));
  jobAlive.reset();
  user.reset();
  ctx().resetForTesting();
  // Whoever lets go of the user last destroys it, on whichever thread; a
  // job that lets go of it last ends before the rest of its queue, which
  // is dropped.
  ASSERT_TRUE(PumpUntil([&] { return trace->proxyGone.load() && trace->jobGone.load(); }));
  EXPECT_FALSE(trace->cacheWentFirst) << "the job ran after the friend cache had gone";
}

}  // namespace
}  // namespace imcore::testing
