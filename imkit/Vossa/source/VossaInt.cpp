/*
 * Builds framed requests for the IM service and turns the replies into records for the caller's
 * blocks. Conversions, relayed commands and sharp messages serialise a protobuf message, send it
 * through ZELInnerRequest and parse the answer with readReply; request does the same with raw
 * bytes. Sharp replies go to a stored listener instead of the caller, and pushes arrive separately
 * through doIMPush. The time-out and the listeners are shared by all callers, so they should be
 * set before the traffic that relies on them.
 */
#include "imkit/Vossa/source/VossaInt.h"

#include <arpa/inet.h>

#include <cstring>

#include "changed_im_msg_general.pb.h"
#include "changed_im_msg_sharp.pb.h"
#include "changed_im_open_relay.pb.h"
#include "changed_tinyid_to_userid.pb.h"
#include "changed_userid_to_tinyid.pb.h"
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELFennixWapper.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"

using namespace vossabridge;

namespace {

namespace u2t = changed::im::im_service::im_open::userid_to_tinyid;
namespace t2u = changed::im::im_service::im_open::tinyid_to_userid;
namespace relay = changed::im::im_service::im_open::relay;
namespace general = changed::im::im_service::general;
namespace sharp = changed::im::im_service::sharp;
using changed::im::im_service::im_open::common::ZELUserId;

// The failure path every request shares: logged, then the code and text
// handed on unchanged.
OMFailBlock loggedFailure(const std::string& cmd, OMFailBlock fail) {
  // The command and the block are held by value, because the failure may arrive long after the
  // sending function has returned. An unset block still leaves the log line.
  return [cmd, fail = std::move(fail)](int32_t code, const std::string& err) {
    VOSSA_LOGI("Response %s Failed: code=%d, err=%s", cmd.c_str(), code, err.c_str());
    if (fail) fail(code, err);
  };
}

// The same for the protobuf requests, as a failure record.
OMFailBlock failureTo(const std::string& cmd, OMErrBlock errBlock) {
  // Adapts the two-argument failure to the single record an OMErrBlock takes, so protobuf and raw
  // requests share one logging path.
  return loggedFailure(cmd, [errBlock = std::move(errBlock)](int32_t code, const std::string& err) {
    if (errBlock) errBlock(omErrResp(code, err));
  });
}

// Parses the reply behind its prefix and reads its error record; false with
// the failure already reported.
template <class Reply>
bool readReply(const std::string& cmd, const std::string& data, Reply& reply,
               const OMErrBlock& errBlock) {
  VOSSA_LOGI("Response %s Succ", cmd.c_str());
  // A reply whose length prefix cannot be removed has no body and becomes a parse failure.
  // Otherwise readCmdResult fills the reply and yields the service's own code and text, so callers
  // must use the reply only when this function returns true.
  const auto body = imcore::unframeSsoBody(data);
  const imcore::CmdResult result =
      body ? imcore::readCmdResult(*body, reply, kTextParse)
           : imcore::CmdResult{imcore::kCmdReplyParseFailed, kTextParse};
  if (result.ok()) return true;
  if (errBlock) errBlock(omErrResp(static_cast<int32_t>(result.code), result.text));
  return false;
}

// Copies the reply's entries one by one in their order, without dropping duplicates. An empty
// reply gives an empty list, which still counts as success.
template <class Reply>
OMUserIdResp userList(const Reply& reply, const char* cmd) {
  VOSSA_LOGI("recv %s Succ, %u", cmd, static_cast<unsigned>(reply.rpt_msg_user_id_size()));
  OMUserIdResp resp;
  for (const ZELUserId& id : reply.rpt_msg_user_id()) {
    IMUserId u;
    u.uidtype = id.bytes_uidtype();
    u.userappid = id.uint32_userappid();
    u.userid = id.bytes_userid();
    u.tinyid = id.uint64_tinyid();
    u.uin = id.uint64_uin();
    VOSSA_LOGI("%s: uintype=%s, userappid=%u, userid=%s, tinyid=%llu, uin=%llu", cmd,
               u.uidtype.c_str(), u.userappid, u.userid.c_str(),
               static_cast<unsigned long long>(u.tinyid), static_cast<unsigned long long>(u.uin));
    resp.userList.push_back(std::move(u));
  }
  return resp;
}

// A tiny id from a list element of any integer kind; nothing otherwise.
std::optional<uint64_t> integerOf(const std::any& v) {
  // any_cast matches the exact stored type and does not convert, so each integer type needs its
  // own test. The long long forms matter where the 64-bit aliases are plain long. Negative values
  // wrap: an int32_t of -1 becomes 18446744073709551615.
  if (const auto* p = std::any_cast<uint64_t>(&v)) return *p;
  if (const auto* p = std::any_cast<int64_t>(&v)) return static_cast<uint64_t>(*p);
  if (const auto* p = std::any_cast<unsigned long long>(&v)) return *p;
  if (const auto* p = std::any_cast<long long>(&v)) return static_cast<uint64_t>(*p);
  if (const auto* p = std::any_cast<uint32_t>(&v)) return *p;
  if (const auto* p = std::any_cast<int32_t>(&v)) return static_cast<uint64_t>(*p);
  return std::nullopt;
}

// Sends one of the two conversions and reads its reply into user records.
template <class Reply, class Request>
int32_t sendConversion(const char* command, const Request& req, int32_t timeout,
                       OMUserIdSucc okBlock, OMErrBlock errBlock) {
  auto payload = imcore::frameSsoMessage(req);
  // Nothing has been sent at this point, so neither block will run and the return value is the
  // caller's only signal.
  if (!payload) return -1;
  const std::string cmd = command;
  ZELInnerRequest::request(
      cmd, *payload, timeout,
      [cmd, okBlock, errBlock](const std::string& data) {
        Reply reply;
        // readReply has already told errBlock about a bad reply; going on would report success as
        // well.
        if (!readReply(cmd, data, reply, errBlock)) return;
        OMUserIdResp resp = userList(reply, cmd.c_str());
        if (okBlock) okBlock(resp);
      },
      failureTo(cmd, errBlock));
  return 0;
}

// Needs at least 4 bytes, which the caller checks first. The copy avoids an unaligned read, and
// ntohl turns network order into host order: bytes 00 00 00 0C give 12.
uint32_t bigEndian32(const std::string& data) {
  uint32_t n = 0;
  std::memcpy(&n, data.data(), 4);
  return ntohl(n);
}

}  // namespace

