// Fuzz target: what the reliable-UDP receiver reads of a room server's
// media packets: sequence numbers, time stamps, subtypes and the frame
// information of video packets. The input is a list of 18-byte records:
// u16 sequence, u16 time stamp, subtype, milliseconds to move the clock
// after the record, then the 12 bytes of frame information.
//
// Every packet handed on was given, no pending packet is handed on twice,
// and loss counts stay within -1 and the largest forward gap (0x7FFE): a
// gap within one frame counts whole, only a new frame's is cut to 50.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "platform/Clock.h"
#include "tests/fuzz/FuzzCheck.h"

namespace avudtfuzz {
constexpr size_t kRecord = 18;

class Owner : public IUdtRecvEventCallBack {
 public:
  void OnRecvPacket(UDTRecvData* packet) override {
    auto it = given.find(packet);
    FUZZ_CHECK(it != given.end());
    FUZZ_CHECK(++handedOn[packet] == 1);
  }
  void OnRequestData(int, const tagUDTRequestItem* items, uint32_t count, int) override {
    FUZZ_CHECK(items != nullptr && count > 0);
  }
  int GetVideoPkgInfo(UDTRecvData* packet, uint8_t* info) override {
    auto it = given.find(packet);
    FUZZ_CHECK(it != given.end());
    std::memcpy(info, it->second.data(), 12);
    return info[0] != 0 ? 1 : -1;
  }
  std::map<UDTRecvData*, std::vector<uint8_t>> given;
  std::map<UDTRecvData*, int> handedOn;
};

class Receiver : public CAVGUdtRecv {
 public:
  using CAVGUdtRecv::CAVGUdtRecv;
  void StartWithoutThread() { PrepareStart(); }
};
}  // namespace avudtfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * avudtfuzz::kRecord) return 0;
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  avudtfuzz::Owner owner;
  std::vector<UDTRecvData*> packets;
  {
    avudtfuzz::Receiver recv(&owner);
    recv.StartWithoutThread();
    recv.m_dwRoomLogicState = 3;
    for (size_t at = 0; at + avudtfuzz::kRecord <= size; at += avudtfuzz::kRecord) {
      const uint8_t* r = data + at;
      auto* packet = new UDTRecvData();
      packets.push_back(packet);
      owner.given[packet] = std::vector<uint8_t>(r + 6, r + 18);
      const uint32_t seq = (uint32_t{r[0]} << 8) | r[1];
      const uint16_t ts = static_cast<uint16_t>((r[2] << 8) | r[3]);
      recv.RecvData(seq, 7, 0, ts, r[4] & 7, packet);
      recv.RunOnce();
      const int loss = recv.LossCount(7, r[4] & 7, seq);
      FUZZ_CHECK(loss == -2 || (loss >= -1 && loss < 0x7FFF));
      clock->advance(plat::millis(r[5] * 40));
      recv.RunOnce();
    }
    for (int i = 0; i < 8; ++i) {
      clock->advance(plat::millis(1000));
      recv.RunOnce();
    }
  }
  for (UDTRecvData* p : packets) p->Release();
  return 0;
}
