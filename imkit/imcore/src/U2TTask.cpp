#include "imkit/imcore/src/U2TTask.h"

#include <vector>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

namespace {
constexpr uint16_t kWaitAnswer = 1;
}

U2TTask::U2TTask(std::string owner) : IMCoreTask(std::move(owner)) {}

U2TTask::~U2TTask() = default;

void U2TTask::Reset() {
  IMCoreTask::Reset();
  answer_.reset();
}

void U2TTask::Take(Answer& answer) {
  std::lock_guard<std::mutex> lock(answer.mutex);
  error_code = answer.code;
  error_text = answer.text;
  for (const auto& [id, tinyid] : answer.tinyids) tinyids[id] = tinyid;
}

int U2TTask::run() {
  if (step == kWaitAnswer) return done ? kTaskFinished : kTaskWaiting;
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  IdCvt* cvt = user->GetIdCvt();
  if (cvt == nullptr) {
    error_code = kErrNotLoggedIn;
    error_text = kTextSdkNotLogin;
    return Finish();
  }
  std::vector<ZELUser> users;
  for (const std::string& id : identifiers) {
    if (id.empty()) continue;
    ZELUser key = *user->GetSelfUser();
    key.identifier = id;
    key.tinyid = 0;
    key.tinyid_str = "0";
    users.push_back(key);
  }
  auto answer = std::make_shared<Answer>();
  answer_ = answer;
  const std::string owner = identifier;
  // An answer that comes later resumes the parent chain on the "Task" queue;
  // one that comes during the call is taken below.
  auto resume = [this, answer, owner] {
    {
      std::lock_guard<std::mutex> lock(answer->mutex);
      answer->answered = true;
      if (answer->inCall) return;
    }
    IMCoreCtx::GetInstance().GetUserImp(owner)->PostTask([this, answer] {
      Take(*answer);
      Finish();
      Top()->run();
    });
  };
  {
    std::lock_guard<std::mutex> lock(answer->mutex);
    answer->inCall = true;
  }
  step = kWaitAnswer;
  cvt->UserIdToTinyId(
      users,
      [answer, resume](const std::vector<ZELUser>& found) {
        {
          std::lock_guard<std::mutex> lock(answer->mutex);
          for (const ZELUser& user : found) answer->tinyids[user.identifier] = user.tinyid;
        }
        resume();
      },
      [answer, resume](int code, const std::string& text) {
        {
          std::lock_guard<std::mutex> lock(answer->mutex);
          answer->code = code;
          answer->text = text;
        }
        resume();
      });
  bool answered;
  {
    std::lock_guard<std::mutex> lock(answer->mutex);
    answer->inCall = false;
    answered = answer->answered;
  }
  if (!answered) return kTaskWaiting;
  Take(*answer);
  return Finish();
}

}  // namespace imcore
