#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"

#include <string>

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"

namespace Sc0x11B_0x11C {

namespace {

namespace gva11b = corvane::im::groupvideo::access;

using ViewGetter = uint32_t (gva11b::ViewStruct::*)() const;
// The view record's values in their order.
constexpr ViewGetter kViewFields[tagViewRecord::kValues] = {
    &gva11b::ViewStruct::uint32_1,  &gva11b::ViewStruct::uint32_2,  &gva11b::ViewStruct::uint32_4,
    &gva11b::ViewStruct::uint32_3,  &gva11b::ViewStruct::uint32_5,  &gva11b::ViewStruct::uint32_6,
    &gva11b::ViewStruct::uint32_7,  &gva11b::ViewStruct::uint32_8,  &gva11b::ViewStruct::uint32_9,
    &gva11b::ViewStruct::uint32_10, &gva11b::ViewStruct::uint32_11, &gva11b::ViewStruct::uint32_12,
    &gva11b::ViewStruct::uint32_13, &gva11b::ViewStruct::uint32_14, &gva11b::ViewStruct::uint32_15,
    &gva11b::ViewStruct::uint32_16, &gva11b::ViewStruct::uint32_17, &gva11b::ViewStruct::uint32_18,
    &gva11b::ViewStruct::uint32_19, &gva11b::ViewStruct::uint32_20, &gva11b::ViewStruct::uint32_21,
    &gva11b::ViewStruct::uint32_22, &gva11b::ViewStruct::uint32_23, &gva11b::ViewStruct::uint32_24,
    &gva11b::ViewStruct::uint32_25, &gva11b::ViewStruct::uint32_26, &gva11b::ViewStruct::uint32_27,
    &gva11b::ViewStruct::uint32_28, &gva11b::ViewStruct::uint32_29, &gva11b::ViewStruct::uint32_30,
    &gva11b::ViewStruct::uint32_33, &gva11b::ViewStruct::uint32_34,
};

using AudioGetter = uint32_t (gva11b::AudioControl::*)() const;
constexpr AudioGetter kAudioValues[tagAudioControl::kValues] = {
    &gva11b::AudioControl::uint32_1, &gva11b::AudioControl::uint32_2, &gva11b::AudioControl::uint32_3,
    &gva11b::AudioControl::uint32_4, &gva11b::AudioControl::uint32_5, &gva11b::AudioControl::uint32_6,
    &gva11b::AudioControl::uint32_7, &gva11b::AudioControl::uint32_8, &gva11b::AudioControl::uint32_9,
    &gva11b::AudioControl::uint32_10,
};
using SwitchGetter = bool (gva11b::AudioControl::*)() const;
constexpr SwitchGetter kAudioSwitches[tagAudioControl::kSwitches] = {
    &gva11b::AudioControl::bool_11, &gva11b::AudioControl::bool_12, &gva11b::AudioControl::bool_13,
    &gva11b::AudioControl::bool_14, &gva11b::AudioControl::bool_15, &gva11b::AudioControl::bool_16,
};

void copyAudio(const gva11b::AudioControl& in, tagAudioControl& out) {
  for (int i = 0; i < tagAudioControl::kValues; ++i) out.dwValue[i] = (in.*kAudioValues[i])();
  for (int i = 0; i < tagAudioControl::kSwitches; ++i) out.cSwitch[i] = (in.*kAudioSwitches[i])() ? 1 : 0;
}

void copyView(const gva11b::ViewStruct& in, tagViewRecord& out) {
  for (int i = 0; i < tagViewRecord::kValues; ++i) out.dwValue[i] = (in.*kViewFields[i])();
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
