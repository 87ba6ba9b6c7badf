// Fuzz target: the stream packets other members send, as the room logic's
// accounting takes them (by the media type inside the payload, the sender
// and the sequence number), with a traffic line and a hello-end sample
// after each run of packets. The input is a list of packets: u64 sender,
// u32 sequence, u8 payload length, payload.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatisticsRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomMediaStat.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "tests/fuzz/FuzzCheck.h"

namespace avroomstreamsfuzz {

uint64_t readBig(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace avroomstreamsfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CAVGRoomMediaStat stat;
  auto* hello = new CHelloInfo();
  size_t at = 0;
  uint32_t packets = 0;
  while (size - at >= 13) {
    auto* packet = new tagStreamPacket();
    packet->u64Uin = avroomstreamsfuzz::readBig(data + at, 8);
    packet->dwSeq = static_cast<uint32_t>(avroomstreamsfuzz::readBig(data + at + 8, 4));
    const size_t length = std::min<size_t>(data[at + 12], size - at - 13);
    packet->bufBody.SetBuf(data + at + 13, static_cast<uint32_t>(length));
    packet->wLength = static_cast<uint16_t>(length + kStreamFrameOverhead);
    stat.CountRecv(packet, (data[at] & 1) != 0, hello);
    packet->Release();
    at += 13 + length;
    ++packets;
  }
  FUZZ_CHECK(hello->dwRecvPackets == packets);
  const std::string line = stat.TakeTrafficLine();
  FUZZ_CHECK(line.size() <= 1023);
  for (const tagAVGRecvCount& member : stat.RecvCounts())
    FUZZ_CHECK(member.nAudio == 0 && member.nVideo == 0 && member.nSubVideo == 0);
  stat.SampleHelloEnd(true, true, {}, 0, nullptr);
  tagAVGQualityStatisticsRecord record;
  stat.FillQualityReport(&record);
  FUZZ_CHECK(record.audio.recvLossRate.dwTotal <= 255);
  hello->Release();
  return 0;
}
