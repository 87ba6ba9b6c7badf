// Fuzz target: the QoS push (Sc0x1B) as the two video QoS strategies read
// it: the ability option's TLV body decoded, then handed to the camera
// strategy (encoder selections, QoS block, UDT parameter byte, UDT QoS
// block with its encoder list) and to the screen-share strategy (sub-video
// block), followed by hello ends and a capture size taken from the input.
// The whole input also goes straight to the block readers.
//
// The input is copied to an exact heap block, so a read past it is a
// fault the sanitizer sees. A push with the UDT QoS block never yields
// camera settings; settings that are yielded name known codecs and table
// sizes; the screen-share strategy never yields settings from a push; the
// encoder list holds what its count announced, or what it held before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/SubScreenQosStrategy.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"
#include "tests/fuzz/FuzzCheck.h"

namespace video_qos_push_fuzz {

bool knownCodec(uint32_t codec) {
  return codec == tagVideoQosParam::kCodecNone || codec == tagVideoQosParam::kCodecVP8 ||
         codec == tagVideoQosParam::kCodecH264;
}

uint16_t wordAt(const uint8_t* data, size_t size, size_t offset) {
  if (offset + 2 > size) return 0;
  return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

void camera(const tagAVGAbilityOption* option, const uint8_t* data, size_t size) {
  CVideoQosStrategy* strategy = new CVideoQosStrategy();
  CAVGVideoLogic* logic = new CAVGVideoLogic();
  strategy->SetVideoLogic(logic);
  strategy->SetCameraAbility(wordAt(data, size, 0) & 3);
  tagVideoQosParam out;
  const bool udt = (option->dwFlag & EAOF_UDTQOS) || option->bufUDTQosParam.GetSize() > 0;
  const int applied = strategy->OnRecv0x1BScPush(option, &out);
  FUZZ_CHECK(applied == 0 || applied == 1);
  if (udt) FUZZ_CHECK(applied == 0 && strategy->UsesLocalFlowCtrl());
  if (applied == 1) {
    FUZZ_CHECK(knownCodec(out.big.uiCodec) && knownCodec(out.small.uiCodec));
    FUZZ_CHECK(out.big.uiWidth <= 1280 && out.small.uiWidth <= 1280);
  }
  const size_t listSize = strategy->EncList().size();
  FUZZ_CHECK(listSize == 0 || listSize == strategy->UdtQosParam().dwListCount);
  for (int round = 0; round < 3; ++round) {
    tagVideoQosParam hello;
    // Whole 32-bit values: the hello's figures are the peer's numbers.
    const int32_t ping = static_cast<int32_t>(wordAt(data, size, 2 + 4 * round) |
                                              (uint32_t{wordAt(data, size, 4 + 4 * round)} << 16));
    const int32_t loss = static_cast<int32_t>(wordAt(data, size, 6 + 4 * round) |
                                              (uint32_t{wordAt(data, size, 8 + 4 * round)} << 16));
    const int fresh = strategy->OnHelloEnd(ping, loss, &hello);
    FUZZ_CHECK(fresh == 0 || (fresh == 1 && strategy->UsesLocalFlowCtrl()));
    if (fresh == 1) FUZZ_CHECK(knownCodec(hello.big.uiCodec) && knownCodec(hello.small.uiCodec));
  }
  tagAVGAbilityOption* limits = new tagAVGAbilityOption();
  FUZZ_CHECK(strategy->FillVideoLimit(nullptr, limits, logic) == 1);
  limits->Release();
  logic->Release();
  strategy->Release();
}

void screen(const tagAVGAbilityOption* option, const uint8_t* data, size_t size) {
  CConferenceQosStrategy* strategy = new CConferenceQosStrategy();
  tagVideoQosParam out;
  strategy->GetVideoQosParam(&out, (size & 1) != 0);
  FUZZ_CHECK(strategy->OnRecv0x1BScPush(option, &out) == 0);
  tagVideoQosParam hello;
  for (int round = 0; round < 3; ++round) {
    const int32_t loss = static_cast<int32_t>(wordAt(data, size, 4 * round) |
                                              (uint32_t{wordAt(data, size, 2 + 4 * round)} << 16));
    strategy->OnHelloEnd(wordAt(data, size, 12 + 2 * round), loss, &hello);
  }
  const tagVideoEncodeSize capture{wordAt(data, size, 4), wordAt(data, size, 6),
                                   wordAt(data, size, 8), wordAt(data, size, 10)};
  tagVideoQosParam resized;
  if (strategy->UpdateEncodeSize(capture, &resized) == 1)
    FUZZ_CHECK(resized.big.uiWidth <= 480 && resized.big.uiHeight <= 640);
  strategy->Release();
}

void rawBlocks(const uint8_t* data, size_t size) {
  const uint32_t n = static_cast<uint32_t>(size);
  tagVideoQosParam out;
  CVideoQosStrategy::Handle0x1BScPush_VP8Enc(data, n, &out);
  CVideoQosStrategy::Handle0x1BScPush_H264Enc(data, n, &out);
  CVideoQosStrategy::Handle0x1BScPush_QosParam(&out, data, n);
  FUZZ_CHECK(knownCodec(out.big.uiCodec) && knownCodec(out.small.uiCodec));
  CVideoQosStrategy* camera = new CVideoQosStrategy();
  camera->Handle0x1BScPush_UdtQosParam(data, n);
  FUZZ_CHECK(camera->EncList().size() <= 65535);
  camera->Release();
  CConferenceQosStrategy* screen = new CConferenceQosStrategy();
  tagVideoQosParam on;
  screen->GetVideoQosParam(&on, false);
  FUZZ_CHECK(screen->Handle0x1BScPush_SubVideoQosParam(data, n) == 1);
  screen->Release();
}

}  // namespace video_qos_push_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* block = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (size) memcpy(block, data, size);

  AVGRoomLogic::CmdCodec::CAVGAbilityCodec codec;
  tagAVGAbilityOption* option = nullptr;
  if (codec.Decode(block, static_cast<uint32_t>(size), &option, nullptr) && option) {
    video_qos_push_fuzz::camera(option, block, size);
    video_qos_push_fuzz::screen(option, block, size);
    option->Release();
  }
  video_qos_push_fuzz::rawBlocks(block, size);
  free(block);
  return 0;
}
