// The bridge's video invitations ("openim.videoinvitaion") and the pushed
// sharp video messages it hands to the push listener.
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/pb/VideoInvitation.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"

using namespace vossabridge;

namespace {

std::optional<std::string> presentText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

int32_t VossaInt::requestVideoInvitation(const AVMultiInvitationReqAble* req,
                                         OMCommandSucc okBlock, OMErrBlock errBlock) {
  if (req == nullptr) return 0;
  std::vector<std::string> receivers;
  for (const auto& user : req->receivers) {
    if (user) receivers.push_back(user->userOpenId);
  }
  return requestVideoInvitation(req->bussType, req->authType, req->authId, req->requestType,
                                receivers, req->roomId, req->reverseData, std::move(okBlock),
                                std::move(errBlock));
}

int32_t VossaInt::requestVideoInvitation(int32_t bussType, int32_t authType, uint32_t authid,
                                         int32_t requestType,
                                         const std::vector<std::string>& receivers,
                                         int64_t roomid,
                                         const std::optional<std::string>& bytesBuffer,
                                         OMCommandSucc okBlock, OMErrBlock errBlock) {
  vossa::VideoInvitationRequest request;
  request.bussType = bussType;
  request.authType = authType;
  request.authId = authid;
  request.requestType = requestType;
  request.receivers = receivers;
  request.roomId = roomid;
  request.reverseData = bytesBuffer;

  const auto& user = ZELManager::sharedInstance().getCurrentUser();
  std::optional<vossa::VideoInvitationSender> sender;
  if (user) {
    sender = vossa::VideoInvitationSender{presentText(user->appidAt3rd),
                                          presentText(user->identifier),
                                          presentText(user->accoutType)};
  }
  std::string payload;
  const int built =
      vossa::buildVideoInvitation(request, getSdkAppId(), sender ? &*sender : nullptr, payload);
  if (built != vossa::kVideoInvitationBuilt) return built;

  VOSSA_LOGI("开始发出邀请");
  const std::string cmd = kCmdVideoInvitation;
  ZELInnerRequest::request(
      cmd, payload, kInvitationTimeout,
      [this, cmd, okBlock, errBlock](const std::string& data) {
        VOSSA_LOGI("邀请成功，Response %s Succ", cmd.c_str());
        if (!vossa::videoInvitationReplyParses(data)) {
          const OMErrResp e = omErrResp(kErrParse, kTextParse);
          if (rspErr_) rspErr_(e);
          // Without this the request would end with neither of its own
          // callbacks.
          if (errBlock) errBlock(e);
          return;
        }
        VOSSA_LOGI("%s callback rspSucc=%x", cmd.c_str(), listenerId(rspSucc_));
        OMCommandResp resp;
        resp.rspbody = std::string(*imcore::unframeSsoBody(data));
        if (okBlock) okBlock(resp);
      },
      [cmd, errBlock](int32_t code, const std::string& err) {
        VOSSA_LOGI("邀请失败，Response %s Failed: code=%d, err=%s", cmd.c_str(), code, err.c_str());
        if (errBlock) errBlock(omErrResp(code, err));
      });
  return 0;
}
