// Fuzz target: what the room audio logic reads from the server and from
// the engine's capability blob. The input is decoded as the QoS push's
// ability TLV body and its audio fields applied to the default audio
// parameters; the whole input is also read as a codec capability blob and
// as an encoder mask.
//
// The input is copied to an exact heap block, so a read past it is a
// fault the sanitizer sees. Applied parameters keep a rate, a codec and a
// channel count from the tables (or the defaults) and VAD on; a blob read
// whole is a header, whole records and the end magic, its typical rates
// inside their ranges; a picked row is a listed one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AudioParamBlocks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "tests/fuzz/FuzzCheck.h"

namespace audio_qos_push_fuzz {

bool knownRate(uint32_t rate) { return rate == 8000 || rate == 16000 || rate == 48000; }
bool knownCodec(uint32_t codec) { return codec == 4098 || codec == 4099 || codec == 4102 || codec == 4103; }

void push(const tagAVGAbilityOption* option) {
  AudioParam param;
  bool stereoError = false;
  bool monoError = false;
  ApplyAudioQosPush(*option, &param, &stereoError, &monoError);
  FUZZ_CHECK(knownRate(param.uiSampleRate) && knownCodec(param.uiCodecType));
  FUZZ_CHECK(param.uiChannels == 1 || param.uiChannels == 2);
  FUZZ_CHECK(param.bVAD == 1);
  FUZZ_CHECK(param.uiFecArg1 <= 255 && param.uiFecArg2 <= 255 && param.uiFecArg3 <= 255);
}

void blob(const uint8_t* data, size_t size) {
  tagAudioCapList list;
  if (AudioCapabilityDec(data, static_cast<int32_t>(size), &list)) {
    FUZZ_CHECK(list.uiValid == 1 && list.uiCount <= tagAudioCapList::kMaxCodecs);
    FUZZ_CHECK(size >= 10 && (size - 10) % 10 == 0);
    for (uint32_t i = 0; i < list.uiCount; ++i) {
      const tagAudioCodecCap& c = list.codecs[i];
      FUZZ_CHECK(c.uiTypicalRate >= c.uiMinRate || c.uiTypicalRate == c.uiMaxRate);
      FUZZ_CHECK(c.uiTypicalRate <= c.uiMaxRate);
      FUZZ_CHECK(c.ucComplexity < 32);
    }
  } else {
    FUZZ_CHECK(list.uiValid == 0);
  }
}

void mask(const uint8_t* data, size_t size) {
  tag_bi_buf buffer;
  buffer.SetBuf(data, static_cast<uint32_t>(size));
  for (bool stereo : {false, true}) {
    const int row = PickAudioEncRow(stereo, buffer);
    FUZZ_CHECK(row == -1 || (row >= 0 && row < kAudioEncRows && AudioEncRow(stereo, row).uiSampleRate != 0));
  }
}

}  // namespace audio_qos_push_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* block = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (size) memcpy(block, data, size);
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec codec;
  tagAVGAbilityOption* option = nullptr;
  if (codec.Decode(block, static_cast<uint32_t>(size), &option, nullptr) && option) {
    audio_qos_push_fuzz::push(option);
    option->Release();
  }
  audio_qos_push_fuzz::blob(block, size);
  audio_qos_push_fuzz::mask(block, size);
  free(block);
  return 0;
}
