// The request frame of the friendship manager's relation commands, shared
// by its operation files: send a body as an SSO command and check the reply
// (parse, optional dump, the "OK" status of fields 1000 to 1003), answer a
// callback, serialise, the signed-in user's tiny id and conversion records,
// and one reply tag into a profile.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <google/protobuf/message_lite.h>
#include <google/protobuf/repeated_field.h>

#include "imkit/imcore/src/Closure.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/ErrorConverter.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/ZELUser.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/pbgen/commands/RelationReply.h"

namespace imcore::friendship_frame {

inline constexpr const char* kTextBadCustomKey =
    "custom key must start with Tag_Profile_Custom_ or Tag_SNS_Custom_";

inline bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

using ErrorFn = std::function<void(int, const std::string&)>;

// The handlers of one relation request.
template <class Rsp>
struct Handlers {
  std::function<void(Rsp&)> ok;                                  // the reply's status is "OK"
  ErrorFn fail;                                                  // the reply does not parse
  std::function<void(uint32_t, const std::string&)> serverFail;  // status not "OK"
  ErrorFn transportFail;                                         // no reply
};

// Sends the body with the user's SSO request; the reply checks run in a
// fixed order: parse, optional dump, status.
template <class Rsp>
void Send(const std::string& identifier, const std::string& command, const std::string& body,
          bool dumpReply, Handlers<Rsp> handlers) {
  auto onReply = [command, dumpReply, ok = handlers.ok, fail = handlers.fail,
                  serverFail = handlers.serverFail](const std::string& bytes) {
    IMCORE_LOGI("ApiCall(%s) done.", command.c_str());
    Rsp rsp;
    if (!rsp.ParseFromString(bytes)) {
      IMCORE_LOGI("ApiCall(%s) resp decode failed.", command.c_str());
      fail(kErrParse, kTextParseRespFailed);
      return;
    }
    if (dumpReply) {
      IMCORE_LOGD("cmd: %s|rsp: %s", command.c_str(), BytesToHexString(bytes).c_str());
    }
    const RelationReply reply = CheckRelationTrailer(rsp, TrailerTextForCommand(command));
    if (!reply.ok) {
      IMCORE_LOGI("ApiCall(%s) resp fail code:%llu info:%s display:%s", command.c_str(),
                  static_cast<unsigned long long>(reply.errorCode), reply.errorInfo.c_str(),
                  reply.errorDisplay.c_str());
      serverFail(reply.result.code, reply.result.text);
      return;
    }
    ok(rsp);
  };
  auto onError = [command, transportFail = handlers.transportFail](int code,
                                                                   const std::string& text) {
    IMCORE_LOGI("ApiCall(%s) resp fail err:%s", command.c_str(), text.c_str());
    transportFail(code, text);
  };
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  user->SSORequest(command, body, new Closure<EnvRequestClosure>(onReply, onError), 0);
}

// The handlers that answer one callback: failures go to its OnError,
// server failures through the error converter.
template <class Rsp, class Callback>
Handlers<Rsp> AnswerTo(const std::string& command, Callback* cb, std::function<void(Rsp&)> ok) {
  Handlers<Rsp> handlers;
  handlers.ok = std::move(ok);
  handlers.fail = [cb](int code, const std::string& text) { cb->OnError(code, text); };
  handlers.serverFail = [command, cb](uint32_t code, const std::string& text) {
    FriendshipManager::ReportServerError(command, code, text, cb);
  };
  handlers.transportFail = handlers.fail;
  return handlers;
}

// Serialises a request body; a body that does not serialise answers the
// callback, so that an accepted request still answers once.
template <class Callback>
bool Serialise(const google::protobuf::MessageLite& req, const char* what, Callback* cb,
               std::string* body) {
  if (req.SerializeToString(body)) return true;
  IMCORE_LOGI("%s SerializeToString failed", what);
  if (cb != nullptr) cb->OnError(kErrSerializeReq, kTextSerializeReqFailed);
  return false;
}

inline ZELUser AccountOf(const ZELUser* self, const std::string& identifier) {
  ZELUser user;
  if (self != nullptr) {
    user.account_type = self->account_type;
    user.app_id_at_3rd = self->app_id_at_3rd;
  }
  user.identifier = identifier;
  return user;
}

using ResolvedFn = std::function<void(const std::vector<ZELUser>&)>;

// Converts the identifiers (in order) of the signed-in user's accounts;
// a failure is logged with `what` and goes to the callback unchanged.
inline void Convert(const std::string& owner, const std::vector<std::string>& identifiers,
                    const char* what, IFriendshipActionCallback* cb, ResolvedFn resolved) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(owner);
  std::vector<ZELUser> accounts;
  for (const std::string& id : identifiers) {
    accounts.push_back(AccountOf(user->GetSelfUser(), id));
  }
  const std::string failure = std::string(what) + " UserIdToTinyId failed:%d";
  user->GetIdCvt()->UserIdToTinyId(
      accounts, std::move(resolved), [cb, failure](int code, const std::string& text) {
        IMCORE_LOGI(failure.c_str(), code);
        cb->OnError(code, text);
      });
}

