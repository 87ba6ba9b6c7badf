// The room logic's posted call records: each carries one operation's
// arguments to the room's task, the processors' thread or the main thread.
// Included by the room logic's sources only.
#pragma once

#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic.h"

struct tag_ac_base_CAVGRoomLogic : tag_ac_base {};
struct tag_ac_CAVGRoomLogicOnCsStateChanged
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::CsStateChangedBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicOnRecvStream
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::RecvStreamBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicOnOcStateChange
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::OcStateChangeBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicRequest_AsynCallback
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::RequestCallbackBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicAccept_AsynCallback
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::AcceptCallbackBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicQuit_AsynCallback
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::QuitCallbackBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicAsynStartHello
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::StartHelloBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicHello_OnCallback
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::HelloReplyBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicReplaceKey
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::ReplaceKeyBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicOnRecvScPush
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::RecvScPushBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicOnRecvScPBPush
    : xp_call_record<tag_ac_base_CAVGRoomLogic, &CAVGRoomLogic::RecvScPBPushBody> {
  using xp_call_record::xp_call_record;
};
