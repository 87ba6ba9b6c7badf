// Fuzz target: the media engine's routing of packets from the room
// transport (ReceiveNetData) into a fake audio engine and the receive
// sessions.
//
// The input is a list of records: a flags byte (bit 0: the video decode
// stream runs, bit 1: the skip-frame flag), a signed index byte, a 16-bit
// little-endian length and that many packet bytes, each packet copied to an
// exact heap block so that a read past it is a fault the sanitizer sees. An
// audio packet that is taken reaches the speech engine as its bytes from the
// sixth on; a session exists only for an index a taken video packet named.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using mediaenginetest::FakeFactory;
  FakeFactory factory;
  mediaenginetest::RecordingSink sink;
  mediaenginetest::EngineRef engine(0);
  engine->SetSink(&sink);
  engine->InitAudEngine();
  mediaenginetest::FakeAudioEngine* fake = FakeFactory::Last();
  std::set<int32_t> videoIndexes;
  size_t at = 0;
  while (at + 4 <= size) {
    const uint8_t flags = data[at];
    const int32_t index = static_cast<int8_t>(data[at + 1]);
    size_t length = static_cast<size_t>(data[at + 2]) | (static_cast<size_t>(data[at + 3]) << 8);
    at += 4;
    if (length > size - at) length = size - at;
    if (flags & 1) {
      engine->StartStream(enMEStream_VideoDec, nullptr);
    } else {
      engine->StopStream(enMEStream_VideoDec);
      videoIndexes.clear();
    }
    engine->CallMethod(MECmd_SkipFrame, (flags >> 1) & 1);
    uint8_t* block = static_cast<uint8_t*>(malloc(length ? length : 1));
    if (length) memcpy(block, data + at, length);
    const size_t before = fake->received.size();
    const int32_t result = engine->ReceiveNetData(index, 42, 7, block, static_cast<int32_t>(length));
    FUZZ_CHECK(result == 0 || result == 1);
    if (result == 1 && length >= 6 && block[4] == 1) {
      FUZZ_CHECK(fake->received.size() == before + 1);
      FUZZ_CHECK(fake->received.back().size() == length - 6);
      FUZZ_CHECK(length == 6 || memcmp(fake->received.back().data(), block + 6, length - 6) == 0);
    } else {
      FUZZ_CHECK(fake->received.size() == before);
    }
    if (result == 1 && length >= 6 && block[4] != 1 && engine->SessionOf(index)) videoIndexes.insert(index);
    FUZZ_CHECK(engine->SessionCount() == videoIndexes.size());
    free(block);
    at += length;
  }
  return 0;
}
