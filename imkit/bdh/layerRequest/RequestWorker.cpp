/*
 * Moves each request from waiting_ to sent_ and, after a failure, a time-out or a closed
 * connection, possibly back again. A connection takes a request with popRequestFor, records it
 * with markSent and reports the finished write with updateRequestAfterSend; answers arrive through
 * addResponses and are only queued there. handle() does the deferred work: it settles answers,
 * then time-outs, then fills the free room with new segments. It acts only while work_flag_ is
 * kReqWorkPending, which setHasWork and addResponses set. A request keeps its sequence number over
 * all its tries.
 */
#include "imkit/bdh/layerRequest/RequestWorker.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "imkit/bdh/layerConnection/ConnMgr.h"
#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/utils/AccountInfo.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "imkit/bdh/utils/BdhSettings.h"
#include "imkit/bdh/utils/IdCounter.h"
#include "imkit/bdh/utils/TransReportStore.h"
#include "imkit/bdh/utils/UVLoop.h"

namespace openbdh {

namespace {

constexpr const char* kRequestWorkerSource =
    "projects/imcore/third_party/bdh/layerRequest/requestWorker";
// A log request is handed over at most ten times.
constexpr uint32_t kLogRequestLastRetry = 9;

// One counter for all workers of the process, created on first use.
std::atomic<int32_t>& sequenceCounter() {
  static std::atomic<int32_t> counter{0};
  return counter;
}

// These two kinds are tied to one connection: they fit no other, and they are dropped rather than
// queued again when it closes.
bool isConnectionRequest(const BdhRequest& request) {
  return request.kind == kReqKindDetect || request.kind == kReqKindHeartBeat;
}

// Log requests are in neither group, since their answers go to the report store and not to a
// transaction.
bool isDataRequest(const BdhRequest& request) {
  return request.kind == kReqKindDataUp || request.kind == kReqKindDataDown ||
         request.kind == kReqKindPassThrough;
}

// Which request carries a segment of a transaction of this command type;
// null for a type no request carries.
const char* segmentCommand(uint32_t commandType, uint32_t* kind) {
  switch (commandType) {
    case kCmdTypePicUp: *kind = kReqKindDataUp; return kCmdPicUp;
    case kCmdTypePicDown: *kind = kReqKindDataDown; return kCmdPicDown;
    case kCmdTypeFileUp: *kind = kReqKindDataUp; return kCmdFileUp;
    case kCmdTypeVideoUp: *kind = kReqKindDataUp; return kCmdVideoUp;
    // The empty text only says that the type is known, because null would mean no request;
    // prepareRequests takes the real command from the segment.
    case kCmdTypePassThrough: *kind = kReqKindPassThrough; return "";
    case kCmdTypePttUp: *kind = kReqKindDataUp; return kCmdPttUp;
    default: return nullptr;
  }
}

}  // namespace

// owner_ is declared before conn_mgr_, so it is already set when ConnMgr receives this.
RequestWorker::RequestWorker(TransactionWorker* owner)
    : owner_(owner), conn_mgr_(std::make_unique<ConnMgr>(this)) {}

// Defined here because the header only forward-declares the types the smart pointers destroy.
// Members go in reverse order of declaration, so the connection manager is gone before the
// requests that markSent showed it.
RequestWorker::~RequestWorker() = default;

uint32_t RequestWorker::nextSequence() { return nextPositiveId(sequenceCounter()); }

void RequestWorker::resetSequenceForTesting(int32_t value) { sequenceCounter().store(value); }

void RequestWorker::replaceConnMgrForTesting(std::unique_ptr<ConnMgr> connMgr) {
  conn_mgr_ = std::move(connMgr);
}

uint64_t RequestWorker::now() const { return owner_->now(); }

const AccountInfo& RequestWorker::account() const { return owner_->getOwner()->accountInfo(); }

void RequestWorker::setHasWork() { work_flag_ = kReqWorkPending; }

// Null is ignored. Pushing to the front also reverses probes and heartbeats among themselves: with
// 5 and 6 waiting, adding heartbeats 7 and then 8 gives 8, 7, 5, 6.
void RequestWorker::addRequest(std::unique_ptr<BdhRequest> request) {
  if (!request) return;
  if (isConnectionRequest(*request)) {
    waiting_.push_front(std::move(request));
  } else {
    waiting_.push_back(std::move(request));
  }
}

void RequestWorker::sendConnectionRequest(uint32_t kind, uint32_t connId) {
  BdhRequestArgs args;
  args.tinyid_text = account().getTinyIdText();
  args.app_id = account().getAppId();
  args.command = kind == kReqKindDetect ? kCmdDetect : kCmdEcho;
  args.business_id = 0;
  args.trans_id = kNoTransaction;
  args.seq = nextSequence();
  std::unique_ptr<BdhRequest> request;
  if (kind == kReqKindDetect) {
    request = std::make_unique<DetectRequest>(this, std::move(args));
  } else {
    request = std::make_unique<HeartBeatRequest>(this, std::move(args));
  }
  // Must be set before queueing, since popRequestFor offers the request only to the connection
  // with this id.
  request->conn_id = connId;
  addRequest(std::move(request));
  conn_mgr_->notify();
}

void RequestWorker::sendEcho(uint32_t connId) { sendConnectionRequest(kReqKindHeartBeat, connId); }

void RequestWorker::sendDetect(uint32_t connId) { sendConnectionRequest(kReqKindDetect, connId); }

// Only the transaction id is stored; the report's text is fetched when the request is encoded.
void RequestWorker::sendLog(uint32_t transId) {
  BdhRequestArgs args;
  args.tinyid_text = account().getTinyIdText();
  args.app_id = account().getAppId();
  args.command = kCmdLogUp;
  args.business_id = 0;
  args.trans_id = transId;
  args.seq = nextSequence();
  addRequest(std::make_unique<LogRequest>(this, std::move(args)));
}

std::unique_ptr<BdhRequest> RequestWorker::popRequestFor(uint32_t connId, bool detecting) {
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    const BdhRequest& request = **it;
    bool fits = false;
    if (detecting) {
      fits = request.kind == kReqKindDetect && request.conn_id == connId;
    } else if (isConnectionRequest(request)) {
      fits = request.conn_id == connId;
    } else {
      fits = request.kind == kReqKindDataUp || request.kind == kReqKindLog ||
             request.kind == kReqKindPassThrough;
    }
    if (fits) {
      // The pointer is moved out first, because erase destroys the list node.
      std::unique_ptr<BdhRequest> taken = std::move(*it);
      waiting_.erase(it);
      return taken;
    }
  }
  return nullptr;
}

