// The ability option: what a client tells the room server it can do
// (device and CPU, audio codecs, video sizes and codecs, special audio,
// video and reliable-UDP parameters), and what the server answers with in
// its QoS push (encoder selections, QoS parameter blocks). It travels as a
// TLV body (CAVGAbilityCodec) and as the protobuf AbilityOption
// (CodeAbilityOption); the server's protobuf answer comes back as a
// tagAbilityOptionRes (DecodeAbilityOptionRes).
//
// An option is built by its sender for one request and freed with it; a
// decoded option belongs to whoever decoded it. It owns its buffers and its
// special-parameter records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace corvane::im::groupvideo::access {
class AbilityOption;
class AbilityOptionRes;
}  // namespace corvane::im::groupvideo::access

// A special parameter holding this value is not forced by the client.
inline constexpr uint32_t kAVGSpeciParamUnset = 0xFFFFFFFF;

struct tagAVGSpeciVidParam {
  uint32_t dwProto = kAVGSpeciParamUnset;
  uint32_t dwWidth = kAVGSpeciParamUnset;
  uint32_t dwHeight = kAVGSpeciParamUnset;
  uint32_t dwFps = kAVGSpeciParamUnset;
  uint32_t dwBitrate = kAVGSpeciParamUnset;
  uint32_t dwMinqp = kAVGSpeciParamUnset;
  uint32_t dwMaxqp = kAVGSpeciParamUnset;
  uint32_t dwGop = kAVGSpeciParamUnset;
  uint32_t dwRAdodaswh = kAVGSpeciParamUnset;
  uint32_t dwRAdodagrade = kAVGSpeciParamUnset;
  uint32_t dwFecswh = kAVGSpeciParamUnset;
  uint32_t dwMaxwidth = kAVGSpeciParamUnset;
  uint32_t dwMaxheight = kAVGSpeciParamUnset;
  uint32_t dwMinbitrate = kAVGSpeciParamUnset;
  uint32_t dwMaxbitrate = kAVGSpeciParamUnset;
  uint32_t dwSmallVideSwh = kAVGSpeciParamUnset;
  uint32_t dwAnchorType = kAVGSpeciParamUnset;
};

struct tagAVGSpeciAudParam {
  uint32_t dwCodec = kAVGSpeciParamUnset;
  uint32_t dwFs = kAVGSpeciParamUnset;
  uint32_t dwCh = kAVGSpeciParamUnset;
  uint32_t dwDuration = kAVGSpeciParamUnset;
  uint32_t dwBitrate = kAVGSpeciParamUnset;
  uint32_t dwAecFlag = kAVGSpeciParamUnset;
  uint32_t dwAgcFlag = kAVGSpeciParamUnset;
  uint32_t dwAnsFlag = kAVGSpeciParamUnset;
  uint32_t dwVadFlag = kAVGSpeciParamUnset;
  uint32_t dwFecFlag = kAVGSpeciParamUnset;
};

struct tagAVGSpeciUDTParam {
  uint32_t dwSendq = kAVGSpeciParamUnset;
  uint32_t dwMinResend = kAVGSpeciParamUnset;
  uint32_t dwMaxResend = kAVGSpeciParamUnset;
  uint32_t dwRtt = kAVGSpeciParamUnset;
  uint32_t dwReget1 = kAVGSpeciParamUnset;
  uint32_t dwReget2 = kAVGSpeciParamUnset;
  uint32_t dwTimeout = kAVGSpeciParamUnset;
  uint32_t dwRecvq = kAVGSpeciParamUnset;
  uint32_t dwFlag = kAVGSpeciParamUnset;
  uint32_t dwResendCnt = kAVGSpeciParamUnset;
  uint32_t dwTimerResendCnt = kAVGSpeciParamUnset;
  uint32_t dwSwitch = kAVGSpeciParamUnset;
};

struct tagAVGCpuInfo {
  uint32_t dwMHz = 0;
  uint64_t u64ID = 0;
  uint32_t dwCount = 0;
  uint64_t u64InstSet = 0;
  uint32_t dwCacheL2 = 0;
  uint32_t dwCacheL3 = 0;
  tag_bi_str strName;
  // Further texts of the device information, filled by the video engine.
  tag_bi_str strExtra[5];
};

struct tagAVGGeneralLimit {
  tagAVGCpuInfo cpu;
  uint32_t cPeer = 0;        // one byte in the TLV body
  uint32_t cClientType = 0;  // one byte in the TLV body
  uint32_t dwDevice = 0;
  tag_bi_str strOS;
  uint8_t bTCP = 0;
  tag_bi_str strClientVersion;
};

struct tagAVGAudioLimit {
  uint32_t dwCheckInfo = 0;
  uint32_t dwVersion = 0;
  uint32_t dwChannel = 0;
  tag_bi_buf bufEncode;
  tag_bi_buf bufDecode;
};

struct tagAVGVideoFormat {
  uint32_t dwValue[3] = {0, 0, 0};
};

struct tagAVGCameraLimit {
  tag_bi_str strName;
  std::vector<tagAVGVideoFormat> formats;
  uint32_t dwSource = 0;
};

struct tagAVGVideoCodecLimit {
  uint32_t dwValue[9] = {};
};

struct tagAVGVideoPAC {
  uint32_t dwValue[4] = {};
};

