/*
 * Streams samples to disk as a WAV file and fills in the sizes afterwards. Open stores the format
 * and puts down a 44-byte header, Write appends and counts, and Close rewrites the header in place
 * before the handle goes. The header is built byte by byte, so it does not depend on the host's
 * byte order or struct padding.
 */
#include "avkit/comp/libStreamFramework/CWavDump.h"

#include <cstring>

namespace wavdump_detail {

// Low byte first, as RIFF fields require: 0x0102 is stored as 02 01 00 00.
void PutU32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
  at[3] = static_cast<uint8_t>(v >> 24);
}

void PutU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace wavdump_detail

CWavDump::~CWavDump() { Close(); }

int32_t CWavDump::Open(const char* path, int32_t channels, int32_t sampleRate) {
  channels_ = static_cast<int16_t>(channels);
  sampleRate_ = sampleRate;
  active_ = true;
  dataBytes_ = 0;
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (path == nullptr) return -1;
  std::printf("filename = %s\n", path);
  file_ = std::fopen(path, "wb");
  if (file_ == nullptr) return -1;
  WriteHeader();
  return 0;
}

void CWavDump::WriteHeader() {
  if (file_ == nullptr) return;
  uint8_t h[44];
  const uint16_t ch = static_cast<uint16_t>(channels_);
  const uint32_t rate = static_cast<uint32_t>(sampleRate_);
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 1036.
  wavdump_detail::PutU32(h + 4, dataBytes_ + 36);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  wavdump_detail::PutU32(h + 16, 16);
  wavdump_detail::PutU16(h + 20, 1);
  wavdump_detail::PutU16(h + 22, ch);
  wavdump_detail::PutU32(h + 24, rate);
  wavdump_detail::PutU32(h + 28, static_cast<uint32_t>(ch) * 2u * rate);
  wavdump_detail::PutU16(h + 32, static_cast<uint16_t>(ch * 2));
  wavdump_detail::PutU16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  wavdump_detail::PutU32(h + 40, dataBytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof(h), file_);
  // Back to the end, so that the next Write appends instead of overwriting samples.
  std::fseek(file_, 0, SEEK_END);
}

int32_t CWavDump::Write(const void* data, int32_t length) {
  if (file_ == nullptr || data == nullptr || length <= 0) return 0;
  const size_t n = std::fwrite(data, 1, static_cast<size_t>(length), file_);
  // Counts what was really written, so a short write keeps the header true to the file.
  dataBytes_ += static_cast<uint32_t>(n);
  return static_cast<int32_t>(n);
}

void CWavDump::Close() {
  if (file_ != nullptr) {
    WriteHeader();
    std::fclose(file_);
    file_ = nullptr;
  }
  active_ = false;
}