// Does not touch tries, which only markSent raises. Requests other than probes and heartbeats
// rejoin at the back, not at their old place.
void RequestWorker::putBack(std::unique_ptr<BdhRequest> request) { addRequest(std::move(request)); }

// conn_id is rewritten at each hand-over, so onConnectionClosed finds the request under its latest
// connection. The returned pointer stays good until the request is destroyed or leaves the worker;
// moving between the lists does not change its address.
BdhRequest* RequestWorker::markSent(std::unique_ptr<BdhRequest> request, uint32_t connId) {
  if (!request) return nullptr;
  request->conn_id = connId;
  request->tries += 1;
  request->sent_tick = now();
  BdhRequest* shown = request.get();
  sent_.push_back(std::move(request));
  return shown;
}

// Searches sent_ only: an answer to a request that is back in waiting_ finds nothing.
BdhRequestList::iterator RequestWorker::findSent(uint32_t seq) {
  for (auto it = sent_.begin(); it != sent_.end(); ++it) {
    if ((*it)->seq == seq) return it;
  }
  return sent_.end();
}

void RequestWorker::updateRequestAfterSend(uint32_t seq) {
  auto it = findSent(seq);
  if (it == sent_.end()) {
    BDH_LOGE(kRequestWorkerSource, __func__,
             "cannot find request %u when updateRequestAfterSend.\n", seq);
    return;
  }
  (*it)->sent_tick = now();
  (*it)->written = true;
}

// Takes over the answers and empties the caller's list. The matching request stays in sent_ until
// handleDataResponse runs, and an answer without a match is queued as well and logged there.
void RequestWorker::addResponses(BdhResponseList* answers) {
  if (answers == nullptr) {
    BDH_LOG(::imcore::kLogWarning, kRequestWorkerSource, __func__, "resplist is null\n");
    return;
  }
  for (std::unique_ptr<BdhResponse>& answer : *answers) {
    if (!answer) continue;
    auto it = findSent(answer->seq);
    // Heartbeats and probes belong to no transaction and add no line: a
    // report of theirs would only grow.
    if (it != sent_.end()) {
      BdhRequest& request = **it;
      request.answered_tick = now();
      if (request.trans_id != kNoTransaction) {
        // Codes go into the report as zero or negative: 5 and -5 are both written as -5.
        const int32_t code = answer->result_code > 0 ? -answer->result_code : answer->result_code;
        TransReportStore::instance().append(
            request.trans_id, false, "%u_%d_%llu_%llu;", request.seq, code,
            static_cast<unsigned long long>(request.answered_tick - request.sent_tick),
            static_cast<unsigned long long>(request.sent_tick - request.start_tick));
      }
    }
    answers_.push_back(std::move(answer));
  }
  answers->clear();
  work_flag_ = kReqWorkPending;
}

