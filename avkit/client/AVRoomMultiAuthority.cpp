// The room's change of authority (with the IP redirect it may need), its
// change of control role and its AV state.
#include <atomic>
#include <cinttypes>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVResultConverter.h"
#include "avkit/client/AVRoomMultiCallbacks.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppLogic.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/Timer/AVTimer.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"

namespace corvane::av {

namespace avauthority_detail {

constexpr const char* kSource = "client/av_room_multi_impl";
constexpr const char* kModule = "Client";
constexpr int kLogError = 2;
constexpr int kLogInfo = 4;

// How long a change of authority waits for the redirect push.
constexpr uint32_t kRedirectWaitMs = 2000;
// The server's answer that a redirect is needed.
constexpr int32_t kNeedRedirect = -100;
// The two kinds of redirect push that RoomLogic_OnIpRedirect acts on; it logs and drops a push of
// any other type.
constexpr uint32_t kPushByServer = 0;
constexpr uint32_t kPushForAuthority = 1;
// The handlers for control role and AV state take any result other than these two as a timeout.
constexpr int32_t kCallbackOk = 0;
constexpr int32_t kCallbackFail = -1;
constexpr uint32_t kAVStateVideoOn = 3;
constexpr uint32_t kAVStateVideoOff = 1;
constexpr uint32_t kAVMarkVideoOn = 10700;
constexpr uint32_t kAVMarkVideoOff = 10600;

// Yields an empty string for a null reply or null text, because building a std::string from a null
// pointer is undefined.
std::string ReplyText(const tagCsCmdDataReply* reply) {
  if (!reply) return std::string();
  tag_bi_str utf8;
  utf8 = reply->strRetMsg;
  return utf8.GetStr() ? utf8.GetStr() : "";
}

}  // namespace avauthority_detail

namespace aad = avauthority_detail;

// A macro rather than a function so that __LINE__ is the line of the call being logged.
#define AVAUTH_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, aad::kModule, aad::kSource, __LINE__, function, __VA_ARGS__)

// Off the main thread this posts the same method with the same arguments and leaves the enclosing
// method, so it has to come before any work that must not run twice. The bare return limits it to
// void methods. ##__VA_ARGS__ drops the comma when a method takes no arguments, as
// AVRoomIPRedirectInternal does.
#define AVAUTH_HOP(method, ...)                                                                              \
  if (!HVXBase::IsMainThread()) {                                                                            \
    HVXBase::GetUILoopProxy()->PostTask(                                                                     \
        HVX_FROM_HERE(aad::kSource), HVXBase::Bind(&AVRoomMultiImpl::method, HVXBase::Unretained(this), ##__VA_ARGS__)); \
    return;                                                                                                  \
  }

// Null without a context. A caller that gets a pointer releases it when done, as ChangeAuthority
// and RoomLogic_OnIpRedirect do.
IAVMultiAppLogic* AVRoomMultiImpl::AppLogic() const { return context_ ? context_->GetAppLogic() : nullptr; }

// Does nothing when no timer exists, so callers need no check of their own. Clearing the pointer
// keeps a second call from releasing the same timer again.
void AVRoomMultiImpl::StopRedirectTimer() {
  if (!redirect_timer_) return;
  redirect_timer_->Stop();
  redirect_timer_->Release();
  redirect_timer_ = nullptr;
}

// --- the state machine ---------------------------------------------------------------

bool AVRoomMultiImpl::SetChangeAuthorityState(uint32_t state) {
  // Moves a change of authority along one of two paths: NONE, REQUEST, COMPLETE when the server
  // grants it at once, or NONE, REQUEST, WAIT_REDIRECT_PUSH, REQUEST_REDIRECT_ROOM, REDIRECT,
  // COMPLETE when the room must move to other servers first. COMPLETE and FAIL run the
  // application's completion inside this call, so by the time it returns true the state is back at
  // NONE, or further on if the completion began another change.
  const char* fn = "SetChangeAuthorityState";
  const uint32_t current = change_authority_state_;
  AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState state[%d] currrent state[%d]", static_cast<int>(state),
             static_cast<int>(current));
  switch (state) {
    case CHANGE_AUTHORITY_STATE_NONE:
      // Accepted from every state, as this is the reset. It leaves the timer alone, which FAIL and
      // REQUEST_REDIRECT_ROOM stop themselves.
      change_authority_state_ = state;
      AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState CHANGE_AUTHORITY_STATE_NONE ok");
      return true;
    case CHANGE_AUTHORITY_STATE_REQUEST:
      // Only one change runs at a time; a second request is refused until the first has gone back
      // to NONE.
      if (current != CHANGE_AUTHORITY_STATE_NONE) break;
      change_authority_state_ = state;
      AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState CHANGE_AUTHORITY_STATE_REQUEST ok");
      return true;
    case CHANGE_AUTHORITY_STATE_WAIT_REDIRECT_PUSH:
      if (current == CHANGE_AUTHORITY_STATE_REQUEST) {
        // Lets go of a leftover timer before Create writes a new one into the same pointer.
        StopRedirectTimer();
        if (AVTimer::Create(redirect_timer_callback_, &redirect_timer_)) {
          redirect_timer_->Start(aad::kRedirectWaitMs, true);
        }
        change_authority_state_ = state;
      } else if (current != CHANGE_AUTHORITY_STATE_REQUEST_REDIRECT_ROOM) {
        // From state 3 the push came before the answer: nothing to wait for.
        break;
      }
      AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState CHANGE_AUTHORITY_STATE_WAIT_REDIRECT_PUSH ok");
      return true;
    case CHANGE_AUTHORITY_STATE_REQUEST_REDIRECT_ROOM:
      // REQUEST is allowed as well as WAIT_REDIRECT_PUSH because the push may overtake the
      // server's answer. In that order no timer was started and the stop below does nothing.
      if (current != CHANGE_AUTHORITY_STATE_REQUEST && current != CHANGE_AUTHORITY_STATE_WAIT_REDIRECT_PUSH) break;
      StopRedirectTimer();
      change_authority_state_ = state;
      AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState CHANGE_AUTHORITY_STATE_REQUEST_REDIRECT_ROOM ok");
      return true;
    case CHANGE_AUTHORITY_STATE_REDIRECT:
      if (current != CHANGE_AUTHORITY_STATE_REQUEST_REDIRECT_ROOM) break;
      change_authority_state_ = state;
      AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState CHANGE_AUTHORITY_STATE_REDIRECT ok");
      return true;
    case CHANGE_AUTHORITY_STATE_COMPLETE:
      // Neither of these states has the wait timer running: it starts on entering
      // WAIT_REDIRECT_PUSH and is stopped on leaving for REQUEST_REDIRECT_ROOM.
      if (current != CHANGE_AUTHORITY_STATE_REQUEST && current != CHANGE_AUTHORITY_STATE_REDIRECT) break;
      change_authority_state_ = state;
      AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState CHANGE_AUTHORITY_STATE_COMPLETE ok");
      ChangeAuthorityComplete(AV_OK);
      return true;
    case CHANGE_AUTHORITY_STATE_FAIL:
      // Covers the four states of a change under way. FAIL itself is never stored: the old state
      // stays in place, so ChangeAuthorityComplete sees that a change is still open and reports
      // it.
      if (current < CHANGE_AUTHORITY_STATE_REQUEST || current > CHANGE_AUTHORITY_STATE_REDIRECT) break;
      StopRedirectTimer();
      AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState CHANGE_AUTHORITY_STATE_FAIL ok");
      ChangeAuthorityComplete(AV_ERR_FAILED);
      return true;
    default:
      break;
  }
  // A refused request has altered nothing, since each break above comes before the state or the
  // timer is touched.
  AVAUTH_LOG(aad::kLogInfo, fn, "SetChangeAuthorityState failed");
  return false;
}

// Ends a change and reports its code at most once: the first call resets the state to NONE, and a
// further call stops at the test for NONE.
void AVRoomMultiImpl::ChangeAuthorityComplete(int32_t code) {
  AVAUTH_LOG(aad::kLogInfo, "ChangeAuthorityComplete", "ChangeAuthorityComplete ret_code[%d]", static_cast<int>(code));
  if (change_authority_state_ == CHANGE_AUTHORITY_STATE_NONE) return;
  SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_NONE);
  // The fields are emptied before the call because ChangeAuthority refuses while a completion is
  // stored; this way the completion may start the next change itself.
  ChangeCompletion completion = authority_completion_;
  void* user_data = authority_user_data_;
  authority_completion_ = nullptr;
  authority_user_data_ = nullptr;
  if (completion) completion(code, user_data);
}

// --- change of authority -----------------------------------------------------------

int32_t AVRoomMultiImpl::ChangeAuthority(uint64_t auth_bits, const std::string& auth_buffer,
                                         ChangeCompletion completion, void* user_data) {
  // A refusal is told by the return value alone. After AV_OK the outcome comes through the
  // completion, by way of the state machine.
  const char* fn = "ChangeAuthority";
  // The buffer is a credential: the log gets its length, never its bytes.
  AVAUTH_LOG(aad::kLogInfo, fn, "ChangeAuthority auth_buffer length = %u", static_cast<unsigned>(auth_buffer.size()));
  if (!IsEntered()) {
    AVAUTH_LOG(aad::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  // The stored completion is tested first, so a refusal on that ground leaves the state as it was.
  // The state test also holds off a second change when the first one passed a null completion.
  if (authority_completion_ || !SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_REQUEST)) return AV_ERR_FAILED;
  tag_bi_buf buffer;
  buffer.SetBuf(auth_buffer.data(), static_cast<uint32_t>(auth_buffer.size()));
  IAVMultiAppLogic* app_logic = AppLogic();
  const bool sent = app_logic && app_logic->ChangeAuthority(auth_bits, buffer, app_change_authority_callback_);
  if (app_logic) app_logic->Release();
  if (sent) {
    authority_completion_ = completion;
    authority_user_data_ = user_data;
    return AV_OK;
  }
  AVAUTH_LOG(aad::kLogInfo, fn, "ChangeAuthority failed");
  // Goes straight to NONE instead of FAIL, since the caller learns of the failure from the return
  // value and no completion has been stored.
  SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_NONE);
  return AV_ERR_FAILED;
}

// Turns the answer to the authority request into a state step. A failed send is tested first, so
// the server code counts only when the request got through.
void AVRoomMultiImpl::ChangeAuthorityCompelete(uint32_t send_result, uint32_t server_code) {
  const char* fn = "ChangeAuthorityCompelete";
  // The code arrives unsigned, so the cast restores negative answers: 4294967196 becomes -100,
  // which is kNeedRedirect.
  const auto code = static_cast<int32_t>(server_code);
  if (send_result != 0) {
    AVAUTH_LOG(aad::kLogInfo, fn, "Send info cmd 0xe0 failed");
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_FAIL);
  } else if (code == aad::kNeedRedirect) {
    AVAUTH_LOG(aad::kLogInfo, fn, "ChangeAuthority need IpRedirect");
    // If the push has already moved the state to REQUEST_REDIRECT_ROOM, this is accepted without a
    // change and starts no timer.
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_WAIT_REDIRECT_PUSH);
  } else if (code == 0) {
    AVAUTH_LOG(aad::kLogInfo, fn, "ChangeAuthority success");
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_COMPLETE);
  } else {
    AVAUTH_LOG(aad::kLogInfo, fn, "ChangeAuthority failed");
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_FAIL);
  }
}

