// The HTTP client's response body writer and its download-rate counter.
//
// The body of a response is collected in memory (mode 0) or in a file;
// every write counts its bytes in the rate counter, whose sample is the
// average rate since the first data. One writer per request, used on the
// request's task thread; the request id names it in the log lines
// (module "Http.DataWriter").
//
// For now only the memory mode is built: opening a file answers false and a
// writer in file mode takes no data, as a writer whose file could not be
// opened would.
#pragma once

#include <cstdint>
#include <vector>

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

  explicit HttpResponseDataWriter(uint64_t requestId);
  ~HttpResponseDataWriter();
  HttpResponseDataWriter(const HttpResponseDataWriter&) = delete;
  HttpResponseDataWriter& operator=(const HttpResponseDataWriter&) = delete;

  // Memory mode (toFile false) always opens; file mode is not built yet and
  // answers false, keeping the path.
  bool Open(bool toFile, const char* path);
  // Appends the bytes; false for null bytes, length 0, a writer in file mode
  // or a body that would pass kMaxMemoryBody (the buffer keeps its content).
  bool Write(const void* data, uint32_t length);
  bool Flush();
  uint64_t GetLength() const;
  bool Reset();
  void GetPath(xp::strutf8& out) const;
  // The memory body; false when there is none.
  bool GetData(const char** outData, uint32_t* outLength) const;
  uint32_t GetSpeed(uint64_t* outBytesSinceLast);
  void Close();

 private:
  uint32_t mode_ = 1;
  uint64_t written_ = 0;
  uint32_t firstDataTick_ = 0;
  xp::strutf8 path_;
  std::vector<char> memory_;
  uint64_t requestId_;
  HttpRateCounter rate_;
};
