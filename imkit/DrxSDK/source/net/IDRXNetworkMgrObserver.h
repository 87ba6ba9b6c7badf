// IDRXNetworkMgrObserver: the connection events the connection manager
// tells the packet module, on "drxthread". IDRXNetworkBlockCheckResult: the
// verdict of the blocked-connection check, told to the packet module.
#pragma once

#include <cstdint>

class IDRXNetworkMgrObserver {
 public:
  virtual ~IDRXNetworkMgrObserver() = default;
  virtual void ResetBlockCheck() = 0;
  virtual void NotifyToConnect(int32_t reason) = 0;
  virtual void NotifyConnectSuccess() = 0;
  virtual void NotifyConnectFail() = 0;
  virtual void NotifyDisConnect() = 0;
  virtual void NotifySigleDisConnect() = 0;
  virtual void NotifyPreSendData() = 0;
  virtual void NotifyPreSendDataFail() = 0;
};

class IDRXNetworkBlockCheckResult {
 public:
  virtual ~IDRXNetworkBlockCheckResult() = default;
  virtual void onDRXNetworkBlockCheckResult(bool blocked) = 0;
};
