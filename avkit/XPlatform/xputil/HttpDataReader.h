// CDataReader: supplies a request body in pieces, from a file, from a
// stream object or from a copy of a memory block, and measures how fast it
// goes out. A file or stream is read through a cache at the read position;
// memory is offered in pieces of at most 65536 bytes. One per request, on
// the request's task thread; logs under module "Http.DataReader" with the
// request id.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/XPlatform/xputil/CFile.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xpstring.h"

// A body source other than a file (counted; the reader holds a reference).
class CHttpDataStream : public CRefCountSafe {
 public:
  // Total bytes; below 1 means nothing to send.
  virtual int64_t GetLength() = 0;
  virtual bool Seek(uint64_t offset) = 0;
  // Bytes read into `buffer` (at most `length`), -1 on failure.
  virtual int64_t Read(void* buffer, uint32_t length) = 0;
};

class CDataReader {
 public:
  // The largest piece offered from memory.
  static constexpr uint32_t kMemoryPiece = 65536;

  explicit CDataReader(uint64_t requestId);
  ~CDataReader();
  CDataReader(const CDataReader&) = delete;
  CDataReader& operator=(const CDataReader&) = delete;

  // Reads the body from `stream` when given (the name is kept), else from
  // the file `fileName` (UTF-8). False for a null name, a file that does not
  // open, or a source of length below 1.
  bool SetFileName(const char* fileName, CHttpDataStream* stream = nullptr);
  // Copies the bytes; false for null bytes or length 0.
  bool SetData(const void* data, uint32_t length);

  uint64_t GetLength() const { return length_; }
  uint64_t GetPosition() const { return position_; }
  uint64_t GetSentBytes() const { return sent_; }
  bool IsComplete() const { return position_ == length_; }
  // Back to the start of the body.
  void Reset();

  // The next piece at the read position, not yet consumed; false when
  // nothing is left or reading fails.
  bool GetData(const char** outData, uint32_t* outLength);
  // The piece (or its first `length` bytes) went out; false when that
  // would pass the body's length.
  bool Consume(uint32_t length);
  // Bytes per second since the first consumed bytes; `outSinceLast` (may be
  // null) gets the bytes consumed since the previous call.
  uint32_t GetSpeed(uint64_t* outSinceLast);

  // The HTTP client's names for the same operations.
  bool NextPiece(const char** outData, uint32_t* outLength) { return GetData(outData, outLength); }
  bool Advance(uint32_t length) { return Consume(length); }
  void Rewind() { Reset(); }

 private:
  void closeSource();
  bool allocateCache();
  void dropCache();

  bool memory_ = false;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
  uint64_t sent_ = 0;
  uint32_t startTick_ = 0;
  xp::strutf8 fileName_;
  std::unique_ptr<xp::io::CFile> file_;
  CHttpDataStream* stream_ = nullptr;
  std::vector<char> memoryCopy_;
  char* cache_ = nullptr;
  uint32_t cacheCapacity_ = 0;
  uint32_t cacheOffset_ = 0;
  uint32_t cacheBytes_ = 0;
  HttpRateCounter rate_;
  uint64_t requestId_;
};
