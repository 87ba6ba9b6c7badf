// Fuzz target: the readers of the quality bodies of the protobuf path: the
// newer hello's reply (0x116) and the ability-selection push (0x11B).
// The first byte picks the reader, the rest is the body.
//
// No reader reads past its body (the sanitizers see any stray read of the
// exact heap copy); the ticket and the report count stay within the body; a
// decoded push holds only the parts its body can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "tests/fuzz/FuzzCheck.h"

namespace av_quality_bodies_fuzz {

void helloReply(const unsigned char* body, uint32_t n) {
  Cs0x115_0x116::CCmdCodec codec;
  Cs0x115_0x116::tagDataReply* reply = nullptr;
  if (codec.Decode(body, n, &reply, nullptr)) {
    FUZZ_CHECK(reply->bufKey.GetSize() <= n);
    // Each report entry takes at least two bytes of the body.
    FUZZ_CHECK(reply->dwReportCount <= n / 2);
  }
  if (reply) reply->Release();
}

void selectPush(const unsigned char* body, uint32_t n) {
  Sc0x11B_0x11C::CCmdCodec codec;
  Sc0x11B_0x11C::tagDataRecv* push = nullptr;
  if (codec.Decode(body, n, &push, nullptr)) {
    // Every part present takes at least two bytes of the body.
    int parts = (push->pAudioControl ? 1 : 0) + (push->pUDTParam ? 1 : 0);
    if (push->pVideoControl)
      for (const auto& view : push->pVideoControl->pView) parts += view ? 1 : 0;
    FUZZ_CHECK(static_cast<uint32_t>(parts) * 2 <= n);
  }
  if (push) push->Release();
}

}  // namespace av_quality_bodies_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = av_quality_bodies_fuzz;
  if (size == 0 || size > 65536) return 0;
  // An exact heap copy: a read past it is a fault the sanitizer sees.
  const uint32_t n = static_cast<uint32_t>(size - 1);
  unsigned char* body = static_cast<unsigned char*>(malloc(n ? n : 1));
  if (n) memcpy(body, data + 1, n);
  if (data[0] % 2 == 0) f::helloReply(body, n);
  else f::selectPush(body, n);
  free(body);
  return 0;
}
