/*
 * Converts between WAVE bytes and interleaved 16-bit samples, and moves those bytes through
 * FileManager. parseWav walks the chunks after the 12-byte RIFF header, takes the rate and channel
 * count from "fmt " and returns as soon as it has read "data"; wavBytes builds the one layout this
 * code writes. The small helpers handle one byte at a time, so neither the machine's byte order
 * nor the alignment of the buffer matters.
 */
#include "platform/WavFile.h"

#include "platform/FileManager.h"

namespace plat {

namespace {
uint32_t readLe32(std::string_view b, size_t at) {
  // The step through uint8_t keeps a char above 0x7f from spreading its sign into the higher
  // bytes. The caller makes sure that four bytes are there.
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t readLe16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               static_cast<uint8_t>(b[at + 1]) << 8);
}
void putLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putLe16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::optional<WavData> parseWav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return std::nullopt;
  }
  WavData wav;
  bool haveFormat = false;
  size_t at = 12;
  // at never passes the end, so the subtraction cannot wrap: the chunk size is checked before it
  // is added, and the pad byte is skipped when there is one.
  while (bytes.size() - at >= 8) {
    const std::string_view id = bytes.substr(at, 4);
    const uint32_t size = readLe32(bytes, at + 4);
    at += 8;
    if (size > bytes.size() - at) return std::nullopt;
    if (id == "fmt ") {
      if (size < 16) return std::nullopt;
      const uint16_t format = readLe16(bytes, at);
      const uint16_t channels = readLe16(bytes, at + 2);
      const uint32_t rate = readLe32(bytes, at + 4);
      const uint16_t bits = readLe16(bytes, at + 14);
      if (format != 1 || bits != 16 || channels == 0 || channels > 8 || rate == 0 ||
          rate > 384000) {
        return std::nullopt;
      }
      wav.sampleRate = static_cast<int32_t>(rate);
      wav.channels = channels;
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return std::nullopt;
      const size_t count = size / 2;
      wav.samples.resize(count);
      for (size_t i = 0; i < count; ++i) {
        wav.samples[i] = static_cast<int16_t>(readLe16(bytes, at + 2 * i));
      }
      return wav;
    }
    // Chunks are padded to an even size.
    at += size;
    if ((size & 1) != 0) {
      if (at >= bytes.size()) break;
      ++at;
    }
  }
  return std::nullopt;
}

std::string wavBytes(const WavData& wav) {
  const uint32_t dataBytes = static_cast<uint32_t>(wav.samples.size() * 2);
  const uint16_t channels = static_cast<uint16_t>(wav.channels);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. With 100 samples
  // that is 236 for a file of 244 bytes.
  putLe32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  putLe32(out, 16);
  putLe16(out, 1);
  putLe16(out, channels);
  putLe32(out, static_cast<uint32_t>(wav.sampleRate));
  // Bytes a second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
  putLe32(out, static_cast<uint32_t>(wav.sampleRate) * channels * 2);
  putLe16(out, static_cast<uint16_t>(channels * 2));
  putLe16(out, 16);
  out += "data";
  putLe32(out, dataBytes);
  for (int16_t s : wav.samples) putLe16(out, static_cast<uint16_t>(s));
  return out;
}

std::optional<WavData> readWavFile(const std::string& path) {
  auto bytes = FileManager::contentsOfFile(path);
  if (!bytes) return std::nullopt;
  return parseWav(*bytes);
}

bool writeWavFile(const std::string& path, const WavData& wav) {
  return FileManager::writeAtomically(path, std::string_view(wavBytes(wav)));
}

}  // namespace plat
