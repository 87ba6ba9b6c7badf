// Fuzz target: the HTTP client's chunked-body decoder over a body a server
// sends. The first byte chooses whether a trailer was announced (bit 0) and
// where the body is cut into two pieces (the second byte's fraction of its
// length). Fed whole, cut in two and byte by byte, the body gives the same
// verdict, the same data, the same completion and the same trailer; the
// data written is never longer than the body, and a trailer fits in its
// 2048 bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "avkit/XPlatform/xputil/HttpChunker.h"
#include "tests/avkit/XPlatform/xputil/ChunkedBodyDecode.h"
#include "tests/fuzz/FuzzCheck.h"

namespace http_chunked_body_fuzz {

// What counts of a decoding: everything but where it completed, which
// depends on the pieces.
bool sameOutcome(const chunkedtest::Decoded& a, const chunkedtest::Decoded& b) {
  return a.ok == b.ok && a.complete == b.complete && a.data == b.data &&
         a.hasTrailer == b.hasTrailer && a.trailer == b.trailer;
}

}  // namespace http_chunked_body_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using chunkedtest::decodeInPieces;
  using http_chunked_body_fuzz::sameOutcome;
  if (size < 3 || size > 8192) return 0;
  const bool withTrailer = (data[0] & 1) != 0;
  const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t cut = body.size() * data[1] / 256;

  const chunkedtest::Decoded whole = decodeInPieces(body, withTrailer, {});
  FUZZ_CHECK(whole.data.size() <= body.size());
  FUZZ_CHECK(whole.trailer.size() <= CHttpChunker::kTrailerCapacity);
  FUZZ_CHECK(!whole.hasTrailer || (withTrailer && whole.complete));
  FUZZ_CHECK(sameOutcome(decodeInPieces(body, withTrailer, {cut}), whole));
  if (body.size() <= 1024) {
    FUZZ_CHECK(sameOutcome(chunkedtest::decodeByteByByte(body, withTrailer), whole));
  }
  return 0;
}
