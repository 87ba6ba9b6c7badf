/*
 * Carries one file from its path to a finished upload. initTransaction checks the size, lets
 * pictures be recompressed, then opens and digests the file and sets up a mark for each block.
 * Segments are then filled by getData, and each answer goes through onResponse, which confirms
 * blocks, or ends the upload with success or failure. Success, failure and cancel all end in
 * finishTransaction, which closes the file, removes the outstanding requests and writes the
 * report. The finished state guards these paths, so that the callback gets one outcome only.
 */
#include "imkit/bdh/layerFileTransaction/BdhUpTransaction.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/RecompressPicture.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/layerRequest/RequestWorker.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "imkit/bdh/utils/BdhSettings.h"
#include "imkit/bdh/utils/MD5.h"
#include "imkit/bdh/utils/TransReportStore.h"
#include "imkit/bdh/utils/UVLoop.h"

namespace openbdh {

namespace {

constexpr const char* kUpTransactionSource =
    "projects/imcore/third_party/bdh/layerFileTransaction/bdhUpTransaction";
constexpr size_t kDigestChunk = 16384;
constexpr int32_t kPercentDone = 100;
// finishTransaction fills these placeholders by position, so a change of their order or type has
// to be made in its argument list too.
constexpr const char* kReportHeader =
    "[{result:%d,costtime:%llu,compress_time:%llu,event_time:%llu,filetype:%d,busi_id:%u,"
    "session_id:%llu,filesize:%u,filemd5:%s,apn:%d,file_path:%s,seg_info:";

// A segment's bytes in one positioned read: no seek, and the stream's
// buffer is not filled with bytes that are read once.
bool readSegmentAt(FILE* file, uint64_t offset, uint8_t* into, size_t length) {
  const int fd = fileno(file);
  size_t done = 0;
  while (done < length) {
    const ssize_t n = pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A type that is none of the three named ones is uploaded as a picture; the constructor logs an
// invalid type but goes on with it.
uint32_t commandTypeOf(uint32_t type) {
  switch (type) {
    case kUpTypeFile: return kCmdTypeFileUp;
    case kUpTypeVideo: return kCmdTypeVideoUp;
    case kUpTypeVoice: return kCmdTypePttUp;
    default: return kCmdTypePicUp;
  }
}

// The format's %llu needs exactly this type, while uint64_t is a plain unsigned long on some
// platforms.
unsigned long long ull(uint64_t value) { return static_cast<unsigned long long>(value); }

// Rounds up, so a partly filled last block counts: one byte more than two full blocks gives 3, and
// an empty file gives 0.
uint64_t blocksOf(uint64_t bytes) { return (bytes + kTransBlockSize - 1) / kTransBlockSize; }

}  // namespace

BdhUpTransaction::BdhUpTransaction(TransactionWorker* owner, RequestWorker* requestWorker,
                                   uint32_t transId, const std::string& path,
                                   uint32_t businessId, ITransCallback* callback, uint32_t type,
                                   uint32_t level, int64_t resumeOffset,
                                   const VideoUploadInfo* video)
    : Transaction(owner, transId, businessId, callback),
      source_path_(path),
      upload_path_(path),
      resume_offset_(level == 0 ? static_cast<uint64_t>(resumeOffset) : 0),
      level_(level),
      video_(std::string(), 0) {
  if (requestWorker != nullptr) setRequestWorker(requestWorker);
  if (type > kUpTypeVoice) {
    BDH_LOGE(kUpTransactionSource, "BdhUpTransaction", "invalid bdh_type:%d\n",
             static_cast<int>(type));
  }
  setCommandType(commandTypeOf(type));
  if (type == kUpTypeVideo && video != nullptr) {
    video_ = *video;
  } else {
    video_.upload_action.clear();
    video_.upload_option.clear();
  }
  TransReportStore::instance().resetReport(transId);
}

BdhUpTransaction::~BdhUpTransaction() {
  if (upload_file_ != nullptr) std::fclose(upload_file_);
}

// Has to succeed before segments are asked for. The order matters: a picture is recompressed
// before the limit is applied, so a source above the limit can still pass when its smaller copy
// fits.
int32_t BdhUpTransaction::initTransaction() {
  const int64_t size = TransactionWorker::getFileSize(source_path_);
  // A negative size is itself the error code and is passed on unchanged.
  if (size < 0) return static_cast<int32_t>(size);
  upload_size_ = static_cast<uint64_t>(size);
  const uint32_t commandType = getCommandType();
  uint64_t limit = 0;
  if (commandType == kCmdTypePicUp) {
    // On any failure the source is sent as it is.
    compressPic();
    limit = kPictureSizeLimit;
  } else if (commandType == kCmdTypeVideoUp && video_.thumb_size != 0) {
    // Thumbnail and video travel as one file, so their sizes have to add up to it: 10000 and
    // 990000 need a file of exactly 1000000 bytes. Without a thumbnail size this check is left
    // out.
    const uint32_t together = video_.thumb_size + video_.video_size;
    if (together != upload_size_) {
      BDH_LOGE(kUpTransactionSource, __func__,
               "thunmbnail and video together, but size not correct. thumbsize:%u videosize:%u "
               "filesize:%u\n",
               video_.thumb_size, video_.video_size, static_cast<uint32_t>(upload_size_));
      return kBdhErrVideoSizes;
    }
    limit = kFileSizeLimit;
  } else if (commandType == kCmdTypeVideoUp || commandType == kCmdTypeFileUp) {
    limit = kFileSizeLimit;
  } else if (commandType == kCmdTypePttUp) {
    limit = kVoiceSizeLimit;
  }
  // A file of exactly the limit is accepted. For a picture the size compared here is that of the
  // file which will really be sent.
  if (limit != 0 && upload_size_ > limit) {
    BDH_LOGE(kUpTransactionSource, __func__, "file %s is too big, type:%u, size:%u.\n",
             source_path_.c_str(), commandType, static_cast<uint32_t>(upload_size_));
    return kBdhErrFileTooBig;
  }
  return openUploadFile();
}

// Writes a smaller copy into the account's cache folder and switches the upload to it. The result
// code only describes what happened; initTransaction does not look at it.
int32_t BdhUpTransaction::compressPic() {
  TransactionWorker* worker = getOwner();
  compress_start_tick_ = worker != nullptr ? worker->now() : 0;
  int32_t result = 0;
  const std::string folder =
      worker != nullptr && worker->getOwner() != nullptr
          ? worker->getOwner()->accountInfo().getCacheDir()
          : std::string();
  // Level 0 asks for the original, and without a cache folder there is no place for the copy; both
  // leave path and size unchanged.
  if (level_ != 0 && !folder.empty()) {
    // The session id in the name keeps the copies of different sessions apart.
    compressed_path_ = folder + "/" + std::to_string(getSessionId()) + ".jpg";
    const int32_t rc = recompressPicture(source_path_.c_str(), upload_size_, level_,
                                         compressed_path_.c_str());
    if (rc != 0) {
      BDH_LOGE(kUpTransactionSource, __func__, "compress pic[%s] error:%d[%s]\n",
               source_path_.c_str(), rc, lastCompressError().c_str());
      result = kBdhErrCompressPic;
    } else {
      const int64_t compressed = TransactionWorker::getFileSize(compressed_path_);
      if (compressed < 0) {
        BDH_LOGE(kUpTransactionSource, __func__,
                 "get compressed file size error:%d, origal:%s, compressed:%s\n",
                 static_cast<int>(compressed), source_path_.c_str(), compressed_path_.c_str());
        result = kBdhErrFileStat;
      } else {
        BDH_LOG(::imcore::kLogInfo, kUpTransactionSource, __func__,
                "compress file %s to %s, before size:%u, after size:%u, transId:%u\n",
                source_path_.c_str(), compressed_path_.c_str(),
                static_cast<uint32_t>(upload_size_), static_cast<uint32_t>(compressed),
                getTransId());
        // The copy is used only when it is really smaller: 900000 bytes turned into 950000 keep
        // the source, 400000 replace it. Path and size have to change together, because
        // openUploadFile digests exactly upload_size_ bytes of upload_path_.
        if (static_cast<uint64_t>(compressed) < upload_size_) {
          upload_path_ = compressed_path_;
          upload_size_ = static_cast<uint64_t>(compressed);
        }
        // The recompression may have held the loop for a while.
        worker->getOwner()->getUVLoop()->updateTime();
      }
    }
  }
  compress_end_tick_ = worker != nullptr ? worker->now() : 0;
  return result;
}

// Prepares the chosen file for sending: digest first, then block marks, cursor and finally the
// flag that publishes them.
int32_t BdhUpTransaction::openUploadFile() {
  upload_file_ = std::fopen(upload_path_.c_str(), "rb");
  if (upload_file_ == nullptr) return kBdhErrFileUnreadable;
  std::string digest;
  if (calcMD5(upload_size_, &digest) != 0) {
    // The second attempt has to digest from the first byte again; rewind also clears the stream's
    // error mark.
    std::rewind(upload_file_);
    if (calcMD5(upload_size_, &digest) != 0) return kBdhErrDigest;
  }
  setFileDigest(digest);
  initBlocks(upload_size_);
  const uint64_t blocks = blocksOf(upload_size_);
  // Rounds down, so a block that was only partly sent is sent again: an offset of two and a half
  // blocks confirms blocks 0 and 1 and continues with block 2.
  uint64_t resumed = resume_offset_ / kTransBlockSize;
  // An offset behind the end of the file cannot belong to it, so the upload starts from the
  // beginning.
  if (resumed > blocks) resumed = 0;
  for (uint64_t block = 0; block < resumed; ++block) {
    setBlockMark(static_cast<int32_t>(block), kBlockConfirmed);
  }
  setCursor(static_cast<int32_t>(resumed));
  // Set last and with release order, so that a getProgress call which sees true also sees the
  // marks made above.
  marks_ready_.store(true, std::memory_order_release);
  return 0;
}

// Digests the next length bytes from the stream's current position, in chunks, so a large file is
// not held in memory. With 40000 bytes the reads are 16384, 16384 and 7232. The digest is written
// only on success.
int32_t BdhUpTransaction::calcMD5(uint64_t length, std::string* digest) {
  MD5 md5;
  std::vector<uint8_t> chunk(kDigestChunk);
  uint64_t remain = length;
  while (remain > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(remain, kDigestChunk));
    // Less than the wanted amount means a read error or a file that has become shorter since its
    // size was taken; either way the digest would not match the upload.
    if (std::fread(chunk.data(), 1, want, upload_file_) != want) {
      BDH_LOGE(kUpTransactionSource, __func__,
               "read file error[%d] when calcMD5, sessionId:%llu, filesize:%u, remain "
               "length:%u\n",
               errno, ull(getSessionId()), static_cast<uint32_t>(upload_size_),
               static_cast<uint32_t>(remain));
      return -1;
    }
    md5.update(chunk.data(), want);
    remain -= want;
  }
  md5.final();
  *digest = md5.getDigest();
  return 0;
}

// The link back to this upload is set before the base class fills in the segment, so it is there
// whatever the base returns.
int32_t BdhUpTransaction::getSegment(DataTransInfo& info) {
  info.transaction = this;
  return Transaction::getSegment(info);
}

// Loads the bytes for the offset and length already set in info and digests them. This digest
// covers the segment alone; the one for the whole file comes from openUploadFile.
int32_t BdhUpTransaction::getData(DataTransInfo& info) {
  info.data.resize(static_cast<size_t>(info.length));
  const bool read = upload_file_ != nullptr &&
                    readSegmentAt(upload_file_, info.offset, info.data.data(), info.data.size());
  if (!read) {
    info.data.clear();
    // clear alone would keep the memory, so the failed segment's buffer is also shrunk.
    info.data.shrink_to_fit();
    BDH_LOGE(kUpTransactionSource, __func__,
             "read file error[%d], transId:%u, path:%s, compressed path:%s\n", errno,
             getTransId(), source_path_.c_str(), compressed_path_.c_str());
    return kBdhErrReadSegment;
  }
  MD5 md5;
  md5.update(info.data.data(), info.data.size());
  md5.final();
  info.digest = md5.getDigest();
  return 0;
}

int32_t BdhUpTransaction::onResponse(BdhResponse& response, DataTransInfo* info) {
  // One outcome only: an answer that arrives after the finish changes
  // nothing.
  if (finished()) return 0;
  // An error code goes before the finished flag, so an answer that carries both ends as a failure.
  if (response.result_code != 0) return onTransFail(response.result_code, response.error_text);
  if (response.finished) {
    onTransSuccess(response);
  } else if (info != nullptr) {
    // An unfinished answer without its segment confirms nothing and is ignored.
    onTransProgress(*info, response.server_offset);
  }
  return 0;
}

// Copies the answer into a DownloadInfo for the callback. An answer without any address, or with
// one entry lacking its address, turns the outcome into an error although the server has finished.
int32_t BdhUpTransaction::onTransSuccess(const BdhResponse& response) {
  int32_t result = 0;
  if (response.url_infos.empty()) {
    BDH_LOGE(kUpTransactionSource, __func__,
             "upload success, but no download url. transId:%u, sessionId:%llu\n", getTransId(),
             ull(getSessionId()));
    result = kBdhErrNoUrl;
  }
  DownloadInfo uploaded;
  uploaded.file_id = response.file_id;
  uploaded.pic_format = response.pic_kind;
  for (const BdhUrlInfo& url : response.url_infos) {
    if (url.url.empty()) {
      BDH_LOGE(kUpTransactionSource, __func__,
               "upload success, but type:%u has no url. transId:%u, sessionId:%llu\n", url.type,
               getTransId(), ull(getSessionId()));
      // The loop goes on after this, so the remaining entries are still logged, but the result
      // stays an error.
      result = kBdhErrNoUrl;
    } else {
      BDH_LOG(::imcore::kLogInfo, kUpTransactionSource, __func__,
              "type:%u, url:%s, size:%u, width:%u, height:%u\n", url.type, url.url.c_str(),
              static_cast<uint32_t>(url.size), static_cast<uint32_t>(url.width),
              static_cast<uint32_t>(url.height));
    }
    DownloadEntry entry;
    entry.type = url.type;
    entry.url = url.url;
    entry.size = static_cast<uint32_t>(url.size);
    entry.width = static_cast<uint32_t>(url.width);
    entry.height = static_cast<uint32_t>(url.height);
    uploaded.entries.push_back(std::move(entry));
  }
  if (ITransCallback* callback = getCallback()) {
    if (result != 0) {
      callback->onError(kBdhErrNoUrl, kBdhTextNoUrl);
    } else {
      callback->onProgress(kPercentDone);
      // uploaded is a local object, so the pointer is valid only during this call; a receiver that
      // needs the data later has to copy it.
      callback->onSuccess(&uploaded);
    }
  }
  finishTransaction(result, false);
  return 0;
}

// Confirms the blocks of an answered segment, reopens some if the server still lacks data, and
// reports the percentage.
void BdhUpTransaction::onTransProgress(const DataTransInfo& info, uint64_t serverOffset) {
  const uint32_t count = static_cast<uint32_t>(getBlockCount());
  if (count == 0) return;
  const uint32_t first = info.first_block;
  uint32_t last = info.last_block;
  if (last >= count) {
    BDH_LOGE(kUpTransactionSource, __func__,
             "update dot status error, start:%u, end:%u, bitmap length:%u\n", first, last, count);
    // The cut keeps the loop below within the marks. If first also lies behind the end, the loop
    // does not run at all.
    last = count - 1;
  }
  for (uint32_t block = first; block <= last; ++block) {
    setBlockMark(static_cast<int32_t>(block), kBlockConfirmed);
  }
  // Both values are taken before blocks may be reopened below, so the percentage reported at the
  // end still counts those blocks as confirmed.
  const uint32_t confirmed = getConfirmedBlocks();
  const bool lastConfirmed = getBlockMark(static_cast<int32_t>(count - 1)) == kBlockConfirmed;
  const uint64_t fileSize = getFileSize();
  if (confirmed == count) {
    // The client has sent everything, yet the server has not finished.
    if (serverOffset < fileSize) {
      const uint64_t segment = static_cast<uint64_t>(BdhSettings::instance().getSegmentSize());
      // Sending resumes at the block that holds the server's offset: an offset in the middle of
      // block 4 gives 4, so that block goes out again as a whole. The end of the range is held at
      // the last block.
      const uint64_t from = serverOffset / kTransBlockSize;
      const uint64_t to = std::min<uint64_t>(count - 1, blocksOf(serverOffset + segment));
      resetBlocks(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
      setCursor(static_cast<int32_t>(from));
    } else {
      // The server has all bytes but has not finished, so the last block is sent once more to get
      // another answer from it.
      resetBlocks(count - 1, count - 1);
      setCursor(static_cast<int32_t>(count - 1));
    }
    BDH_LOG(::imcore::kLogWarning, kUpTransactionSource, __func__,
            "client send all, but server not got all. resend from %u\n",
            static_cast<uint32_t>(getCursor()));
  }
  if (ITransCallback* callback = getCallback()) {
    uint64_t bytes = uint64_t{confirmed} * kTransBlockSize;
    // The last block is counted as full and its missing part taken off again. A file of two and a
    // half blocks has 3 marks; all confirmed give 3 - 0.5 = 2.5 blocks and 100 percent, while
    // blocks 0 and 1 alone give 80.
    if (lastConfirmed) bytes -= uint64_t{count} * kTransBlockSize - fileSize;
    const uint64_t percent = fileSize == 0 ? 0 : bytes * 100 / fileSize;
    callback->onProgress(static_cast<uint32_t>(percent));
  }
}

// The server's code and text go to the callback unchanged, and the same code becomes the result in
// the report.
int32_t BdhUpTransaction::onTransFail(int32_t code, const std::string& text) {
  if (finished()) return 0;
  if (ITransCallback* callback = getCallback()) callback->onError(code, text);
  finishTransaction(code, false);
  return 0;
}

int32_t BdhUpTransaction::cancel(bool quiet) {
  // A finished upload has had its outcome; the worker's last sweep must
  // not give it a second one.
  if (finished()) return 0;
  if (ITransCallback* callback = getCallback()) callback->onError(kBdhErrCanceled, kBdhTextCanceled);
  // quiet leaves out the report only; the callback has been told of the cancel in either case.
  finishTransaction(kBdhErrCanceled, quiet);
  return 0;
}

int32_t BdhUpTransaction::getProgress() {
  // The acquire pairs with the release in openUploadFile, so the marks are not read before they
  // are set up.
  if (!marks_ready_.load(std::memory_order_acquire)) return kPercentDone;
  const uint64_t fileSize = getFileSize();
  if (fileSize == 0) return 0;
  const uint64_t percent = uint64_t{getConfirmedBlocks()} * kTransBlockSize * 100 / fileSize;
  // The last block counts as full here, so a complete file of two and a half blocks would give 120
  // percent without the cap.
  return static_cast<int32_t>(std::min<uint64_t>(percent, kPercentDone));
}

// Cuts at the last slash or backslash of the source path, so a recompressed picture keeps its
// original name. A path without either is returned whole.
std::string BdhUpTransaction::getFileName() {
  const size_t cut = source_path_.find_last_of("/\\");
  return cut == std::string::npos ? source_path_ : source_path_.substr(cut + 1);
}

// The common end of success, failure and cancel. File, state and requests are dealt with before
// the quiet test, so a quiet finish cleans up in the same way.
void BdhUpTransaction::finishTransaction(int32_t result, bool quiet) {
  if (upload_file_ != nullptr) {
    std::fclose(upload_file_);
    upload_file_ = nullptr;
  }
  setState(kTransStateFinished);
  RequestWorker* requests = getRequestWorker();
  if (requests != nullptr) requests->removeRequestsOf(getTransId());
  // Comes before the report, whose cost time is the end tick minus the start tick.
  markEnd();
  if (quiet) return;
  // The arguments follow the placeholders of kReportHeader one by one. The temporary string with
  // the digest's hexadecimal text lives until the call returns, so its pointer may be passed on.
  TransReportStore::instance().append(
      getTransId(), true, kReportHeader, result, ull(getEndTick() - getStartTick()),
      ull(compress_end_tick_ - compress_start_tick_), ull(getStartTime()),
      static_cast<int>(getCommandType()), getBusinessId(), ull(getSessionId()),
      static_cast<uint32_t>(getFileSize()), MD5::toHexUpper(getFileDigest()).c_str(),
      BdhSettings::instance().getNetworkType(), source_path_.c_str());
  // Follows the append, so that the header is already stored for this transaction when the log is
  // sent.
  if (requests != nullptr) requests->sendLog(getTransId());
}

}  // namespace openbdh
