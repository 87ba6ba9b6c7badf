// Nalvo64_SocketNetworkAdapter: the login engine's link. A login packet
// whose parameters name no "host" and "port" travels through the access
// proxy as a zero-key command; its reply or failure goes to the adapter's
// delegate on the thread that delivers it.
//
// The engine above it and the direct link to a named host come with the
// login kit's engine: until then a packet addressed to a host is refused.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/YORSDK/YorProtocols.h"

class Nalvo64_SocketNetworkDelegate {
 public:
  virtual ~Nalvo64_SocketNetworkDelegate() = default;
  virtual void onSocketData(int64_t tag, const std::string& data) { (void)tag, (void)data; }
  virtual void onSocketFail(int64_t tag, int32_t code) { (void)tag, (void)code; }
};

class Nalvo64_SocketNetworkAdapter : public YorReqCallbackProtocol,
                                     public std::enable_shared_from_this<Nalvo64_SocketNetworkAdapter> {
 public:
  static constexpr int32_t kRefused = -1;

  void setDelegate(std::weak_ptr<Nalvo64_SocketNetworkDelegate> delegate);
  // Parameters: "cmd" (the service command), optional "host" and "port".
  // Answers the proxy's sequence number, or a negative result when refused.
  int32_t writeData(const std::string& data, double timeoutSeconds, const Json::Value& params,
                    int64_t tag);

  void onReqSucc(const std::string& body) override;
  void onReqFail(int32_t code) override;

 private:
  std::weak_ptr<Nalvo64_SocketNetworkDelegate> delegate_;
  int64_t tag_ = 0;
};
