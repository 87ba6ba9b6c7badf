// Fuzz target: a voice clip as a peer sends it (the bytes of a voice
// message or a downloaded voice file), read by the clip reader and by the
// player that would play it. What reads as a clip is AAC with a sample
// rate and channels, and its length is its samples over its rate; the
// player is made exactly for what reads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/AudioClip.h"
#include "platform/AudioPlayer.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto info = plat::readAudioClip(bytes);
  if (info) {
    FUZZ_CHECK(info->codec == "aac");
    FUZZ_CHECK(info->sampleRate > 0);
    FUZZ_CHECK(info->channels > 0);
    FUZZ_CHECK(info->sampleFrames > 0);
    FUZZ_CHECK(std::fabs(info->duration - static_cast<double>(info->sampleFrames) / info->sampleRate) < 1e-9);
  }
  const auto player = plat::AudioPlayer::createWithData(bytes);
  FUZZ_CHECK(static_cast<bool>(player) == info.has_value());
  if (player) FUZZ_CHECK(std::fabs(player->duration() - info->duration) < 1e-9);
  return 0;
}
