// Fuzz target: the datagrams an OC server sends on the OC path. The input
// is one datagram.
//
// Only a datagram that starts with 0x02, whose length field fits and that
// carries the answer command with its address and port confirms the path
// (reported once); a datagram of any other command reaches the owner whole;
// everything else is dropped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGOCConn.h"
#include "tests/fuzz/FuzzCheck.h"

namespace avocfuzz {
class Owner : public IGVOCConnCallBack {
 public:
  void OnOCRecv(uint32_t length, const uint8_t* data) override {
    ++recvs;
    last.assign(reinterpret_cast<const char*>(data), length);
  }
  void OnOCStateChange(int result, uint32_t, uint16_t, uint32_t, uint16_t) override {
    FUZZ_CHECK(result == 1);
    ++changes;
  }
  int recvs = 0;
  int changes = 0;
  std::string last;
};
}  // namespace avocfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  avocfuzz::Owner owner;
  auto* conn = new CAVGOCConn();
  conn->SetCallBack(&owner);
  const uint32_t n = static_cast<uint32_t>(size);
  conn->OnRecv(data, n);
  conn->OnRecv(data, n);
  const bool framed = size >= 3 && data[0] == 0x02 && ((uint32_t{data[1]} << 8) | data[2]) <= n;
  const bool hasCmd = framed && size >= 9;
  const bool answer = hasCmd && data[7] == 0x01 && data[8] == 0x02;
  if (answer && size >= 15) {
    FUZZ_CHECK(owner.changes == 1);  // the second answer reports nothing
    FUZZ_CHECK(conn->GetState() == CAVGOCConn::kConfirmed);
  } else {
    FUZZ_CHECK(owner.changes == 0);
    FUZZ_CHECK(conn->GetState() == CAVGOCConn::kStopped);
  }
  if (framed && !answer) {
    FUZZ_CHECK(owner.recvs == 2);
    FUZZ_CHECK(owner.last == std::string(reinterpret_cast<const char*>(data), size));
  } else {
    FUZZ_CHECK(owner.recvs == 0);
  }
  conn->Release();
  return 0;
}
