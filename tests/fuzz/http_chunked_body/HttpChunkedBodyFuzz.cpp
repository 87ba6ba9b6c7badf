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
#include <vector>

#include "avkit/XPlatform/xputil/HttpChunker.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "tests/fuzz/FuzzCheck.h"

namespace http_chunked_body_fuzz {

struct Outcome {
  bool ok = true;
  bool complete = false;
  std::string data;
  bool hasTrailer = false;
  std::u16string trailer;
  bool operator==(const Outcome&) const = default;
};

Outcome decode(const std::string& body, bool withTrailer, const std::vector<size_t>& cuts) {
  CHttpChunker chunker(1);
  HttpResponseDataWriter writer(1);
  writer.Open(false, nullptr);
  Outcome out;
  size_t from = 0;
  std::vector<size_t> bounds = cuts;
  bounds.push_back(body.size());
  for (size_t to : bounds) {
    if (to <= from) continue;
    bool complete = false;
    if (!chunker.Parse(withTrailer, body.data() + from, static_cast<uint32_t>(to - from), &writer,
                       &complete)) {
      out.ok = false;
      break;
    }
    out.complete = out.complete || complete;
    from = to;
  }
  const char* data = nullptr;
  uint32_t length = 0;
  if (writer.GetData(&data, &length)) out.data.assign(data, length);
  xp::strutf16 trailer;
  out.hasTrailer = chunker.GetTrailer(trailer);
  out.trailer.assign(trailer.c_str(), trailer.length());
  return out;
}

}  // namespace http_chunked_body_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace http_chunked_body_fuzz;
  if (size < 3 || size > 8192) return 0;
  const bool withTrailer = (data[0] & 1) != 0;
  const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t cut = body.size() * data[1] / 256;

  const Outcome whole = decode(body, withTrailer, {});
  FUZZ_CHECK(whole.data.size() <= body.size());
  FUZZ_CHECK(whole.trailer.size() <= CHttpChunker::kTrailerCapacity);
  FUZZ_CHECK(!whole.hasTrailer || (withTrailer && whole.complete));
  FUZZ_CHECK(decode(body, withTrailer, {cut}) == whole);
  if (body.size() <= 1024) {
    std::vector<size_t> every;
    for (size_t i = 1; i < body.size(); ++i) every.push_back(i);
    FUZZ_CHECK(decode(body, withTrailer, every) == whole);
  }
  return 0;
}
