// TransactionWorker: the list of live transactions of one transfer manager.
// Callers' threads list, cancel and read progress under its lock; the
// engine's worker thread starts, times out, cancels and destroys them in
// `handle`, once per loop iteration, and drives the request worker and the
// connection manager after it. The manager owns it; it owns the request
// worker and every listed transaction.
#pragma once

#include <uv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/utils/CMutex.h"

namespace openbdh {

class BdhMgr;
class BdhResponse;
class DataTransInfo;
class RequestWorker;
class Transaction;
class ITransCallback;
struct VideoUploadInfo;

// Codes of this layer.
inline constexpr int32_t kBdhErrFileUnreadable = -1000;
inline constexpr int32_t kBdhErrFileStat = -999;
inline constexpr int32_t kBdhErrFileTooBig = -998;
inline constexpr int32_t kBdhErrTimeout = -995;
inline constexpr const char* kBdhTextInitFailed = "init Transaction failed";
inline constexpr const char* kBdhTextFileTooBig = ". file too big.";
inline constexpr const char* kBdhTextTransTimeout = "transaction timeout";

// Work flag values.
inline constexpr uint32_t kTransWorkIdle = 0;
inline constexpr uint32_t kTransWorkPending = 1;
inline constexpr uint32_t kTransWorkDrained = 3;

class TransactionWorker {
 public:
  explicit TransactionWorker(BdhMgr* owner);
  // After the worker thread has stopped: cancels every listed transaction
  // quietly (no report), destroys it, then the request worker.
  ~TransactionWorker();
  TransactionWorker(const TransactionWorker&) = delete;
  TransactionWorker& operator=(const TransactionWorker&) = delete;

  // Hangs the per-iteration work on the loop's prepare handle; 0 or the
  // libuv error.
  int32_t init();

  // The next id of the process-wide counter: 1 after 0, and 1 again
  // where the signed 32-bit sum would turn negative.
  static uint32_t nextTransactionId();
  static void resetTransactionIdForTesting(int32_t value);

  // Lists a transaction made with the next id (the upload submission's
  // last step) and marks work waiting; the caller then wakes the loop.
  uint32_t submitTransaction(std::unique_ptr<Transaction> transaction);
  // Creates an upload of `path` (BdhUpTransaction: `type` is the upload
  // kind, `video` the video's record or null), lists it and returns its
  // id. The caller's thread; the caller then wakes the loop.
  uint32_t submitBdhUpTask(const std::string& path, uint32_t businessId, ITransCallback* callback,
                           uint32_t type, uint32_t level, int64_t resumeOffset,
                           const VideoUploadInfo* video);
  // Ask for the cancellation of a created or running transaction; an
  // unknown or finished one is left alone. Any thread; always 0.
  int32_t cancelTransactionTask(uint32_t transId);
  int32_t cancelAllTransactionTask();
  // Takes a listed transaction off the list and destroys it without any
  // report (a submission whose worker thread did not start: its callback
  // hears that failure instead). The caller's thread, while no worker
  // thread runs.
  void withdrawTransaction(uint32_t transId);
  // The transaction's progress, 100 for an unknown id. Any thread.
  int32_t getTransactionProgress(uint32_t transId);
  // Worker thread: hands an answer to its transaction.
  int32_t updateTransactionProgress(uint32_t transId, BdhResponse& response,
                                    DataTransInfo* info);
  // Worker thread: offers `info` to the running transactions in list
  // order until one cuts a segment into it.
  void getNextSegment(DataTransInfo& info);
  // The file's size, -1000 when it cannot be read, -999 when its status
  // cannot be read. Any thread.
  static int64_t getFileSize(const std::string& path);

  // Worker thread, once per iteration.
  void handle();
  void handleTransTimeout();
  int32_t clearCompressCacheFile();

  RequestWorker* getRequestWorker() const { return request_worker_.get(); }
  BdhMgr* getOwner() const { return owner_; }
  // The loop clock in ms.
  uint64_t now() const;
  uint32_t workFlag() const;

 private:
  static void onPrepare(uv_prepare_t* handle);
  // The listed transactions, for the worker thread to act on outside the
  // lock (only the worker thread destroys them, so they stay valid).
  std::vector<Transaction*> snapshot();
  void destroy(Transaction* transaction);
  void startTransaction(Transaction* transaction);

  std::unique_ptr<RequestWorker> request_worker_;
  BdhMgr* owner_ = nullptr;
  std::vector<std::unique_ptr<Transaction>> transactions_;
  mutable CMutex lock_;
  uint32_t work_flag_ = kTransWorkIdle;
};

}  // namespace openbdh
