#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyTranSdk.h"

std::shared_ptr<Nalvo64_NalvyTranSdk> Nalvo64_NalvyTranSdk::initWithNalvoSdk(
    std::shared_ptr<Nalvo64_NalvySdk> sdk,
    std::weak_ptr<Nalvo64_NalvyTranCallbackProtocol_v2> delegate) {
  std::shared_ptr<Nalvo64_NalvyTranSdk> engine(new Nalvo64_NalvyTranSdk());
  engine->sdk_ = std::move(sdk);
  engine->delegate_ = std::move(delegate);
  return engine;
}

int32_t Nalvo64_NalvyTranSdk::sendToNalvoTran(uint32_t, uint16_t, const std::string&) {
  return kResultNoRequest;
}

int32_t Nalvo64_NalvyTranSdk::sendToNalvoTranECDH(uint32_t, uint16_t, const std::string&) {
  return kResultNoRequest;
}

bool Nalvo64_NalvyTranSdk::isInTranProcess() const { return false; }
