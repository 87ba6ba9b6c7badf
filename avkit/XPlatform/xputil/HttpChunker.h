// CHttpChunker: decodes a response body sent with chunked transfer coding
// (hexadecimal chunk sizes, extensions skipped, optional trailer) into the
// request's body writer, across as many pieces as the body arrives in.
// One per response, on the request's task thread; logs under module "Http"
// with the request id.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpstring.h"

class HttpResponseDataWriter;

class CHttpChunker {
 public:
  // The most hexadecimal digits of a size line.
  static constexpr uint32_t kMaxSizeDigits = 16;
  // The usable room of the trailer buffer.
  static constexpr uint32_t kTrailerCapacity = 2048;

  explicit CHttpChunker(uint64_t requestId);
  ~CHttpChunker();
  CHttpChunker(const CHttpChunker&) = delete;
  CHttpChunker& operator=(const CHttpChunker&) = delete;

  // Feeds the next piece of the body. `withTrailer` says the response
  // announced a trailer (a non-empty Trailer or Trailers header): the body
  // then ends at the empty line after the trailer, otherwise at the size
  // line 0. `*outComplete` is set once the body has ended; bytes after the
  // end are ignored. False on a format error, a failed write, null bytes,
  // length 0, no writer or no out flag.
  bool Parse(bool withTrailer, const char* data, uint32_t length, HttpResponseDataWriter* writer,
             bool* outComplete);
  bool Feed(bool withTrailer, const char* data, uint32_t length, HttpResponseDataWriter* writer,
            bool* outComplete) {
    return Parse(withTrailer, data, length, writer, outComplete);
  }

  // The trailer's field lines (each ending in CR LF, without the empty line
  // that ends the trailer); false when none were collected.
  bool GetTrailer(xp::strutf16& out) const;

 private:
  enum State : uint32_t { kSize = 0, kSizeLine = 1, kData = 2, kDataEnd = 3, kTrailer = 4 };

  // Consumes bytes up to and including the next CR LF; true when found.
  bool skipLine(const char*& p, const char* end);
  bool endSizeLine(bool withTrailer, char next, bool* outComplete);
  bool collectTrailer(const char*& p, const char* end, bool* outComplete);

  uint32_t state_ = kSize;
  char digits_[kMaxSizeDigits + 1] = {};
  uint32_t digitCount_ = 0;
  uint32_t chunkSize_ = 0;
  uint32_t toRead_ = 0;
  char last_ = 0;
  char* trailer_ = nullptr;
  uint32_t trailerUsed_ = 0;
  uint32_t trailerCapacity_ = 0;
  // Length of the trailer's field lines once its end was found.
  uint32_t trailerFields_ = 0;
  bool complete_ = false;
  uint64_t requestId_;
};
