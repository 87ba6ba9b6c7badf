// The fixed-layout packets of the network speed test: the plan request and
// the result report that travel to the IM service inside a relay payload,
// the plan and the report's reply that come back, and the UDP probes sent
// to the AV interface machines with the echoes they return.
//
// Every integer of 2, 4 or 8 bytes is big-endian on the wire; fields follow
// one another without padding. Sent records implement ZELAVSerialization;
// received records have a static serializedFrom() that answers a new record
// or null. Parsing reads fields in order, stops at the first fixed field
// that does not fit (the rest stay 0) and skips a length-prefixed byte
// string that is empty or does not fit without moving on.
//
// Plain records; the plan's machines and their probe records are shared
// between the speeder's threads under the speeder's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The one line the parsers log, for input of the wrong size.
inline constexpr const char* kSpeedParamErrorText = "说明传参出错";

class ZELAVSerialization {
 public:
  virtual ~ZELAVSerialization() = default;
  virtual std::string toSerializedBytes() const = 0;
};

// Received records derive from this marker and offer
// `static std::shared_ptr<T> serializedFrom(const std::string&)`.
class ZELAVRespSerialization {
 public:
  virtual ~ZELAVRespSerialization() = default;
};

// 10 bytes.
class ZELAV_CLD_PKG_HEAD : public ZELAVSerialization {
 public:
  std::string toSerializedBytes() const override;
  int16_t wVersion = 0;
  int16_t wCmd = 0;
  int16_t wSeq = 0;
  uint32_t dwUin = 0;
};

// 15 bytes plus the key text, written only when non-empty; cKeyLen is sent
// as given, never derived from the key.
class ZELAV_LongConnHead : public ZELAVSerialization {
 public:
  std::string toSerializedBytes() const override;
  int16_t wSubCmd = 0;
  int64_t llAccount = 0;
  uint8_t cKeyLen = 0;
  std::string sKey;
  uint32_t dwRoomNum = 0;
};

// The plan request's body. Construction reads the signed-in user's
// application id.
class ZELAVTestSpeedReq_PKG : public ZELAVSerialization {
 public:
  ZELAVTestSpeedReq_PKG();
  std::string toSerializedBytes() const override;
  uint8_t cClientType = 2;
  uint16_t wSupportTaskType = 1;
  uint16_t wBussType = 0;
  uint16_t wAuthType = 0;
  uint32_t dwSdkAppid = 0;
  uint32_t dwGroupUin = 0;
  uint16_t wReverseLen = 0;
  std::string buffReverse;
  uint16_t wReserve = 0;
};

// One interface machine's result: 30 bytes plus the tracert text.
class ZELAVTestSpeedResultReportItem : public ZELAVSerialization {
 public:
  std::string toSerializedBytes() const override;
  uint32_t dwInterfaceIP1 = 0;
  uint16_t wInterfacePort1 = 0;
  uint8_t cIdcId = 0;
  uint8_t cIsp = 0;
  uint32_t dwClientIp = 0;
  uint32_t dwSendPkgNum = 0;
  uint32_t dwRecvPkgNum = 0;
  uint32_t dwDelay = 0;
  uint32_t dwSpeed = 0;
  uint16_t wTracertTextLen = 0;
  std::string buffTracertText;
};

// The result report's body; its items start at offset 19. Construction
// reads the signed-in user's application id.
class ZELAVTestSpeedResultReq_PKG : public ZELAVSerialization {
 public:
  ZELAVTestSpeedResultReq_PKG();
  std::string toSerializedBytes() const override;
  uint8_t cClientType = 2;
  uint8_t cTaskType = 1;
  uint16_t wBussType = 0;
  uint16_t wAuthType = 0;
  uint32_t dwSdkAppid = 0;
  uint32_t dwGroupUin = 0;
  uint32_t dwInterval = 0;
  uint8_t cReportNum = 0;
  std::vector<std::shared_ptr<ZELAVTestSpeedResultReportItem>> reportItems;
  uint16_t wReverseLen = 0;
  std::string buffReverse;
  uint16_t wReserve = 0;
};

// The relay payload of both requests: head, long-connection head, body;
// no bytes when a part is missing.
class ZELAV_ClientToConnReq : public ZELAVSerialization {
 public:
  std::string toSerializedBytes() const override;
  std::shared_ptr<ZELAV_CLD_PKG_HEAD> cld_pkg_head;
  std::shared_ptr<ZELAV_LongConnHead> longConnHead;
  std::shared_ptr<ZELAVSerialization> body;
};

// One probe sent to a machine, in memory only. sendTime is stamped (wall
// seconds of plat::Clock) when the record is made.
class ZELAVSpeedPkgResultItem {
 public:
  ZELAVSpeedPkgResultItem();
  uint32_t tag = 0;
  uint32_t timeOut = 0;  // milliseconds, kept only
  double sendTime = 0;
  double recvTime = 0;
  bool isReceive = false;
  bool isDelay = false;
};

// 8 bytes on the wire. dwInterfaceIP's least significant byte is the first
// part of the dotted host text.
class ZELAVInterfaceMachineItem : public ZELAVRespSerialization {
 public:
  // Exactly 8 bytes; anything else logs kSpeedParamErrorText.
  static std::shared_ptr<ZELAVInterfaceMachineItem> serializedFrom(const std::string& data);
  // "%u.%u.%u.%u" from dwInterfaceIP, least significant byte first.
  std::string hostText() const;
  // Replaces reportItem with the statistics of speedStatics as they stand.
  void makeReportItem();

