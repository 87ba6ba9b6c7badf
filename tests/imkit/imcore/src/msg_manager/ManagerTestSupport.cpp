#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"

#include <atomic>

#include "imkit/imcore/src/msg/Elem.h"
#include "platform/MainLoop.h"
#include "tests/imkit/imcore/src/sqlite_store/StoreTestSupport.h"

namespace imcore::testing {

void RecordingNotify::Record(const char* kind, const std::vector<Msg>& msgs) {
  NotifyCall call;
  call.kind = kind;
  for (const Msg& msg : msgs) call.seqs.push_back(msg.seq());
  call.onMainThread = std::this_thread::get_id() == mainThread;
  calls.push_back(call);
}

void ManagerTest::SetUp() {
  CoreTest::SetUp();
  StartCore();
  std::string tag = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : tag) {
    if (c == '/') c = '_';
  }
  dir_ = MakeTempFolder(tag);
  ASSERT_FALSE(dir_.empty());
  ctx().InitOpenIM("", dir_, &env_);
  Restart();
}

void ManagerTest::Restart() {
  if (user_) {
    user_.reset();
    // The old user and its queues go with the registry entry.
    ctx().RemoveUser(kAlice);
  }
  user_ = std::make_shared<ListeningUser>(kAlice);
  user_->GetSelfUser()->identifier = kAlice;
  user_->GetSelfUser()->account_type = "884";
  user_->GetSelfUser()->app_id_at_3rd = "1400000001";
  user_->GetSelfUser()->tinyid = kAliceTinyId;
  ctx().addUserForTesting(user_);
}

void ManagerTest::TearDown() {
  user_.reset();
  CoreTest::TearDown();
  RemoveTree(dir_);
}

void ManagerTest::InitAndLoad(bool storageDisabled) {
  ASSERT_TRUE(manager().Init(storageDisabled, [] {}, nullptr));
  ASSERT_TRUE(PumpUntil([this] { return manager().IsInit(); }));
}

size_t ManagerTest::Logged(const std::string& text) {
  EXPECT_TRUE(sink_->Flush());
  return sink_->CountContaining(text);
}

void ManagerTest::Drain(bool ioQueue) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The main loop wakes for the posted job and sees the flag.
  auto job = [done] {
    *done = true;
    IMCoreCtx::GetInstance().RunOnMainThread([] {});
  };
  ASSERT_TRUE(ioQueue ? manager().PostIOTask(job) : manager().PostTask(job));
  ASSERT_TRUE(PumpUntil([done] { return done->load(); }));
}

void ManagerTest::DrainMain() {
  auto done = std::make_shared<bool>(false);
  plat::MainLoop::main().post([done] { *done = true; });
  ASSERT_TRUE(PumpUntil([done] { return *done; }));
}

pb::Msg Record(uint64_t seq, uint64_t rand, int64_t time, bool isSelf, const std::string& text) {
  pb::Msg record;
  record.set_status(2);
  record.set_seq(seq);
  record.set_rand(rand);
  record.set_client_time(time);
  record.set_server_time(time);
  record.set_is_self(isSelf);
  if (!text.empty()) {
    auto* elem = record.add_elems();
    elem->set_type(kElemText);
    elem->mutable_text()->set_text(text);
  }
  return record;
}

pb::SyncMsgsResult Result(int type, const std::string& sid, std::vector<pb::Msg> msgs) {
  pb::SyncMsgsResult result;
  auto* item = result.add_session_msgs();
  item->mutable_session()->set_type(type);
  item->mutable_session()->set_sid(sid);
  for (pb::Msg& msg : msgs) *item->add_msgs() = std::move(msg);
  return result;
}

}  // namespace imcore::testing
