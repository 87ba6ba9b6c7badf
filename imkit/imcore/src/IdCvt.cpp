#include "imkit/imcore/src/IdCvt.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "imkit/imcore/src/Closure.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imsvc_im_open_common.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"

namespace imcore {

namespace u2t = corvane::im::im_service::im_open::userid_to_tinyid;
namespace t2u = corvane::im::im_service::im_open::tinyid_to_userid;
using corvane::im::im_service::im_open::common::ZELUserId;

ZELUser ZELUserFromUserId(const ZELUserId& id) {
  ZELUser user;
  user.account_type = id.bytes_uidtype();
  user.app_id_at_3rd = Uint64ToString(id.uint32_userappid());
  user.identifier = id.bytes_userid();
  user.tinyid = id.uint64_tinyid();
  user.tinyid_str = Uint64ToString(user.tinyid);
  return user;
}

void FillUserId(const ZELUser& user, ZELUserId* id) {
  id->set_bytes_uidtype(user.account_type);
  // Leading digits only; no digits read as 0.
  const uint64_t appId = std::strtoull(user.app_id_at_3rd.c_str(), nullptr, 10);
  const bool digits = !user.app_id_at_3rd.empty() && user.app_id_at_3rd[0] >= '0' &&
                      user.app_id_at_3rd[0] <= '9';
  id->set_uint32_userappid(digits ? static_cast<uint32_t>(appId & 0xffffffffu) : 0);
  id->set_bytes_userappid(user.app_id_at_3rd);
  id->set_bytes_userid(user.identifier);
}

size_t IdCvt::KeyHash::operator()(const ZELUser& user) const {
  return std::hash<std::string>()(user.ToString());
}

bool IdCvt::KeyEqual::operator()(const ZELUser& a, const ZELUser& b) const {
  return a.account_type == b.account_type && a.identifier == b.identifier &&
         a.app_id_at_3rd == b.app_id_at_3rd;
}

IdCvt::IdCvt(std::string owner) : owner_(std::move(owner)) {
  user_to_tinyid_.max_load_factor(1.0f);
  tinyid_to_user_.max_load_factor(1.0f);
}

void IdCvt::Put(const ZELUser& user, uint64_t tinyid) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    user_to_tinyid_.emplace(user, tinyid);
    tinyid_to_user_.emplace(tinyid, user);
  } catch (const std::system_error& e) {
    IMCORE_LOGE("Exception: code=%d message:%s", e.code().value(), e.what());
  }
}

namespace {

ZELUser WithTinyId(ZELUser user, uint64_t tinyid) {
  user.tinyid = tinyid;
  user.tinyid_str = Uint64ToString(tinyid);
  return user;
}

}  // namespace

void IdCvt::localUserIdToTinyId(std::vector<ZELUser>& users, std::vector<ZELUser>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ZELUser> rest;
  for (ZELUser& user : users) {
    auto it = user_to_tinyid_.find(user);
    if (it == user_to_tinyid_.end()) {
      rest.push_back(std::move(user));
      continue;
    }
    out.push_back(WithTinyId(it->first, it->second));
    IMCORE_LOGE("UserIdToTinyId local add %s", out.back().ToKey().c_str());
  }
  users.swap(rest);
}

void IdCvt::localTinyIdToUserId(std::vector<uint64_t>& tinyids, std::vector<ZELUser>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint64_t> rest;
  for (uint64_t tinyid : tinyids) {
    if (tinyid == kTinyIdNone || tinyid == kTinyIdReserved) continue;
    auto it = tinyid_to_user_.find(tinyid);
    if (it == tinyid_to_user_.end()) {
      rest.push_back(tinyid);
      continue;
    }
    out.push_back(WithTinyId(it->second, tinyid));
  }
  tinyids.swap(rest);
}

std::set<std::string> IdCvt::localUserIdSetToTinyIds(const std::set<std::string>& identifiers,
                                                     std::map<std::string, uint64_t>& out) {
  const ZELUser self = *IMCoreCtx::GetInstance().GetUserImp(owner_)->GetSelfUser();
  std::set<std::string> unknown;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& identifier : identifiers) {
    ZELUser key;
    key.account_type = self.account_type;
    key.app_id_at_3rd = self.app_id_at_3rd;
    key.identifier = identifier;
    auto it = user_to_tinyid_.find(key);
    if (it != user_to_tinyid_.end()) {
      out[identifier] = it->second;
    } else {
      unknown.insert(identifier);
    }
  }
  return unknown;
}

