#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xplog.h"

namespace {

constexpr const char* kDataWriterModule = "Http.DataWriter";

uint32_t dataWriterTick() { return static_cast<uint32_t>(xp_gettickcount()); }

}  // namespace

void HttpRateCounter::Clear() { *this = HttpRateCounter(); }

void HttpRateCounter::Add(uint64_t bytes) {
  if (!started_) {
    started_ = true;
    start_ = dataWriterTick();
    lastSample_ = start_;
  }
  total_ += bytes;
  sinceLast_ += bytes;
}

uint32_t HttpRateCounter::Sample(uint32_t now, uint64_t* outSinceLast) {
  if (outSinceLast) *outSinceLast = sinceLast_;
  sinceLast_ = 0;
  // Ticks are compared modulo 2^32, so a wrap between start and now still
  // gives the time that passed.
  const uint32_t elapsed = now - start_;
  if (!started_ || elapsed == 0 || elapsed > 0x7FFFFFFFu) return 0;
  lastSample_ = now;
  return static_cast<uint32_t>(total_ * 1000 / elapsed);
}

HttpResponseDataWriter::HttpResponseDataWriter(uint64_t requestId) : requestId_(requestId) {}

HttpResponseDataWriter::~HttpResponseDataWriter() = default;

bool HttpResponseDataWriter::Open(bool toFile, const char* path) {
  mode_ = toFile ? 1 : 0;
  written_ = 0;
  firstDataTick_ = 0;
  if (!toFile) return true;
  if (path) path_ = path;
  return false;
}

bool HttpResponseDataWriter::Write(const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return false;
  if (firstDataTick_ == 0) firstDataTick_ = dataWriterTick();
  written_ += length;
  rate_.Add(length);
  if (mode_ != 0) return false;
  const uint64_t newLength = static_cast<uint64_t>(memory_.size()) + length;
  if (newLength > kMaxMemoryBody) {
    xplog_print(XPLOG_NOTICE, kDataWriterModule, __LINE__,
                "Id[%llu] Recv Buf Len[%u] > MAX[%d],FAIL ",
                static_cast<unsigned long long>(requestId_), static_cast<uint32_t>(newLength),
                static_cast<int>(kMaxMemoryBody));
    return false;
  }
  const char* bytes = static_cast<const char*>(data);
  memory_.insert(memory_.end(), bytes, bytes + length);
  return true;
}

bool HttpResponseDataWriter::Flush() { return mode_ == 0; }

uint64_t HttpResponseDataWriter::GetLength() const { return mode_ == 0 ? memory_.size() : 0; }

bool HttpResponseDataWriter::Reset() {
  if (mode_ != 0) return false;
  memory_.clear();
  return true;
}

void HttpResponseDataWriter::GetPath(xp::strutf8& out) const { out = path_; }

bool HttpResponseDataWriter::GetData(const char** outData, uint32_t* outLength) const {
  if (outData == nullptr || outLength == nullptr || memory_.empty()) return false;
  *outData = memory_.data();
  *outLength = static_cast<uint32_t>(memory_.size());
  return true;
}

uint32_t HttpResponseDataWriter::GetSpeed(uint64_t* outBytesSinceLast) {
  const uint32_t now = dataWriterTick();
  if (firstDataTick_ == 0 || now == firstDataTick_) {
    if (outBytesSinceLast) *outBytesSinceLast = 0;
    return 0;
  }
  return rate_.Sample(now, outBytesSinceLast);
}

void HttpResponseDataWriter::Close() {}