inline uint64_t OwnTinyId(const std::string& identifier) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  const ZELUser* self = user->GetSelfUser();
  return self == nullptr ? 0 : self->tinyid;
}

template <class Callback>
bool ReportTo(const std::string& command, uint32_t code, const std::string& text, Callback* cb) {
  int converted = static_cast<int>(code);
  std::string convertedText = text;
  ErrorConverter::GetInstance().Convert(command, converted, convertedText);
  if (cb != nullptr) cb->OnError(converted, convertedText);
  return true;
}

// One reply tag into a profile. `values` is the value list of a friend
// read's item (null for a user read).
inline void ApplyTag(FriendProfile& profile, const std::string& tag, const std::string& value,
                     const google::protobuf::RepeatedPtrField<std::string>* values,
                     bool friendRead) {
  if (tag == kTagProfileNick) {
    profile.nickname = value;
  } else if (tag == kTagSnsRemark) {
    profile.remark = value;
  } else if (tag == kTagProfileAllowType) {
    profile.allowType = value;
  } else if (tag == kTagProfileImage) {
    profile.faceURL = value;
  } else if (IsProfileCustomTag(tag) || (friendRead && IsSNSCustomTag(tag))) {
    profile.customInfo.emplace(tag, value);  // a repeated custom tag keeps its first value
  } else if (tag == kTagProfileSelfSignature) {
    profile.selfSignature = value;
  } else if (friendRead && tag == kTagSnsGroup && values != nullptr) {
    profile.friendGroups.insert(profile.friendGroups.end(), values->begin(), values->end());
  } else {
    IMCORE_LOGI("unkown tag: %s", tag.c_str());
  }
}

template <class Rsp>
void LogInvalidTinyIds(const std::string& command, const Rsp& rsp) {
  for (uint64_t tinyid : rsp.rpt_uint64_invalid_tinyid()) {
    IMCORE_LOGI("ApiCall(%s) tinyid invalid: %llu.", command.c_str(),
                static_cast<unsigned long long>(tinyid));
  }
}

// The custom-tag check that precedes every query; on a refusal the
// failure runs inside the call and the request ends there.
template <typename Callback, typename Tags>
bool RefusedTags(const Tags& tags, Callback* cb) {
  for (const auto& entry : tags) {
    const std::string& tag = [&]() -> const std::string& {
      if constexpr (std::is_same_v<typename Tags::value_type, std::string>) {
        return entry;
      } else {
        return entry.first;
      }
    }();
    if (IsProfileCustomTag(tag) || IsSNSCustomTag(tag)) continue;
    IMCORE_LOGE("%s: %s", kTextBadCustomKey, tag.c_str());
    if (cb != nullptr) cb->OnError(kErrInvalidParameters, kTextBadCustomKey);
    return true;
  }
  return false;
}

}  // namespace imcore::friendship_frame
