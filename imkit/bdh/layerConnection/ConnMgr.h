// ConnMgr: the connection manager of one request worker. It opens
// connections to the upload servers on demand, up to the connection limit,
// hands the waiting requests to the ready ones (the least used first, then
// round the rest), keeps idle connections alive with heartbeats, closes
// broken or idle ones and gives a probing connection only its probe. Owned
// by the request worker; owns its connections (a closed one deletes
// itself). Worker thread only, once per loop iteration after the request
// worker; no lock.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>

#include "imkit/bdh/layerConnection/ConnState.h"

namespace openbdh {

class IpStackDetector;
class RequestWorker;
class ServerConf;
class SessionKeys;
class TcpConnection;
class UVLoop;

// createNewConnection's code when the connect does not start.
inline constexpr int32_t kConnMgrErrCreate = -991;
// A ready connection this long without activity gets a heartbeat.
inline constexpr uint64_t kHeartbeatIdleMs = 60000;
// More heartbeats in a row than this close the connection.
inline constexpr int32_t kMaxHeartbeatRun = 2;

class ConnMgr {
 public:
  // Makes the connection object for a new connection (tests give their
  // own; the default is a TcpConnection).
  using ConnectionFactory =
      std::function<TcpConnection*(ConnMgr* manager, const sockaddr_in& server, uint32_t id)>;

  explicit ConnMgr(RequestWorker* owner);
  virtual ~ConnMgr();
  ConnMgr(const ConnMgr&) = delete;
  ConnMgr& operator=(const ConnMgr&) = delete;

  // Requests are waiting: from now on `handle` works.
  virtual void notify();
  // Once per loop iteration, after the request worker's.
  virtual void handle();
  // Nothing for an unknown id.
  virtual void setConnState(uint32_t connId, int32_t state);
  // The connection's state, -1 for an unknown id.
  virtual int32_t getConnState(uint32_t connId) const;

  // The connections' shared time-outs (see TcpConnection).
  virtual uint32_t dataTimeoutValue() const;
  virtual void updateDataTimeout(uint32_t roundTripMs);
  virtual uint32_t detectTimeout() const { return kDetectTimeoutMs; }

  // The new connection's id, or -991 when its connect did not start.
  int32_t createNewConnection();
  // Disconnects the connection and tells the request worker; nothing for
  // an unknown id.
  void closeConnection(uint32_t connId);
  // The connection with the fewest sends, the lowest id on a tie; null
  // without connections.
  TcpConnection* pickLeastLoaded();

  uint32_t workFlag() const { return work_flag_; }
  size_t connectionCount() const { return connections_.size(); }
  TcpConnection* connection(uint32_t connId) const;

  // What the connections reach through their manager; null without the
  // engine around it.
  RequestWorker* requestWorker() const { return owner_; }
  UVLoop* uvLoop() const;
  ServerConf* serverConf() const;
  const SessionKeys* sessionKeys() const;
  IpStackDetector& ipStack() const;
  // The loop clock in ms (updated first).
  uint64_t now() const;

  // The next id of the process-wide connection counter.
  static uint32_t nextConnectionId();
  void setConnectionFactoryForTesting(ConnectionFactory factory);
  void setIpStackDetectorForTesting(IpStackDetector* detector);

 private:
  RequestWorker* owner_ = nullptr;
  std::map<int32_t, TcpConnection*> connections_;
  ConnectionFactory factory_;
  IpStackDetector* ip_stack_ = nullptr;
  uint32_t work_flag_ = 0;
};

}  // namespace openbdh
