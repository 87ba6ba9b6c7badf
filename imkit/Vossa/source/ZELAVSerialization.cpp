#include "imkit/Vossa/source/ZELAVSerialization.h"

#include <cstdio>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/PacketBytes.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "platform/Clock.h"

namespace {

namespace vb = vossabytes;

constexpr size_t kSpeedMachineSize = 8;
constexpr size_t kSpeedEchoDataLenAt = 41;

}  // namespace

std::string ZELAV_CLD_PKG_HEAD::toSerializedBytes() const {
  std::string out;
  vb::putBE(out, static_cast<uint16_t>(wVersion), 2);
  vb::putBE(out, static_cast<uint16_t>(wCmd), 2);
  vb::putBE(out, static_cast<uint16_t>(wSeq), 2);
  vb::putBE(out, dwUin, 4);
  return out;
}

std::string ZELAV_LongConnHead::toSerializedBytes() const {
  std::string out;
  vb::putBE(out, static_cast<uint16_t>(wSubCmd), 2);
  vb::putBE(out, static_cast<uint64_t>(llAccount), 8);
  vb::putBE(out, cKeyLen, 1);
  out += sKey;
  vb::putBE(out, dwRoomNum, 4);
  return out;
}

ZELAVTestSpeedReq_PKG::ZELAVTestSpeedReq_PKG()
    : dwSdkAppid(VossaInt::sharedInstance().getSdkAppId()) {}

std::string ZELAVTestSpeedReq_PKG::toSerializedBytes() const {
  std::string out;
  vb::putBE(out, cClientType, 1);
  vb::putBE(out, wSupportTaskType, 2);
  vb::putBE(out, wBussType, 2);
  vb::putBE(out, wAuthType, 2);
  vb::putBE(out, dwSdkAppid, 4);
  vb::putBE(out, dwGroupUin, 4);
  vb::putBE(out, wReverseLen, 2);
  out += buffReverse;
  vb::putBE(out, wReserve, 2);
  return out;
}

std::string ZELAVTestSpeedResultReportItem::toSerializedBytes() const {
  std::string out;
  vb::putBE(out, dwInterfaceIP1, 4);
  vb::putBE(out, wInterfacePort1, 2);
  vb::putBE(out, cIdcId, 1);
  vb::putBE(out, cIsp, 1);
  vb::putBE(out, dwClientIp, 4);
  vb::putBE(out, dwSendPkgNum, 4);
  vb::putBE(out, dwRecvPkgNum, 4);
  vb::putBE(out, dwDelay, 4);
  vb::putBE(out, dwSpeed, 4);
  vb::putBE(out, wTracertTextLen, 2);
  out += buffTracertText;
  return out;
}

ZELAVTestSpeedResultReq_PKG::ZELAVTestSpeedResultReq_PKG()
    : dwSdkAppid(VossaInt::sharedInstance().getSdkAppId()) {}

std::string ZELAVTestSpeedResultReq_PKG::toSerializedBytes() const {
  std::string out;
  vb::putBE(out, cClientType, 1);
  vb::putBE(out, cTaskType, 1);
  vb::putBE(out, wBussType, 2);
  vb::putBE(out, wAuthType, 2);
  vb::putBE(out, dwSdkAppid, 4);
  vb::putBE(out, dwGroupUin, 4);
  vb::putBE(out, dwInterval, 4);
  vb::putBE(out, cReportNum, 1);
  for (const auto& item : reportItems) {
    if (item) out += item->toSerializedBytes();
  }
  vb::putBE(out, wReverseLen, 2);
  out += buffReverse;
  vb::putBE(out, wReserve, 2);
  return out;
}

std::string ZELAV_ClientToConnReq::toSerializedBytes() const {
  if (!cld_pkg_head || !longConnHead || !body) return {};
  return cld_pkg_head->toSerializedBytes() + longConnHead->toSerializedBytes() +
         body->toSerializedBytes();
}

ZELAVSpeedPkgResultItem::ZELAVSpeedPkgResultItem()
    : sendTime(plat::Clock::current().unixSeconds()) {}

std::shared_ptr<ZELAVInterfaceMachineItem> ZELAVInterfaceMachineItem::serializedFrom(
    const std::string& data) {
  if (data.size() != kSpeedMachineSize) {
    VOSSA_LOGE("%s", kSpeedParamErrorText);
    return nullptr;
  }
  auto item = std::make_shared<ZELAVInterfaceMachineItem>();
  vb::Reader r{data};
  item->dwInterfaceIP = static_cast<uint32_t>(r.number(4));
  item->wInterfacePort = static_cast<uint16_t>(r.number(2));
  item->cIdcId = static_cast<uint8_t>(r.number(1));
  item->cIsp = static_cast<uint8_t>(r.number(1));
  return item;
}