// Data and log requests go back to the queue with their tries kept, without a check of the limit.
// Probes and heartbeats sent on this connection are destroyed.
void RequestWorker::onConnectionClosed(uint32_t connId) {
  for (auto it = sent_.begin(); it != sent_.end();) {
    if ((*it)->conn_id != connId) {
      ++it;
      continue;
    }
    std::unique_ptr<BdhRequest> request = std::move(*it);
    it = sent_.erase(it);
    if (!isConnectionRequest(*request)) addRequest(std::move(request));
  }
  // Those still waiting for this connection would fit no other, and would go on taking up room in
  // handle().
  waiting_.remove_if([connId](const std::unique_ptr<BdhRequest>& request) {
    return isConnectionRequest(*request) && request->conn_id == connId;
  });
}

// Must not be called with kNoTransaction, which would match every heartbeat and probe. Answers
// already queued for the transaction stay and are later logged as unmatched.
void RequestWorker::removeRequestsOf(uint32_t transId) {
  const auto ofTransaction = [transId](const std::unique_ptr<BdhRequest>& request) {
    if (request->trans_id != transId) return false;
    // Has to happen in the predicate, as remove_if destroys the segment right after it returns
    // true.
    if (request->info) request->info->resetBlocks();
    return true;
  };
  waiting_.remove_if(ofTransaction);
  sent_.remove_if(ofTransaction);
}

void RequestWorker::handle() {
  if (work_flag_ != kReqWorkPending) return;
  // Answers go first, so a request whose answer is already queued is not taken for a late one.
  // Both steps can also free room before it is counted.
  handleDataResponse();
  handleTimeoutRequest();
  // A negative setting counts as 0, which leaves no room at all.
  const uint32_t limit = static_cast<uint32_t>(std::max(BdhSettings::instance().getRequestLimit(), 0));
  const size_t used = waiting_.size() + sent_.size();
  if (used >= limit) {
    work_flag_ = kReqWorkNoRoom;
    return;
  }
  // With a limit of 8, 2 waiting and 3 sent, room is 3. If two segments are found, left is 1, the
  // flag becomes kReqWorkNoSegment and the connection manager is notified.
  const uint32_t room = limit - static_cast<uint32_t>(used);
  const uint32_t left = prepareRequests(room);
  work_flag_ = left == 0 ? kReqWorkNoRoom : kReqWorkNoSegment;
  if (left < room) conn_mgr_->notify();
}

// Asks the transaction worker for one segment at a time until the room is used up or no valid
// segment comes. Only a queued request uses up room.
uint32_t RequestWorker::prepareRequests(uint32_t room) {
  while (room > 0) {
    auto info = std::make_unique<DataTransInfo>();
    owner_->getNextSegment(*info);
    if (!info->valid) break;
    const uint32_t commandType = info->getCommandType();
    uint32_t kind = 0;
    const char* command = segmentCommand(commandType, &kind);
    if (command == nullptr) {
      BDH_LOGE(kRequestWorkerSource, __func__, "invaid transaction type:%d when prepare request.\n",
               static_cast<int>(commandType));
      continue;
    }
    BdhRequestArgs args;
    args.tinyid_text = account().getTinyIdText();
    args.app_id = account().getAppId();
    args.command = kind == kReqKindPassThrough ? info->getPassThroughCommand() : command;
    args.business_id = info->getBusinessId();
    args.trans_id = info->getTransId();
    args.seq = nextSequence();
    // Moved last, because the lines above still read from info.
    args.info = std::move(info);
    std::unique_ptr<BdhRequest> request;
    if (kind == kReqKindDataUp) {
      request = std::make_unique<DataUpRequest>(this, std::move(args));
    } else if (kind == kReqKindDataDown) {
      request = std::make_unique<DataDownRequest>(this, std::move(args));
    } else {
      request = std::make_unique<PassThroughRequest>(this, std::move(args));
    }
    addRequest(std::move(request));
    --room;
  }
  return room;
}

// The segment pointer is only lent for the call; the request still owns it and is destroyed
// afterwards.
void RequestWorker::deliver(BdhRequest& request, BdhResponse& answer) {
  owner_->updateTransactionProgress(request.trans_id, answer, request.info.get());
}