std::set<uint64_t> IdCvt::localTinyIdSetToUserIds(const std::set<uint64_t>& tinyids,
                                                  std::map<uint64_t, std::string>& out) {
  std::set<uint64_t> unknown;
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint64_t tinyid : tinyids) {
    auto it = tinyid_to_user_.find(tinyid);
    if (it != tinyid_to_user_.end()) {
      out[tinyid] = it->second.identifier;
    } else {
      unknown.insert(tinyid);
    }
  }
  return unknown;
}

namespace {

// Sends one conversion request for the owner. The reply handlers run only
// while the owner's user object still exists: a reply that arrives after
// the sign-out calls neither callback.
void SendConversion(const std::string& owner, const char* command, const std::string& body,
                    std::function<void(UserImp&, const std::string&)> onReply,
                    IdCvt::ErrorFn error) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(owner);
  std::weak_ptr<UserImp> weak = user;
  auto* closure = new Closure<EnvRequestClosure>(
      [weak, onReply = std::move(onReply)](const std::string& reply) {
        if (std::shared_ptr<UserImp> alive = weak.lock()) onReply(*alive, reply);
      },
      [weak, error](int code, const std::string& text) {
        if (!weak.expired() && error) error(code, text);
      });
  user->SSORequest(command, body, closure, 0);
}

}  // namespace

void IdCvt::UserIdToTinyId(std::vector<ZELUser>& users, UsersFn success, ErrorFn error) {
  std::vector<ZELUser> found;
  if (!users.empty()) localUserIdToTinyId(users, found);
  if (users.empty()) {
    if (success) success(found);
    return;
  }
  IMCORE_LOGE("UserIdToTinyId do remote query");
  u2t::ReqBody request;
  request.mutable_msg_sdk_data()->set_uint32_sdk_appid(
      IMCoreCtx::GetInstance().GetUserImp(owner_)->sdk_app_id());
  for (const ZELUser& user : users) FillUserId(user, request.add_rpt_msg_user_id());
  std::string body;
  if (!request.SerializeToString(&body)) {
    IMCORE_LOGE("UserIdToTinyId SerializeToString failed");
    if (error) error(kErrParse, kTextParseRespFailed);
    return;
  }
  SendConversion(
      owner_, kCmdUserIdToTinyId, body,
      [found = std::move(found), success, error](UserImp& user, const std::string& reply) mutable {
        u2t::RspBody response;
        if (!response.ParseFromString(reply)) {
          IMCORE_LOGE("UserIdToTinyId ParseFromString failed");
          if (error) error(kErrParse, kTextParseRespFailed);
          return;
        }
        for (const ZELUserId& id : response.rpt_msg_user_id()) {
          if (id.uint64_tinyid() < kMinValidTinyId) {
            IMCORE_LOGW("tinyidConvert failed: identifier=%s", id.bytes_userid().c_str());
            continue;
          }
          ZELUser record = ZELUserFromUserId(id);
          user.GetIdCvt()->Put(record, record.tinyid);
          found.push_back(std::move(record));
        }
        if (success) success(found);
      },
      error);
}

void IdCvt::TinyIdToUserId(std::vector<uint64_t>& tinyids, UsersFn success, ErrorFn error) {
  std::vector<ZELUser> found;
  if (!tinyids.empty()) localTinyIdToUserId(tinyids, found);
  if (tinyids.empty()) {
    if (success) success(found);
    return;
  }
  t2u::ReqBody request;
  for (uint64_t tinyid : tinyids) {
    if (tinyid != kTinyIdNone) request.add_rpt_uint64_tiny_id(tinyid);
  }
  std::string body;
  if (!request.SerializeToString(&body)) {
    IMCORE_LOGE("TinyIdToUserId SerializeToString failed");
    if (error) error(kErrParse, kTextParseRespFailed);
    return;
  }
  SendConversion(
      owner_, kCmdTinyIdToUserId, body,
      [found = std::move(found), success, error](UserImp& user, const std::string& reply) mutable {
        t2u::RspBody response;
        if (!response.ParseFromString(reply)) {
          IMCORE_LOGE("TinyIdToUserId ParseFromString failed");
          if (error) error(kErrParse, kTextParseRespFailed);
          return;
        }
        for (const ZELUserId& id : response.rpt_msg_user_id()) {
          ZELUser record = ZELUserFromUserId(id);
          user.GetIdCvt()->Put(record, record.tinyid);
          IMCORE_LOGD("TinyIdToUserId add %s", record.ToString().c_str());
          found.push_back(std::move(record));
        }
        if (success) success(found);
      },
      error);
}

}  // namespace imcore
