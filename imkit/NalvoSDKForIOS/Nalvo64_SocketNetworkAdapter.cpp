#include "imkit/NalvoSDKForIOS/Nalvo64_SocketNetworkAdapter.h"

#include <algorithm>

#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/YORSDK/YorSDKProxy.h"

namespace {

// The proxy's callback for one write: it answers the delegate under the
// write's tag.
class WriteCallback : public YorReqCallbackProtocol {
 public:
  WriteCallback(std::weak_ptr<Nalvo64_SocketNetworkDelegate> delegate, int64_t tag)
      : delegate_(std::move(delegate)), tag_(tag) {}
  void onReqSucc(const std::string& body) override {
    if (auto d = delegate_.lock()) d->onSocketData(tag_, body);
  }
  void onReqFail(int32_t code) override {
    if (auto d = delegate_.lock()) d->onSocketFail(tag_, code);
  }

 private:
  std::weak_ptr<Nalvo64_SocketNetworkDelegate> delegate_;
  int64_t tag_;
};

}  // namespace

void Nalvo64_SocketNetworkAdapter::setDelegate(
    std::weak_ptr<Nalvo64_SocketNetworkDelegate> delegate) {
  delegate_ = std::move(delegate);
}

int32_t Nalvo64_SocketNetworkAdapter::writeData(const std::string& data, double timeoutSeconds,
                                                const Json::Value& params, int64_t tag) {
  if (params.isMember("host") && params.isMember("port")) return kRefused;
  const std::string cmd = params.get("cmd", "").asString();
  return YorSDKProxy::sharedInstance().sendMsgWithID(
      "", cmd, data, int32_t(timeoutSeconds), std::make_shared<WriteCallback>(delegate_, tag));
}

bool Nalvo64_SocketNetworkAdapter::isTimeout(int32_t code) {
  return code == kDrxFailTimeoutNotSent || code == kDrxFailTimeoutRecv;
}

bool Nalvo64_SocketNetworkAdapter::isWriteFailure(int32_t code) {
  return code == yor::kErrSendFail;
}

Json::Value Nalvo64_SocketNetworkAdapter::packetParams(const std::string& cmd) {
  Json::Value params(Json::objectValue);
  params["cmd"] = cmd;
  const std::string host = Nalvo64_NalvoPlatformInfo::shared().testHost();
  if (!host.empty()) {
    params["host"] = host;
    params["port"] = kTestHostPort;
  }
  return params;
}

double Nalvo64_SocketNetworkAdapter::packetTimeoutSeconds() {
  const uint64_t stored = Nalvo64_NalvoPlatformInfo::shared().timeout();
  const uint64_t ms = stored ? stored : kDefaultTimeoutMs;
  return double(std::max<uint64_t>(1, (ms + 999) / 1000));
}
