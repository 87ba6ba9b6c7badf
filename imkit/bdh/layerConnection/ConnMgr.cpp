#include "imkit/bdh/layerConnection/ConnMgr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "imkit/bdh/config/ServerConf.h"
#include "imkit/bdh/layerConnection/IpStackDetector.h"
#include "imkit/bdh/layerConnection/TcpConnection.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "imkit/bdh/layerRequest/RequestWorker.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "imkit/bdh/utils/BdhSettings.h"
#include "imkit/bdh/utils/IdCounter.h"
#include "imkit/bdh/utils/UVLoop.h"
#include "platform/Clock.h"

namespace openbdh {

namespace {

constexpr const char* kConnMgrSource = "projects/imcore/third_party/bdh/layerConnection/connMgr";
// Past this many sends on the least used connection every count restarts.
constexpr int64_t kSentCountWrap = int64_t{1} << 31;

std::atomic<int32_t>& connectionIdCounter() {
  static std::atomic<int32_t> counter{0};
  return counter;
}

BdhMgr* bdhMgrOf(RequestWorker* worker) {
  if (worker == nullptr || worker->owner() == nullptr) return nullptr;
  return worker->owner()->getOwner();
}

}  // namespace

ConnMgr::ConnMgr(RequestWorker* owner) : owner_(owner) {}

ConnMgr::~ConnMgr() {
  for (auto& [id, connection] : connections_) {
    // A socket still open on the loop is closed there and deletes its
    // connection; the rest are deleted here.
    if (!connection->closeOnLoop()) delete connection;
  }
  connections_.clear();
}

uint32_t ConnMgr::nextConnectionId() { return nextPositiveId(connectionIdCounter()); }

void ConnMgr::setConnectionFactoryForTesting(ConnectionFactory factory) {
  factory_ = std::move(factory);
}

void ConnMgr::setIpStackDetectorForTesting(IpStackDetector* detector) { ip_stack_ = detector; }

UVLoop* ConnMgr::uvLoop() const {
  BdhMgr* mgr = bdhMgrOf(owner_);
  return mgr != nullptr ? mgr->getUVLoop() : nullptr;
}

ServerConf* ConnMgr::serverConf() const {
  BdhMgr* mgr = bdhMgrOf(owner_);
  return mgr != nullptr ? &mgr->serverConf() : nullptr;
}

const SessionKeys* ConnMgr::sessionKeys() const {
  BdhMgr* mgr = bdhMgrOf(owner_);
  return mgr != nullptr ? &mgr->sessionKeys() : nullptr;
}

IpStackDetector& ConnMgr::ipStack() const {
  return ip_stack_ != nullptr ? *ip_stack_ : IpStackDetector::shared();
}

uint64_t ConnMgr::now() const {
  UVLoop* loop = uvLoop();
  if (loop != nullptr) {
    loop->updateTime();
    return loop->now();
  }
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   plat::Clock::current().monotonicNow())
                                   .count());
}

void ConnMgr::notify() { work_flag_ = 1; }

uint32_t ConnMgr::dataTimeoutValue() const { return TcpConnection::dataTimeoutValue(); }

void ConnMgr::updateDataTimeout(uint32_t roundTripMs) {
  TcpConnection::updateDataTimeout(roundTripMs);
}

TcpConnection* ConnMgr::connection(uint32_t connId) const {
  auto it = connections_.find(static_cast<int32_t>(connId));
  return it == connections_.end() ? nullptr : it->second;
}

void ConnMgr::setConnState(uint32_t connId, int32_t state) {
  if (TcpConnection* found = connection(connId)) found->setState(state);
}

int32_t ConnMgr::getConnState(uint32_t connId) const {
  TcpConnection* found = connection(connId);
  return found != nullptr ? found->getState() : kConnStateUnknown;
}

int32_t ConnMgr::createNewConnection() {
  ServerConf* servers = serverConf();
  const sockaddr_in address = servers != nullptr ? servers->getAddr() : sockaddr_in{};
  const uint32_t id = nextConnectionId();
  TcpConnection* created = factory_ ? factory_(this, address, id)
                                    : new TcpConnection(this, address, id);
  const int32_t rc = created->doConnect();
  if (rc >= 0) {
    connections_[static_cast<int32_t>(id)] = created;
    return static_cast<int32_t>(id);
  }
  BDH_LOGE(kConnMgrSource, "createNewConnection", "doConnect failed:%d\n", rc);
  TcpConnection::connectBackoff();
  // A socket that was never initialised has no close to delete it.
  if (created->disconnect() == kConnErrNoSocket) delete created;
  if (UVLoop* loop = uvLoop()) loop->notifyUVChange();
  return kConnMgrErrCreate;
}

