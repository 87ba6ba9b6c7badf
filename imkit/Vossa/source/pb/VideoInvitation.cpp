/*
 * Converts video invitations between the bridge's plain structures and protobuf messages. Building
 * nests two messages: the invitation body is serialised, stored as the content of an outer
 * message, and that one is framed for sending. Reading starts from the bare invitation body and
 * fills a record with whatever could be parsed.
 */
#include "imkit/Vossa/source/pb/VideoInvitation.h"

#include "changed_im_msg_body.pb.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_subtype_0x32.pb.h"

#include <limits>

namespace vossa {

namespace invite = corvane::im::im_service::msg_subtype_0x32;

namespace {

VideoInvitationUser userFrom(const invite::UserInfo& info) {
  VideoInvitationUser user;
  user.userAcounttype = info.bytes_account_type();
  user.userAppId = info.bytes_appid();
  user.userOpenId = info.bytes_openid();
  return user;
}

}  // namespace

int buildVideoInvitation(const VideoInvitationRequest& request, uint32_t sdkAppId,
                         const VideoInvitationSender* sender, std::string& framed) {
  if (sender == nullptr || !sender->accoutType || !sender->identifier) {
    return kVideoInvitationNoSender;
  }
  // A missing appid is sent as an empty text, unlike a missing identifier or account type, which
  // stops the build above.
  const std::string appid = sender->appidAt3rd.value_or(std::string());

  invite::MsgBody body;
  body.set_int32_buss_type(request.bussType);
  body.set_int32_auth_type(request.authType);
  body.set_uint32_auth_id(request.authId);
  body.set_uint32_sdk_appid(sdkAppId);
  // A buffer that is given but empty is still set here, yet readVideoInvitation reports an empty
  // one as unset, so the difference is lost on arrival.
  if (request.reverseData) {
    body.set_bytes_reverse_data(*request.reverseData);
  }
  body.set_int32_request_type(request.requestType);
  invite::UserInfo* from = body.mutable_msg_sender();
  from->set_bytes_appid(appid);
  from->set_bytes_openid(*sender->identifier);
  from->set_bytes_account_type(*sender->accoutType);
  // Receivers come as bare identifiers and take the inviter's appid and account type, so all
  // parties are described as one kind of account. An empty list is not refused and adds no
  // entries.
  for (const std::string& receiver : request.receivers) {
    invite::UserInfo* to = body.add_rpt_msg_receivers();
    to->set_bytes_appid(appid);
    to->set_bytes_openid(receiver);
    to->set_bytes_account_type(*sender->accoutType);
  }
  body.set_int64_roomid(request.roomId);

  changed::im::msg::MsgBody outer;
  // The inner body has to be serialised first, because the outer message carries it as plain
  // bytes. The caller's string is assigned only after both steps succeed.
  auto content = imcore::serializeExactly(body);
  if (!content) {
    return kVideoInvitationSerializeFailed;
  }
  outer.set_bytes_msg_content(std::move(*content));
  auto out = imcore::frameSsoMessage(outer);
  if (!out) {
    return kVideoInvitationSerializeFailed;
  }
  framed = std::move(*out);
  return kVideoInvitationBuilt;
}

// ParseFromArray takes its length as an int, so a longer input is not parsed at all and yields a
// record of defaults.
VideoInvitation readVideoInvitation(std::string_view bytes) {
  invite::MsgBody body;
  // The outcome is not checked on purpose: whatever was read before any
  // damage still reaches the listener.
  if (bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    (void)body.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
  }
  VideoInvitation inv;
  inv.bussType = body.int32_buss_type();
  inv.authType = body.int32_auth_type();
  inv.authId = body.uint32_auth_id();
  inv.requestType = body.int32_request_type();
  inv.sdkAppId = body.uint32_sdk_appid();
  inv.roomId = body.int64_roomid();
  inv.sender = userFrom(body.msg_sender());
  if (body.rpt_msg_receivers_size() > 0) {
    std::vector<VideoInvitationUser> receivers;
    for (const invite::UserInfo& info : body.rpt_msg_receivers()) {
      receivers.push_back(userFrom(info));
    }
    inv.receivers = std::move(receivers);
  }
  if (!body.bytes_reverse_data().empty()) {
    inv.reverseData = body.bytes_reverse_data();
  }
  return inv;
}

bool videoInvitationReplyParses(std::string_view framedReply) {
  invite::RsqMsgBody reply;
  return imcore::parseFramedSsoMessage(framedReply, reply);
}

}  // namespace vossa
