#include "imkit/NalvoSDKForIOS/Nalvo64_SocketNetworkAdapter.h"

#include "imkit/YORSDK/YorSDKProxy.h"

void Nalvo64_SocketNetworkAdapter::setDelegate(
    std::weak_ptr<Nalvo64_SocketNetworkDelegate> delegate) {
  delegate_ = std::move(delegate);
}

int32_t Nalvo64_SocketNetworkAdapter::writeData(const std::string& data, double timeoutSeconds,
                                                const Json::Value& params, int64_t tag) {
  if (params.isMember("host") && params.isMember("port")) return kRefused;
  tag_ = tag;
  const std::string cmd = params.get("cmd", "").asString();
  return YorSDKProxy::sharedInstance().sendMsgWithID("", cmd, data, int32_t(timeoutSeconds),
                                                     shared_from_this());
}

void Nalvo64_SocketNetworkAdapter::onReqSucc(const std::string& body) {
  if (auto d = delegate_.lock()) d->onSocketData(tag_, body);
}

void Nalvo64_SocketNetworkAdapter::onReqFail(int32_t code) {
  if (auto d = delegate_.lock()) d->onSocketFail(tag_, code);
}