// The redirect push did not come within 2000 ms, so the change ends with AV_ERR_FAILED. With no
// change open the request is refused and nothing is reported.
void AVRoomMultiImpl::OnChangeAuthorityRedirectTimerCallback() {
  AVAUTH_LOG(aad::kLogInfo, "OnChangeAuthorityRedirectTimerCallback",
             "IpRedirect OnChangeAuthorityRedirectTimerCallback");
  SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_FAIL);
}

// --- the IP redirect ------------------------------------------------------------------

void AVRoomMultiImpl::RoomLogic_OnIpRedirect(tag_bi_buf payload, uint32_t push_type, uint32_t reserved) {
  // The state is read and changed without a lock, so the push goes to the main thread before
  // anything looks at it.
  AVAUTH_HOP(RoomLogic_OnIpRedirect, payload, push_type, reserved)
  const char* fn = "RoomLogic_OnIpRedirect";
  AVAUTH_LOG(aad::kLogInfo, fn, "IpRedirect push");
  if (!session_) {
    AVAUTH_LOG(aad::kLogError, fn, "AV_ERR_ROOM_NOT_INITED.");
    return;
  }
  const uint32_t state = change_authority_state_;
  bool forward = false;
  if (push_type == aad::kPushByServer) {
    if (state == CHANGE_AUTHORITY_STATE_REQUEST || state == CHANGE_AUTHORITY_STATE_WAIT_REDIRECT_PUSH) {
      AVAUTH_LOG(aad::kLogInfo, fn, "IpRedirect conflict");
      // A redirect by the server wins over a change that has not begun its own. The change fails
      // first, which calls its completion and resets the state, and the server's redirect is then
      // followed.
      SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_FAIL);
      forward = true;
    } else if (state == CHANGE_AUTHORITY_STATE_REQUEST_REDIRECT_ROOM || state == CHANGE_AUTHORITY_STATE_REDIRECT) {
      // A redirect for the change is already running, and a second one on top of it is not
      // started.
      AVAUTH_LOG(aad::kLogInfo, fn, "igrone IpRedirect made by 3rd server");
    } else {
      // With no change under way the state stays NONE, which later tells RedirectCompelete that
      // nobody waits for a result.
      forward = true;
    }
  } else if (push_type == aad::kPushForAuthority) {
    if (state == CHANGE_AUTHORITY_STATE_REQUEST_REDIRECT_ROOM || state == CHANGE_AUTHORITY_STATE_REDIRECT) {
      AVAUTH_LOG(aad::kLogInfo, fn, "igrone invalid IpRedirect");
    } else {
      // Refused from state 0 (no change under way): the push is dropped.
      forward = SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_REQUEST_REDIRECT_ROOM);
    }
  } else {
    AVAUTH_LOG(aad::kLogInfo, fn, "igrone IpRedirect unknown");
  }
  if (!forward) return;
  IAVMultiAppLogic* app_logic = AppLogic();
  if (!app_logic) return;
  app_logic->ReEnterRoom(payload, app_enter_room_callback_);
  app_logic->Release();
}