VossaInt& VossaInt::sharedInstance() {
  // Never deleted, which lets reply handlers hold a plain pointer to it.
  static VossaInt* instance = new VossaInt();
  return *instance;
}

uint64_t VossaInt::getTinyId() const {
  // Reads the current user on each call, so a request built after a change of user carries the new
  // id.
  const auto& user = ZELManager::sharedInstance().getCurrentUser();
  return user ? user->tinyId : 0;
}

uint32_t VossaInt::getSdkAppId() const {
  const auto& user = ZELManager::sharedInstance().getCurrentUser();
  return user ? static_cast<uint32_t>(user->sdkAppId) : 0;
}

void VossaInt::resetForTesting() {
  reqtimeout_ = 0;
  {
    std::lock_guard<std::mutex> lock(pushMutex_);
    pushSucc_ = nullptr;
    pushErr_ = nullptr;
  }
  rspSucc_ = nullptr;
  rspErr_ = nullptr;
  // Taken only after the push lock's block has ended, so the two mutexes are not held together.
  std::lock_guard<std::mutex> lock(resendMutex_);
  resending_.clear();
}

int32_t VossaInt::userIdToTinyId(const OMAnyList& users, OMUserIdSucc okBlock,
                                 OMErrBlock errBlock) {
  VOSSA_LOGI("Array Size: %d", static_cast<int>(users.size()));
  u2t::ReqBody req;
  for (const std::any& element : users) {
    const auto* user = std::any_cast<IMUserId>(&element);
    // Elements of another type are skipped without an error, so the request may hold fewer users
    // than the list, or none, and is still sent.
    if (user == nullptr) continue;
    ZELUserId* id = req.add_rpt_msg_user_id();
    id->set_bytes_uidtype(user->uidtype);
    id->set_uint32_userappid(user->userappid);
    id->set_bytes_userid(user->userid);
  }
  return sendConversion<u2t::RspBody>(kCmdUserIdToTinyId, req, reqtimeout_, std::move(okBlock),
                                     std::move(errBlock));
}

