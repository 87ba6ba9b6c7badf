#include "avkit/XPlatform/xputil/HttpChunker.h"

#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "avkit/XPlatform/xputil/xplog.h"

namespace {

constexpr const char* kChunkerModule = "Http";

int chunkerHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

CHttpChunker::CHttpChunker(uint64_t requestId) : requestId_(requestId) {}

CHttpChunker::~CHttpChunker() { std::free(trailer_); }

bool CHttpChunker::skipLine(const char*& p, const char* end) {
  while (p < end) {
    const char c = *p++;
    const bool found = last_ == '\r' && c == '\n';
    last_ = c;
    if (found) {
      last_ = 0;
      return true;
    }
  }
  return false;
}

bool CHttpChunker::endSizeLine(bool withTrailer, char next, bool* outComplete) {
  const unsigned long long id = static_cast<unsigned long long>(requestId_);
  if (digitCount_ == 0) {
    xplog_print(XPLOG_NOTICE, kChunkerModule, __LINE__, "Id[%llu] Chunker HexDigitLen = 0 [%d]", id,
                static_cast<int>(static_cast<unsigned char>(next)));
    return false;
  }
  uint64_t size = 0;
  for (uint32_t i = 0; i < digitCount_; ++i)
    size = size * 16 + static_cast<uint64_t>(chunkerHexValue(digits_[i]));
  xplog_print(XPLOG_DEBUG, kChunkerModule, __LINE__, "Id[%llu] Chunker HexDigitLen = [%u]", id,
              digitCount_);
  digitCount_ = 0;
  // A size the 32-bit count cannot hold would be cut and shift every later
  // chunk boundary: refused instead.
  if (size > 0xFFFFFFFFull) {
    xplog_print(XPLOG_NOTICE, kChunkerModule, __LINE__, "Id[%llu] Chunker Size too large", id);
    return false;
  }
  chunkSize_ = static_cast<uint32_t>(size);
  toRead_ = chunkSize_;
  last_ = 0;
  if (chunkSize_ != 0) {
    state_ = kSizeLine;
  } else if (withTrailer) {
    state_ = kDataEnd;
  } else {
    complete_ = true;
    *outComplete = true;
  }
  return true;
}

bool CHttpChunker::collectTrailer(const char*& p, const char* end, bool* outComplete) {
  if (trailer_ == nullptr) {
    trailer_ = static_cast<char*>(std::malloc(kTrailerCapacity + 1));
    if (trailer_ == nullptr) return false;
    trailerCapacity_ = kTrailerCapacity;
    trailerUsed_ = 0;
  }
  while (p < end) {
    if (trailerUsed_ >= trailerCapacity_) {
      xplog_print(XPLOG_ERROR, kChunkerModule, __LINE__,
                  "Id[%llu] Error Chunker dwToReadData[%u] > m_dwTrailerBufTotalLen[%u],Let bComplete",
                  static_cast<unsigned long long>(requestId_),
                  trailerUsed_ + static_cast<uint32_t>(end - p), trailerCapacity_);
      return false;
    }
    trailer_[trailerUsed_++] = *p++;
    trailer_[trailerUsed_] = 0;
    // The trailer ends at its first empty line: at once when it has no
    // field at all, else at CR LF CR LF.
    const bool emptyTrailer = trailerUsed_ == 2 && std::memcmp(trailer_, "\r\n", 2) == 0;
    const bool fieldsEnd =
        trailerUsed_ >= 4 && std::memcmp(trailer_ + trailerUsed_ - 4, "\r\n\r\n", 4) == 0;
    if (emptyTrailer || fieldsEnd) {
      trailerFields_ = trailerUsed_ - 2;
      complete_ = true;
      *outComplete = true;
      xplog_print(XPLOG_DEBUG, kChunkerModule, __LINE__, "Find \\r\\n\\r\\n,Trailer End,bComplete[%d]",
                  1);
      return true;
    }
  }
  return true;
}

bool CHttpChunker::Parse(bool withTrailer, const char* data, uint32_t length,
                         HttpResponseDataWriter* writer, bool* outComplete) {
  if (data == nullptr || length == 0 || writer == nullptr || outComplete == nullptr) return false;
  if (complete_) {
    *outComplete = true;
    return true;
  }
  const char* p = data;
  const char* end = data + length;
  while (p < end && !complete_) {
    switch (state_) {
      case kSize: {
        const char c = *p;
        if (chunkerHexValue(c) >= 0) {
          if (digitCount_ >= kMaxSizeDigits) {
            xplog_print(XPLOG_NOTICE, kChunkerModule, __LINE__,
                        "Id[%llu] Chunker HexDigit > MAXNUM_SIZE[%d]",
                        static_cast<unsigned long long>(requestId_),
                        static_cast<int>(kMaxSizeDigits));
            return false;
          }
          digits_[digitCount_++] = c;
          digits_[digitCount_] = 0;
          ++p;
        } else if (!endSizeLine(withTrailer, c, outComplete)) {
          return false;
        }
        break;
      }
      case kSizeLine:
        if (skipLine(p, end)) state_ = kData;
        break;
      case kData: {
        const uint32_t left = static_cast<uint32_t>(end - p);
        const uint32_t n = left < toRead_ ? left : toRead_;
        if (!writer->Write(p, n)) {
          xplog_print(XPLOG_ERROR, kChunkerModule, __LINE__,
                      "Id[%llu] Error Chunker Write Fail,dwLen=[%u]",
                      static_cast<unsigned long long>(requestId_), n);
          return false;
        }
        p += n;
        toRead_ -= n;
        if (toRead_ == 0) {
          state_ = kDataEnd;
          last_ = 0;
        }
        break;
      }
      case kDataEnd:
        if (skipLine(p, end)) {
          if (chunkSize_ != 0) {
            chunkSize_ = 0;
            state_ = kSize;
          } else {
            state_ = kTrailer;
          }
        }
        break;
      case kTrailer:
        if (!collectTrailer(p, end, outComplete)) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

bool CHttpChunker::GetTrailer(xp::strutf16& out) const {
  if (trailer_ == nullptr || trailerFields_ == 0) return false;
  out = xp::strutf8(trailer_, trailerFields_);
  return true;
}
