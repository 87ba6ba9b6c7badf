#include "imkit/imcore/src/SSOTask.h"

#include <mutex>
#include <set>

#include "imkit/imcore/src/Closure.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

namespace {

struct LiveSet {
  std::mutex mutex;
  std::set<SSOTask*> tasks;
};

LiveSet& Live() {
  static LiveSet live;
  return live;
}

void Enter(SSOTask* task) {
  LiveSet& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.tasks.insert(task);
}

bool CheckAndErase(SSOTask* task) {
  LiveSet& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  if (live.tasks.erase(task) == 1) return true;
  IMCORE_LOGD("callback more than once!! bad guy!!");
  return false;
}

// Commands whose payloads carry the account's ticket or transfer keys:
// their bytes never reach a log line.
bool CarriesCredentials(const std::string& command) { return command == "IMBDH.GetKeyAndIp"; }

std::string PayloadForLog(const std::string& command, const std::string& bytes) {
  if (CarriesCredentials(command)) return string_format("(%zu bytes withheld)", bytes.size());
  return BytesToHexString(bytes);
}

}  // namespace

int SSOTask::run() {
  switch (step) {
    case 0: {
      Enter(this);
      IMCORE_LOGD("sso req cmd:%s reqbuf:%s", command.c_str(),
                  PayloadForLog(command, request_body).c_str());
      std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
      auto* closure = new Closure<EnvRequestClosure>(
          [this](const std::string& reply) { OnReply(reply); },
          [this](int code, const std::string& text) { OnFailure(code, text); });
      user->SSORequest(command, request_body, closure, timeout);
      step = kSSOTaskWaitStep;
      return done ? Finish() : kTaskWaiting;
    }
    case kSSOTaskWaitStep:
      return done ? Finish() : kTaskWaiting;
    default:
      return Finish();
  }
}

void SSOTask::OnReply(const std::string& reply) {
  if (!CheckAndErase(this)) return;
  IMCORE_LOGD("sso rsp cmd:%s rsp:%s", command.c_str(), PayloadForLog(command, reply).c_str());
  reply_body = reply;
  Resume();
}

void SSOTask::OnFailure(int code, const std::string& text) {
  if (!CheckAndErase(this)) return;
  IMCORE_LOGE("sso req error! code:%d err:%s", code, text.c_str());
  error_code = code;
  error_text = text;
  Resume();
}

void SSOTask::Resume() {
  Task* top = Top();
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  user->PostTask([this, top] {
    done = true;
    top->run();
  });
}

}  // namespace imcore
