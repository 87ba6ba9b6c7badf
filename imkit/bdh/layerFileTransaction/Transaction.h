// Transaction: one transfer of one file between the client and the
// big-data servers, the base of every transaction kind. It cuts the file
// into segments of whole 4096-byte blocks for the request layer, takes the
// server's answers and reports the outcome to the caller's callback (the
// subclass does the reporting). The transaction worker owns it; everything
// but cancellation and the progress query runs on the engine's worker
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace openbdh {

class BdhResponse;
class DataTransInfo;
class ITransCallback;
class RequestWorker;
class TransactionWorker;

inline constexpr uint64_t kTransBlockSize = 4096;
// A block's mark once the server has confirmed it; 0 before.
inline constexpr uint8_t kBlockConfirmed = 1;
// The whole transaction's time limit, counted from its start tick.
inline constexpr int32_t kTransactionTimeoutMs = 600000;

// Transaction states.
inline constexpr uint32_t kTransStateCreated = 0;
inline constexpr uint32_t kTransStateRunning = 1;
inline constexpr uint32_t kTransStateCancelAsked = 2;
inline constexpr uint32_t kTransStateFinished = 4;

// Command types: which request carries the segments.
inline constexpr uint32_t kCmdTypePicUp = 0;
inline constexpr uint32_t kCmdTypePicDown = 1;
inline constexpr uint32_t kCmdTypeFileUp = 2;
inline constexpr uint32_t kCmdTypeVideoUp = 4;
inline constexpr uint32_t kCmdTypePassThrough = 6;
inline constexpr uint32_t kCmdTypePttUp = 7;

class Transaction {
 public:
  // `transId` comes from TransactionWorker::nextTransactionId.
  Transaction(TransactionWorker* owner, uint32_t transId, uint32_t businessId,
              ITransCallback* callback);
  virtual ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Opens the file, checks it and fills the block marks; negative fails
  // the transaction. The base has nothing to open.
  virtual int32_t initTransaction();
  // Cuts the next run of unconfirmed blocks into `info` (see the .cpp);
  // 0 whether or not a segment was found.
  virtual int32_t getSegment(DataTransInfo& info);
  // Reads the segment's bytes and digest into `info`.
  virtual int32_t getData(DataTransInfo& info);
  // A decoded answer for one of its segments, or the failure answer the
  // request worker built (no descriptor).
  virtual int32_t onResponse(BdhResponse& response, DataTransInfo* info);
  virtual int32_t onTransFail(int32_t code, const std::string& text);
  // Reports "task is canceled" and finishes; `quiet` sends no report.
  virtual int32_t cancel(bool quiet);
  // 0 to 100.
  virtual int32_t getProgress();
  // Milliseconds the whole transaction may take.
  virtual int32_t getTimeout();
  virtual std::string getPassThroughCommand();
  virtual std::string getDownloadKey();
  // The video upload's attributes, handed to the frame codec.
  virtual int32_t getThumbSize();
  virtual int32_t getVideoSize();
  virtual std::string getFileName();
  virtual std::string getUploadAction();
  virtual std::string getUploadOption();
  virtual int64_t getNumberA();
  virtual int64_t getNumberB();
  virtual std::string getTextA();
  virtual std::string getTextB();
  virtual const std::vector<std::string>* getTextList();
  virtual int32_t getValueA();
  virtual int32_t getValueB();
  virtual int32_t getValueC();
  virtual int32_t getValueD();
  virtual std::string getTextC();

  uint32_t getTransId() const { return trans_id_; }
  uint32_t getBusinessId() const { return business_id_; }
  ITransCallback* getCallback() const { return callback_; }
  uint32_t getCommandType() const { return command_type_; }
  void setCommandType(uint32_t type) { command_type_ = type; }
  uint32_t getState() const { return state_.load(); }
  void setState(uint32_t state) { state_.store(state); }
  // Changes the state from `expected` to `desired` only when it still is
  // `expected`; false otherwise.
  bool changeState(uint32_t expected, uint32_t desired);
  // Start time := now in seconds since 1970, start tick := loop clock.
  void markStart();
  void markEnd();
  uint64_t getStartTick() const { return start_tick_; }
  uint64_t getEndTick() const { return end_tick_; }
  uint64_t getStartTime() const { return start_time_; }
  uint64_t getSessionId() const { return session_id_; }
  const std::string& getFileDigest() const { return file_digest_; }
  uint64_t getFileSize() const { return file_size_; }
  int32_t getBlockCount() const { return block_count_; }
  uint8_t getBlockMark(int32_t block) const;
  // Blocks marked confirmed, kept as the marks change: answers and the
  // progress query read it without walking the marks.
  uint32_t getConfirmedBlocks() const { return confirmed_blocks_.load(); }
  // Marks the blocks from `first` to `last` unconfirmed again.
  void resetBlocks(uint32_t first, uint32_t last);
  TransactionWorker* getOwner() const { return owner_; }

 protected:
  // One unconfirmed mark per block of a file of `fileSize` bytes.
  void initBlocks(uint64_t fileSize);
  void setBlockMark(int32_t block, uint8_t mark);
  void setCursor(int32_t cursor) { cursor_ = cursor; }
  int32_t getCursor() const { return cursor_; }
  void setFileDigest(const std::string& digest) { file_digest_ = digest; }
  void setRequestWorker(RequestWorker* worker) { request_worker_ = worker; }
  RequestWorker* getRequestWorker() const { return request_worker_; }

 private:
  // Atomic bytes: the progress query reads them on callers' threads.
  std::unique_ptr<std::atomic<uint8_t>[]> block_marks_;
  std::atomic<uint32_t> confirmed_blocks_{0};
  int32_t block_count_ = 0;
  int32_t cursor_ = 0;
  uint64_t session_id_ = 0;
  uint32_t trans_id_ = 0;
  std::string file_digest_;
  bool started_ = false;
  std::atomic<uint32_t> state_{kTransStateCreated};
  uint32_t business_id_ = 0;
  uint64_t start_time_ = 0;
  uint64_t start_tick_ = 0;
  uint64_t end_tick_ = 0;
  ITransCallback* callback_ = nullptr;
  TransactionWorker* owner_ = nullptr;
  RequestWorker* request_worker_ = nullptr;
  uint64_t file_size_ = 0;
  uint32_t command_type_ = kCmdTypePicUp;
};

}  // namespace openbdh