void RequestWorker::handleDataResponse() {
  while (!answers_.empty()) {
    std::unique_ptr<BdhResponse> answer = std::move(answers_.front());
    answers_.pop_front();
    auto it = findSent(answer->seq);
    if (it == sent_.end()) {
      BDH_LOGE(kRequestWorkerSource, __func__,
               "cannot find request same to the response seqence:%u.\n", answer->seq);
      continue;
    }
    std::unique_ptr<BdhRequest> request = std::move(*it);
    sent_.erase(it);
    // Every matched answer feeds the time-out estimate, those to probes and heartbeats included.
    conn_mgr_->updateDataTimeout(static_cast<uint32_t>(now() - request->sent_tick));
    if (request->kind == kReqKindDetect) {
      // The result code is not looked at: an answer of any kind shows that the connection works.
      conn_mgr_->setConnState(request->conn_id, kConnStateReady);
      conn_mgr_->notify();
    } else if (request->kind == kReqKindLog) {
      TransReportStore::instance().eraseReport(request->trans_id);
    } else if (isDataRequest(*request)) {
      // tries already counts the attempt just answered. With a limit of 2, the first failure
      // (tries 1) is queued again and the second (tries 2) is delivered.
      if (answer->result_code != 0 && !answer->no_retry &&
          static_cast<int64_t>(request->tries) < request->getMaxTries()) {
        addRequest(std::move(request));
        continue;
      }
      deliver(*request, *answer);
    }
  }
}

void RequestWorker::handleTimeoutRequest() {
  const uint64_t current = now();
  const uint64_t dataLimit = conn_mgr_->dataTimeoutValue();
  for (auto it = sent_.begin(); it != sent_.end();) {
    BdhRequest& request = **it;
    // The ticks are unsigned, so a sent tick later than the current one is treated as no time
    // passed instead of wrapping to a huge value.
    const uint64_t elapsed = current > request.sent_tick ? current - request.sent_tick : 0;
    uint64_t limit = dataLimit;
    if (request.kind == kReqKindDetect) {
      // True when the segment reaches the end of the file: with total size 1000, offset 900 and
      // length 100 the limit is 60000 ms, while offset 800 keeps the normal one.
      limit = conn_mgr_->detectTimeout();
    } else if (request.kind == kReqKindDataUp && request.info &&
               request.info->getCommandType() == kCmdTypeVideoUp &&
               request.info->length >= request.info->total_size - request.info->offset) {
      limit = kVideoLastSegmentTimeoutMs;
    }
    // A request reaching exactly its limit is not late yet, and one never fully written does not
    // time out here.
    if (!request.written || elapsed <= limit) {
      ++it;
      continue;
    }
    std::unique_ptr<BdhRequest> late = std::move(*it);
    it = sent_.erase(it);
    // Copied now, because late may be moved back into the queue before the id is needed again.
    const uint32_t connId = late->conn_id;
    if (late->kind == kReqKindDetect) {
      BDH_LOGE(kRequestWorkerSource, __func__, "detect hb timout on conn:%u\n", connId);
      conn_mgr_->setConnState(connId, kConnStateBroken);
      // An unanswered probe settles it: the connection is marked broken and the probe is not
      // repeated.
      owner_->getOwner()->getUVLoop()->notifyUVChange();
    } else if (late->kind == kReqKindHeartBeat) {
      BDH_LOGE(kRequestWorkerSource, __func__, "heartbeat req timeout on conn:%u, seq:%u\n", connId,
               late->seq);
    } else if (late->kind == kReqKindLog) {
      BDH_LOGE(kRequestWorkerSource, __func__, "log req timeout on conn:%u, seq:%u, retryTimers:%u\n",
               connId, late->seq, late->tries);
      // With tries 9 it is queued for a tenth hand-over; with tries 10 it is dropped.
      if (late->tries <= kLogRequestLastRetry) addRequest(std::move(late));
    } else {
      BDH_LOGE(kRequestWorkerSource, __func__,
               "request timeout on conn:%u, seq:%u, reqType:%d, retryTimers:%u\n", connId,
               late->seq, static_cast<int>(late->kind), late->tries);
      if (static_cast<int64_t>(late->tries) < late->getMaxTries()) {
        addRequest(std::move(late));
      } else {
        // Out of tries, so the transaction gets a failure made up here, with no segment attached.
        BdhResponse failure;
        failure.result_code = kBdhErrSegmentTimeout;
        failure.error_text = kBdhTextSegmentTimeout;
        owner_->updateTransactionProgress(late->trans_id, failure, nullptr);
      }
      // Several late requests on one connection start a single probe, since the first of them sets
      // the detecting state.
      if (conn_mgr_->getConnState(connId) != kConnStateDetecting) {
        sendDetect(connId);
        conn_mgr_->setConnState(connId, kConnStateDetecting);
      }
    }
  }
}

}  // namespace openbdh
