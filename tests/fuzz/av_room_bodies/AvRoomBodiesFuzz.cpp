// Fuzz target: the readers of the room command reply bodies (hello, quit,
// ban, the room controls, the view request, mic change, the protobuf room
// request's reply) and of the push bodies (member changes, QoS parameters
// with their reliable-UDP block, net states, kick-out, ban notice, the
// protobuf IP redirect), with the three push handlers over what they read;
// beside the protobuf room reply, the binary room reply, the accept reply,
// the ability change reply and the embedded-command push.
// The first byte picks the reader, the rest is the body.
//
// No reader reads past its body (the sanitizers see any stray read of the
// exact heap copy); lists hold what their count announced; read lengths
// stay within the body; the mic change mask holds only its three bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushUDT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x09_0x0A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x10D_0x10E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x11_0x12.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x27_0x28.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x2B_0x2C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x71_0x72.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x77_0x78.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/EmbedCmdHandler.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x19_0x1A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x1B_0x1C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x29_0x2A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x2D_0x2E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x31F_0x320.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x62_0x63.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"
#include "tests/fuzz/FuzzCheck.h"

namespace av_room_bodies_fuzz {

template <class Codec, class Record>
Record* read(const unsigned char* body, uint32_t n) {
  Codec codec;
  Record* record = nullptr;
  codec.Decode(body, n, &record, nullptr);
  return record;
}

void hello(const unsigned char* body, uint32_t n) {
  tagHelloReply* r = read<Cs0x15_0x16::CCmdCodec, tagHelloReply>(body, n);
  FUZZ_CHECK(r->bufKey.GetSize() <= n);
  r->Release();
  Cs0x11_0x12::tagDataReply* quit = read<Cs0x11_0x12::CCmdCodec, Cs0x11_0x12::tagDataReply>(body, n);
  quit->Release();
  Cs0x27_0x28::tagDataReply* ban = read<Cs0x27_0x28::CCmdCodec, Cs0x27_0x28::tagDataReply>(body, n);
  ban->Release();
  read<Cs0x2B_0x2C::CCmdCodec, Cs0x2B_0x2C::tagDataReply>(body, n)->Release();
  read<Cs0x71_0x72::CCmdCodec, Cs0x71_0x72::tagDataReply>(body, n)->Release();
  read<Cs0x25_0x26::CCmdCodec, Cs0x25_0x26::tagDataReply>(body, n)->Release();
  read<Cs0xB9_0xBA::CCmdCodec, Cs0xB9_0xBA::tagDataReply>(body, n)->Release();
  read<Cs0x13_0x14::CCmdCodec, Cs0x13_0x14::tagDataReply>(body, n)->Release();
}

void mic(const unsigned char* body, uint32_t n) {
  auto* r = read<Cs0x77_0x78::CCmdCodec, Cs0x77_0x78::tagDataReply>(body, n);
  FUZZ_CHECK((r->dwMask & ~uint32_t{0x13}) == 0);
  for (const Cs0x77_0x78::tagItem& item : r->items) FUZZ_CHECK(item.strText.GetLength() <= n);
  r->Release();
}

void roomReply(const unsigned char* body, uint32_t n) {
  Cs0x109_0x10A::CCmdCodec codec;
  Cs0x109_0x10A::tagDataReply* r = nullptr;
  codec.Decode(body, n, &r, nullptr);
  if (r) {
    FUZZ_CHECK(r->entries.size() <= n / 2);
    r->Release();
  }
  auto* binary = read<Cs0x09_0x0A::CCmdCodec, Cs0x09_0x0A::tagDataReply>(body, n);
  binary->Release();
  Cs0x10D_0x10E::CCmdCodec accept;
  Cs0x10D_0x10E::tagDataReply* a = nullptr;
  if (accept.Decode(body, n, &a, nullptr)) FUZZ_CHECK(a->members.size() <= n / 2);
  if (a) a->Release();
  Cs0x1B9_0x1BA::CCmdCodec change;
  Cs0x1B9_0x1BA::tagDataReply* c = nullptr;
  // A negotiation result always holds its value.
  if (change.Decode(body, n, &c, nullptr) && c->pAbilityRes) FUZZ_CHECK(c->pAbilityRes->pValue != nullptr);
  if (c) c->Release();
  CEmbedCmdHandler embed;
  tagScPushPacketRecv* push = new tagScPushPacketRecv();
  push->wSubCmd = 0x64;
  push->bufBody.SetBuf(body, n);
  embed.OnRecvEmbedPush(push);
  push->Release();
}

class NetStates : public Sc0x2D_0x2E::IUserNetStateSink {
 public:
  void OnUserNetStateNotify(bi_array* states) override { FUZZ_CHECK(states->GetCount() > 0); }
};
class KickOut : public Sc0x62_0x63::IServerKickOutSink {
 public:
  void OnServerKickOut(uint8_t) override {}
};
class Banned : public IBanSink {
 public:
  void OnNotify(Sc0x29_0x2A::tagBanRecord* record) override { FUZZ_CHECK(record != nullptr); }
};

template <class Handler, class Sink>
void handle(const unsigned char* body, uint32_t n, uint16_t subCmd) {
  Handler* handler = new Handler();
  Sink* sink = new Sink();
  handler->SetSink(sink);
  tagScPushPacketRecv* push = new tagScPushPacketRecv();
  push->wSubCmd = subCmd;
  push->bufBody.SetBuf(body, n);
  FUZZ_CHECK(handler->OnRecvScPush(push));
  push->Release();
  sink->Release();
  handler->Release();
}

void pushes(const unsigned char* body, uint32_t n) {
  auto* members = read<Sc0x19_0x1A::CCmdCodec, Sc0x19_0x1A::tagDataRecv>(body, n);
  FUZZ_CHECK(members->changes.size() == members->wCount);
  members->Release();
  auto* qos = read<Sc0x1B_0x1C::CCmdCodec, Sc0x1B_0x1C::tagDataRecv>(body, n);
  FUZZ_CHECK(qos->bufAbility.GetSize() <= n);
  // The reliable-UDP block is read only when long enough and enabled.
  const auto udtBlock = [](const unsigned char* bytes, uint32_t length) {
    tagUDTSendParams send;
    tagUDTRecvParams recv;
    const bool enabled = AVGReadUDTParamBlock(bytes, length, &send, &recv);
    FUZZ_CHECK(!enabled || (length >= kAVGUDTParamBlockMin && bytes[0] != 0));
  };
  if (const tagAVGAbilityOption* option = qos->pAbilityOption)
    udtBlock(option->bufUDTParam.GetBuf(), option->bufUDTParam.GetSize());
  udtBlock(body, n);
  qos->Release();
  handle<Sc0x2D_0x2E::CScPushHandler, NetStates>(body, n, 0x2D);
  handle<Sc0x62_0x63::CScPushHandler, KickOut>(body, n, 0x62);
  handle<Sc0x29_0x2A::CScPushJob, Banned>(body, n, 0x29);
}

void redirect(const unsigned char* body, uint32_t n) {
  Sc0x31F_0x320::CCmdCodec codec;
  Sc0x31F_0x320::tagDataRecv* r = nullptr;
  if (codec.Decode(body, n, &r, nullptr)) FUZZ_CHECK(r->bufRedirect.GetSize() <= n);
  if (r) r->Release();
}

}  // namespace av_room_bodies_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = av_room_bodies_fuzz;
  if (size == 0 || size > 65536) return 0;
  // An exact heap copy: a read past it is a fault the sanitizer sees.
  const uint32_t n = static_cast<uint32_t>(size - 1);
  unsigned char* body = static_cast<unsigned char*>(malloc(n ? n : 1));
  if (n) memcpy(body, data + 1, n);
  switch (data[0] % 5) {
    case 0: f::hello(body, n); break;
    case 1: f::mic(body, n); break;
    case 2: f::roomReply(body, n); break;
    case 3: f::pushes(body, n); break;
    default: f::redirect(body, n); break;
  }
  free(body);
  return 0;
}
