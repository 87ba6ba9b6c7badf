// The manager's push settings: the push token, the push switch and sounds,
// and the background and foreground states, each one status command of
// the service.
#include <memory>

#include "commands/StatusCommands.h"
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "svccmd_im_status_stat_foreground.pb.h"
#include "svccmd_im_status_stat_getpushsound.pb.h"

namespace {

namespace status = corvane::im::im_service;

constexpr const char* kCmdSetToken = "im_open_status.stat_settoken";
constexpr const char* kCmdSetPushSound = "im_open_status.stat_set_pushsound";
constexpr const char* kCmdGetPushSound = "im_open_status.stat_get_pushsound";
constexpr const char* kCmdBackground = "im_open_status.stat_background";
constexpr const char* kCmdForeground = "im_open_status.stat_foreground";
constexpr const char* kTextInvalidConfig = "invalid config";
constexpr const char* kTextBackgroundParseFailed = "background : parse failed";
constexpr uint32_t kGetPushSoundFixed = 1;

// How one operation names itself in its log lines, and the text of a
// reply that does not parse (operations without blocks have none).
struct StatusOp {
  const char* name;
  const char* parseFailedText;
};

constexpr StatusOp kOpSetToken{"SetToken", ""};
constexpr StatusOp kOpAPNS{"SetAPNS", vossa::kTextPushSoundParseFailed};
constexpr StatusOp kOpBackground{"Backgound", kTextBackgroundParseFailed};
constexpr StatusOp kOpForeground{"Foreground", ""};

// The text a non-zero result is logged with: the reply's own message when
// it has one, else the result's.
template <class Reply>
std::string errorLogText(const Reply& reply, const imcore::CmdResult& result) {
  if constexpr (requires { reply.str_err_msg(); }) {
    return reply.str_err_msg();
  } else {
    return result.text;
  }
}

// Sends one status command for the manager's current user and reads its
// reply as `Reply`; `succ` receives the decoded reply.
template <class Reply>
void sendStatus(const ZELManager& manager, const char* cmd,
                const google::protobuf::MessageLite& request, StatusOp op,
                std::function<void(const Reply&)> succ, ZELManager::Fail fail) {
  const std::optional<std::string> body = imcore::frameSsoMessage(request);
  if (!body) return;
  const std::string identifier = manager.userConfig()->currentUser.value_or("");
  ZELInnerRequest::request(
      identifier, cmd, *body,
      [cmd, op, succ, fail](const std::string& data) {
        Reply reply;
        const std::optional<std::string_view> rest = imcore::unframeSsoBody(data);
        if (!rest || !reply.ParseFromArray(rest->data(), static_cast<int>(rest->size()))) {
          VOSSA_LOGE("%s: parse response package fail, len=%d", op.name,
                     rest ? static_cast<int>(rest->size()) : 0);
          if (fail) fail(static_cast<int32_t>(imcore::kCmdReplyParseFailed), op.parseFailedText);
          return;
        }
        const imcore::CmdResult result = imcore::cmdResultOf(reply.msg_cmd_error_code());
        if (!result.ok()) {
          VOSSA_LOGE("%s: response code error, code=%d, msg=%s", op.name,
                     static_cast<int>(result.code), errorLogText(reply, result).c_str());
          if (fail) fail(static_cast<int32_t>(result.code), result.text);
          return;
        }
        VOSSA_LOGI("%s %s Succ", op.name, cmd);
        if (succ) succ(reply);
      },
      [cmd, op, fail](int32_t code, const std::string& err) {
        VOSSA_LOGI("%s %s Failed: code=%d, err=%s", op.name, cmd, code, err.c_str());
        if (fail) fail(code, err);
      });
}

}  // namespace

int32_t ZELManager::setToken(const ZELTokenParam& param) {
  tokenParam_ = param;
  if (isLogin()) doSetToken();
  return 0;
}

int32_t ZELManager::doSetToken() {
  if (!tokenParam_) return 0;
  const uint32_t sdkAppId = loginParam_ ? static_cast<uint32_t>(loginParam_->sdkAppId) : 0;
  sendStatus<status::stat_settoken::RspBody>(
      *this, kCmdSetToken,
      vossa::BuildSetTokenReq(tokenParam_->token, sdkAppId, tokenParam_->busiId), kOpSetToken,
      nullptr, nullptr);
  return 0;
}

int32_t ZELManager::setAPNS(const std::shared_ptr<ZELAPNSConfig>& config, Succ succ, Fail fail) {
  if (!config) {
    if (fail) fail(zel::kErrInvalidParam, kTextInvalidConfig);
    return 1;
  }
  vossa::ApnsConfig apns;
  apns.openPush = config->openPush;
  apns.c2cSound = config->c2cSound;
  apns.groupSound = config->groupSound;
  apns.videoSound = config->videoSound;
  sendStatus<status::stat_set_pushsound::RspBody>(
      *this, kCmdSetPushSound, vossa::BuildSetPushSoundReq(apns), kOpAPNS,
      [succ](const status::stat_set_pushsound::RspBody&) {
        if (succ) succ();
      },
      std::move(fail));
  return 0;
}

int32_t ZELManager::getAPNSConfig(APNSSucc succ, Fail fail) {
  status::stat_get_pushsound::ReqBody request;
  request.set_uint64_tiny_id(user_->tinyId);
  request.set_uint32_tag2(kGetPushSoundFixed);
  sendStatus<status::stat_get_pushsound::RspBody>(
      *this, kCmdGetPushSound, request, kOpAPNS,
      [succ](const status::stat_get_pushsound::RspBody& reply) {
        if (!succ) return;
        const auto& ios = reply.msg_ios_config();
        ZELAPNSConfig config;
        config.openPush = ios.uint32_open_push();
        config.c2cSound = ios.bytes_c2c_sound();
        config.groupSound = ios.bytes_group_sound();
        config.videoSound = ios.bytes_video_sound();
        succ(config);
      },
      std::move(fail));
  return 0;
}

int32_t ZELManager::doBackground(const std::shared_ptr<ZELBackgroundParam>& param, Succ succ,
                                 Fail fail) {
  return doBackgroud(param, std::move(succ), std::move(fail));
}

int32_t ZELManager::doBackgroud(const std::shared_ptr<ZELBackgroundParam>& param, Succ succ,
                                Fail fail) {
  const ZELBackgroundParam counts = param ? *param : ZELBackgroundParam{};
  sendStatus<status::stat_background::RspBody>(
      *this, kCmdBackground, vossa::BuildBackgroundReq(counts.c2cUnread, counts.groupUnread),
      kOpBackground,
      [succ](const status::stat_background::RspBody&) {
        if (succ) succ();
      },
      std::move(fail));
  return 0;
}

int32_t ZELManager::doForeground() {
  sendStatus<status::stat_foreground::RspBody>(*this, kCmdForeground,
                                               status::stat_foreground::ReqBody(), kOpForeground,
                                               nullptr, nullptr);
  return 0;
}
