// The manager's invitation listener: installed on the signed-in core user,
// heard on the thread the core delivers from (the user's "Task" queue), and
// an adapter replaced while a sync still runs kept until that sync ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "imkit/Vossa/source/ZELFriendshipProxy.h"
#include "imkit/Vossa/source/ZELGroupAssistant.h"
#include "imkit/Vossa/source/ZELInnerAVInviteCallback.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/UserImp.h"
#include "imsvc_msg_subtype_0x32.pb.h"
#include "tests/imkit/interface/source/KitCoreTestSupport.h"

namespace {

using imcore::testing::kAlice;

class InviteListenerTest : public kitcoretest::KitOnCoreTest {
 protected:
  // Runs `job` on the user's "Task" queue, as the sync does, and waits.
  void OnTaskQueue(std::function<void()> job) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(manager().PostTask([job, done] {
      job();
      *done = true;
      imcore::IMCoreCtx::GetInstance().RunOnMainThread([] {});
    }));
    ASSERT_TRUE(PumpUntil([done] { return done->load(); }));
  }
};

std::string Body(int64_t room) {
  corvane::im::im_service::msg_subtype_0x32::MsgBody body;
  body.set_int64_roomid(room);
  return body.SerializeAsString();
}

TEST_F(InviteListenerTest, NothingIsInstalledWithoutListenerOrSignedOut) {
  InitAndLoad();
  auto listener = std::make_shared<ZELAVInvitationListener>();
  ZELManager::sharedInstance().setAVInviteListener(listener);  // nobody signed in
  EXPECT_EQ(user_->GetAvInviteCallBack(), nullptr);
  SignInManager();
  ZELManager::sharedInstance().setAVInviteListener(nullptr);
  EXPECT_EQ(user_->GetAvInviteCallBack(), nullptr);
}

TEST_F(InviteListenerTest, ListenerHearsOnTheTaskQueue) {
  InitAndLoad();
  SignInManager();
  std::atomic<int64_t> room{0};
  std::thread::id heardOn;
  auto listener = std::make_shared<ZELAVInvitationListener>();
  listener->onReceiveInvitation = [&](const std::shared_ptr<AVMultiInvitationReq>& req) {
    room = req->roomId;
    heardOn = std::this_thread::get_id();
  };
  ZELManager::sharedInstance().setAVInviteListener(listener);
  ASSERT_NE(user_->GetAvInviteCallBack(), nullptr);
  std::thread::id taskThread;
  OnTaskQueue([&] {
    taskThread = std::this_thread::get_id();
    user_->GetAvInviteCallBack()->OnAvInvite(Body(42));
  });
  EXPECT_EQ(room.load(), 42);
  EXPECT_EQ(heardOn, taskThread);
  EXPECT_NE(heardOn, std::this_thread::get_id());
}

TEST_F(InviteListenerTest, ReplacedAdapterOutlivesTheRunningSyncAndTheLastGoesWithTheUser) {
  InitAndLoad();
  SignInManager();
  auto first = std::make_shared<ZELAVInvitationListener>();
  std::weak_ptr<ZELAVInvitationListener> firstAlive = first;
  ZELManager::sharedInstance().setAVInviteListener(first);
  first.reset();

  // A sync job that holds the adapter while the application replaces it.
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
  std::atomic<bool> aliveInsideSync{false};
  auto done = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(manager().PostTask([&, done] {
    imcore::IAvInviteCallBack* held = user_->GetAvInviteCallBack();
    holding = true;
    imcore::IMCoreCtx::GetInstance().RunOnMainThread([] {});  // wakes the waiting test
    while (!release) std::this_thread::yield();
    held->OnAvInvite(Body(1));  // still a live object
    aliveInsideSync = !firstAlive.expired();
    *done = true;
    imcore::IMCoreCtx::GetInstance().RunOnMainThread([] {});
  }));
  ASSERT_TRUE(PumpUntil([&] { return holding.load(); }));
  auto second = std::make_shared<ZELAVInvitationListener>();
  std::weak_ptr<ZELAVInvitationListener> secondAlive = second;
  ZELManager::sharedInstance().setAVInviteListener(second);
  second.reset();
  release = true;
  ASSERT_TRUE(PumpUntil([done] { return done->load(); }));
  EXPECT_TRUE(aliveInsideSync.load());
  OnTaskQueue([] {});
  EXPECT_TRUE(firstAlive.expired());
  EXPECT_FALSE(secondAlive.expired());

  // The old user object ends once the queue that just ran for it lets go
  // of its last job, which may be a moment after the job has run.
  Restart();
  const auto limit = std::chrono::steady_clock::now() + imcore::testing::kWaitLimit;
  while (!secondAlive.expired() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(secondAlive.expired());
}

TEST_F(InviteListenerTest, ProxyAndAssistantAreFreshAndBoundToTheCurrentIdentifier) {
  ZELManager& zel = ZELManager::sharedInstance();
  EXPECT_EQ(zel.friendshipProxy()->identifier(), "");
  EXPECT_EQ(zel.groupAssistant()->identifier(), "");
  SignInManager();
  EXPECT_EQ(zel.friendshipProxy()->identifier(), kAlice);
  EXPECT_EQ(zel.groupAssistant()->identifier(), kAlice);
  EXPECT_NE(zel.groupAssistant(), zel.groupAssistant());
}

}  // namespace
