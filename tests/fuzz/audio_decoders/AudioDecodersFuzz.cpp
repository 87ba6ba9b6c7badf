// Fuzz target: the decoders of the audio codec family reading packets from
// peers. The first byte picks the decoder (a row of the decoder table); the
// rest is a list of records: a control byte, a 16-bit big-endian length and
// that many packet bytes. Control bits: 0 marks the packet lost, 1 asks for
// its redundant copy (SearchInBandFec, then decoding the copy), 2-4 give
// the packet's frame count.
//
// Whatever the bytes: every frame answer is a whole 20 ms frame of the
// row's format or nothing, no decoder writes past its output or the copy's
// room, a held packet is never continued for more than the longest packet,
// and every packet sits in a block of exactly its length, so a read past it
// is a read past the heap block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "avkit/comp/libKAVO/CExtLog.h"
#include "avkit/comp/libSpeechEngine/AutoDec.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"
#include "tests/fuzz/FuzzCheck.h"

namespace audio_decoders_fuzz {

constexpr int32_t kOutBytes = 3840;
constexpr int32_t kCanary = 64;

void QuietLine(const char*) {}

CDatBuf* Block(const uint8_t* bytes, int32_t length, uint32_t flags, int32_t frames) {
  CDatBuf* buf = codec_test::MakeBlock(bytes, length, flags);
  buf->codecWord1 = frames;
  return buf;
}

void CheckCanary(const std::vector<uint8_t>& out, size_t from) {
  for (size_t i = from; i < out.size(); ++i) FUZZ_CHECK(out[i] == 0xA5);
}

// Every frame of the held packet.
// `frameBytes` 0: the pass-through decoder, which answers what it copied.
void DrainFrames(CDecBase& dec, CDatBuf* in, int32_t frameBytes, uint8_t redundancyRequest) {
  dec.SetInput(in);
  in->Release();
  DecodeStatus status;
  status.redundancyRequest = redundancyRequest;
  std::vector<uint8_t> out(kOutBytes + kCanary, 0xA5);
  for (int32_t guard = 0;; ++guard) {
    FUZZ_CHECK(guard < 8);
    const int32_t n = dec.GetFrame(out.data(), kOutBytes, &status);
    FUZZ_CHECK(frameBytes == 0 ? n >= 0 && n <= kOutBytes : n == 0 || n == frameBytes);
    FUZZ_CHECK(status.more >= 0 && status.more <= 6);
    CheckCanary(out, kOutBytes);
    if (n == 0 || status.more == 0) break;
  }
}

}  // namespace audio_decoders_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = audio_decoders_fuzz;
  if (size < 1 || size > 65536) return 0;
  SetLogCallback(&f::QuietLine);
  av_log_set_level(AV_LOG_QUIET);
  const CAutoDec::FormatRow& row = AutoDecFormatTable[data[0] % CAutoDec::kRowCount];
  std::unique_ptr<CDecBase> dec(row.create(row.sampleRate, row.channels, row.duration, row.codecType));
  FUZZ_CHECK(dec != nullptr);
  const int32_t frameBytes = row.codecType == kAudioCodecPCM ? 0 : row.sampleRate / 50 * row.channels * 2;
  size_t at = 1;
  for (int records = 0; at + 3 <= size && records < 128; ++records) {
    const uint8_t control = data[at];
    const size_t want = (static_cast<size_t>(data[at + 1]) << 8) | data[at + 2];
    at += 3;
    const size_t length = want < size - at ? want : size - at;
    const uint8_t* packet = data + at;
    at += length;
    const uint32_t flags = (control & 1) != 0 ? kAudioBufNoPayload : 0;
    const int32_t frames = ((control >> 2) & 7) + 1;
    f::DrainFrames(*dec, f::Block(packet, static_cast<int32_t>(length), flags, frames), frameBytes, 0);
    if ((control & 2) == 0 || length == 0) continue;
    // The copy goes into room of its own, exactly as long as the copy may be.
    const int32_t room = 1 + (control >> 5) * 160;
    std::vector<uint8_t> copy(static_cast<size_t>(room) + f::kCanary, 0xA5);
    std::vector<uint8_t> source(packet, packet + length);
    int32_t copyLength = room;
    const int32_t found =
        dec->SearchInBandFec(source.data(), static_cast<int32_t>(source.size()), copy.data(), &copyLength);
    f::CheckCanary(copy, static_cast<size_t>(room));
    if (found != 0) continue;
    FUZZ_CHECK(copyLength > 0 && copyLength <= room);
    // The copy is a packet of its own, exactly the bytes written.
    f::DrainFrames(*dec, f::Block(copy.data(), copyLength, 0, 1), frameBytes, 1);
  }
  SetLogCallback(nullptr);
  return 0;
}
