// LocalServerSet: the loopback servers of the local test network, which the
// host starts when the application uses the server set "local": the
// application server and the IM access point (TCP and HTTP, with the
// configuration endpoint). Their ports come from the build settings
// ("appServer.localPort", "imServerSets.local.ssoTcpPort" and
// "ssoHttpPort"; 0 picks an ephemeral port); their data lives in the
// host's data folder. Owned by the host.
#pragma once

#include <string>

#include "testnet/appserver/AppServer.h"
#include "testnet/imserver/ImServer.h"

namespace host {

extern const char* const kLocalServerSet;  // "local"

class LocalServerSet {
 public:
  LocalServerSet() = default;
  ~LocalServerSet() { stop(); }
  LocalServerSet(const LocalServerSet&) = delete;
  LocalServerSet& operator=(const LocalServerSet&) = delete;

  // Starts both servers; on failure neither runs and `error` says why.
  bool start(const std::string& dataDir, std::string* error);
  void stop();
  bool isRunning() const { return appServer_.isRunning() && imServer_.isRunning(); }
  // One line naming the addresses, for the host's report.
  std::string description() const;

  testnet::AppServer& appServer() { return appServer_; }
  testnet::ImServer& imServer() { return imServer_; }

 private:
  testnet::AppServer appServer_;
  testnet::ImServer imServer_;
};

}  // namespace host
