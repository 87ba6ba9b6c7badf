/*
 * Cuts a file into runs of 4096-byte blocks and keeps the block marks, the count of confirmed
 * blocks and the state word that the worker and the subclasses share. initBlocks has to come
 * first: until then the block count is 0 and getSegment finds nothing to cut. The cursor moves
 * forward with each cut, while marks change through setBlockMark and resetBlocks, so a block that
 * was cut but never confirmed is offered again only once the cursor is set back.
 */
#include "imkit/bdh/layerFileTransaction/Transaction.h"

#include <algorithm>
#include <chrono>

#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/utils/BdhSettings.h"
#include "imkit/imcore/src/Random.h"
#include "platform/Clock.h"

namespace openbdh {

namespace {

uint64_t secondsSince1970() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                   plat::Clock::current().wallNow().time_since_epoch())
                                   .count());
}

}  // namespace

Transaction::Transaction(TransactionWorker* owner, uint32_t transId, uint32_t businessId,
                         ITransCallback* callback)
    : trans_id_(transId),
      business_id_(businessId),
      start_time_(secondsSince1970()),
      callback_(callback),
      owner_(owner),
      request_worker_(owner != nullptr ? owner->getRequestWorker() : nullptr) {
  // A random 31-bit number in the high half tells apart transactions that
  // start in the same second.
  const uint64_t random = imcore::GetRandomUint32(imcore::GetRandomDevice()) & 0x7FFFFFFFu;
  // The halves stay apart while the seconds fit in 32 bits, and the 31-bit random number leaves
  // the top bit clear. A random number of 1 and a start of 1000 give 4294968296.
  session_id_ = start_time_ + (random << 32);
}

Transaction::~Transaction() = default;

int32_t Transaction::initTransaction() { return 0; }

// The run starts at the first unconfirmed block at or after the cursor and
// holds at most M blocks (segment size / 4096, rounded up); a confirmed
// block or the file's end ends it. The cut marks nothing: marks change
// only when the server confirms a segment.
int32_t Transaction::getSegment(DataTransInfo& info) {
  // The first call restarts the clock set at start-up, so the time limit then runs from the moment
  // the transaction got its turn.
  if (!started_) {
    markStart();
    started_ = true;
  }
  if (cursor_ >= block_count_) return 0;
  const int32_t segmentSize = BdhSettings::instance().getSegmentSize();
  // A segment size of 10000 gives 14095 / 4096 = 3 blocks; a size of 0 still gives 1, so a cut
  // always advances.
  const int32_t perSegment =
      std::max<int32_t>(1, (segmentSize + static_cast<int32_t>(kTransBlockSize) - 1) /
                               static_cast<int32_t>(kTransBlockSize));
  int32_t first = cursor_;
  while (first < block_count_ && block_marks_[first].load() != 0) ++first;
  if (first >= block_count_) return 0;
  int32_t last = first;
  while (last + 1 < block_count_ && last + 1 - first < perSegment &&
         block_marks_[last + 1].load() == 0) {
    ++last;
  }
  const uint64_t firstByte = static_cast<uint64_t>(first) * kTransBlockSize;
  info.offset = firstByte;
  // The file's last block may be short: in a file of 10000 bytes, blocks 1 to 2 start at 4096 and
  // hold 5904 bytes.
  info.length = last == block_count_ - 1
                    ? file_size_ - firstByte
                    : static_cast<uint64_t>(last - first + 1) * kTransBlockSize;
  info.total_size = file_size_;
  info.first_block = static_cast<uint32_t>(first);
  info.last_block = static_cast<uint32_t>(last);
  // The early returns give 0 as well, so this flag is how the caller learns that a segment was
  // cut.
  info.valid = true;
  // Moving past the run keeps later calls from cutting the same blocks while their answer is
  // pending.
  cursor_ = last + 1;
  return 0;
}

int32_t Transaction::getData(DataTransInfo&) { return 0; }
int32_t Transaction::onResponse(BdhResponse&, DataTransInfo*) { return 0; }
int32_t Transaction::onTransFail(int32_t, const std::string&) { return 0; }
int32_t Transaction::cancel(bool) { return 0; }
int32_t Transaction::getProgress() { return 0; }
int32_t Transaction::getTimeout() { return kTransactionTimeoutMs; }
std::string Transaction::getPassThroughCommand() { return {}; }
std::string Transaction::getDownloadKey() { return {}; }
int32_t Transaction::getThumbSize() { return 0; }
int32_t Transaction::getVideoSize() { return 0; }
std::string Transaction::getFileName() { return {}; }
std::string Transaction::getUploadAction() { return {}; }
std::string Transaction::getUploadOption() { return {}; }
int64_t Transaction::getNumberA() { return 0; }
int64_t Transaction::getNumberB() { return 0; }
std::string Transaction::getTextA() { return {}; }
std::string Transaction::getTextB() { return {}; }
const std::vector<std::string>* Transaction::getTextList() { return nullptr; }
int32_t Transaction::getValueA() { return 0; }
int32_t Transaction::getValueB() { return 0; }
int32_t Transaction::getValueC() { return 0; }
int32_t Transaction::getValueD() { return 0; }
std::string Transaction::getTextC() { return {}; }

// `expected` is a copy, so the state found by a failed exchange is lost and the caller must read
// it again.
bool Transaction::changeState(uint32_t expected, uint32_t desired) {
  return state_.compare_exchange_strong(expected, desired);
}

void Transaction::markStart() {
  start_time_ = secondsSince1970();
  start_tick_ = owner_ != nullptr ? owner_->now() : 0;
}

void Transaction::markEnd() { end_tick_ = owner_ != nullptr ? owner_->now() : 0; }

uint8_t Transaction::getBlockMark(int32_t block) const {
  if (block < 0 || block >= block_count_) return 0;
  return block_marks_[block].load();
}

// Both ends are included. The 64-bit counter cannot wrap even when `last` is the largest 32-bit
// value. The cursor stays where it is.
void Transaction::resetBlocks(uint32_t first, uint32_t last) {
  for (uint64_t block = first; block <= last && block < static_cast<uint64_t>(block_count_);
       ++block) {
    if (block_marks_[block].exchange(0) == kBlockConfirmed) confirmed_blocks_.fetch_sub(1);
  }
}

// 8193 bytes make 3 blocks, and an empty file makes none.
void Transaction::initBlocks(uint64_t fileSize) {
  file_size_ = fileSize;
  block_count_ = static_cast<int32_t>((fileSize + kTransBlockSize - 1) / kTransBlockSize);
  block_marks_ = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(block_count_));
  for (int32_t i = 0; i < block_count_; ++i) block_marks_[i].store(0);
  confirmed_blocks_.store(0);
  cursor_ = 0;
}

// Confirming a block twice subtracts one and adds one, so duplicate answers do not inflate the
// count.
void Transaction::setBlockMark(int32_t block, uint8_t mark) {
  if (block < 0 || block >= block_count_) return;
  const uint8_t before = block_marks_[block].exchange(mark);
  if (before == kBlockConfirmed) confirmed_blocks_.fetch_sub(1);
  if (mark == kBlockConfirmed) confirmed_blocks_.fetch_add(1);
}

}  // namespace openbdh
