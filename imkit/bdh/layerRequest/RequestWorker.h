// RequestWorker: turns the segments of running transactions into requests,
// keeps them waiting until the connection manager hands them to a
// connection, matches answers to requests by sequence number, resends
// after failures and time-outs, probes connections that stop answering and
// passes every data answer to its transaction. Owned by the transaction
// worker; owns the connection manager, every request and every unhandled
// answer. Everything runs on the engine's worker thread; no lock.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

namespace openbdh {

class AccountInfo;
class BdhRequest;
class BdhResponse;
class ConnMgr;
class TransactionWorker;

// Work flag values.
inline constexpr uint32_t kReqWorkIdle = 0;
inline constexpr uint32_t kReqWorkPending = 1;
inline constexpr uint32_t kReqWorkNoRoom = 2;
inline constexpr uint32_t kReqWorkNoSegment = 3;

// The last segment of a video upload may take this long.
inline constexpr uint64_t kVideoLastSegmentTimeoutMs = 60000;
inline constexpr int32_t kBdhErrSegmentTimeout = -995;
inline constexpr const char* kBdhTextSegmentTimeout = "segment timeout too much times";

using BdhRequestList = std::list<std::unique_ptr<BdhRequest>>;
using BdhResponseList = std::list<std::unique_ptr<BdhResponse>>;

class RequestWorker {
 public:
  explicit RequestWorker(TransactionWorker* owner);
  ~RequestWorker();
  RequestWorker(const RequestWorker&) = delete;
  RequestWorker& operator=(const RequestWorker&) = delete;

  // The next number of the process-wide sequence counter shared by every
  // request: 1 after 0, and 1 where the signed sum would turn negative.
  static uint32_t nextSequence();
  static void resetSequenceForTesting(int32_t value);

  void setHasWork();
  // Probes and heartbeats go to the front of the waiting queue, the rest
  // to its back.
  void addRequest(std::unique_ptr<BdhRequest> request);
  void sendEcho(uint32_t connId);
  void sendDetect(uint32_t connId);
  void sendLog(uint32_t transId);
  // Takes the first waiting request that fits the connection: for a
  // detecting one its own probe; otherwise any data-up, log or
  // pass-through request, or its own probe or heartbeat. Null when none.
  std::unique_ptr<BdhRequest> popRequestFor(uint32_t connId, bool detecting);
  void putBack(std::unique_ptr<BdhRequest> request);
  // The request joins the sent list (tries + 1, sent tick now); it stays
  // valid there for the connection to write.
  BdhRequest* markSent(std::unique_ptr<BdhRequest> request, uint32_t connId);
  size_t waitingCount() const { return waiting_.size(); }
  size_t sentCount() const { return sent_.size(); }
  // A connection has completely written the request's frame.
  void updateRequestAfterSend(uint32_t seq);
  // The answers of one read; null is logged.
  void addResponses(BdhResponseList* answers);
  void onConnectionClosed(uint32_t connId);
  // Drops every request of the transaction, its blocks unconfirmed again.
  void removeRequestsOf(uint32_t transId);

  void handle();
  // Returns the room left.
  uint32_t prepareRequests(uint32_t room);
  void handleDataResponse();
  void handleTimeoutRequest();

  ConnMgr* connMgr() const { return conn_mgr_.get(); }
  // The connection side as a test double sees it.
  void replaceConnMgrForTesting(std::unique_ptr<ConnMgr> connMgr);
  TransactionWorker* owner() const { return owner_; }
  uint32_t workFlag() const { return work_flag_; }

 private:
  uint64_t now() const;
  const AccountInfo& account() const;
  // Heartbeat or probe for a connection.
  void sendConnectionRequest(uint32_t kind, uint32_t connId);
  // Passes a data request's final answer to its transaction.
  void deliver(BdhRequest& request, BdhResponse& answer);
  BdhRequestList::iterator findSent(uint32_t seq);

  BdhRequestList waiting_;
  BdhRequestList sent_;
  BdhResponseList answers_;
  TransactionWorker* owner_ = nullptr;
  std::unique_ptr<ConnMgr> conn_mgr_;
  uint32_t work_flag_ = kReqWorkIdle;
};

}  // namespace openbdh
