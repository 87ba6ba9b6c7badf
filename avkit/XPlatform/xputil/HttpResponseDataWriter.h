// The HTTP client's response body writer and its download-rate counter.
//
// The body of a response is collected in memory (mode 0) or in a file;
// every write counts its bytes in the rate counter, whose sample is the
// average rate since the first data. One writer per request, used on the
// request's task thread; the request id names it in the log lines
// (module "Http.DataWriter").
//
// A new writer is in file mode with no file, and takes nothing until it
// is opened.
#pragma once

#include <cstdint>
#include <memory>

#include "avkit/XPlatform/xputil/CFile.h"

#include "avkit/XPlatform/xputil/xpstring.h"

// Bytes counted since a start, sampled as an average rate.
class HttpRateCounter {
 public:
  void Clear();
  // The first call starts the clock (xp_gettickcount).
  void Add(uint64_t bytes);
  // Bytes per second since the start (total × 1000 ÷ (now − start)); 0 when
  // no time has passed. `outSinceLast` (may be null) gets the bytes counted
  // since the previous sample, and that count starts again.
  uint32_t Sample(uint32_t now, uint64_t* outSinceLast);

  uint64_t Total() const { return total_; }

 private:
  uint32_t start_ = 0;
  uint64_t total_ = 0;
  uint64_t sinceLast_ = 0;
  uint32_t lastSample_ = 0;
  bool started_ = false;
};

class HttpResponseDataWriter {
 public:
  // The largest body kept in memory.
  static constexpr uint32_t kMaxMemoryBody = 102400000;
  // The room a memory buffer grows by for a write below this size.
  static constexpr uint32_t kMemoryStep = 102400;

  explicit HttpResponseDataWriter(uint64_t requestId);
  ~HttpResponseDataWriter();
  HttpResponseDataWriter(const HttpResponseDataWriter&) = delete;
  HttpResponseDataWriter& operator=(const HttpResponseDataWriter&) = delete;

  // Memory mode (toFile false) always opens. File mode keeps `path` when
  // given and opens it for appending; false when it cannot be opened.
  bool Open(bool toFile, const char* path);
  // Appends the bytes; false for null bytes, length 0, file mode without a
  // file, a memory body that would pass kMaxMemoryBody or a failed write
  // (what was there is kept). In file mode the bytes go through the write
  // cache and reach the file when it overflows or on Flush.
  bool Write(const void* data, uint32_t length);
  // Writes what the cache holds to the end of the file.
  bool Flush();
  // Memory: the body's length; file: the file's length plus the cache.
  uint64_t GetLength();
  // Empties the body (truncates the file).
  bool Reset();
  void GetPath(xp::strutf8& out) const;
  // The memory body; false when there is none.
  bool GetData(const char** outData, uint32_t* outLength) const;
  // The average rate since the first data; 0 while no time has passed.
  uint32_t GetSpeed(uint64_t* outBytesSinceLast);
  // Closes the file (the cache is not written: Flush first).
  void Close();

  bool IsMemory() const { return mode_ == 0; }
  bool HasFile() const { return file_ != nullptr; }
  // The memory block's size (body and spare room after it).
  uint32_t MemoryCapacity() const { return memoryLength_ + memorySpare_; }
  uint64_t TotalWritten() const { return written_; }

 private:
  bool writeMemory(const char* data, uint32_t length);
  bool writeFile(const char* data, uint32_t length);
  // Writes the cache at the end of the file; false (cache kept) when not
  // all of it went out.
  bool writeCache();
  void destroyFile();

  uint32_t mode_ = 1;
  uint64_t written_ = 0;
  uint32_t firstDataTick_ = 0;
  xp::strutf8 path_;
  std::unique_ptr<xp::io::CFile> file_;
  char* cache_ = nullptr;
  uint32_t cacheSize_ = 0;
  uint32_t cacheFill_ = 0;
  char* memory_ = nullptr;
  uint32_t memoryLength_ = 0;
  uint32_t memorySpare_ = 0;
  uint64_t requestId_;
  HttpRateCounter rate_;
};
