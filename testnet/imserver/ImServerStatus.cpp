// The access point's client-status commands (push token, push switch and
// sounds, background and foreground) and the two pass-through commands.
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "svccmd_im_status_stat_background.pb.h"
#include "svccmd_im_status_stat_foreground.pb.h"
#include "svccmd_im_status_stat_getpushsound.pb.h"
#include "svccmd_im_status_stat_setpushsound.pb.h"
#include "svccmd_im_status_stat_settoken.pb.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

namespace status = corvane::im::im_service;

constexpr const char* kCmdSetToken = "im_open_status.stat_settoken";
constexpr const char* kCmdSetPushSound = "im_open_status.stat_set_pushsound";
constexpr const char* kCmdGetPushSound = "im_open_status.stat_get_pushsound";
constexpr const char* kCmdBackground = "im_open_status.stat_background";
constexpr const char* kCmdForeground = "im_open_status.stat_foreground";
constexpr const char* kCmdPassthrough = "imopen_passthrough.callback";
constexpr const char* kCmdPassthroughEmp = "imopen_passthrough.callback_emp";

template <class Config>
void fillConfig(const PushSoundConfig& from, Config* to) {
  if (from.openPush) to->set_uint32_open_push(*from.openPush);
  if (from.c2cSound) to->set_bytes_c2c_sound(*from.c2cSound);
  if (from.groupSound) to->set_bytes_group_sound(*from.groupSound);
  if (from.videoSound) to->set_bytes_video_sound(*from.videoSound);
}

template <class Config>
PushSoundConfig readConfig(const Config& from) {
  PushSoundConfig config;
  if (from.has_uint32_open_push()) config.openPush = from.uint32_open_push();
  if (from.has_bytes_c2c_sound()) config.c2cSound = from.bytes_c2c_sound();
  if (from.has_bytes_group_sound()) config.groupSound = from.bytes_group_sound();
  if (from.has_bytes_video_sound()) config.videoSound = from.bytes_video_sound();
  return config;
}

}  // namespace

void ImServer::Impl::installStatusHandlers() {
  // Each command: parse, record, let `fill` answer, add the scripted result.
  auto command = [this](const char* name, auto request, auto reply, auto fill) {
    handlers[name] = [this, name, request, reply, fill](const SsoRequestRecord& record) mutable
        -> std::optional<SsoReply> {
      auto req = request;
      if (!imcore::parseFramedSsoMessage(record.body, req)) {
        log(std::string(name) + " body does not parse");
        return std::nullopt;
      }
      auto rsp = reply;
      {
        std::lock_guard<std::mutex> l(mutex);
        SsoLog<std::string>& bodies = statusBodies[name];
        bodies.setLimits(options.maxRecords);
        bodies.push_back(record.body.substr(imcore::kSsoLengthPrefixSize));
        fill(req, rsp);
        auto error = statusErrors.find(name);
        if (error != statusErrors.end()) {
          rsp.mutable_msg_cmd_error_code()->set_uint32_code(error->second.first);
          rsp.mutable_msg_cmd_error_code()->set_bytes_err_msg(error->second.second);
          if constexpr (requires { rsp.set_str_err_msg(""); }) {
            rsp.set_str_err_msg(error->second.second);
          }
        } else {
          rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
        }
      }
      return framedReply(rsp);
    };
  };
  auto nothing = [](const auto&, auto&) {};
  std::lock_guard<std::mutex> lock(mutex);
  command(kCmdSetToken, status::stat_settoken::ReqBody(), status::stat_settoken::RspBody(),
          nothing);
  command(kCmdSetPushSound, status::stat_set_pushsound::ReqBody(),
          status::stat_set_pushsound::RspBody(),
          [this](const status::stat_set_pushsound::ReqBody& req, auto&) {
            pushSoundConfig = readConfig(req.msg_ios_config());
          });
  command(kCmdGetPushSound, status::stat_get_pushsound::ReqBody(),
          status::stat_get_pushsound::RspBody(),
          [this](const auto&, status::stat_get_pushsound::RspBody& rsp) {
            if (pushSoundConfig) fillConfig(*pushSoundConfig, rsp.mutable_msg_ios_config());
          });
  command(kCmdBackground, status::stat_background::ReqBody(), status::stat_background::RspBody(),
          nothing);
  command(kCmdForeground, status::stat_foreground::ReqBody(), status::stat_foreground::RspBody(),
          nothing);

  for (const char* name : {kCmdPassthrough, kCmdPassthroughEmp}) {
    handlers[name] = [this, name](const SsoRequestRecord& record) -> std::optional<SsoReply> {
      SsoReply reply;
      std::lock_guard<std::mutex> l(mutex);
      auto scripted = passthroughReplies.find(name);
      if (scripted != passthroughReplies.end()) {
        reply.data = scripted->second;
      } else {
        const auto inner = imcore::unframeSsoBody(record.body);
        reply.data = imcore::frameSsoBody(inner.value_or("")).value_or("");
      }
      return reply;
    };
  }
}

std::vector<std::string> ImServer::statusBodies(const std::string& command) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->statusBodies.find(command);
  return it == impl_->statusBodies.end() ? std::vector<std::string>() : it->second.list();
}

void ImServer::setStatusError(const std::string& command, uint32_t code, const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  scriptCommandError(impl_->statusErrors, command, code, text);
}

void ImServer::setPushSoundConfig(std::optional<PushSoundConfig> config) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->pushSoundConfig = std::move(config);
}

void ImServer::setPassthroughReply(const std::string& command, std::optional<std::string> data) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (data) {
    impl_->passthroughReplies[command] = *data;
  } else {
    impl_->passthroughReplies.erase(command);
  }
}

}  // namespace testnet
