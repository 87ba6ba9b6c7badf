/*
 * Fills the bodies of the status and push-sound requests and reads the stored push-sound settings
 * back. Each builder is a pure function of its arguments. The reader fills the same ApnsConfig
 * that the set request is built from, but a configuration that was read has all three sound names
 * set, so sending it back writes them even when they are empty.
 */
#include "commands/StatusCommands.h"

namespace vossa {

std::string RearrangeToken(std::string_view token) {
  std::string out;
  // Integer division rounds down to whole groups: 10 bytes give 8, so the last two are dropped,
  // and fewer than 4 bytes give an empty result.
  const size_t whole = token.size() / 4 * 4;
  out.reserve(whole);
  for (size_t i = 0; i < whole; i += 4) {
    // The bytes ABCDEFGH come out as DCBAHGFE.
    out.push_back(token[i + 3]);
    out.push_back(token[i + 2]);
    out.push_back(token[i + 1]);
    out.push_back(token[i]);
  }
  return out;
}

corvane::im::im_service::stat_background::ReqBody BuildBackgroundReq(int32_t c2cUnread,
                                                                      int32_t groupUnread) {
  corvane::im::im_service::stat_background::ReqBody req;
  // A count of -1 is sent as 4294967295.
  req.set_uint32_c2c_unread(static_cast<uint32_t>(c2cUnread));
  req.set_uint32_group_unread(static_cast<uint32_t>(groupUnread));
  return req;
}

corvane::im::im_service::stat_settoken::ReqBody BuildSetTokenReq(std::string_view token,
                                                                 uint32_t sdkAppId, uint32_t busiId) {
  corvane::im::im_service::stat_settoken::ReqBody req;
  req.set_bytes_token(RearrangeToken(token));
  req.set_uint32_tag3(1);
  req.set_uint32_sdk_app_id(sdkAppId);
  req.set_uint32_busi_id(busiId);
  return req;
}

corvane::im::im_service::stat_set_pushsound::ReqBody BuildSetPushSoundReq(const ApnsConfig& config) {
  corvane::im::im_service::stat_set_pushsound::ReqBody req;
  req.set_uint32_tag1(1);
  auto* ios = req.mutable_msg_ios_config();
  if (config.openPush != 0) ios->set_uint32_open_push(config.openPush);
  // Presence decides here, not content: a name set to the empty string is still written.
  if (config.c2cSound) ios->set_bytes_c2c_sound(*config.c2cSound);
  if (config.groupSound) ios->set_bytes_group_sound(*config.groupSound);
  if (config.videoSound) ios->set_bytes_video_sound(*config.videoSound);
  return req;
}

}  // namespace vossa

#include "svccmd_im_status_stat_getpushsound.pb.h"

namespace vossa {

imcore::CmdResult ReadGetPushSoundReply(std::string_view body, ApnsConfig* config) {
  corvane::im::im_service::stat_get_pushsound::RspBody rsp;
  imcore::CmdResult result = imcore::readCmdResult(body, rsp, kTextPushSoundParseFailed);
  // On failure the caller's config keeps its former values, because nothing has been assigned yet.
  if (!result.ok()) return result;
  const auto& ios = rsp.msg_ios_config();
  config->openPush = ios.uint32_open_push();
  config->c2cSound = ios.bytes_c2c_sound();
  config->groupSound = ios.bytes_group_sound();
  config->videoSound = ios.bytes_video_sound();
  return result;
}

}  // namespace vossa
