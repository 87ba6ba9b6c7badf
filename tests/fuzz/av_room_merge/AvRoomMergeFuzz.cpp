// Fuzz target: the full member list reply (0x0C), the security push (0x60,
// through its handler and a sink) and the multi-part push (0x23): a run of
// parts, each a u16 length and that many body bytes, through one handler
// and its sink. The first byte picks the reader, the rest is the input.
//
// No reader reads past its body (the sanitizers see any stray read of the
// exact heap copy); entries read from the member list fit in its body; a
// part's data stays within its body; a joined frame is no longer than the
// part bytes handed in; the pending bytes stay within their bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x0B_0x0C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x23_0x24.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x60_0x61.h"
#include "tests/fuzz/FuzzCheck.h"

namespace av_room_merge_fuzz {

void memberList(const unsigned char* body, uint32_t n) {
  Cs0x0B_0x0C::CCmdCodec codec;
  Cs0x0B_0x0C::tagDataReply* reply = nullptr;
  codec.Decode(body, n, &reply, nullptr);
  // Entries read from the body take ten bytes each; the rest are zeroed.
  size_t read = 0;
  for (const Cs0x0B_0x0C::tagUserItem& item : reply->users)
    if (item.u64Uin != 0 || item.cFlag != 0 || item.cClientType != 0) ++read;
  FUZZ_CHECK(read * 10 <= n);
  reply->Release();
}

class SecuritySink : public Sc0x60_0x61::IGroupVideoSecuritySetNotifySink {
 public:
  void OnNotify(uint8_t) override { ++told; }
  int told = 0;
};

void security(const unsigned char* body, uint32_t n) {
  auto* handler = new Sc0x60_0x61::CScPushHandler();
  auto* sink = new SecuritySink();
  handler->SetSink(sink);
  tagScPushPacketRecv* push = new tagScPushPacketRecv();
  push->wSubCmd = 0x60;
  push->bufBody.SetBuf(body, n);
  FUZZ_CHECK(handler->OnRecvScPush(push));
  FUZZ_CHECK(sink->told == 1);
  push->Release();
  sink->Release();
  handler->Release();
}

class MergeSink : public Sc0x23_0x24::IMergePacketSink {
 public:
  void OnNotify(const uint8_t*, uint32_t length) override { joined += length; }
  uint64_t joined = 0;
};

void parts(const unsigned char* input, uint32_t n) {
  auto* handler = new Sc0x23_0x24::CScPushHandler();
  auto* sink = new MergeSink();
  handler->SetSink(sink);
  uint64_t given = 0;
  uint32_t at = 0;
  while (at + 2 <= n) {
    const uint32_t length = std::min<uint32_t>((uint32_t{input[at]} << 8) | input[at + 1], n - at - 2);
    at += 2;
    // Each part body as an exact heap copy of its own.
    unsigned char* body = static_cast<unsigned char*>(malloc(length ? length : 1));
    if (length) memcpy(body, input + at, length);
    at += length;
    Sc0x23_0x24::CCmdCodec codec;
    Sc0x23_0x24::tagDataRecv* part = nullptr;
    codec.Decode(body, length, &part, nullptr);
    free(body);
    FUZZ_CHECK(part->bufPart.GetSize() <= length);
    given += part->bufPart.GetSize();
    auto* reply = new Sc0x23_0x24::tagDataReply();
    FUZZ_CHECK(handler->HandleRecvData(part, reply));
    FUZZ_CHECK(reply->dwSeq == part->dwSeq && reply->wIndex == part->wIndex && reply->dwReserved == 0);
    FUZZ_CHECK(handler->PendingBytes() <= Sc0x23_0x24::kMergePendingByteLimit);
    reply->Release();
    part->Release();
  }
  FUZZ_CHECK(sink->joined <= given);
  handler->Release();
  sink->Release();
}

}  // namespace av_room_merge_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = av_room_merge_fuzz;
  if (size == 0 || size > 65536) return 0;
  // An exact heap copy: a read past it is a fault the sanitizer sees.
  const uint32_t n = static_cast<uint32_t>(size - 1);
  unsigned char* body = static_cast<unsigned char*>(malloc(n ? n : 1));
  if (n) memcpy(body, data + 1, n);
  switch (data[0] % 3) {
    case 0: f::memberList(body, n); break;
    case 1: f::security(body, n); break;
    default: f::parts(body, n); break;
  }
  free(body);
  return 0;
}
