// DRXHttpEngine: the HTTP link's pool of up to 20 keep-alive connections
// to one server address. A request takes the first idle connection (or
// starts a new one, numbered from 1001, and waits for it to open); its
// answer, or the failure of the connection that carried it (error code
// -1000 - the connection's state), goes to the owner with the request's
// tag and its time cost. Owned by the link object (DRXHttpEngineEx);
// "drxthread" only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "imkit/DrxSDK/source/base/CHttpRequestSO.h"
#include "imkit/DrxSDK/source/base/CHttpResponseSO.h"
#include "imkit/DrxSDK/source/net/DRXHttpConnect.h"

// What the pool tells its owner.
class IDRXHttpEngineEvent {
 public:
  virtual ~IDRXHttpEngineEvent() = default;
  // A connection failed (state 4 or 5) before any of the address opened.
  virtual void onHttpEngineFirstConnFail(int32_t state) = 0;
  // A connection of the pool opened.
  virtual void onHttpEngineConnOk() = 0;
  virtual void onHttpEngineResponse(const CHttpResponseSO& response, int32_t timeCostMs,
                                    int32_t tag) = 0;
};

class DRXHttpEngine;

// Every connection's delegate; hands both callbacks to its pool.
class DRXHttpConnAdapter : public DRXHttpStateDelegate {
 public:
  explicit DRXHttpConnAdapter(DRXHttpEngine* owner) : pOwner(owner) {}
  void onHttpConnect(DRXHttpConnect& conn, int32_t state, const char* exParam) override;
  void onHttpRecv(DRXHttpConnect& conn, const uint8_t* data, int32_t len) override;
  DRXHttpEngine* pOwner;
};

class DRXHttpEngine {
 public:
  static constexpr size_t kMaxConns = 20;
  static constexpr int32_t kFirstConnId = 1000;
  static constexpr int32_t kErrBase = -1000;

  explicit DRXHttpEngine(IDRXHttpEngineEvent* owner);
  ~DRXHttpEngine();
  DRXHttpEngine(const DRXHttpEngine&) = delete;
  DRXHttpEngine& operator=(const DRXHttpEngine&) = delete;

  void PrepareConns(const std::string& ip, int32_t port, int32_t timeout);
  void ClearConns();
  // An idle connection, or null (a new one is then on its way while the
  // pool has room).
  std::shared_ptr<DRXHttpConnect> PrepareConn();
  // The request's tag, -1 when no connection is idle.
  int32_t HttpRequest(const CHttpRequestSO& request);

  void onHttpConnState(DRXHttpConnect& conn, int32_t state);
  void onHttpRecv(DRXHttpConnect& conn, const uint8_t* data, int32_t len);

  size_t connCount() const { return conns_.size(); }
  // The pool's connection of that number, or null.
  std::shared_ptr<DRXHttpConnect> connection(int32_t connId) const {
    auto it = conns_.find(connId);
    return it == conns_.end() ? nullptr : it->second.second;
  }
  size_t pendingCount() const { return requests_.size(); }
  const std::string& ip() const { return ip_; }
  int32_t port() const { return port_; }

 private:
  struct Request {
    int32_t seq = 0;
    std::string cmd;
    std::string desc;
    double sendTime = 0;  // seconds since 1970
  };
  void onHttpConnFailOrErrorHandle(DRXHttpConnect& conn, int32_t state);
  static void ReleaseLater(std::shared_ptr<DRXHttpConnect> conn);
  static double Now();
  static int32_t CostMs(double since);

  DRXHttpConnAdapter adapter_;
  std::string ip_;
  int32_t port_ = 0;
  int32_t timeout_ = 0;
  IDRXHttpEngineEvent* owner_;
  int32_t nextTag_ = 0;
  std::map<int32_t, Request> requests_;
  int32_t lastConnId_ = kFirstConnId;
  std::map<int32_t, std::pair<int32_t, std::shared_ptr<DRXHttpConnect>>> conns_;
  bool isFirstConn_ = true;
};