void ConnMgr::closeConnection(uint32_t connId) {
  auto it = connections_.find(static_cast<int32_t>(connId));
  if (it == connections_.end()) return;
  TcpConnection* closing = it->second;
  connections_.erase(it);
  // Its close deletes it; one whose socket never opened is deleted here.
  if (closing->disconnect() == kConnErrNoSocket) delete closing;
  if (owner_ != nullptr) owner_->onConnectionClosed(connId);
}

TcpConnection* ConnMgr::pickLeastLoaded() {
  TcpConnection* least = nullptr;
  for (auto& [id, candidate] : connections_) {
    if (least == nullptr || candidate->sentCount() < least->sentCount()) least = candidate;
  }
  if (least != nullptr && least->sentCount() >= kSentCountWrap) {
    for (auto& [id, connection] : connections_) connection->resetSentCount();
  }
  return least;
}

void ConnMgr::handle() {
  if (work_flag_ == 0 || owner_ == nullptr) return;
  const int32_t limit = std::max(BdhSettings::instance().getConnectionLimit(), 0);
  const uint64_t current = now();

  int32_t live = 0;
  std::vector<uint32_t> toClose;
  for (auto& [id, connection] : connections_) {
    const int32_t state = connection->getState();
    if (state == kConnStateBroken) {
      toClose.push_back(static_cast<uint32_t>(id));
      continue;
    }
    if (connection->heartbeatRun() > kMaxHeartbeatRun) {
      toClose.push_back(static_cast<uint32_t>(id));
      ++live;  // still counted for this pass
      continue;
    }
    if (state == kConnStateReady && current > connection->lastActivity() &&
        current - connection->lastActivity() > kHeartbeatIdleMs) {
      owner_->sendEcho(static_cast<uint32_t>(id));
      connection->touch();
    }
    const int32_t after = connection->getState();
    if (after == kConnStateConnecting || after == kConnStateReady ||
        after == kConnStateDetecting) {
      ++live;
    }
  }
  for (uint32_t id : toClose) closeConnection(id);

  const size_t waiting = owner_->waitingCount();
  if (live < limit && waiting > 0) {
    int32_t missing = limit - live;
    for (auto& [id, connection] : connections_) {
      const int32_t state = connection->getState();
      if (state == kConnStateNew || state == kConnStateConnectFailed) {
        connection->doConnect();
        --missing;
      }
    }
    while (missing > 0) {
      const int32_t rc = createNewConnection();
      if (rc < 0) BDH_LOGE(kConnMgrSource, "handle", "create a new connetion failed:%d\n", rc);
      --missing;
    }
  }

  if (connections_.empty()) return;
  TcpConnection* start = pickLeastLoaded();
  auto it = connections_.find(static_cast<int32_t>(start->getId()));
  const uint64_t steps = static_cast<uint64_t>(limit) * waiting;
  for (uint64_t step = 0; step < steps; ++step) {
    TcpConnection* connection = it->second;
    const int32_t state = connection->getState();
    if (state == kConnStateReady || state == kConnStateDetecting) {
      const bool detecting = state == kConnStateDetecting;
      const uint32_t id = connection->getId();
      std::unique_ptr<BdhRequest> request = owner_->popRequestFor(id, detecting);
      if (request) {
        const bool isProbe = request->kind == kReqKindDetect;
        if (isProbe == detecting) {
          const int32_t rc = connection->sendRequest(request.get());
          if (rc < 0) {
            BDH_LOGE(kConnMgrSource, "handle", "conn:%u send data error:%d\n", id, rc);
            connection->setState(kConnStateBroken);
            owner_->putBack(std::move(request));
          } else {
            owner_->markSent(std::move(request), id);
          }
        } else {
          owner_->putBack(std::move(request));
        }
      } else {
        BDH_LOG(::imcore::kLogInfo, kConnMgrSource, "handle",
                "no more request for conn %u currently.\n", id);
        if (owner_->waitingCount() == 0) break;
      }
    }
    ++it;
    if (it == connections_.end()) it = connections_.begin();
  }
}

}  // namespace openbdh
