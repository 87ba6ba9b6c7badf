// IDRXNetworkMgrInterface: what the facade, the packet module, the block
// checker and the state cache ask of the connection manager, on
// "drxthread". The manager answers for the network status (0 not
// reachable, 1 WiFi, 2 mobile), the connection mode (1 TCP, 2 HTTP), who
// asked for the connection (0 nobody, 1 foreground, 2 background), whether
// a packet may be sent now (insureConnected, which starts a connect when
// not) and the reconnect checks of the packet module's reasons (32
// consecutive time-outs, 33 server full, 34 configuration push, 35 server
// disconnect).
#pragma once

#include <cstdint>
#include <string>

class IDRXNetworkMgrObserver;
class IDRXDataDelegate;
class DRXTcpEngine;

// Connect reasons the packet module and the block checker raise.
inline constexpr int32_t kDrxReasonConsecutivePacketTimeout = 32;
inline constexpr int32_t kDrxReasonServerConnectFull = 33;
inline constexpr int32_t kDrxReasonConfigPushReconnect = 34;
inline constexpr int32_t kDrxReasonServerForceDisconnect = 35;

class IDRXNetworkMgrInterface {
 public:
  virtual ~IDRXNetworkMgrInterface() = default;
  virtual void Init(IDRXNetworkMgrObserver* observer, IDRXDataDelegate* delegate) = 0;
  virtual void DrxConnect(bool isBgConn) = 0;
  virtual void DrxSwitchIPConnect() = 0;
  virtual void DrxDisConnect() = 0;
  virtual void TcpCheckOkConnect() = 0;
  virtual bool IsWifi() const = 0;
  virtual int32_t GetConnState() const = 0;
  virtual std::string GetClientIP() const = 0;

  virtual int32_t NetStatus() const = 0;
  virtual int32_t GetConnMode() const = 0;
  virtual bool IsTcpConnected() const = 0;
  virtual bool IsHttpConnected() const = 0;
  // The TCP link, null while there is none.
  virtual DRXTcpEngine* TcpEngine() = 0;
  virtual bool reconnectCheck(int32_t reason) = 0;
  virtual bool reconnectCheckHttp(int32_t reason) = 0;
  virtual bool insureConnected() = 0;
  virtual void trySendPacket() = 0;
  virtual void onPacketTimeout() = 0;
  virtual void config(const std::string& delayConfig) = 0;
};
