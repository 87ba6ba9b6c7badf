#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

HttpResponseDataWriter::~HttpResponseDataWriter() {
  destroyFile();
  std::free(cache_);
  std::free(memory_);
}

void HttpResponseDataWriter::destroyFile() {
  if (!file_) return;
  file_->Close();
  file_.reset();
}

bool HttpResponseDataWriter::Open(bool toFile, const char* path) {
  mode_ = toFile ? 1 : 0;
  written_ = 0;
  firstDataTick_ = 0;
  if (!toFile) return true;
  if (path) path_ = path;
  if (file_) file_->Close();
  else file_ = std::make_unique<xp::io::CFile>();
  if (!file_->Open(path_.c_str(), "ab")) {
    file_.reset();
    xplog_print(XPLOG_ERROR, kDataWriterModule, __LINE__, "Id[%llu] Open file Fail [%s]",
                static_cast<unsigned long long>(requestId_), path_.c_str());
    return false;
  }
  xplog_print(XPLOG_DEBUG, kDataWriterModule, __LINE__,
              "Id[%llu] HttpResponseDataWriter Open File [%s]",
              static_cast<unsigned long long>(requestId_), path_.c_str());
  return true;
}

bool HttpResponseDataWriter::Write(const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return false;
  if (firstDataTick_ == 0) firstDataTick_ = dataWriterTick();
  written_ += length;
  rate_.Add(length);
  const char* bytes = static_cast<const char*>(data);
  if (mode_ == 0) return writeMemory(bytes, length);
  if (!file_) return false;
  return writeFile(bytes, length);
}

bool HttpResponseDataWriter::writeMemory(const char* data, uint32_t length) {
  const uint64_t newLength = static_cast<uint64_t>(memoryLength_) + length;
  if (newLength > kMaxMemoryBody) {
    xplog_print(XPLOG_NOTICE, kDataWriterModule, __LINE__,
                "Id[%llu] Recv Buf Len[%u] > MAX[%d],FAIL ",
                static_cast<unsigned long long>(requestId_), static_cast<uint32_t>(newLength),
                static_cast<int>(kMaxMemoryBody));
    return false;
  }
  if (memory_ == nullptr || (length < kMemoryStep && memorySpare_ <= length) ||
      length >= kMemoryStep) {
    // The first write takes exactly its length; a small one that does not
    // fit the spare room grows the block by a whole step; a large one by
    // exactly what it needs.
    const uint64_t capacity = memory_ == nullptr      ? length
                              : length < kMemoryStep ? uint64_t{memoryLength_} + kMemoryStep
                                                     : newLength;
    char* grown = static_cast<char*>(std::realloc(memory_, static_cast<size_t>(capacity)));
    if (grown == nullptr) return false;
    memory_ = grown;
    memorySpare_ = static_cast<uint32_t>(capacity) - memoryLength_;
  }
  std::memcpy(memory_ + memoryLength_, data, length);
  memoryLength_ += length;
  memorySpare_ -= length;
  return true;
}

bool HttpResponseDataWriter::writeFile(const char* data, uint32_t length) {
  if (cache_ == nullptr) {
    static constexpr uint32_t kCacheSizes[] = {512000, 204800, 102400, 51200, 10240};
    for (uint32_t size : kCacheSizes) {
      cache_ = static_cast<char*>(std::malloc(size));
      if (cache_) {
        cacheSize_ = size;
        break;
      }
    }
    if (cache_ == nullptr) {
      xplog_print(XPLOG_ERROR, kDataWriterModule, __LINE__, "Id[%llu] malloc m_pFileCacheBuf fail",
                  static_cast<unsigned long long>(requestId_));
      return false;
    }
    xplog_print(XPLOG_NOTICE, kDataWriterModule, __LINE__, "Id[%llu] m_dwFileCacheBufLen =[%d]",
                static_cast<unsigned long long>(requestId_), static_cast<int>(cacheSize_));
  }
  if (length <= cacheSize_ - cacheFill_) {
    std::memcpy(cache_ + cacheFill_, data, length);
    cacheFill_ += length;
    return true;
  }
  if (!writeCache()) return false;
  return file_->Write(data, length) == static_cast<int64_t>(length) && file_->Flush();
}

bool HttpResponseDataWriter::writeCache() {
  if (!file_->Seek(0, SEEK_END)) return false;
  if (cacheFill_ > 0 && file_->Write(cache_, cacheFill_) != static_cast<int64_t>(cacheFill_))
    return false;
  cacheFill_ = 0;
  return file_->Flush();
}

bool HttpResponseDataWriter::Flush() {
  if (mode_ == 0) return true;
  if (!file_) return false;
  if (cacheFill_ == 0) return true;
  return writeCache();
}

uint64_t HttpResponseDataWriter::GetLength() {
  if (mode_ == 0) return memoryLength_;
  if (!file_) return 0;
  const int64_t onDisk = file_->GetLength();
  return (onDisk > 0 ? static_cast<uint64_t>(onDisk) : 0) + cacheFill_;
}

bool HttpResponseDataWriter::Reset() {
  if (mode_ == 0) {
    memorySpare_ += memoryLength_;
    memoryLength_ = 0;
    return true;
  }
  if (!file_) return false;
  // Cached bytes belong to the old content.
  cacheFill_ = 0;
  file_->SetLength(0);
  if (file_->GetLength() != 0) {
    destroyFile();
    xplog_print(XPLOG_ERROR, kDataWriterModule, __LINE__, "Id[%llu]SetLength0 FAIL [%s]",
                static_cast<unsigned long long>(requestId_), path_.c_str());
    return false;
  }
  return true;
}

void HttpResponseDataWriter::GetPath(xp::strutf8& out) const { out = path_; }

bool HttpResponseDataWriter::GetData(const char** outData, uint32_t* outLength) const {
  if (outData == nullptr || outLength == nullptr || memory_ == nullptr || memoryLength_ == 0)
    return false;
  *outData = memory_;
  *outLength = memoryLength_;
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

void HttpResponseDataWriter::Close() { destroyFile(); }
