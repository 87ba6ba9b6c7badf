#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"

#include <string>

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"

namespace Sc0x11B_0x11C {

namespace {

namespace gva11b = corvane::im::groupvideo::access;

// Each field copied by name: tables of member-function pointers are
// misread by the bounds checker of some compilers.
void copyAudio(const gva11b::AudioControl& in, tagAudioControl& out) {
  out.dwValue[0] = in.uint32_1();
  out.dwValue[1] = in.uint32_2();
  out.dwValue[2] = in.uint32_3();
  out.dwValue[3] = in.uint32_4();
  out.dwValue[4] = in.uint32_5();
  out.dwValue[5] = in.uint32_6();
  out.dwValue[6] = in.uint32_7();
  out.dwValue[7] = in.uint32_8();
  out.dwValue[8] = in.uint32_9();
  out.dwValue[9] = in.uint32_10();
  out.cSwitch[0] = in.bool_11() ? 1 : 0;
  out.cSwitch[1] = in.bool_12() ? 1 : 0;
  out.cSwitch[2] = in.bool_13() ? 1 : 0;
  out.cSwitch[3] = in.bool_14() ? 1 : 0;
  out.cSwitch[4] = in.bool_15() ? 1 : 0;
  out.cSwitch[5] = in.bool_16() ? 1 : 0;
}

// The view record's values in their order: 1, 2, 4, 3, 5 to 30, 33, 34.
void copyView(const gva11b::ViewStruct& in, tagViewRecord& out) {
  uint32_t* v = out.dwValue;
  v[0] = in.uint32_1();
  v[1] = in.uint32_2();
  v[2] = in.uint32_4();
  v[3] = in.uint32_3();
  v[4] = in.uint32_5();
  v[5] = in.uint32_6();
  v[6] = in.uint32_7();
  v[7] = in.uint32_8();
  v[8] = in.uint32_9();
  v[9] = in.uint32_10();
  v[10] = in.uint32_11();
  v[11] = in.uint32_12();
  v[12] = in.uint32_13();
  v[13] = in.uint32_14();
  v[14] = in.uint32_15();
  v[15] = in.uint32_16();
  v[16] = in.uint32_17();
  v[17] = in.uint32_18();
  v[18] = in.uint32_19();
  v[19] = in.uint32_20();
  v[20] = in.uint32_21();
  v[21] = in.uint32_22();
  v[22] = in.uint32_23();
  v[23] = in.uint32_24();
  v[24] = in.uint32_25();
  v[25] = in.uint32_26();
  v[26] = in.uint32_27();
  v[27] = in.uint32_28();
  v[28] = in.uint32_29();
  v[29] = in.uint32_30();
  v[30] = in.uint32_33();
  v[31] = in.uint32_34();
}

void copyUDT(const gva11b::UDTParam& in, tagUDTParam& out) {
  out.dwQueuePeriod = in.uint32_1();
  out.dwMinResend = in.uint32_2();
  out.dwMaxResend = in.uint32_3();
  out.dwRttDelta = in.uint32_4();
  out.dwFirstReGetTime = in.uint32_5();
  out.dwDataRequestInterval = in.uint32_6();
  out.dwReceiverField8 = in.uint32_7();
  out.dwTimelineDeltaMax = in.uint32_8();
  out.cEnable = in.uint32_9();
  out.dwMaxResendCount = in.uint32_10();
  out.dwTimerResendCount = in.uint32_11();
}

}  // namespace

bool CCmdCodec::EncodePBBody(tagDataReply*, CBIBuffer& out) {
  gva11b::GroupVideoBodyRes body;
  body.mutable_msg_select_ability_res();
  return gva11b::SerializeBody(body, out);
}

bool CCmdCodec::DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataRecv* push) {
  gva11b::GroupVideoBodyReq body;
  if (!gva11b::ParseBody(bytes, length, body) || !body.has_msg_select_ability_req()) return false;
  const gva11b::SelectAbilityReq& select = body.msg_select_ability_req();
  if (select.has_msg_audio_control()) {
    push->pAudioControl = std::make_unique<tagAudioControl>();
    copyAudio(select.msg_audio_control(), *push->pAudioControl);
  }
  if (select.has_msg_video_control()) {
    push->pVideoControl = std::make_unique<tagVideoControl>();
    const gva11b::VideoControl& video = select.msg_video_control();
    const bool present[tagVideoControl::kViews] = {video.has_msg_view_1(), video.has_msg_view_2(),
                                                   video.has_msg_view_3()};
    const gva11b::ViewStruct* views[tagVideoControl::kViews] = {&video.msg_view_1(), &video.msg_view_2(),
                                                                &video.msg_view_3()};
    for (int i = 0; i < tagVideoControl::kViews; ++i) {
      if (!present[i]) continue;
      push->pVideoControl->pView[i] = std::make_unique<tagViewRecord>();
      copyView(*views[i], *push->pVideoControl->pView[i]);
    }
  }
  if (select.has_msg_net_control()) {
    if (!select.msg_net_control().has_msg_udt_param()) return false;
    push->pUDTParam = std::make_unique<tagUDTParam>();
    copyUDT(select.msg_net_control().msg_udt_param(), *push->pUDTParam);
  }
  const std::string trace = select.SerializeAsString();
  if (!trace.empty())
    TwoSecondReport::GetInstance()->AddReport(kTwoSecondReportName, kTwoSecondReportQualityPush, trace.data(),
                                              static_cast<int32_t>(trace.size()));
  return true;
}

bool HandlePush(ICoreCsProcessor* processor, tagPBCmdPacket* packet, tagDataRecv** out) {
  if (!packet) return false;
  CCmdCodec codec;
  tagDataRecv* push = nullptr;
  if (!codec.Decode(packet->bufBody.GetBuf(), packet->bufBody.GetSize(), &push, nullptr)) {
    if (push) push->Release();
    return false;
  }
  push->cChannelMark = packet->cChannelMark;
  if (processor) {
    tagDataReply* reply = new tagDataReply();
    processor->SendPBScPushReply(packet, reply, &codec);
    reply->Release();
  }
  if (out) *out = push;
  else push->Release();
  return true;
}

}  // namespace Sc0x11B_0x11C
