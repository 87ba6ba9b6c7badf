// DRXHttpSysEngine: ordinary HTTP requests of the transport (a GET or POST
// to a URL; the configuration module's server-list fetch) on the
// platform's HTTP client. Each request gets a tag; its answer, or its
// failure, goes to the listener that asked, with the tag and the time cost.
// An answer whose status is not 2xx is a failure (its code is the status),
// as is a request the platform cannot make (its code the platform's).
// One instance, created by the facade; used on "drxthread", where the
// answers arrive too (the platform client runs on the main loop, which the
// engine reaches by posting).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/base/CHttpRequestSO.h"
#include "imkit/DrxSDK/source/base/CHttpResponseSO.h"

namespace plat::net {
class HttpRequest;
}

// The listener of one request (the configuration module).
class IDRXHttpSysEngineEvent {
 public:
  virtual ~IDRXHttpSysEngineEvent() = default;
  virtual void onHttpSysEngineResponse(const CHttpResponseSO& response, int32_t timeCostMs,
                                       int32_t tag) = 0;
};

// What the platform side tells the engine, on "drxthread".
class IDRXHttpSysEngineImplEvent {
 public:
  virtual ~IDRXHttpSysEngineImplEvent() = default;
  virtual void onReqComplete(const void* conn, int32_t tag, int32_t bodyLength) = 0;
  virtual void onResp(const void* conn, int32_t tag, int32_t errCode, const std::string& bytes) = 0;
};

// The platform side: one platform request per tag.
class DRXHttpSysEngineImpl {
 public:
  static constexpr int32_t kMinTimeout = 5;

  explicit DRXHttpSysEngineImpl(IDRXHttpSysEngineImplEvent* event);
  ~DRXHttpSysEngineImpl();
  DRXHttpSysEngineImpl(const DRXHttpSysEngineImpl&) = delete;
  DRXHttpSysEngineImpl& operator=(const DRXHttpSysEngineImpl&) = delete;

  // `head` holds header names and values in turn. The tag, or -1 for a
  // method other than "GET" and "POST" (nothing is started then).
  int32_t httpRequest(const std::string& method, const std::string& url,
                      const std::vector<std::string>& head, const std::string& body, int32_t tag,
                      int32_t timeout);
  size_t pendingCount() const { return connPool_.size(); }
  // The time-out the request of `tag` was made with; 0 when none is known.
  double timeoutOf(int32_t tag) const;

 private:
  struct Item {
    int32_t tag = 0;
    std::shared_ptr<plat::net::HttpRequest> conn;
  };
  void finish(const plat::net::HttpRequest* conn, int32_t errCode, const std::string& bytes);

  std::map<const plat::net::HttpRequest*, Item> connPool_;
  IDRXHttpSysEngineImplEvent* implEvent_;
  std::shared_ptr<DRXHttpSysEngineImpl*> alive_;
};

class DRXHttpSysEngine : public IDRXHttpSysEngineImplEvent {
 public:
  static constexpr int32_t kRequestTypeGet = 0;

  DRXHttpSysEngine();
  ~DRXHttpSysEngine() override;
  DRXHttpSysEngine(const DRXHttpSysEngine&) = delete;
  DRXHttpSysEngine& operator=(const DRXHttpSysEngine&) = delete;

  // The request's tag, -1 when it could not be made. The listener is not
  // owned and must outlive the request.
  int32_t HttpRequest(const CHttpRequestSO& request, IDRXHttpSysEngineEvent* listener);

  size_t pendingCount() const { return requests_.size(); }
  DRXHttpSysEngineImpl* impl() const { return impl_.get(); }

  // IDRXHttpSysEngineImplEvent
  void onReqComplete(const void* conn, int32_t tag, int32_t bodyLength) override;
  void onResp(const void* conn, int32_t tag, int32_t errCode, const std::string& bytes) override;

 private:
  struct Record {
    int32_t seq = 0;
    std::string cmd;
    std::string desc;
    IDRXHttpSysEngineEvent* listener = nullptr;
    double sendTime = 0;  // seconds since 1970
  };

  std::unique_ptr<DRXHttpSysEngineImpl> impl_;
  std::map<int32_t, Record> requests_;
  int32_t lastTag_ = 0;
};