int32_t VossaInt::tinyIdToUserId(const OMAnyList& tinyIds, OMUserIdSucc okBlock,
                                 OMErrBlock errBlock) {
  VOSSA_LOGI("Array Size: %u", static_cast<unsigned>(tinyIds.size()));
  t2u::ReqBody req;
  for (const std::any& element : tinyIds) {
    // As with the user list, elements that are not integers are left out, so answers should not be
    // matched to the input by position.
    if (auto tinyId = integerOf(element)) req.add_rpt_uint64_tiny_id(*tinyId);
  }
  return sendConversion<t2u::RspBody>(kCmdTinyIdToUserId, req, reqtimeout_, std::move(okBlock),
                                     std::move(errBlock));
}

int32_t VossaInt::requestOpenImRelay(const std::string& name, const std::string& bytes,
                                     OMCommandSucc okBlock, OMErrBlock errBlock) {
  // The caller's bytes travel unread inside an envelope that adds the app id, which is 0 when
  // nobody is signed in.
  relay::ReqBody req;
  req.mutable_msg_sdk_data()->set_uint32_sdk_appid(getSdkAppId());
  req.set_bytes_req_body(bytes);
  auto payload = imcore::frameSsoMessage(req);
  if (!payload) return -1;
  // The name is only the last part of the command: "pbvideoapp" is sent as "openim.pbvideoapp".
  const std::string cmd = kRelayPrefix + name;
  ZELInnerRequest::request(
      cmd, *payload, reqtimeout_,
      [cmd, okBlock, errBlock](const std::string& data) {
        relay::RspBody reply;
        if (!readReply(cmd, data, reply, errBlock)) return;
        VOSSA_LOGI("recv %s Succ, code=%d", cmd.c_str(), 0);
        OMCommandResp resp;
        // Only the inner body is handed on; the envelope's own error record was dealt with by
        // readReply.
        resp.rspbody = reply.bytes_rsp_body();
        if (okBlock) okBlock(resp);
      },
      failureTo(cmd, errBlock));
  return 0;
}

int32_t VossaInt::requestMultiVideoApp(const std::string& req, OMCommandSucc okBlock,
                                       OMErrBlock errBlock) {
  return requestOpenImRelay(kRelayVideoApp, req, std::move(okBlock), std::move(errBlock));
}

int32_t VossaInt::requestMultiVideoInfo(const std::string& req, OMCommandSucc okBlock,
                                        OMErrBlock errBlock) {
  return requestOpenImRelay(kRelayVideoInfo, req, std::move(okBlock), std::move(errBlock));
}

int32_t VossaInt::request(const std::string& cmd, const std::string& body, OMDataSucc succ,
                          OMFailBlock fail) {
  // Takes raw bytes, so the reply is not parsed as protobuf and no service error record is looked
  // for.
  auto payload = imcore::frameSsoBody(body);
  if (!payload) {
    // Too long for the 32-bit prefix: the transport could not carry it.
    if (fail) fail(kErrAllocate, kTextAllocate);
    return 0;
  }
  ZELInnerRequest::request(
      cmd, *payload, reqtimeout_,
      [cmd, succ, fail](const std::string& data) {
        // At least 4 bytes are needed for the prefix. The length read from it goes to the log
        // only; the body is whatever follows. A 12-byte reply passes on 8 bytes, a 4-byte reply
        // succeeds with an empty string, and a 3-byte one goes to fail.
        if (data.size() > 3) {
          VOSSA_LOGI("Response %s Succ", cmd.c_str());
          const uint32_t real = bigEndian32(data);
          VOSSA_LOGI("recv request %s Succ: datalen=%d, reallen=%d", cmd.c_str(),
                     static_cast<int>(data.size()), static_cast<int>(real));
          if (succ) succ(data.substr(4));
          return;
        }
        VOSSA_LOGI("recv request %s Succ: datalen=%d", cmd.c_str(), static_cast<int>(data.size()));
        if (fail) fail(kErrRawEmpty, kTextRawEmpty);
      },
      loggedFailure(cmd, fail));
  return 0;
}

