// WavFile: 16-bit PCM WAVE files, as the stand-in audio hardware reads its
// microphone input from and writes its speaker output to. Reading checks
// every chunk against the bytes there: a file that is not RIFF/WAVE, has no
// 16-bit PCM format chunk or no data chunk reads as nothing. An odd last
// byte of a data chunk is dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct WavData {
  int32_t sampleRate = 0;
  int32_t channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

std::optional<WavData> parseWav(std::string_view bytes);
// A 44-byte header and the samples, little-endian.
std::string wavBytes(const WavData& wav);

std::optional<WavData> readWavFile(const std::string& path);
// Written atomically.
bool writeWavFile(const std::string& path, const WavData& wav);

}  // namespace plat
