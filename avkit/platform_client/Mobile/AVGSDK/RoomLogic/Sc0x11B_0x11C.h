// The ability-selection push 0x11B of the protobuf path, answered with
// 0x11C: a GroupVideoBodyReq whose selection request imposes the server's
// audio controls, up to three video views and the reliable-UDP parameters;
// the answer is a GroupVideoBodyRes carrying an empty selection response.
// A decoded push is also written to the two-second report log (type 3).
//
// HandlePush is the room's handling of one such push: it decodes the body
// and answers it through the command processor.
#pragma once

#include <cstdint>
#include <memory>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

class ICoreCsProcessor;
struct tagPBCmdPacket;

namespace Sc0x11B_0x11C {

inline constexpr uint16_t kSubCmdPush = 0x11B;
inline constexpr uint16_t kSubCmdReply = 0x11C;

// The server's audio controls: AudioControl fields 1 to 10, then the six
// switches of fields 11 to 16.
struct tagAudioControl {
  static constexpr int kValues = 10;
  static constexpr int kSwitches = 6;
  uint32_t dwValue[kValues] = {};
  uint8_t cSwitch[kSwitches] = {};
};

// One view of the video controls: ViewStruct fields 1, 2, 4, 3, then 5 to
// 28, then 29, 30, 33 and 34 (31 and 32 are not kept).
struct tagViewRecord {
  static constexpr int kValues = 32;
  uint32_t dwValue[kValues] = {};
};

// What a view record's values are: one stream block of the flow-control
// push, in this order.
enum ViewValue : int {
  kViewCodec, kViewWidth, kViewHeight, kViewFps, kViewBitRate, kViewGop, kViewGopDuration,
  kViewFecType, kViewIFec, kViewSPFec, kViewIMtu, kViewMinQP, kViewMaxQP, kViewEncMode,
  kViewHwAccel, kViewPFec, kViewSPMtu, kViewPMtu, kViewIFecMinPkg, kViewSPFecMinPkg,
  kViewPFecMinPkg, kViewIMinPkgSize, kViewSPMinPkgSize, kViewPMinPkgSize, kViewFeature,
  kViewQualityInfo, kViewRcVbv, kViewFecOutBand
};

// The video controls: views 1 to 3, each present only when the push
// carried it.
struct tagVideoControl {
  static constexpr int kViews = 3;
  tagVideoControl() = default;
  virtual ~tagVideoControl() = default;
  tagVideoControl(const tagVideoControl&) = delete;
  tagVideoControl& operator=(const tagVideoControl&) = delete;

  std::unique_ptr<tagViewRecord> pView[kViews];
};

// The reliable-UDP parameters, UDTParam fields 1 to 11 in order.
struct tagUDTParam {
  uint32_t dwQueuePeriod = 0;
  uint32_t dwMinResend = 0;
  uint32_t dwMaxResend = 0;
  uint32_t dwRttDelta = 0;
  uint32_t dwFirstReGetTime = 0;
  uint32_t dwDataRequestInterval = 0;
  uint32_t dwReceiverField8 = 0;
  uint32_t dwTimelineDeltaMax = 0;
  // Non-zero: the parameters are to be applied.
  uint32_t cEnable = 0;
  uint32_t dwMaxResendCount = 0;
  uint32_t dwTimerResendCount = 0;
};

// The push: each part present only when the push carried it.
struct tagDataRecv : public tagScPushDataRecv {
  std::unique_ptr<tagAudioControl> pAudioControl;
  std::unique_ptr<tagVideoControl> pVideoControl;
  std::unique_ptr<tagUDTParam> pUDTParam;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGPBCmdCodecT<tagDataReply, tagDataRecv> {
 public:
  // The empty selection response; false when it cannot be written.
  bool EncodePBBody(tagDataReply* reply, CBIBuffer& out) override;
  // False when the body does not parse, lacks the selection request, or
  // carries net controls without their reliable-UDP parameters.
  bool DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataRecv* push) override;
};

// Decodes `packet`'s body and, when it decodes, answers it through
// `processor` (null: nothing is sent). True when it decoded; `out`, when
// given, then receives the push record with one reference for the caller.
bool HandlePush(ICoreCsProcessor* processor, tagPBCmdPacket* packet, tagDataRecv** out = nullptr);

}  // namespace Sc0x11B_0x11C