int32_t VossaInt::requestSharpSvr(uint64_t tinyId, const std::string& bytes, OMCommandSucc okBlock,
                                  OMErrBlock errBlock) {
  // Addresses the message from the signed-in user to the given one, both marked as tiny ids, since
  // the routing head states the kind of each id separately. The content itself is opaque here.
  general::ReqBody req;
  auto* msg = req.mutable_msg_msg();
  auto* head = msg->mutable_msg_head();
  head->mutable_msg_content_head()->set_uint32_msg_type(kSharpMsgType);
  auto* routine = head->mutable_msg_routine_head();
  auto* c2c = routine->mutable_msg_c2c_info();
  c2c->set_enum_to_uin_type(changed::im::cs::UinType_TinyId);
  c2c->set_uint64_to_uin(tinyId);
  c2c->set_enum_from_uin_type(changed::im::cs::UinType_TinyId);
  c2c->set_uint64_from_uin(getTinyId());
  routine->mutable_msg_inst_ctrl()->mutable_msg_from_inst()->set_uint32_sdk_appid(getSdkAppId());
  msg->mutable_msg_body()->set_bytes_msg_content(bytes);
  auto payload = imcore::frameSsoMessage(req);
  if (!payload) return -1;
  const std::string cmd = kCmdSharp;
  ZELInnerRequest::request(
      cmd, *payload, reqtimeout_,
      [this, cmd](const std::string& data) { onSharpReply(cmd, data); },
      failureTo(cmd, errBlock));
  // The service answers through the reply listener; the caller only hears
  // that the request has left.
  if (okBlock) okBlock(OMCommandResp{});
  return 0;
}

// The listener is looked up when the reply arrives, not when the request left. Replacing it
// therefore redirects the answers to requests still under way, and with none set the reply is only
// logged.
void VossaInt::onSharpReply(const std::string& cmd, const std::string& data) {
  sharp::RspBody reply;
  if (!readReply(cmd, data, reply, rspErr_)) return;
  OMCommandResp resp;
  resp.rspbody = reply.bytes_rsp_body();
  VOSSA_LOGI("%s callback rspSucc=%x", cmd.c_str(), listenerId(rspSucc_));
  if (rspSucc_) rspSucc_(resp);
}

int32_t VossaInt::responseSharpSvr(uint64_t tinyId, const std::string& req, OMCommandSucc okBlock,
                                   OMErrBlock errBlock) {
  // Answering a peer uses the same message and route as asking one, so the same hand-over and
  // listener rules hold.
  return requestSharpSvr(tinyId, req, std::move(okBlock), std::move(errBlock));
}

int32_t VossaInt::setSharpSvrPushListener(OMCommandSucc succ, OMErrBlock err) {
  // Both blocks change under one lock, so a push arriving meanwhile sees either the old listener
  // or the new one, not a half-moved function.
  std::lock_guard<std::mutex> lock(pushMutex_);
  pushSucc_ = std::move(succ);
  pushErr_ = std::move(err);
  VOSSA_LOGI("set pushSucc=%x", listenerId(pushSucc_));
  return 0;
}

int32_t VossaInt::setSharpSvrRspListener(OMCommandSucc succ, OMErrBlock err) {
  // No lock here, unlike the push listener: this setter and the reply callbacks belong to the main
  // thread. Calling it from another thread would race with onSharpReply.
  rspSucc_ = std::move(succ);
  rspErr_ = std::move(err);
  VOSSA_LOGI("set rspSucc=%x", listenerId(rspSucc_));
  return 0;
}

// The listener is copied under the lock and called outside it, so it may replace itself through
// setSharpSvrPushListener without a deadlock. A push that comes before a listener is set is
// dropped, not queued.
void VossaInt::doIMPush(const std::string& data) {
  OMCommandSucc pushSucc;
  {
    std::lock_guard<std::mutex> lock(pushMutex_);
    pushSucc = pushSucc_;
  }
  if (!pushSucc) return;
  OMCommandResp resp;
  resp.rspbody = data;
  pushSucc(resp);
}

void VossaInt::setFennixComponentIdentifier(const std::string& identifier,
                                            const std::string& version) {
  // With crash reporting switched off the call does nothing and is not remembered, so the switch
  // must be on before the tag is set.
  if (!ZELGlobalConfig::sharedInstance().enableCrashReport()) return;
  VOSSA_LOGI("AV_SDK_VER=%s", version.c_str());
  ZELFennixWapper::setComponentIdentifier(identifier, version);
}

void VossaInt::setAvSDKVersion(const std::string& version) {
  if (!ZELGlobalConfig::sharedInstance().enableCrashReport()) return;
  VOSSA_LOGI("AV_SDK_VER=%s", version.c_str());
  ZELFennixWapper::setSdkConfig(version, kAvSdkVersionKey);
}

void VossaInt::logFennix(int level, const std::string& tag, const std::string& text) {
  ZELFennixWapper::logFennix(level, tag, text);
}