// Takes the new key and server list into info_for_enter_room_ and starts the redirect with them.
// The FAIL steps here have no effect when the state is NONE, as in a redirect the server made by
// itself.
void AVRoomMultiImpl::RedirectCompelete(uint32_t result, tag_bi_buf* key, uint8_t count,
                                        AVMulti::App::tagRoomServerEntry* servers) {
  const char* fn = "RedirectCompelete";
  if (!session_) {
    AVAUTH_LOG(aad::kLogError, fn, "AV_ERR_ROOM_NOT_INITED.");
    return;
  }
  if (result != 0) {
    AVAUTH_LOG(aad::kLogError, fn, "ERROR. 0x01 enter_room failed");
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_FAIL);
    return;
  }
  std::vector<InfoForEnterRoom::ServerEntry>& list = info_for_enter_room_.int_server_list;
  // The list is a reference to the room's own record, so the previous servers go here and cannot
  // mix with the new ones.
  list.clear();
  // A null array counts as no servers whatever count says: count 3 with null gives n = 0, and the
  // empty list then ends in FAIL.
  const uint8_t n = servers ? count : 0;
  AVAUTH_LOG(aad::kLogInfo, fn, "int_server_count = %lu", static_cast<unsigned long>(n));
  for (uint8_t i = 0; i < n; ++i) {
    InfoForEnterRoom::ServerEntry entry;
    entry.ip = servers[i].dwIp;
    entry.port = servers[i].wPort;
    entry.is_tcp = servers[i].cIsTcp != 0;
    list.push_back(entry);
    AVAUTH_LOG(aad::kLogInfo, fn, "int_server_info_. i = %d, ip = %s, port = %d, is tcp = %d", i + 1,
               xp_inet_ntoa(entry.ip).c_str(), static_cast<int>(entry.port), entry.is_tcp ? 1 : 0);
  }
  // Copied by size rather than as a C string, so zero bytes inside the key survive.
  info_for_enter_room_.key = key && key->GetBuf()
                                 ? std::string(reinterpret_cast<const char*>(key->GetBuf()), key->GetSize())
                                 : std::string();
  if (list.empty()) {
    AVAUTH_LOG(aad::kLogError, fn, "ERROR. info_for_enter_room_.int_server_list.size() == 0.");
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_FAIL);
    return;
  }
  // In NONE the redirect goes ahead without a state step. Otherwise the state must be
  // REQUEST_REDIRECT_ROOM, and a refusal here also keeps the redirect from starting.
  if (change_authority_state_ == CHANGE_AUTHORITY_STATE_NONE ||
      SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_REDIRECT)) {
    AVRoomIPRedirectInternal();
  }
}

