// Fuzz target: a WAV file as the stand-in audio hardware reads its
// microphone samples from (plat::parseWav). What reads is 16-bit PCM of a
// sane format and writes back to a file that reads to the same samples.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/WavFile.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto wav = plat::parseWav(bytes);
  if (!wav) return 0;
  FUZZ_CHECK(wav->channels >= 1 && wav->channels <= 8);
  FUZZ_CHECK(wav->sampleRate > 0);
  FUZZ_CHECK(wav->samples.size() * 2 <= size);
  const auto again = plat::parseWav(plat::wavBytes(*wav));
  FUZZ_CHECK(again && again->samples == wav->samples && again->sampleRate == wav->sampleRate &&
             again->channels == wav->channels);
  return 0;
}
