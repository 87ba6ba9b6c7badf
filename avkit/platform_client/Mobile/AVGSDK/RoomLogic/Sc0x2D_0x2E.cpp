/*
 * Decodes a counted list of member states and hands the sink copies of them, so the array stays
 * independent of the push record, which releases its own states on destruction.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x2D_0x2E.h"

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"

namespace Sc0x2D_0x2E {

tagDataRecv::~tagDataRecv() {
  for (tagAVGUserNetState* state : states) state->Release();
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  tagDataRecv& r = *m_pReply;
  uint16_t count = 0;
  Read(count);
  CBIPack& pack = *m_pDecPack;
  bool reading = true;
  r.states.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    tagAVGUserNetState* state = new tagAVGUserNetState();
    // Stored before it is read, so the destructor also releases an entry whose read fails. If
    // entry 2 of 3 breaks off, entry 3 is still added with its defaults.
    r.states.push_back(state);
    if (!reading) continue;
    reading = pack.GetQWord(&state->u64Uin, true) && pack.GetWord(&state->wState, true) &&
              pack.GetDWord(&state->dwValue, true);
    if (!reading) PrintBrokenCodecFail();
  }
  Read(r.dwTrailing);
}

bool CScPushHandler::HandleRecvData(tagDataRecv* push, tagDataReply* reply) {
  if (!push || !reply) return false;
  bi_array* array = nullptr;
  if (!bi_create_array(&array)) return true;
  for (const tagAVGUserNetState* entry : push->states) {
    tagAVGUserNetState* copy = new tagAVGUserNetState();
    copy->u64Uin = entry->u64Uin;
    copy->wState = entry->wState;
    copy->dwValue = entry->dwValue;
    array->InsertObject(-1, copy);
    // Drops the creating reference; the array keeps the copy from here.
    copy->Release();
  }
  if (!push->states.empty()) {
    if (auto sink = GetSink()) sink->OnUserNetStateNotify(array);
  }
  // Released on the empty-list path too, where the sink is not called.
  array->Release();
  return true;
}

}  // namespace Sc0x2D_0x2E
