// The bridge's two speed-test requests: the plan request (sub-command 208)
// and the result report (210), each a relay payload of a request head, a
// long-connection head for the signed-in user's tiny id, and its body.
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELAVSerialization.h"
#include "imkit/imcore/src/Random.h"

namespace {

// The relay payload around `body` under `subCmd`, with a fresh sequence.
std::string speedTestPayload(int16_t subCmd, uint64_t tinyId,
                             std::shared_ptr<ZELAVSerialization> body) {
  ZELAV_ClientToConnReq req;
  req.cld_pkg_head = std::make_shared<ZELAV_CLD_PKG_HEAD>();
  const uint32_t r = imcore::GetRandomUint32(imcore::GetRandomDevice());
  req.cld_pkg_head->wSeq = static_cast<int16_t>((r & 0xFFFFu) % 65535u);
  req.longConnHead = std::make_shared<ZELAV_LongConnHead>();
  req.longConnHead->wSubCmd = subCmd;
  req.longConnHead->llAccount = static_cast<int64_t>(tinyId);
  req.body = std::move(body);
  return req.toSerializedBytes();
}

}  // namespace

int32_t VossaInt::requestMeasureSpeedWith(int16_t bussType, int16_t authType, OMCommandSucc succ,
                                          OMErrBlock fail) {
  auto body = std::make_shared<ZELAVTestSpeedReq_PKG>();
  body->wBussType = static_cast<uint16_t>(bussType);
  body->wAuthType = static_cast<uint16_t>(authType);
  const std::string payload = speedTestPayload(vossabridge::kSpeedSubCmdPlan, getTinyId(), body);
  if (payload.empty()) return -1;
  VOSSA_LOGI("request measure speed: bussType=%d authType=%d", bussType, authType);
  return requestMultiVideoInfo(payload, std::move(succ), std::move(fail));
}

int32_t VossaInt::reportMeasureSpeedResult(const std::shared_ptr<ZELAVTestSpeedResp_PKG>& plan,
                                           int16_t bussType, int16_t authType, OMCommandSucc succ,
                                           OMErrBlock fail) {
  auto body = std::make_shared<ZELAVTestSpeedResultReq_PKG>();
  body->wBussType = static_cast<uint16_t>(bussType);
  body->wAuthType = static_cast<uint16_t>(authType);
  if (plan) {
    body->cReportNum = static_cast<uint8_t>(plan->interfaceMachines.size() & 0xFFu);
    for (const auto& machine : plan->interfaceMachines) {
      machine->makeReportItem();
      body->reportItems.push_back(machine->reportItem);
    }
  }
  const std::string payload = speedTestPayload(vossabridge::kSpeedSubCmdReport, getTinyId(), body);
  if (payload.empty()) return -1;
  VOSSA_LOGI("report measure speed result: machines=%d", static_cast<int>(body->cReportNum));
  return requestMultiVideoInfo(payload, std::move(succ), std::move(fail));
}
