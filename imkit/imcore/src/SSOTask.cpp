#include "imkit/imcore/src/SSOTask.h"

#include <atomic>
#include <map>
#include <mutex>

#include "imkit/imcore/src/Closure.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

namespace {

// The tasks with an outstanding request. Each request carries its own
// number, so that a late second completion of an earlier request is not
// taken for the completion of a later request by the same (reset) task.
struct LiveSet {
  std::mutex mutex;
  std::map<SSOTask*, uint64_t> tasks;
  std::atomic<uint64_t> lastRequest{0};
};

LiveSet& Live() {
  // Never destroyed: tasks end on the IM core's queues, which may still run
  // while the process exits.
  static LiveSet* live = new LiveSet();
  return *live;
}

uint64_t Enter(SSOTask* task) {
  LiveSet& live = Live();
  const uint64_t request = ++live.lastRequest;
  std::lock_guard<std::mutex> lock(live.mutex);
  live.tasks[task] = request;
  return request;
}

bool checkAndErase(SSOTask* task, uint64_t request) {
  LiveSet& live = Live();
  {
    std::lock_guard<std::mutex> lock(live.mutex);
    auto it = live.tasks.find(task);
    if (it != live.tasks.end() && it->second == request) {
      live.tasks.erase(it);
      return true;
    }
  }
  IMCORE_LOGD("callback more than once!! bad guy!!");
  return false;
}

// Commands whose payloads carry the account's ticket or transfer keys, or
// the authentication data of join requests: their bytes never reach a log
// line (the task that reads the reply dumps what may be shown).
bool CarriesCredentials(const std::string& command) {
  return command == "IMBDH.GetKeyAndIp" || command == "group_open_svc.get_pendency";
}

std::string PayloadForLog(const std::string& command, const std::string& bytes) {
  if (CarriesCredentials(command)) return string_format("(%zu bytes withheld)", bytes.size());
  return BytesToHexString(bytes);
}

}  // namespace

SSOTask::~SSOTask() {
  LiveSet& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.tasks.erase(this);
}

int SSOTask::run() {
  switch (step) {
    case 0: {
      const uint64_t request = Enter(this);
      IMCORE_LOGD("sso req cmd:%s reqbuf:%s", command.c_str(),
                  PayloadForLog(command, request_body).c_str());
      std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
      auto* closure = new Closure<EnvRequestClosure>(
          [task = this, request](const std::string& reply) {
            if (checkAndErase(task, request)) task->OnReply(reply);
          },
          [task = this, request](int code, const std::string& text) {
            if (checkAndErase(task, request)) task->OnFailure(code, text);
          },
          [task = this, request] {
            if (checkAndErase(task, request)) task->AbandonChain();
          });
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
  IMCORE_LOGD("sso rsp cmd:%s rsp:%s", command.c_str(), PayloadForLog(command, reply).c_str());
  reply_body = reply;
  Resume();
}

void SSOTask::OnFailure(int code, const std::string& text) {
  IMCORE_LOGE("sso req error! code:%d err:%s", code, text.c_str());
  error_code = code;
  error_text = text;
  Resume();
}

void SSOTask::Resume() {
  Task::Resume([this] { done = true; });
}

}  // namespace imcore