// Hands the stored servers and key to the session. It reads them from info_for_enter_room_ instead
// of taking arguments, so RedirectCompelete has to fill that record first.
void AVRoomMultiImpl::AVRoomIPRedirectInternal() {
  AVAUTH_HOP(AVRoomIPRedirectInternal)
  if (!session_) {
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_FAIL);
    return;
  }
  std::vector<tagAVGServerAddr> servers;
  for (const InfoForEnterRoom::ServerEntry& entry : info_for_enter_room_.int_server_list) {
    tagAVGServerAddr addr;
    addr.dwIP = entry.ip;
    addr.wPort = entry.port;
    addr.cTcp = entry.is_tcp ? 1 : 0;
    servers.push_back(addr);
  }
  tagAVGAbilityOption* ability = NewAbilityOption(true, "AVRoomIPRedirectInternal");
  const std::string& key = info_for_enter_room_.key;
  // The server array is a local vector, so the pointer passed here is good only until this method
  // returns.
  session_->RoomRedirect(static_cast<uint32_t>(room_info_.room_id), servers.empty() ? nullptr : servers.data(),
                         static_cast<uint32_t>(servers.size()), ability, reinterpret_cast<const uint8_t*>(key.data()),
                         static_cast<uint32_t>(key.size()));
  ability->Release();
}

