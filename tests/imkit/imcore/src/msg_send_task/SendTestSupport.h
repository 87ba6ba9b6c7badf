// Support for the send path's tests: a fake big-data transfer that refuses
// at once or answers later on a thread of its own, a converter that
// answers only the pairs it was taught, recording callbacks, and a
// signed-in user "alice" (tiny id 1001) with its store in a fresh folder.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/imcore/src/IEnv.h"
#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg_send_task/SendMsgCallbacks.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace imcore::testing {

inline constexpr const char* kSender = "alice";
inline constexpr uint64_t kSenderTinyId = 1001;

class FakeTransfer final : public openbdh::BdhMgr {
 public:
  struct Submission {
    std::string path;
    uint32_t businessId = 0;
    uint32_t kind = 0;
    uint32_t level = 0;
    int extra = 0;
    std::optional<openbdh::VideoUploadInfo> video;
    openbdh::ITransCallback* callback = nullptr;
    std::string contents;  // of the file when it was submitted
    int32_t taskId = 0;
  };

  ~FakeTransfer() override;
  int32_t submitBdhUpTask(const std::string& path, uint32_t businessId,
                          openbdh::ITransCallback* callback, uint32_t kind, uint32_t level,
                          int extra, const openbdh::VideoUploadInfo* video) override;
  using openbdh::BdhMgr::submitBdhUpTask;

  // Valid submissions are refused at once with this pair.
  void RefuseWith(int32_t code, const std::string& text);
  // Answers submission `index` from a thread of its own: progress 40 and
  // 100, then success; or the error.
  void Succeed(size_t index, openbdh::DownloadInfo info);
  void Fail(size_t index, int32_t code, const std::string& text);
  // Waits (bounded, pumping nothing) until `count` submissions were made.
  bool WaitForSubmissions(size_t count);
  std::vector<Submission> submissions();
  // Joins the answering threads.
  void JoinAll();

 private:
  std::mutex mutex_;
  std::vector<Submission> submissions_;
  std::optional<std::pair<int32_t, std::string>> refusal_;
  std::vector<std::thread> threads_;
  int32_t nextTaskId_ = 1;
};

// Answers from its table only; the rest is missing from the result, as
// from a server that does not know them.
class TableIdCvt final : public IdCvt {
 public:
  using IdCvt::IdCvt;
  void UserIdToTinyId(std::vector<ZELUser>& list, UsersFn onSuccess, ErrorFn onError) override;
};

struct ProgressCall {
  uint64_t msgRand = 0;
  int elemIndex = 0;
  int taskId = 0;
  int percent = 0;
};

class ProgressNotify final : public INotify {
 public:
  void OnUploadProgress(const Msg& msg, int elemIndex, int taskId, int progress) override;
  std::vector<ProgressCall> calls();

 private:
  std::mutex mutex_;
  std::vector<ProgressCall> calls_;
};

class SendingUser final : public UserImp {
 public:
  explicit SendingUser(const std::string& identifier) : UserImp(identifier), cvt(identifier) {}
  openbdh::BdhMgr* GetBdhMgr() override { return &transfer; }
  IdCvt* GetIdCvt() override { return &cvt; }
  INotify* GetNotify() override { return &notify; }
  FakeTransfer transfer;
  TableIdCvt cvt;
  ProgressNotify notify;
};

// One callback's calls, as the main loop delivered them.
struct SendOutcome {
  int calls = 0;
  bool succeeded = false;
  int code = 0;
  std::string text;
  bool onMainThread = false;
  std::optional<BatchOprDetailInfo> detail;
};

class RecordingSend final : public ISendMsg {
 public:
  void OnSucc() override;
  void OnFail(int code, const std::string& text) override;
  SendOutcome outcome;
  std::thread::id mainThread = std::this_thread::get_id();
};

class RecordingBatch final : public IBatchOprCallback {
 public:
  void OnSucc() override;
  void OnFail(int code, const std::string& text, const BatchOprDetailInfo* detail) override;
  SendOutcome outcome;
  std::thread::id mainThread = std::this_thread::get_id();
};

class SendTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the user on `env` (the test environment when null), signed in
  // unless told otherwise, with its store in the test's folder.
  void StartUser(IEnv* env = nullptr, bool signedIn = true);
  MsgManager& manager() { return *user_->GetMsgManager(); }
  void Teach(const std::string& identifier, uint64_t tinyid);
  void DrainIO();
  void DrainMain();
  // Pumps until the callback was called, then lets everything settle.
  bool WaitFor(const SendOutcome& outcome);
  // The stored messages of a conversation, newest first.
  std::vector<Msg> Stored(int type, const std::string& sid);
  std::string Option(const std::string& name);
  // A new outgoing message with one text element.
  static Msg TextMsg(const std::string& text);

  std::string dir_;
  std::shared_ptr<SendingUser> user_;
};

}  // namespace imcore::testing
