// Test support: decodes a chunked body fed in given pieces through a fresh
// CHttpChunker into a memory writer, and reports what came of it. Shared by
// the decoder's tests and its fuzz target.
#pragma once

#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/HttpChunker.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"

namespace chunkedtest {

struct Decoded {
  bool ok = true;
  std::string data;
  bool complete = false;
  // Index of the last byte of the piece that first reported completion
  // (-1: never).
  long completedAt = -1;
  bool hasTrailer = false;
  std::u16string trailer;
};

inline std::string writtenBy(const HttpResponseDataWriter& writer) {
  const char* data = nullptr;
  uint32_t length = 0;
  if (!writer.GetData(&data, &length)) return {};
  return std::string(data, length);
}

// Feeds `body` in pieces that start at the offsets in `cuts` (ascending).
inline Decoded decodeInPieces(const std::string& body, bool withTrailer,
                              const std::vector<size_t>& cuts) {
  CHttpChunker chunker(7);
  HttpResponseDataWriter writer(7);
  writer.Open(false, nullptr);
  Decoded out;
  std::vector<size_t> bounds = cuts;
  bounds.push_back(body.size());
  size_t from = 0;
  for (size_t to : bounds) {
    if (to <= from) continue;
    bool complete = false;
    if (!chunker.Parse(withTrailer, body.data() + from, static_cast<uint32_t>(to - from), &writer,
                       &complete)) {
      out.ok = false;
      break;
    }
    if (complete && !out.complete) {
      out.complete = true;
      out.completedAt = static_cast<long>(to - 1);
    }
    from = to;
  }
  out.data = writtenBy(writer);
  xp::strutf16 trailer;
  out.hasTrailer = chunker.GetTrailer(trailer);
  out.trailer.assign(trailer.c_str(), trailer.length());
  return out;
}

inline Decoded decodeByteByByte(const std::string& body, bool withTrailer) {
  std::vector<size_t> cuts;
  for (size_t i = 1; i < body.size(); ++i) cuts.push_back(i);
  return decodeInPieces(body, withTrailer, cuts);
}

}  // namespace chunkedtest
