// Fuzz target: the frames a room server sends to the command processor,
// as they enter its dispatch (the room channel's frames, those rebuilt from
// multi-part pushes, and datagrams of the OC path). The input is one frame.
//
// The processor is connected once, to a loopback listener that never
// writes, so that it takes frames; every input is then dispatched as a
// merged frame and as an OC datagram. The frame length the TCP channel
// cuts with must follow the first byte.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/PBCmdCoder.h"
#include "tests/fuzz/FuzzCheck.h"

namespace avcsprocfuzz {

class Sink : public IAVGCsSink {
 public:
  void OnCsStateChanged(uint32_t, uint32_t) override {}
  void OnRecvScPush(tagScPushPacketRecv* push) override { FUZZ_CHECK(push != nullptr); }
  void OnRecvScPBPush(tagPBCmdPacket* packet) override { FUZZ_CHECK(packet != nullptr); }
  void OnRecvStream(tagStreamPacket* packet, int) override { FUZZ_CHECK(packet != nullptr); }
  void OnOcStateChange(uint32_t, uint32_t, uint16_t, uint32_t, uint16_t) override {}
};

// Made once and kept: the processor stays connected between inputs.
CAVGCsProcessor* connectedProcessor() {
  static CAVGCsProcessor* processor = [] {
    AVGAPI_SetSDKEnv(4711, 14, 0x010203, tag_bi_stru16(u"/data"));
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    auto* info = new tagRoomInfo();
    info->dwRoomID = 0x309;
    info->dwRoomWord = 0x55;
    auto* coder = new CCmdCoder();
    coder->SetRoomInfo(info);
    auto* pbCoder = new CPBCmdCoder(info);
    auto* p = new CAVGCsProcessor();
    tagAVGServerAddr address;
    address.dwIP = htonl(INADDR_LOOPBACK);
    address.wPort = ntohs(a.sin_port);
    address.cTcp = 1;
    p->CreateChannel(&address, new Sink());
    p->SetCmdCoder(coder);
    p->SetPBCmdCoder(pbCoder);
    p->SetUDTMode(1);
    p->AsynConnect();
    for (int i = 0; i < 5000 && p->GetCsState() != kCsStateConnected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FUZZ_CHECK(p->GetCsState() == kCsStateConnected);
    return p;
  }();
  return processor;
}

}  // namespace avcsprocfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  const uint32_t length = AVGCsFrameLength(data, n);
  if (size < 9 || (data[0] != 0x02 && data[0] != 0x28)) FUZZ_CHECK(length == 0);
  if (size >= 9 && data[0] == 0x02) FUZZ_CHECK(length == ((uint32_t{data[1]} << 8) | data[2]));
  CAVGCsProcessor* processor = avcsprocfuzz::connectedProcessor();
  const uint64_t before = processor->DroppedCount();
  processor->RecvMergedPacket(data, n);
  if (size > 0 && data[0] != 0x02 && data[0] != 0x28) FUZZ_CHECK(processor->DroppedCount() == before + 1);
  if (size > 0 && data[0] == 0x02 && size < kCmdHeadPeekLength)
    FUZZ_CHECK(processor->DroppedCount() == before + 1);
  processor->OnOCRecv(n, data);
  return 0;
}
