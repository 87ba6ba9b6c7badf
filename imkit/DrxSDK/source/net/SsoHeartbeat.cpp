#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"

#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/CRequestContent.h"
#include "imkit/DrxSDK/source/net/CResponseBase.h"

std::string BuildHeartbeatFrame(const HeartbeatParams& params) {
  CRequestContent content(kSsoVersionFrame, params.openAppId);
  content.setNetType(params.netType);
  content.setSeq(params.seq);
  content.setAppId(params.appId);
  content.setCmd(kHeartbeatCommand);
  content.setData(std::string("\x00\x00\x00\x04", 4));
  content.setImei(params.imei);
  content.setExtra(params.extra);
  CRequestBase frame;
  frame.setVersion(kSsoVersionFrame);
  frame.setEncryptType(kSsoEncryptNone);
  frame.setSeq(params.seq);
  frame.setUin(0, params.uin.empty() ? "0" : params.uin);
  frame.setBody(content.Serialize());
  return frame.Serialize();
}

bool ParsePlainResponse(std::string_view frame, CResponseContent* content) {
  CResponseBase base;
  if (!base.Parse(frame) || base.encryptType() != kSsoEncryptNone) return false;
  return content->Parse(base.body());
}
