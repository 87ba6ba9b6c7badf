// Fuzz target: the HTTP client's reading of a response a server sends:
// the head (at most 10240 bytes, to its blank line), the status line, the
// framing headers and the body, plain with a length, up to the close or
// chunked. The first byte chooses where the bytes are cut into two pieces
// (its fraction of their length).
//
// Read whole, cut in two and in small pieces, a response gives the same
// verdict, head, status, completion and body; a head fits the reader's
// buffer; a body with a length is never longer than it, and a complete
// one is exactly as long.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/avkit/XPlatform/xputil/ResponseRead.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using responsetest::readInPieces;
  using responsetest::sameOutcome;
  if (size < 2 || size > 32768) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = bytes.size() * data[0] / 256;

  const responsetest::ReadOutcome whole = readInPieces(bytes, {});
  FUZZ_CHECK(whole.head.size() <= CHttpResponseReader::kBufferSize);
  FUZZ_CHECK(!whole.headDone || whole.head.size() >= 4);
  FUZZ_CHECK(whole.data.size() <= bytes.size());
  if (whole.hasLength) {
    FUZZ_CHECK(whole.data.size() <= whole.contentLength);
    if (whole.complete) FUZZ_CHECK(whole.data.size() == whole.contentLength);
  }
  FUZZ_CHECK(sameOutcome(readInPieces(bytes, {cut}), whole));
  if (bytes.size() <= 4096) {
    std::vector<size_t> cuts;
    for (size_t i = 7; i < bytes.size(); i += 7) cuts.push_back(i);
    FUZZ_CHECK(sameOutcome(readInPieces(bytes, cuts), whole));
  }
  return 0;
}