// The end of a redirect: error alone decides between COMPLETE and FAIL, while status is only
// logged.
void AVRoomMultiImpl::RoomLogic_OnIpRedirectStatus(uint32_t error, uint32_t status) {
  AVAUTH_HOP(RoomLogic_OnIpRedirectStatus, error, status)
  const char* fn = "RoomLogic_OnIpRedirectStatus";
  AVAUTH_LOG(aad::kLogInfo, fn, "IpRedirect Status err[%d] status[%d]", static_cast<int>(error),
             static_cast<int>(status));
  if (!session_) {
    AVAUTH_LOG(aad::kLogError, fn, "AV_ERR_ROOM_NOT_INITED.");
    return;
  }
  // A redirect the server made needs no completion.
  if (change_authority_state_ == CHANGE_AUTHORITY_STATE_NONE) return;
  if (error != 0) {
    AVAUTH_LOG(aad::kLogInfo, fn, "ChangeAuthority IpRedirect failed");
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_FAIL);
  } else {
    AVAUTH_LOG(aad::kLogInfo, fn, "ChangeAuthority IpRedirect success");
    SetChangeAuthorityState(CHANGE_AUTHORITY_STATE_COMPLETE);
  }
}

// --- control role ---------------------------------------------------------------------

int32_t AVRoomMultiImpl::ChangeAVControlRole(const std::string& role, ChangeCompletion completion,
                                             void* user_data) {
  const char* fn = "ChangeAVControlRole";
  AVAUTH_LOG(aad::kLogInfo, fn, "av_control_role %s", role.c_str());
  // A missing context is reported with the same code as a call from the wrong thread.
  if (!context_ || !HVXBase::IsMainThread()) {
    AVAUTH_LOG(aad::kLogError, fn,
               "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
               static_cast<unsigned long long>(xpthread_selfid()),
               static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
    return AV_ERR_NOT_IN_MAIN_THREAD;
  }
  if (context_->GetContextState() != CONTEXT_STATE_STARTED || context_->GetRoomState() != ROOM_STATE_ENTERED) {
    AVAUTH_LOG(aad::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  // A stored completion marks a role change as pending, and a second one is refused before the
  // role is touched.
  if (role_completion_) return AV_ERR_FAILED;
  // Stored before the request goes out, so that an answer arriving before ChangeAVAbility returns
  // would still find it.
  role_completion_ = completion;
  role_user_data_ = user_data;
  context_->SetAVControlRole(role);
  room_info_.av_control_role = role;
  tagAVGAbilityOption* ability = NewAbilityOption(false, fn);
  ICoreRoomLogic* room_logic = nullptr;
  bool accepted = false;
  if (session_ && session_->GetRoomLogic(&room_logic) && room_logic) {
    accepted = room_logic->ChangeAVAbility(ability, av_ability_callback_);
    room_logic->Release();
  }
  ability->Release();
  if (accepted) return AV_OK;
  // Without this the refused request would look pending and block later role changes. The caller
  // has the return value, so the completion is not called.
  role_completion_ = nullptr;
  role_user_data_ = nullptr;
  return AV_ERR_FAILED;
}

// Takes the code out of the reply before any change of thread, so the posted task carries plain
// values and never the reply pointer.
void AVRoomMultiImpl::OnChangeAVControlRoleComplete(int32_t result, tagCsCmdDataReply* reply) {
  OnChangeAVControlRoleCompleteInternal(result, reply != nullptr, reply ? reply->nResult : 0);
}

void AVRoomMultiImpl::OnChangeAVControlRoleCompleteInternal(int32_t result, bool has_reply, uint32_t reply_code) {
  AVAUTH_HOP(OnChangeAVControlRoleCompleteInternal, result, has_reply, reply_code)
  const char* fn = "OnChangeAVControlRoleComplete";
  AVAUTH_LOG(aad::kLogInfo, fn, "******OnChangeAVControlRoleComplete. eResult = %d.", static_cast<int>(result));
  int32_t code = AV_OK;
  // A missing reply and a reply with code 0 count alike: neither brings a server code to convert.
  const bool server_code = has_reply && reply_code != 0;
  if (result == aad::kCallbackOk) {
    if (server_code) {
      AVAUTH_LOG(aad::kLogError, fn, "OnChangeAVControlRoleComplete: ERROR! eResult = %d, nRetCode = %d",
                 static_cast<int>(result), static_cast<int>(reply_code));
      // The cast brings back the sign that the converter's table expects: 4294967291 becomes -5
      // and yields AV_ERR_SERVER_10002. A positive code such as 7 is outside the table and yields
      // AV_ERR_SERVER_FAILED.
      code = CAVResultConverter::GetInstance()->ConvertRoomCommandResult(static_cast<int32_t>(reply_code));
    }
  } else if (result == aad::kCallbackFail) {
    AVAUTH_LOG(aad::kLogError, fn, "OnChangeAVControlRoleComplete: ERROR! EAVGCALLBACK_FAIL.");
    if (server_code) {
      AVAUTH_LOG(aad::kLogError, fn, "OnChangeAVControlRoleComplete: ERROR! eResult = %d, nRetCode = %d",
                 static_cast<int>(result), static_cast<int>(reply_code));
      code = CAVResultConverter::GetInstance()->ConvertRoomCommandResult(static_cast<int32_t>(reply_code));
    } else {
      code = AV_ERR_SERVER_FAILED;
    }
  } else {
    AVAUTH_LOG(aad::kLogError, fn, "OnChangeAVControlRoleComplete: ERROR! AV_ERR_TIMEOUT.");
    code = AV_ERR_TIMEOUT;
  }
  // Emptied before the call so that the completion can start another role change at once.
  ChangeCompletion completion = role_completion_;
  void* user_data = role_user_data_;
  role_completion_ = nullptr;
  role_user_data_ = nullptr;
  if (completion) completion(code, user_data);
}

// --- AV state ---------------------------------------------------------------------------

namespace avauthority_detail {
// AV state changes the room logic took and has not answered yet: the room
// logic refuses a second change while one is pending, so the devices'
// callers (and their tests) wait for this to fall back.
std::atomic<uint32_t> g_av_state_pending{0};
}  // namespace avauthority_detail

// The count is for the whole process, not for one room, because the counter is a namespace
// variable.
uint32_t AVRoomMultiImpl::PendingAVStateChanges() { return avauthority_detail::g_av_state_pending.load(); }

int32_t AVRoomMultiImpl::ChangeAVState(int32_t av_state) {
  const char* fn = "ChangeAVState";
  // Stamps the moment video is asked for; the matching stamp, 703, follows when the change is
  // confirmed.
  if (av_state == static_cast<int32_t>(aad::kAVStateVideoOn)) AVTimePathStamp(kAVTimePathSendFirstCameraVideoPkg, 701);
  AVAUTH_LOG(aad::kLogInfo, fn, "ChangeAVState. av_state = %d.", static_cast<int>(av_state));
  if (!IsEntered()) {
    AVAUTH_LOG(aad::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  ICoreRoomLogic* room_logic = nullptr;
  if (!session_->GetRoomLogic(&room_logic) || !room_logic) return AV_ERR_FAILED;
  const bool accepted = room_logic->ChangeAVState(static_cast<uint32_t>(av_state), av_state_callback_);
  // A refused change is not counted; the answer to an accepted one takes the count down again in
  // OnChangeAVStateCallbackInternal.
  if (accepted) avauthority_detail::g_av_state_pending.fetch_add(1);
  room_logic->Release();
  return accepted ? AV_OK : AV_ERR_FAILED;
}

// Calls no completion: the outcome reaches only the log, the time stamps and the quality record.
void AVRoomMultiImpl::OnChangeAVStateCallbackInternal(int32_t result, Cs0x25_0x26::tagDataReply* reply,
                                                      uint32_t requested, uint32_t answered) {
  const char* fn = "OnChangeAVStateCallbackInternal";
  // Done ahead of the room check, so an answer that comes after leaving still lowers the count.
  // The loop stops at 0, where a plain subtraction would wrap to 4294967295; a failed exchange
  // reloads pending, and the test runs again on the fresh value.
  uint32_t pending = avauthority_detail::g_av_state_pending.load();
  while (pending > 0 && !avauthority_detail::g_av_state_pending.compare_exchange_weak(pending, pending - 1)) {
  }
  if (!IsEntered()) {
    AVAUTH_LOG(aad::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return;
  }
  // A null reply reads as code 0, so with an OK result it counts as success.
  const uint32_t reply_code = reply ? reply->nResult : 0;
  if (result == aad::kCallbackOk && reply_code != 0) {
    AVAUTH_LOG(aad::kLogError, fn,
               "OnChangeAVStateCallback.ERROR. result = %d, retCode = %d, request av state = %d, respone av state = "
               "%d.",
               static_cast<int>(result), static_cast<int>(reply_code), static_cast<int>(requested),
               static_cast<int>(answered));
  } else if (result == aad::kCallbackOk) {
    if (requested == aad::kAVStateVideoOn) AVTimePathStamp(kAVTimePathSendFirstCameraVideoPkg, 703);
    AVAUTH_LOG(aad::kLogInfo, fn,
               "OnChangeAVStateCallback.OK. result = %d, retCode = %d, request av state = %d, respone av state = %d.",
               static_cast<int>(result), static_cast<int>(reply_code), static_cast<int>(requested),
               static_cast<int>(answered));
    // The mark follows the room's own state, not the requested or answered one. State 3 stores
    // 10700 and state 1 stores 10600; any other state leaves the earlier mark in place.
    const uint32_t state = GetAVState();
    tagAVGRoomEntryFields& entry = AVGQualityStatistics::GetInstance()->EntryFields();
    if (state == aad::kAVStateVideoOn) entry.dwAVMark = aad::kAVMarkVideoOn;
    if (state == aad::kAVStateVideoOff) entry.dwAVMark = aad::kAVMarkVideoOff;
  } else if (result == aad::kCallbackFail) {
    AVAUTH_LOG(aad::kLogError, fn, "OnChangeAVStateCallback: ERROR! EAVGCALLBACK_FAIL.");
    if (reply_code != 0) {
      AVAUTH_LOG(aad::kLogError, fn,
                 "OnChangeAVStateCallback: ERROR! relation_id = %u, eResult = %d, nRetCode = %d, strRetMsg = %s",
                 static_cast<unsigned>(room_info_.relation_id), static_cast<int>(result),
                 static_cast<int>(reply_code), aad::ReplyText(reply).c_str());
    }
  } else {
    AVAUTH_LOG(aad::kLogError, fn, "OnChangeAVStateCallback: ERROR! AV_ERR_TIMEOUT.");
  }
}

// Outside a room this only logs the error and still returns the last value held.
uint32_t AVRoomMultiImpl::GetAVState() {
  if (!IsEntered()) AVAUTH_LOG(aad::kLogError, "GetAVState", "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  return av_state_;
}

#undef AVAUTH_HOP
#undef AVAUTH_LOG

}  // namespace corvane::av