  uint32_t dwInterfaceIP = 0;
  uint16_t wInterfacePort = 0;
  uint8_t cIdcId = 0;
  uint8_t cIsp = 0;
  std::vector<std::shared_ptr<ZELAVSpeedPkgResultItem>> speedStatics;
  std::shared_ptr<ZELAVTestSpeedResultReportItem> reportItem;
};

// The test plan, parsed from the plan reply after its 18-byte head.
class ZELAVTestSpeedResp_PKG : public ZELAVRespSerialization {
 public:
  // Null for empty input.
  static std::shared_ptr<ZELAVTestSpeedResp_PKG> serializedFrom(const std::string& data);

  uint8_t cTaskType = 0;
  uint32_t dwClientIp = 0;
  uint8_t cClientIsp = 0;
  uint16_t wClientCountryId = 0;
  uint16_t wClientProvinceId = 0;
  uint32_t dwInterval = 0;  // pause after each probe, ms
  uint32_t dwTimeOut = 0;   // per-probe time-out, ms
  uint32_t dwSendPkgNum = 0;
  uint32_t dwPkgLen = 0;
  std::string buffPkg;
  uint8_t cTracert = 0;
  uint8_t cInterfaceNum = 0;
  std::vector<std::shared_ptr<ZELAVInterfaceMachineItem>> interfaceMachines;
  uint16_t wReverseLen = 0;
  std::string buffReverse;
  uint16_t wReserve = 0;
};

// The probe and echo head: 41 bytes plus the TLV bytes.
class ZELAV_LongConnUdtDataHeadV2 : public ZELAVSerialization, public ZELAVRespSerialization {
 public:
  static constexpr size_t dataSize() { return 41; }
  // wLen, wSubCmd and dwSenderSeq as given, dwRoomNum 2, llAccount the
  // signed-in user's tiny id, everything else 0.
  static std::shared_ptr<ZELAV_LongConnUdtDataHeadV2> initWithPkgLength(int16_t length,
                                                                         int16_t cmd,
                                                                         uint32_t sendSeq);
  // Under 41 bytes logs kSpeedParamErrorText and answers null; reads wLen
  // through dwSenderSeq.
  static std::shared_ptr<ZELAV_LongConnUdtDataHeadV2> serializedFrom(const std::string& data);
  std::string toSerializedBytes() const override;

  int16_t wLen = 0;
  uint32_t dwSeq = 0;
  int16_t wSubCmd = 0;
  int64_t llAccount = 0;
  uint32_t dwRoomNum = 0;
  uint32_t dwLocationInfo = 0;
  int16_t wTimeStamp = 0;
  int64_t llReverse = 0;
  int8_t cSenderSeqType = 0;
  uint32_t dwSenderSeq = 0;
  int16_t wTLVBufSize = 0;
  std::string TLVBuf;
};

// A probe's content: head, data length, data; no bytes without a head.
class ZELAV_ClientToInterfaceTestSpeedReq : public ZELAVSerialization {
 public:
  std::string toSerializedBytes() const override;
  std::shared_ptr<ZELAV_LongConnUdtDataHeadV2> datahead;
  uint32_t dwTestDataLen = 0;
  std::string bufferData;
};

// An echo's content, once its first and last bytes are dropped.
class ZELAV_ClientToInterfaceTestSpeedResp : public ZELAVRespSerialization {
 public:
  // Null under 41 bytes.
  static std::shared_ptr<ZELAV_ClientToInterfaceTestSpeedResp> serializedFrom(
      const std::string& data);
  std::shared_ptr<ZELAV_LongConnUdtDataHeadV2> dataHead;
  uint32_t dwTestDataLen = 0;
  std::string bufferData;
};

// The report's reply, parsed from its first byte.
class ZELAVTestSpeedResultResp : public ZELAVRespSerialization {
 public:
  // Null under 2 bytes.
  static std::shared_ptr<ZELAVTestSpeedResultResp> serializedFrom(const std::string& data);
  uint16_t wRetCode = 0;
  uint16_t wReverseLen = 0;
  std::string buffReverse;
  uint16_t wReserve = 0;
};

// The heads of the path from the connection server to the information
// server (27 bytes, and 8 plus the reserved bytes) and the packet they
// lead; the client itself sends neither.
class ZELAV_DBPkgHead : public ZELAVSerialization {
 public:
  std::string toSerializedBytes() const override;
  uint16_t wLen = 0;
  int8_t cCmd = 0;
  int16_t wServerId = 0;
  uint32_t dwClientIP = 0;
  uint16_t wClientPort = 0;
  uint32_t dwConnAddr = 0;
  uint16_t wConnPort = 0;
  uint32_t dwInterfaceAddr = 0;
  uint16_t wInterfacePort = 0;
  int8_t cProcessSeq = 0;
  int8_t cDbId = 0;
  uint16_t sPad = 0;
};

class ZELAV_RelayPkgHeadEx2 : public ZELAVSerialization {
 public:
  std::string toSerializedBytes() const override;
  int16_t wExVe = 0;
  int16_t wExLen = 0;
  int16_t wLocalId = 0;
  int16_t wTimeZoneOffsetMin = 0;
  std::string sReserved;
};

class ZELAV_ConnToInfoServer : public ZELAVSerialization {
 public:
  std::string toSerializedBytes() const override;
  std::shared_ptr<ZELAV_DBPkgHead> dBPkgHead;
  std::shared_ptr<ZELAV_RelayPkgHeadEx2> relayPkgHeadEx2;
  std::shared_ptr<ZELAV_CLD_PKG_HEAD> cld_pkg_head;
  std::shared_ptr<ZELAV_LongConnHead> longConnHead;
  std::shared_ptr<ZELAVSerialization> body;
};