std::string ZELAVInterfaceMachineItem::hostText() const {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", dwInterfaceIP & 0xffu,
                (dwInterfaceIP >> 8) & 0xffu, (dwInterfaceIP >> 16) & 0xffu,
                (dwInterfaceIP >> 24) & 0xffu);
  return text;
}

void ZELAVInterfaceMachineItem::makeReportItem() {
  auto item = std::make_shared<ZELAVTestSpeedResultReportItem>();
  item->dwInterfaceIP1 = dwInterfaceIP;
  item->wInterfacePort1 = wInterfacePort;
  item->cIdcId = cIdcId;
  item->cIsp = cIsp;
  item->dwSendPkgNum = static_cast<uint32_t>(speedStatics.size());
  uint32_t received = 0;
  double total = 0;
  for (const auto& probe : speedStatics) {
    if (!probe || !probe->isReceive) continue;
    ++received;
    total += (probe->recvTime - probe->sendTime) * 1000.0;
  }
  item->dwRecvPkgNum = received;
  item->dwDelay = received > 0 ? static_cast<uint32_t>(total / received) : 0;
  reportItem = std::move(item);
}

std::shared_ptr<ZELAVTestSpeedResp_PKG> ZELAVTestSpeedResp_PKG::serializedFrom(
    const std::string& data) {
  if (data.empty()) return nullptr;
  auto plan = std::make_shared<ZELAVTestSpeedResp_PKG>();
  vb::Reader r{data};
  plan->cTaskType = static_cast<uint8_t>(r.number(1));
  plan->dwClientIp = static_cast<uint32_t>(r.number(4));
  plan->cClientIsp = static_cast<uint8_t>(r.number(1));
  plan->wClientCountryId = static_cast<uint16_t>(r.number(2));
  plan->wClientProvinceId = static_cast<uint16_t>(r.number(2));
  plan->dwInterval = static_cast<uint32_t>(r.number(4));
  plan->dwTimeOut = static_cast<uint32_t>(r.number(4));
  plan->dwSendPkgNum = static_cast<uint32_t>(r.number(4));
  plan->dwPkgLen = static_cast<uint32_t>(r.number(4));
  plan->buffPkg = r.optionalBytes(plan->dwPkgLen);
  plan->cTracert = static_cast<uint8_t>(r.number(1));
  plan->cInterfaceNum = static_cast<uint8_t>(r.number(1));
  const size_t machinesSize = kSpeedMachineSize * plan->cInterfaceNum;
  if (plan->cInterfaceNum != 0 && r.fits(machinesSize)) {
    for (size_t k = 0; k < plan->cInterfaceNum; ++k) {
      auto machine =
          ZELAVInterfaceMachineItem::serializedFrom(data.substr(r.pos, kSpeedMachineSize));
      r.pos += kSpeedMachineSize;
      if (machine) plan->interfaceMachines.push_back(std::move(machine));
    }
  }
  plan->wReverseLen = static_cast<uint16_t>(r.number(2));
  plan->buffReverse = r.optionalBytes(plan->wReverseLen);
  plan->wReserve = static_cast<uint16_t>(r.number(2));
  return plan;
}

std::shared_ptr<ZELAV_LongConnUdtDataHeadV2> ZELAV_LongConnUdtDataHeadV2::initWithPkgLength(
    int16_t length, int16_t cmd, uint32_t sendSeq) {
  auto head = std::make_shared<ZELAV_LongConnUdtDataHeadV2>();
  head->wLen = length;
  head->wSubCmd = cmd;
  head->dwSenderSeq = sendSeq;
  head->dwRoomNum = 2;
  head->llAccount = static_cast<int64_t>(VossaInt::sharedInstance().getTinyId());
  return head;
}

std::shared_ptr<ZELAV_LongConnUdtDataHeadV2> ZELAV_LongConnUdtDataHeadV2::serializedFrom(
    const std::string& data) {
  if (data.size() < dataSize()) {
    VOSSA_LOGE("%s", kSpeedParamErrorText);
    return nullptr;
  }
  auto head = std::make_shared<ZELAV_LongConnUdtDataHeadV2>();
  vb::Reader r{data};
  head->wLen = static_cast<int16_t>(r.number(2));
  head->dwSeq = static_cast<uint32_t>(r.number(4));
  head->wSubCmd = static_cast<int16_t>(r.number(2));
  head->llAccount = static_cast<int64_t>(r.number(8));
  head->dwRoomNum = static_cast<uint32_t>(r.number(4));
  head->dwLocationInfo = static_cast<uint32_t>(r.number(4));
  head->wTimeStamp = static_cast<int16_t>(r.number(2));
  head->llReverse = static_cast<int64_t>(r.number(8));
  head->cSenderSeqType = static_cast<int8_t>(r.number(1));
  head->dwSenderSeq = static_cast<uint32_t>(r.number(4));
  return head;
}

