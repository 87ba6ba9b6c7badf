#include "avkit/XPlatform/xputil/HttpDataReader.h"

#include <cstdlib>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xplog.h"

namespace {

constexpr const char* kDataReaderModule = "Http.DataReader";

// The cache sizes tried in turn, largest first.
constexpr uint32_t kDataReaderCacheSizes[] = {512000, 204800, 102400, 65536, 51200, 10240};

unsigned long long dataReaderId(uint64_t id) { return static_cast<unsigned long long>(id); }

}  // namespace

CDataReader::CDataReader(uint64_t requestId) : requestId_(requestId) {}

CDataReader::~CDataReader() {
  closeSource();
  std::free(cache_);
}

void CDataReader::closeSource() {
  if (file_) {
    file_->Close();
    file_.reset();
  }
  if (stream_) {
    stream_->Release();
    stream_ = nullptr;
  }
  memoryCopy_.clear();
  memoryCopy_.shrink_to_fit();
  dropCache();
}

void CDataReader::dropCache() {
  cacheOffset_ = 0;
  cacheBytes_ = 0;
}

bool CDataReader::SetFileName(const char* fileName, CHttpDataStream* stream) {
  if (fileName == nullptr) return false;
  if (file_)
    xplog_print(XPLOG_ERROR, kDataReaderModule, __LINE__, "CDataReader::SetFileName,close file, %s",
                fileName_.c_str());
  closeSource();
  memory_ = false;
  length_ = 0;
  fileName_ = fileName;
  if (stream) {
    stream->AddRef();
    stream_ = stream;
    const int64_t len = stream_->GetLength();
    if (len < 1) {
      stream_->Release();
      stream_ = nullptr;
      return false;
    }
    length_ = static_cast<uint64_t>(len);
  } else {
    auto file = std::make_unique<xp::io::CFile>();
    if (!file->Open(fileName, "rb")) {
      xplog_print(XPLOG_ERROR, kDataReaderModule, __LINE__, "Id[%llu] OpenFile Fail FileName[%s]",
                  dataReaderId(requestId_), fileName);
      return false;
    }
    const int64_t len = file->GetLength();
    if (len < 1) {
      xplog_print(XPLOG_ERROR, kDataReaderModule, __LINE__,
                  "Id[%llu] OpenFile but len is 0,let's fail [%s]", dataReaderId(requestId_),
                  fileName);
      file->Close();
      return false;
    }
    file_ = std::move(file);
    length_ = static_cast<uint64_t>(len);
  }
  position_ = 0;
  sent_ = 0;
  startTick_ = 0;
  rate_.Clear();
  return true;
}

bool CDataReader::SetData(const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return false;
  closeSource();
  const char* bytes = static_cast<const char*>(data);
  memoryCopy_.assign(bytes, bytes + length);
  memory_ = true;
  length_ = length;
  position_ = 0;
  sent_ = 0;
  startTick_ = 0;
  rate_.Clear();
  return true;
}

void CDataReader::Reset() {
  position_ = 0;
  sent_ = 0;
  startTick_ = 0;
  // Cached bytes belong to the old read position.
  dropCache();
}

bool CDataReader::allocateCache() {
  if (cache_) return true;
  for (uint32_t size : kDataReaderCacheSizes) {
    cache_ = static_cast<char*>(std::malloc(size));
    if (cache_) {
      cacheCapacity_ = size;
      xplog_print(XPLOG_NOTICE, kDataReaderModule, __LINE__, "Id[%llu] m_bufTmpMaxLen =[%d]",
                  dataReaderId(requestId_), static_cast<int>(size));
      return true;
    }
  }
  xplog_print(XPLOG_ERROR, kDataReaderModule, __LINE__, "Id[%llu] malloc m_pFileCacheBuf fail",
              dataReaderId(requestId_));
  return false;
}

bool CDataReader::GetData(const char** outData, uint32_t* outLength) {
  if (outData == nullptr || outLength == nullptr) return false;
  if (startTick_ == 0) startTick_ = static_cast<uint32_t>(xp_gettickcount());
  if (position_ >= length_) return false;
  const uint64_t left = length_ - position_;
  if (memory_) {
    *outData = memoryCopy_.data() + position_;
    *outLength = static_cast<uint32_t>(left < kMemoryPiece ? left : kMemoryPiece);
    return true;
  }
  if (!file_ && !stream_) return false;
  if (!allocateCache()) return false;
  if (cacheOffset_ < cacheBytes_) {
    *outData = cache_ + cacheOffset_;
    *outLength = cacheBytes_ - cacheOffset_;
    return true;
  }
  dropCache();
  // Never more than the body's length, even when the source grew since.
  const uint32_t want = static_cast<uint32_t>(left < cacheCapacity_ ? left : cacheCapacity_);
  int64_t got = -1;
  if (file_) {
    if (file_->Seek(static_cast<int64_t>(position_), SEEK_SET)) got = file_->Read(cache_, want);
  } else if (stream_->Seek(position_)) {
    got = stream_->Read(cache_, want);
  }
  if (got <= 0) return false;
  cacheBytes_ = static_cast<uint32_t>(got > want ? want : got);
  *outData = cache_;
  *outLength = cacheBytes_;
  return true;
}

bool CDataReader::Consume(uint32_t length) {
  if (position_ + length > length_) return false;
  if (!memory_) cacheOffset_ += length;
  position_ += length;
  sent_ += length;
  rate_.Add(length);
  return true;
}

uint32_t CDataReader::GetSpeed(uint64_t* outSinceLast) {
  return rate_.Sample(static_cast<uint32_t>(xp_gettickcount()), outSinceLast);
}
