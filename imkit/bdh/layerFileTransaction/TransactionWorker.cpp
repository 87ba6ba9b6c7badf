/*
 * Keeps the queue of transactions and moves each from created to removed, in passes driven by a
 * libuv prepare callback. A pass starts new transactions, fails late ones, carries out requested
 * cancellations and removes finished ones; the request worker and the connection manager get their
 * turn right after it. The queue and the work flag are touched under lock_, while starting,
 * failing, cancelling and destroying a transaction in a pass happen with it released. A
 * cancellation from outside only changes the state and takes effect in a later step of the loop.
 */
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "imkit/bdh/layerConnection/ConnMgr.h"
#include "imkit/bdh/layerFileTransaction/BdhUpTransaction.h"
#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/RequestWorker.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "imkit/bdh/utils/IdCounter.h"
#include "imkit/bdh/utils/StringUtil.h"
#include "imkit/bdh/utils/UVLoop.h"

namespace openbdh {

namespace {

constexpr const char* kTransWorkerSource =
    "projects/imcore/third_party/bdh/layerFileTransaction/transactionWorker";
constexpr const char* kCompressedSuffix = ".jpg";
constexpr int32_t kNoTransactionProgress = 100;

// One counter serves the whole process, so workers that exist side by side draw from the same
// sequence.
std::atomic<int32_t>& transactionIdCounter() {
  static std::atomic<int32_t> counter{0};
  return counter;
}

bool cancellable(uint32_t state) {
  return state == kTransStateCreated || state == kTransStateRunning;
}

// Asks for the cancellation only from created or running, so that a
// transaction that already finished reports no second outcome.
void askCancel(Transaction& transaction) {
  uint32_t state = transaction.getState();
  // The exchange fails only if the state changed after it was read. The new state decides: created
  // that became running is tried again, finished ends the loop.
  while (cancellable(state) && !transaction.changeState(state, kTransStateCancelAsked)) {
    state = transaction.getState();
  }
}

}  // namespace

TransactionWorker::TransactionWorker(BdhMgr* owner)
    : request_worker_(std::make_unique<RequestWorker>(this)), owner_(owner) {}

// Each transaction leaves the queue under the lock but is cancelled after its release, so the code
// that cancel reaches does not run under it. The request worker goes last because transactions
// hold a plain pointer to it.
TransactionWorker::~TransactionWorker() {
  while (true) {
    std::unique_ptr<Transaction> front;
    {
      std::lock_guard<CMutex> guard(lock_);
      if (transactions_.empty()) break;
      front = std::move(transactions_.front());
      transactions_.erase(transactions_.begin());
    }
    front->cancel(true);
  }
  request_worker_.reset();
}

int32_t TransactionWorker::init() {
  UVLoop* loop = owner_->getUVLoop();
  uv_prepare_t* prepare = loop->prepareHandle();
  // The callback receives nothing but the handle, so the worker travels in its data field, which
  // libuv leaves alone.
  prepare->data = this;
  int rc = uv_prepare_init(loop->loop(), prepare);
  if (rc != 0) {
    BDH_LOGE(kTransWorkerSource, __func__, "init uv prepare error:%d\n", rc);
    return rc;
  }
  rc = uv_prepare_start(prepare, &TransactionWorker::onPrepare);
  if (rc != 0) BDH_LOGE(kTransWorkerSource, __func__, "start uv prepare error:%d\n", rc);
  BDH_LOGE(kTransWorkerSource, __func__, "call uv_prepare_init succeed.\n");
  return rc;
}

// The order lets a transaction started in this turn be running already when the request worker is
// served.
void TransactionWorker::onPrepare(uv_prepare_t* handle) {
  auto* worker = static_cast<TransactionWorker*>(handle->data);
  worker->handle();
  worker->request_worker_->handle();
  worker->request_worker_->connMgr()->handle();
}

uint32_t TransactionWorker::nextTransactionId() {
  return nextPositiveId(transactionIdCounter());
}

void TransactionWorker::resetTransactionIdForTesting(int32_t value) {
  transactionIdCounter().store(value);
}

uint32_t TransactionWorker::submitTransaction(std::unique_ptr<Transaction> transaction) {
  // The id is read before the move, which leaves `transaction` empty.
  const uint32_t id = transaction->getTransId();
  std::lock_guard<CMutex> guard(lock_);
  transactions_.push_back(std::move(transaction));
  // Set under the same lock as the push, so handle() cannot see the empty queue, miss the new
  // entry and mark the work drained afterwards.
  work_flag_ = kTransWorkPending;
  return id;
}

uint32_t TransactionWorker::submitBdhUpTask(const std::string& path, uint32_t businessId,
                                            ITransCallback* callback, uint32_t type,
                                            uint32_t level, int64_t resumeOffset,
                                            const VideoUploadInfo* video) {
  auto transaction = std::make_unique<BdhUpTransaction>(
      this, request_worker_.get(), nextTransactionId(), path, businessId, callback, type, level,
      resumeOffset, video);
  // Read before submission: once queued, the transaction belongs to the worker and may be gone by
  // the time the log line is written.
  const uint64_t sessionId = transaction->getSessionId();
  const uint32_t id = submitTransaction(std::move(transaction));
  BDH_LOGE(kTransWorkerSource, __func__,
           "submit bdh up task, busiId:%u, tranId:%u, sessionId:%llu, type:%u, lever:%u, path:%s\n",
           businessId, id, static_cast<unsigned long long>(sessionId), type, level, path.c_str());
  return id;
}

// The transaction stays queued until handle() cancels it. An unknown or already finished id also
// gives 0.
int32_t TransactionWorker::cancelTransactionTask(uint32_t transId) {
  std::lock_guard<CMutex> guard(lock_);
  for (const std::unique_ptr<Transaction>& transaction : transactions_) {
    if (transaction->getTransId() == transId) {
      askCancel(*transaction);
      break;
    }
  }
  return 0;
}

int32_t TransactionWorker::cancelAllTransactionTask() {
  std::lock_guard<CMutex> guard(lock_);
  for (const std::unique_ptr<Transaction>& transaction : transactions_) askCancel(*transaction);
  return 0;
}

void TransactionWorker::withdrawTransaction(uint32_t transId) {
  // Declared before the guard and therefore destroyed after it, so the transaction's destructor
  // runs with the lock released. Nothing is cancelled or reported here.
  std::unique_ptr<Transaction> owned;
  std::lock_guard<CMutex> guard(lock_);
  auto it = std::find_if(transactions_.begin(), transactions_.end(),
                         [&](const std::unique_ptr<Transaction>& t) {
                           return t->getTransId() == transId;
                         });
  if (it == transactions_.end()) return;
  owned = std::move(*it);
  transactions_.erase(it);
}

// Finished transactions are removed from the queue, so an id that is not found reads as 100, even
// one that was never submitted. Holding the lock during the query keeps the transaction from being
// destroyed under it.
int32_t TransactionWorker::getTransactionProgress(uint32_t transId) {
  std::lock_guard<CMutex> guard(lock_);
  for (const std::unique_ptr<Transaction>& transaction : transactions_) {
    if (transaction->getTransId() == transId) return transaction->getProgress();
  }
  return kNoTransactionProgress;
}

int32_t TransactionWorker::updateTransactionProgress(uint32_t transId, BdhResponse& response,
                                                     DataTransInfo* info) {
  Transaction* found = nullptr;
  {
    std::lock_guard<CMutex> guard(lock_);
    for (const std::unique_ptr<Transaction>& transaction : transactions_) {
      if (transaction->getTransId() == transId) {
        found = transaction.get();
        break;
      }
    }
  }
  if (found == nullptr) {
    BDH_LOGE(kTransWorkerSource, __func__, "cannot find transaction by the response transId:%u.\n",
             transId);
    return 0;
  }
  // Runs without the lock, so the pointer is good only as long as nothing removes the transaction
  // in the meantime.
  return found->onResponse(response, info);
}

// Queue order is priority: a later transaction gets a segment only when the running ones before it
// have none to cut. `info` must arrive with `valid` false, since a leftover true would pass for a
// fresh cut.
void TransactionWorker::getNextSegment(DataTransInfo& info) {
  std::lock_guard<CMutex> guard(lock_);
  for (const std::unique_ptr<Transaction>& transaction : transactions_) {
    if (transaction->getState() != kTransStateRunning) continue;
    transaction->getSegment(info);
    if (info.valid) {
      if (info.transaction == nullptr) info.transaction = transaction.get();
      return;
    }
  }
}

int64_t TransactionWorker::getFileSize(const std::string& path) {
  // A loop of its own: the synchronous requests then touch no loop that
  // another thread runs.
  uv_loop_t loop;
  if (uv_loop_init(&loop) != 0) return kBdhErrFileStat;
  int64_t result = 0;
  uv_fs_t request;
  // Without a callback the call is synchronous. A missing file fails this check too and so counts
  // as unreadable; the stat error is left for files that pass it.
  if (uv_fs_access(&loop, &request, path.c_str(), R_OK, nullptr) != 0) {
    result = kBdhErrFileUnreadable;
  }
  uv_fs_req_cleanup(&request);
  if (result == 0) {
    if (uv_fs_stat(&loop, &request, path.c_str(), nullptr) != 0) {
      result = kBdhErrFileStat;
    } else {
      result = static_cast<int64_t>(request.statbuf.st_size);
    }
    uv_fs_req_cleanup(&request);
  }
  uv_loop_close(&loop);
  return result;
}

// Lets handle() walk the list without the lock and remove entries on the way. Transactions
// submitted during the walk wait for the next pass.
std::vector<Transaction*> TransactionWorker::snapshot() {
  std::lock_guard<CMutex> guard(lock_);
  std::vector<Transaction*> listed;
  listed.reserve(transactions_.size());
  for (const std::unique_ptr<Transaction>& transaction : transactions_) {
    listed.push_back(transaction.get());
  }
  return listed;
}

// The pointer is only compared, so one that has already left the queue is harmless here. The
// object itself dies after the inner block, outside the lock.
void TransactionWorker::destroy(Transaction* transaction) {
  std::unique_ptr<Transaction> owned;
  {
    std::lock_guard<CMutex> guard(lock_);
    auto it = std::find_if(transactions_.begin(), transactions_.end(),
                           [&](const std::unique_ptr<Transaction>& t) { return t.get() == transaction; });
    if (it == transactions_.end()) return;
    owned = std::move(*it);
    transactions_.erase(it);
  }
}

void TransactionWorker::startTransaction(Transaction* transaction) {
  const int32_t rc = transaction->initTransaction();
  if (rc != 0) {
    BDH_LOGE(kTransWorkerSource, __func__, "init Transaction error : %d\n", rc);
    // Finished is set before the callback, so a cancellation asked for from inside it finds
    // nothing to cancel and no second outcome is reported. The next pass removes the transaction.
    transaction->setState(kTransStateFinished);
    if (ITransCallback* callback = transaction->getCallback()) {
      std::string text = kBdhTextInitFailed;
      if (rc == kBdhErrFileTooBig) text += kBdhTextFileTooBig;
      callback->onError(rc, text);
    }
    return;
  }
  request_worker_->setHasWork();
  // A cancellation asked for meanwhile stays in force.
  transaction->changeState(kTransStateCreated, kTransStateRunning);
  // Taken after initTransaction, so the time spent opening and checking the file does not count
  // towards the limit.
  transaction->markStart();
}

void TransactionWorker::handle() {
  bool drained = false;
  {
    std::lock_guard<CMutex> guard(lock_);
    if (work_flag_ != kTransWorkPending) return;
    // Testing for emptiness and changing the flag under one lock means a submission is either seen
    // here or sets the flag to pending again afterwards. The cache is thus cleared once each time
    // the queue runs empty.
    if (transactions_.empty()) {
      work_flag_ = kTransWorkDrained;
      drained = true;
    }
  }
  if (drained) {
    // The recompressed copies are needed by no upload any more.
    clearCompressCacheFile();
    return;
  }
  // Timeouts come first, so a transaction that its failure handler marks finished is removed in
  // this same pass.
  handleTransTimeout();
  // Running matches no branch below: such a transaction is served through getNextSegment.
  for (Transaction* transaction : snapshot()) {
    const uint32_t state = transaction->getState();
    if (state > kTransStateFinished) {
      BDH_LOGE(kTransWorkerSource, __func__, "transaction[%u]'s state[%d] is error\n",
               transaction->getTransId(), static_cast<int>(state));
    } else if (state == kTransStateCreated) {
      startTransaction(transaction);
    } else if (state == kTransStateCancelAsked) {
      const int32_t rc = transaction->cancel(false);
      if (rc < 0) {
        BDH_LOGE(kTransWorkerSource, __func__, "cancel transaction[%u] error:%d\n",
                 transaction->getTransId(), rc);
      }
      // Removed whatever cancel returned; an error is only logged.
      destroy(transaction);
    } else if (state == kTransStateFinished) {
      destroy(transaction);
    }
  }
}

// Late transactions are gathered under the lock and failed after its release, because onTransFail
// is subclass code that may call back into this class.
void TransactionWorker::handleTransTimeout() {
  const uint64_t current = now();
  std::vector<Transaction*> late;
  {
    std::lock_guard<CMutex> guard(lock_);
    for (const std::unique_ptr<Transaction>& transaction : transactions_) {
      if (transaction->getState() != kTransStateRunning) continue;
      const uint64_t start = transaction->getStartTick();
      const int32_t limit = transaction->getTimeout();
      // The first test keeps the unsigned difference from wrapping, and a negative limit counts as
      // 0. With a start of 1000 and a limit of 600000, tick 601000 is still in time and 601001 is
      // late.
      if (current > start && current - start > static_cast<uint64_t>(std::max(limit, 0))) {
        late.push_back(transaction.get());
      }
    }
  }
  for (Transaction* transaction : late) {
    BDH_LOGE(kTransWorkerSource, __func__, "transaction timeout, transId:%u\n",
             transaction->getTransId());
    const int32_t rc = transaction->onTransFail(kBdhErrTimeout, kBdhTextTransTimeout);
    if (rc != 0) {
      BDH_LOGE(kTransWorkerSource, __func__, "transaction timeout, but exec onTransFail error:%d\n",
               rc);
    }
  }
}

// Deletes by suffix alone, so every entry ending in .jpg directly in the cache folder goes,
// whoever wrote it. A failed deletion is logged and the rest still proceed.
int32_t TransactionWorker::clearCompressCacheFile() {
  const std::string folder = owner_->accountInfo().getCacheDir();
  if (folder.empty()) return 0;
  uv_loop_t* loop = owner_->getUVLoop()->loop();
  uv_fs_t scan;
  const int rc = uv_fs_scandir(loop, &scan, folder.c_str(), 0, nullptr);
  if (rc < 0) {
    BDH_LOGE(kTransWorkerSource, __func__, "scandir:%s error:%d[%s]\n", folder.c_str(), rc,
             uv_strerror(rc));
    uv_fs_req_cleanup(&scan);
    return rc;
  }
  uv_dirent_t entry;
  while (uv_fs_scandir_next(&scan, &entry) != UV_EOF) {
    // Copied because the entry's name belongs to the scan request and does not outlive it.
    const std::string name = entry.name;
    if (!endsWith(name, kCompressedSuffix)) continue;
    const std::string path = folder + "/" + name;
    // A request of its own, since `scan` still holds the listing being walked.
    uv_fs_t unlink;
    const int gone = uv_fs_unlink(loop, &unlink, path.c_str(), nullptr);
    if (gone < 0) {
      BDH_LOGE(kTransWorkerSource, __func__, "delete compress cached pic[%s] failed:%d[%s]\n",
               path.c_str(), gone, uv_strerror(gone));
    }
    uv_fs_req_cleanup(&unlink);
  }
  uv_fs_req_cleanup(&scan);
  return 0;
}

// Start ticks and the timeout check both read this clock, which makes their difference meaningful.
uint64_t TransactionWorker::now() const { return owner_->getUVLoop()->now(); }

uint32_t TransactionWorker::workFlag() const {
  std::lock_guard<CMutex> guard(lock_);
  return work_flag_;
}

}  // namespace openbdh
