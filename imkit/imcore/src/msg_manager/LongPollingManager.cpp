#include "imkit/imcore/src/msg_manager/LongPollingManager.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace imcore {

LongPollingTask::LongPollingTask(std::string owner, std::string groupId, std::string firstCookie)
    : IMCoreTask(owner), cookie(std::move(firstCookie)), group_id(std::move(groupId)), sso(owner) {}

int LongPollingTask::run() {
  switch (step) {
    case 0: {
      request.Clear();
      request.set_bytes_cookie(cookie);
      request.set_uint32_tag2(echo);
      request.set_uint32_wait_time(wait);
      sso.Reset();
      if (!request.SerializeToString(&sso.request_body)) {
        error_code = kErrParse;
        error_text = kTextParseRspFailed;
        return Finish();
      }
      sso.command = kCmdLongPollingGetMsg;
      IMCORE_LOGD("cmd: %s|req: %s", sso.command.c_str(),
                  BytesToHexString(sso.request_body).c_str());
      sso.timeout = wait;
      sso.parent = this;
      step = kWaitStep;
      [[fallthrough]];
    }
    case kWaitStep: {
      if (!sso.call()) return kTaskWaiting;
      if (sso.error_code != 0) {
        error_code = sso.error_code;
        error_text = sso.error_text;
        return Finish();
      }
      reply.Clear();
      if (!reply.ParseFromString(sso.reply_body)) {
        IMCORE_LOGE("ApiCall(%s) done ParseFromArray failed", sso.command.c_str());
        IMCORE_LOGD("parse RspBody error!buf:%s", BytesToHexString(sso.reply_body).c_str());
        error_code = kErrParse;
        error_text = kTextParseRspFailed;
        return Finish();
      }
      IMCORE_LOGD("cmd: %s|rsp: %s", sso.command.c_str(), BytesToHexString(sso.reply_body).c_str());
      const auto& result = reply.msg_cmd_error_code();
      if (result.uint32_code() != 0) {
        IMCORE_LOGE("ApiCall(%s) failed: code=%u, err=%s", sso.command.c_str(),
                    result.uint32_code(), result.bytes_msg().c_str());
        error_code = static_cast<int32_t>(result.uint32_code());
        error_text = result.bytes_msg();
        return Finish();
      }
      cookie = reply.bytes_cookie();
      wait = reply.uint32_wait_time();
      echo = reply.uint32_tag5();
      BuildResultMessages();
      return Finish();
    }
    default:
      return Finish();
  }
}

void LongPollingTask::BuildResultMessages() {
  if (!ManagerOf(identifier)->IsLongPollingGroup(group_id)) {
    IMCORE_LOGI("user already quit group|%s", group_id.c_str());
    return;
  }
  for (const auto& msg : reply.rpt_msg_msg()) {
    const auto& content = msg.msg_head().content_head();
    const uint32_t type = content.message_type();
    const uint32_t subType = content.sub_type();
    // Looked up again for every message: the user may sign out meanwhile.
    MsgManager* manager = ManagerOf(identifier);
    if (type == kMsgTypeGroup) {
      switch (subType) {
        case kSubTypeChat:
          manager->OnPushNotify(msg);
          break;
        case kSubTypeGroupTips:
          manager->OnPushNotify(msg);
          manager->OnPushOnlineMsg(msg);
          break;
        case kSubTypeGroupReport:
          manager->OnPushC2CNotify(msg);
          break;
        case kSubTypeGroupNews:
          manager->OnPushOnlineMsg(msg);
          break;
        default:
          IMCORE_LOGE("unkonw group msg subtype! subtype: %u", subType);
      }
    } else if (type == kMsgTypeSelfSync) {
      IMCORE_LOGD("recv online push 0x235");
      manager->OnPushSelfSyncNotify(msg);
    } else {
      IMCORE_LOGE("imcore unkown push! msg type :%u", type);
    }
  }
}

LongPollingRunLoop::LongPollingRunLoop(std::string owner, std::string groupId, std::string cookie,
                                       std::shared_ptr<std::atomic<bool>> runningFlag)
    : IMCoreTask(owner),
      poll(owner, groupId, std::move(cookie)),
      sleep(owner, kRetrySeconds),
      running(std::move(runningFlag)),
      group_id(std::move(groupId)) {}

int LongPollingRunLoop::run() {
  if (step == 0) IMCORE_LOGD("Enter Long Polling: group=%s", group_id.c_str());
  for (;;) {
    switch (step) {
      case 0:
        if (!running->load()) {
          IMCORE_LOGD("Leave Long Polling: group=%s", group_id.c_str());
          return Finish();
        }
        poll.Reset();
        poll.parent = this;
        step = kPollStep;
        [[fallthrough]];
      case kPollStep:
        if (!poll.call()) return kTaskWaiting;
        if (poll.error_code == 0) {
          step = 0;
          continue;
        }
        IMCORE_LOGE("long polling failed: code=%d, msg=%s", poll.error_code,
                    poll.error_text.c_str());
        sleep.Reset();
        sleep.parent = this;
        step = kPauseStep;
        [[fallthrough]];
      case kPauseStep:
        if (!sleep.call()) return kTaskWaiting;
        step = 0;
        continue;
      default:
        return Finish();
    }
  }
}

LongPollingManager::~LongPollingManager() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [group, running] : loops_) running->store(false);
  loops_.clear();
}

void LongPollingManager::JoinGroup(const std::string& groupId, const std::string& cookie) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (loops_.count(groupId) != 0) {
    IMCORE_LOGD("long polling task already exist : group=%s", groupId.c_str());
    return;
  }
  auto running = std::make_shared<std::atomic<bool>>(true);
  loops_[groupId] = running;
  (new LongPollingRunLoop(identifier_, groupId, cookie, running))->work();
}

void LongPollingManager::QuitGroup(const std::string& groupId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = loops_.find(groupId);
  if (it == loops_.end()) return;
  it->second->store(false);
  loops_.erase(it);
}

bool LongPollingManager::IsInGroup(const std::string& groupId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return loops_.count(groupId) != 0;
}

}  // namespace imcore
