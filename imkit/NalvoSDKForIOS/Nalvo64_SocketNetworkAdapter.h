// Nalvo64_SocketNetworkAdapter: the login engine's link. A login packet
// whose parameters name no "host" and "port" travels through the access
// proxy as a zero-key command; its reply or failure goes to the adapter's
// delegate, with the tag given to its write, on the thread that delivers
// it. Writes may overlap: each is answered under its own tag.
//
// A packet addressed to a host is refused: nothing is defined to travel
// to a named host in place of the access point.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

class Nalvo64_SocketNetworkDelegate {
 public:
  virtual ~Nalvo64_SocketNetworkDelegate() = default;
  virtual void onSocketData(int64_t tag, const std::string& data) { (void)tag, (void)data; }
  // `code` is the access layer's failure reason.
  virtual void onSocketFail(int64_t tag, int32_t code) { (void)tag, (void)code; }
};

class Nalvo64_SocketNetworkAdapter {
 public:
  static constexpr int32_t kRefused = -1;

  void setDelegate(std::weak_ptr<Nalvo64_SocketNetworkDelegate> delegate);
  // Parameters: "cmd" (the service command), optional "host" and "port".
  // Answers the proxy's sequence number, or a negative result when refused
  // (the proxy may then have reported a failure under `tag` already). The
  // time-out goes to the proxy in whole seconds.
  int32_t writeData(const std::string& data, double timeoutSeconds, const Json::Value& params,
                    int64_t tag);

  // The request time-out while the platform record names none, in
  // milliseconds as the record keeps it.
  static constexpr uint32_t kDefaultTimeoutMs = 10000;
  // The port of the platform record's test host.
  static constexpr int kTestHostPort = 443;

  // The parameters of a packet of the service command `cmd`: the platform
  // record's test host and its port when one is set.
  static Json::Value packetParams(const std::string& cmd);
  // The platform record's time-out in whole seconds, rounded up (at least 1).
  static double packetTimeoutSeconds();

  // Failure reasons of the access layer that mean the time-out ran out
  // rather than that the link failed.
  static bool isTimeout(int32_t code);
  // The failure reason of a write the access layer could not make.
  static bool isWriteFailure(int32_t code);

 private:
  std::weak_ptr<Nalvo64_SocketNetworkDelegate> delegate_;
};