std::string ZELAV_LongConnUdtDataHeadV2::toSerializedBytes() const {
  std::string out;
  vb::putBE(out, static_cast<uint16_t>(wLen), 2);
  vb::putBE(out, dwSeq, 4);
  vb::putBE(out, static_cast<uint16_t>(wSubCmd), 2);
  vb::putBE(out, static_cast<uint64_t>(llAccount), 8);
  vb::putBE(out, dwRoomNum, 4);
  vb::putBE(out, dwLocationInfo, 4);
  vb::putBE(out, static_cast<uint16_t>(wTimeStamp), 2);
  vb::putBE(out, static_cast<uint64_t>(llReverse), 8);
  vb::putBE(out, static_cast<uint8_t>(cSenderSeqType), 1);
  vb::putBE(out, dwSenderSeq, 4);
  vb::putBE(out, static_cast<uint16_t>(wTLVBufSize), 2);
  out += TLVBuf;
  return out;
}

std::string ZELAV_ClientToInterfaceTestSpeedReq::toSerializedBytes() const {
  if (!datahead) return {};
  std::string out = datahead->toSerializedBytes();
  vb::putBE(out, dwTestDataLen, 4);
  out += bufferData;
  return out;
}

std::shared_ptr<ZELAV_ClientToInterfaceTestSpeedResp>
ZELAV_ClientToInterfaceTestSpeedResp::serializedFrom(const std::string& data) {
  if (data.size() < ZELAV_LongConnUdtDataHeadV2::dataSize()) return nullptr;
  auto resp = std::make_shared<ZELAV_ClientToInterfaceTestSpeedResp>();
  resp->dataHead =
      ZELAV_LongConnUdtDataHeadV2::serializedFrom(data.substr(0, ZELAV_LongConnUdtDataHeadV2::dataSize()));
  vb::Reader r{data, kSpeedEchoDataLenAt};
  resp->dwTestDataLen = static_cast<uint32_t>(r.number(4));
  resp->bufferData = r.optionalBytes(resp->dwTestDataLen);
  return resp;
}

std::shared_ptr<ZELAVTestSpeedResultResp> ZELAVTestSpeedResultResp::serializedFrom(
    const std::string& data) {
  if (data.size() < 2) return nullptr;
  auto resp = std::make_shared<ZELAVTestSpeedResultResp>();
  vb::Reader r{data};
  resp->wRetCode = static_cast<uint16_t>(r.number(2));
  resp->wReverseLen = static_cast<uint16_t>(r.number(2));
  // The reserve is taken only when something follows it.
  if (resp->wReverseLen != 0 && r.fits(static_cast<size_t>(resp->wReverseLen) + 1)) {
    resp->buffReverse = r.optionalBytes(resp->wReverseLen);
  }
  resp->wReserve = static_cast<uint16_t>(r.number(2));
  return resp;
}

std::string ZELAV_DBPkgHead::toSerializedBytes() const {
  std::string out;
  vb::putBE(out, wLen, 2);
  vb::putBE(out, static_cast<uint8_t>(cCmd), 1);
  vb::putBE(out, static_cast<uint16_t>(wServerId), 2);
  vb::putBE(out, dwClientIP, 4);
  vb::putBE(out, wClientPort, 2);
  vb::putBE(out, dwConnAddr, 4);
  vb::putBE(out, wConnPort, 2);
  vb::putBE(out, dwInterfaceAddr, 4);
  vb::putBE(out, wInterfacePort, 2);
  vb::putBE(out, static_cast<uint8_t>(cProcessSeq), 1);
  vb::putBE(out, static_cast<uint8_t>(cDbId), 1);
  vb::putBE(out, sPad, 2);
  return out;
}

std::string ZELAV_RelayPkgHeadEx2::toSerializedBytes() const {
  std::string out;
  vb::putBE(out, static_cast<uint16_t>(wExVe), 2);
  vb::putBE(out, static_cast<uint16_t>(wExLen), 2);
  vb::putBE(out, static_cast<uint16_t>(wLocalId), 2);
  vb::putBE(out, static_cast<uint16_t>(wTimeZoneOffsetMin), 2);
  out += sReserved;
  return out;
}

std::string ZELAV_ConnToInfoServer::toSerializedBytes() const {
  if (!dBPkgHead || !relayPkgHeadEx2 || !cld_pkg_head || !longConnHead || !body) return {};
  return dBPkgHead->toSerializedBytes() + relayPkgHeadEx2->toSerializedBytes() +
         cld_pkg_head->toSerializedBytes() + longConnHead->toSerializedBytes() +
         body->toSerializedBytes();
}
