// StatusCommands: the client-status and push-sound requests of the public
// manager ("im_open_status.*").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "svccmd_im_status_stat_background.pb.h"
#include "svccmd_im_status_stat_setpushsound.pb.h"
#include "svccmd_im_status_stat_settoken.pb.h"

namespace vossa {

// The push token as the service takes it: each group of four bytes
// reversed, groups in order, a trailing group of fewer than four dropped.
std::string RearrangeToken(std::string_view token);

// "im_open_status.stat_background": both counts always written; a negative
// count travels as its 32-bit two's complement.
corvane::im::im_service::stat_background::ReqBody BuildBackgroundReq(int32_t c2cUnread,
                                                                      int32_t groupUnread);

// "im_open_status.stat_settoken": the rearranged token (present also when
// empty), the constant 1, the SDK app id and the business id.
corvane::im::im_service::stat_settoken::ReqBody BuildSetTokenReq(std::string_view token,
                                                                 uint32_t sdkAppId, uint32_t busiId);

// The push configuration of the public manager: sound names unset are not
// written; an open flag of 0 is not written.
struct ApnsConfig {
  uint32_t openPush = 0;
  std::optional<std::string> c2cSound;
  std::optional<std::string> groupSound;
  std::optional<std::string> videoSound;
};

// "im_open_status.stat_set_pushsound": field 1 = 1 and the configuration,
// present also when it carries nothing.
corvane::im::im_service::stat_set_pushsound::ReqBody BuildSetPushSoundReq(const ApnsConfig& config);

}  // namespace vossa

#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace vossa {

inline constexpr const char* kTextPushSoundParseFailed = "setAPNS : parse failed";

// Reads the reply of "im_open_status.stat_get_pushsound" (without its length
// prefix): an absent configuration reads as flag 0 and three empty names.
imcore::CmdResult ReadGetPushSoundReply(std::string_view body, ApnsConfig* config);

}  // namespace vossa