struct tagVideoLimit {
  static constexpr int kCodecLimits = 16;

  tagVideoLimit() = default;
  tagVideoLimit(const tagVideoLimit&) = delete;
  tagVideoLimit& operator=(const tagVideoLimit&) = delete;
  virtual ~tagVideoLimit() = default;

  std::unique_ptr<tagAVGCameraLimit> pCameraLimit;  // null: no camera information
  uint32_t dwWidth = 0;
  uint32_t dwHeight = 0;
  uint32_t dwArq = 0;
  uint32_t dwKalman = 0;
  uint32_t dwREvuz = 0;
  uint32_t dwHwacc = 0;
  uint32_t dwFECType = 0;
  std::array<tagAVGVideoCodecLimit, kCodecLimits> codecLimits{};
  std::vector<tagAVGVideoPAC> pacList;
  // The ability masks.
  tag_bi_buf bufMask[4];
};

// Presence bits of tagAVGAbilityOption::dwFlag (bit k: TLV item k).
enum EAbilityOptionFlag : uint32_t {
  EAOF_CLIENTTYPE = 1u << 0,
  EAOF_VP8ENC = 1u << 1,
  EAOF_H264ENC = 1u << 2,
  EAOF_VP8DEC = 1u << 3,
  EAOF_H264DEC = 1u << 4,
  // Bits 5 to 8: the four further buffers.
  EAOF_BYTE10 = 1u << 9,
  EAOF_TEXT12 = 1u << 10,
  EAOF_BYTE15 = 1u << 11,
  EAOF_PEER = 1u << 12,
  EAOF_UDTQOS = 1u << 13,
};

struct tagAVGAbilityOption : public tag_st_obj {
  // Bit k: TLV item k is present.
  uint32_t dwFlag = 0;
  tagAVGGeneralLimit general;
  tagAVGAudioLimit audio;
  tagVideoLimit video;
  std::unique_ptr<tagAVGSpeciUDTParam> pUDTParam;
  std::unique_ptr<tagAVGSpeciVidParam> pVidParam;
  std::unique_ptr<tagAVGSpeciAudParam> pAudParam;
  // TLV tags 2 to 9: VP8 encode, H.264 encode, VP8 decode, H.264 decode,
  // then four more.
  tag_bi_buf bufCodec[8];
  uint8_t cByte10 = 0;        // tag 10
  tag_bi_buf bufQosParam;     // tag 11: QoS parameter block
  tag_bi_stru16 strText12;    // tag 12
  tag_bi_buf bufTag13;        // tag 13
  uint32_t dwTag14 = 0;       // tag 14 (little-endian)
  uint8_t cByte15 = 0;        // tag 15
  tag_bi_buf bufUDTParam;     // tag 18
  tag_bi_buf bufSubVideoQos;  // tag 19
  tag_bi_buf bufTag20;        // tag 20
  uint8_t cByte21 = 0;        // tag 21
  uint8_t cByte22 = 0;        // tag 22
  tag_bi_buf bufUDTQosParam;  // tag 25: UDT QoS parameter block
};

// The server's answer to an ability option: one value, null when the
// answer carried none.
struct tagAbilityOptionRes {
  tagAbilityOptionRes() = default;
  tagAbilityOptionRes(const tagAbilityOptionRes&) = delete;
  tagAbilityOptionRes& operator=(const tagAbilityOptionRes&) = delete;
  virtual ~tagAbilityOptionRes() = default;

  std::unique_ptr<uint32_t> pValue;
};

namespace AVGRoomLogic::CmdCodec {

// The TLV body: u16 count of presence bits, then items {u16 tag, u16
// length, value} in ascending bit order (big-endian framing). The reader
// ignores the count and reads items until the body ends; unknown tags are
// skipped and an item that runs past the body ends reading with what was
// read.
class CAVGAbilityCodec : public CBICmdCodecBase<tagAVGAbilityOption, tagAVGAbilityOption> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// Fills `message`'s general, audio and video limits and special
// parameters, in that order, each created and marked present: 0 at the
// first part that fails (a null target), else the special parameters'
// result (1).
int CodeAbilityOption(const tagAVGAbilityOption* option,
                      corvane::im::groupvideo::access::AbilityOption* message);
int CodeGeneralLimit(const tagAVGAbilityOption* option,
                     corvane::im::groupvideo::access::AbilityOption* message);
int CodeAudioLimit(const tagAVGAbilityOption* option,
                   corvane::im::groupvideo::access::AbilityOption* message);
int CodeVideoLimit(const tagAVGAbilityOption* option,
                   corvane::im::groupvideo::access::AbilityOption* message);
int CodeSpeciParam(const tagAVGAbilityOption* option,
                   corvane::im::groupvideo::access::AbilityOption* message);

// When the answer carries its video result, gives `res` a value (0) and
// copies the result's first field into it when present. 1, or 0 for a
// null `res`.
int DecodeAbilityOptionRes(const corvane::im::groupvideo::access::AbilityOptionRes& message,
                           tagAbilityOptionRes* res);

// A reply's ability result: a new result in `res` filled from `message`;
// false when the decoder fails.
bool NewAbilityOptionRes(const corvane::im::groupvideo::access::AbilityOptionRes& message,
                         std::unique_ptr<tagAbilityOptionRes>& res);

}  // namespace AVGRoomLogic::CmdCodec
