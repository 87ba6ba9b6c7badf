// Fuzz target: the readers of the OC notify push and the OC report reply,
// the embedded command's reply and push, the mic data read reply and push,
// the member video state push (through its handler and a sink) and the
// one-word replies of the share-right and work mode requests. The first
// byte picks the reader, the rest is the body.
//
// No reader reads past its body (the sanitizers see any stray read of the
// exact heap copy); byte strings stay within the body; the mic push's
// presence word holds only item numbers; the video state list holds what
// its count announced, at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x51_0x52.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x6B_0x6C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x73_0x74.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x75_0x76.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x7D_0x7E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x4F_0x50.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x64_0x65.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x6D_0x6E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x79_0x80.h"
#include "tests/fuzz/FuzzCheck.h"

namespace av_room_periphery_fuzz {

template <class Codec, class Record>
Record* read(const unsigned char* body, uint32_t n) {
  Codec codec;
  Record* record = nullptr;
  codec.Decode(body, n, &record, nullptr);
  return record;
}

void oc(const unsigned char* body, uint32_t n) {
  auto* notify = read<Sc0x6D_0x6E::CCmdCodec, Sc0x6D_0x6E::tagDataRecv>(body, n);
  FUZZ_CHECK(notify->bufExtra.GetSize() <= n);
  notify->Release();
  auto* report = read<Cs0x51_0x52::CCmdCodec, Cs0x51_0x52::tagDataReply>(body, n);
  report->Release();
  read<Cs0x7B_0x7C::CCmdCodec, Cs0x7B_0x7C::tagDataReply>(body, n)->Release();
  read<Cs0x7D_0x7E::CCmdCodec, Cs0x7D_0x7E::tagDataReply>(body, n)->Release();
  read<Cs0x6B_0x6C::CCmdCodec, Cs0x6B_0x6C::tagDataReply>(body, n)->Release();
}

void embed(const unsigned char* body, uint32_t n) {
  auto* push = read<Sc0x64_0x65::CCmdCodec, Sc0x64_0x65::tagDataRecv>(body, n);
  FUZZ_CHECK(push->bufFirst.GetSize() + push->bufSecond.GetSize() <= n);
  push->Release();
  read<Cs0x73_0x74::CCmdCodec, Cs0x73_0x74::tagDataReply>(body, n)->Release();
}

void mic(const unsigned char* body, uint32_t n) {
  auto* reply = read<Cs0x75_0x76::CCmdCodec, Cs0x75_0x76::tagDataReply>(body, n);
  FUZZ_CHECK(reply->items.bufItem1.GetSize() <= n);
  reply->Release();
  auto* push = read<Sc0x79_0x80::CCmdCodec, Sc0x79_0x80::tagDataRecv>(body, n);
  FUZZ_CHECK((push->dwPresence & ~uint32_t{7}) == 0);
  FUZZ_CHECK(push->item1.entries.size() <= n);
  push->Release();
}

class VideoStates : public Sc0x4F_0x50::IUserVideoStateSink {
 public:
  void OnNotify(Sc0x4F_0x50::tagDataRecv* states) override {
    FUZZ_CHECK(states->users.size() == states->entries.size());
    FUZZ_CHECK(states->entries.size() <= states->wCount);
  }
};

void videoStates(const unsigned char* body, uint32_t n) {
  auto* handler = new Sc0x4F_0x50::CScPushJob();
  auto* sink = new VideoStates();
  handler->SetSink(sink);
  tagScPushPacketRecv* push = new tagScPushPacketRecv();
  push->wSubCmd = 0x4F;
  push->bufBody.SetBuf(body, n);
  FUZZ_CHECK(handler->OnRecvScPush(push));
  push->Release();
  sink->Release();
  handler->Release();
}

}  // namespace av_room_periphery_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = av_room_periphery_fuzz;
  if (size == 0 || size > 65536) return 0;
  // An exact heap copy: a read past it is a fault the sanitizer sees.
  const uint32_t n = static_cast<uint32_t>(size - 1);
  unsigned char* body = static_cast<unsigned char*>(malloc(n ? n : 1));
  if (n) memcpy(body, data + 1, n);
  switch (data[0] % 4) {
    case 0: f::oc(body, n); break;
    case 1: f::embed(body, n); break;
    case 2: f::mic(body, n); break;
    default: f::videoStates(body, n); break;
  }
  free(body);
  return 0;
}
