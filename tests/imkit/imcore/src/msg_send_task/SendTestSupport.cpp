#include "tests/imkit/imcore/src/msg_send_task/SendTestSupport.h"

#include <chrono>

#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/file_transfer/FileTranserImpl.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "tests/imkit/imcore/src/sqlite_store/StoreTestSupport.h"

namespace imcore::testing {

FakeTransfer::~FakeTransfer() { JoinAll(); }

int32_t FakeTransfer::submitBdhUpTask(const std::string& path, uint32_t businessId,
                                      openbdh::ITransCallback* callback, uint32_t kind,
                                      uint32_t level, int extra,
                                      const openbdh::VideoUploadInfo* video) {
  if (callback == nullptr) return openbdh::kBdhErrParam;
  Submission submission;
  submission.path = path;
  submission.businessId = businessId;
  submission.kind = kind;
  submission.level = level;
  submission.extra = extra;
  if (video != nullptr) submission.video = *video;
  submission.contents = plat::FileManager::contentsOfFile(path).value_or("");
  int32_t refusal = CheckUpTask(path, businessId, kind, level);
  std::string text = openbdh::kBdhTextParam;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refusal == 0 && refusal_) {
      refusal = refusal_->first;
      text = refusal_->second;
    }
    submission.taskId = refusal != 0 ? refusal : nextTaskId_++;
    submission.callback = refusal != 0 ? nullptr : callback;
    submissions_.push_back(submission);
  }
  if (refusal != 0) {
    callback->onError(refusal, text);
    return refusal;
  }
  return submission.taskId;
}

void FakeTransfer::RefuseWith(int32_t code, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusal_ = std::make_pair(code, text);
}

void FakeTransfer::Succeed(size_t index, openbdh::DownloadInfo info) {
  std::lock_guard<std::mutex> lock(mutex_);
  openbdh::ITransCallback* callback = submissions_.at(index).callback;
  threads_.emplace_back([callback, info]() mutable {
    callback->onProgress(40);
    callback->onProgress(100);
    callback->onSuccess(&info);
  });
}

void FakeTransfer::Fail(size_t index, int32_t code, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  openbdh::ITransCallback* callback = submissions_.at(index).callback;
  threads_.emplace_back([callback, code, text] { callback->onError(code, text); });
}

bool FakeTransfer::WaitForSubmissions(size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (submissions_.size() >= count) return true;
    }
    std::this_thread::yield();
  }
  return false;
}

std::vector<FakeTransfer::Submission> FakeTransfer::submissions() {
  std::lock_guard<std::mutex> lock(mutex_);
  return submissions_;
}

void FakeTransfer::JoinAll() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) thread.join();
}

void TableIdCvt::UserIdToTinyId(std::vector<ZELUser>& list, UsersFn onSuccess, ErrorFn) {
  std::vector<ZELUser> found;
  localUserIdToTinyId(list, found);
  if (onSuccess) onSuccess(found);
}

void ProgressNotify::OnUploadProgress(const Msg& msg, int elemIndex, int taskId, int progress) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({msg.rand(), elemIndex, taskId, progress});
}

std::vector<ProgressCall> ProgressNotify::calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void RecordingSend::OnSucc() {
  ++outcome.calls;
  outcome.succeeded = true;
  outcome.onMainThread = std::this_thread::get_id() == mainThread;
}

void RecordingSend::OnFail(int code, const std::string& text) {
  ++outcome.calls;
  outcome.code = code;
  outcome.text = text;
  outcome.onMainThread = std::this_thread::get_id() == mainThread;
}

void RecordingBatch::OnSucc() {
  ++outcome.calls;
  outcome.succeeded = true;
  outcome.onMainThread = std::this_thread::get_id() == mainThread;
}

void RecordingBatch::OnFail(int code, const std::string& text, const BatchOprDetailInfo* detail) {
  ++outcome.calls;
  outcome.code = code;
  outcome.text = text;
  if (detail != nullptr) outcome.detail = *detail;
  outcome.onMainThread = std::this_thread::get_id() == mainThread;
}

void SendTest::SetUp() {
  CoreTest::SetUp();
  StartCore();
  std::string tag = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : tag) {
    if (c == '/') c = '_';
  }
  dir_ = MakeTempFolder("send_" + tag);
  ASSERT_FALSE(dir_.empty());
}

void SendTest::TearDown() {
  if (user_) user_->transfer.JoinAll();
  user_.reset();
  CoreTest::TearDown();
  RemoveTree(dir_);
}

void SendTest::StartUser(IEnv* env, bool signedIn) {
  ctx().InitOpenIM("", dir_, env != nullptr ? env : &env_);
  user_ = std::make_shared<SendingUser>(kSender);
  ZELUser* self = user_->GetSelfUser();
  self->identifier = kSender;
  self->account_type = "884";
  self->app_id_at_3rd = "1400000001";
  self->tinyid = kSenderTinyId;
  if (signedIn) user_->set_a2("a2-bytes");
  user_->GetFileTranser()->SetCachePath(dir_ + "/");
  ctx().addUserForTesting(user_);
  ASSERT_TRUE(manager().Init(false, [] {}, nullptr));
  ASSERT_TRUE(PumpUntil([this] { return manager().IsInit(); }));
}

void SendTest::Teach(const std::string& identifier, uint64_t tinyid) {
  ZELUser user = *user_->GetSelfUser();
  user.identifier = identifier;
  user.tinyid = 0;
  user.tinyid_str = "0";
  user_->cvt.Put(user, tinyid);
}

void SendTest::DrainIO() {
  auto done = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(manager().PostIOTask([done] {
    *done = true;
    IMCoreCtx::GetInstance().RunOnMainThread([] {});
  }));
  ASSERT_TRUE(PumpUntil([done] { return done->load(); }));
}

void SendTest::DrainMain() {
  auto done = std::make_shared<bool>(false);
  plat::MainLoop::main().post([done] { *done = true; });
  ASSERT_TRUE(PumpUntil([done] { return *done; }));
}

bool SendTest::WaitFor(const SendOutcome& outcome) {
  const bool called = PumpUntil([&outcome] { return outcome.calls > 0; });
  DrainIO();
  DrainMain();
  return called;
}

std::vector<Msg> SendTest::Stored(int type, const std::string& sid) {
  std::vector<Msg> msgs;
  std::shared_ptr<SessionNode> node = manager().GetSessionMgr()->Find(type, sid);
  std::shared_ptr<MsgStore> store = manager().GetMsgStore();
  if (!node || !store) return msgs;
  EXPECT_TRUE(store->ReadMsgs(node, 100, msgs, nullptr, true));
  return msgs;
}

std::string SendTest::Option(const std::string& name) {
  std::string value;
  std::shared_ptr<MsgStore> store = manager().GetMsgStore();
  if (store) store->ReadOption(name, value);
  return value;
}

Msg SendTest::TextMsg(const std::string& text) {
  Msg msg = Msg::CreateMsg();
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_Elem* elem = r.add_elems();
    elem->set_type(kElemText);
    elem->mutable_text()->set_text(text);
  });
  return msg;
}

}  // namespace imcore::testing
