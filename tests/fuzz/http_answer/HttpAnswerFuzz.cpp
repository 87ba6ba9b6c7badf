// Fuzz target: the HTTP link's answer reader, fed the bytes an SSO server
// answers in pieces whose sizes the input's first byte sets. Every frame it
// gives out has its own length within 4..2048000, and reading stops at the
// first refusal as the connection does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "imkit/DrxSDK/source/net/DRXHttpAnswerReader.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    FuzzQuietDrxLog();
    DRXHttpAnswerReader::SetPrintHeadLines(true);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  DRXHttpAnswerReader reader(1001);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view chunk = bytes.substr(at, piece);
    size_t pos = 0;
    while (pos < chunk.size()) {
      std::string frame;
      const DRXHttpAnswerReader::Step step = reader.Read(chunk, &pos, &frame);
      FUZZ_CHECK(pos <= chunk.size());
      if (step == DRXHttpAnswerReader::Step::kFrame) {
        FUZZ_CHECK(frame.size() >= 4 && frame.size() <= DRXHttpAnswerReader::kMaxFrameLength);
        const uint32_t length = (uint32_t(uint8_t(frame[0])) << 24) |
                                (uint32_t(uint8_t(frame[1])) << 16) |
                                (uint32_t(uint8_t(frame[2])) << 8) | uint8_t(frame[3]);
        FUZZ_CHECK(length == frame.size());
        FUZZ_CHECK(reader.readingHead());
      } else if (step != DRXHttpAnswerReader::Step::kMore) {
        return 0;
      }
    }
  }
  return 0;
}
