// IDRXTcpEngineEvent: what the TCP engine tells the connection manager, on
// "drxthread", in the order of a connection's life.
#pragma once

#include <cstdint>

class IDRXTcpEngineEvent {
 public:
  virtual ~IDRXTcpEngineEvent() = default;
  // A connect attempt is prepared (before it picks its address).
  virtual void onConnectStartInternal() {}
  // buildConnect started a connect.
  virtual void onConnectStart() {}
  // The connect ended: one attempt connected, or every attempt failed.
  virtual void onConnectEnd(bool ok) { (void)ok; }
  // The connection broke; `code` is its error state, 12 to 18 (see
  // DRXTcpConnection.h).
  virtual void onConnectError(int32_t code) { (void)code; }
  // Every connection and attempt was dropped.
  virtual void onDisConnect() {}
  // One connection was dropped while others stay.
  virtual void onSigleDisConnect() {}
  // The connection is ready to send; `socketHandle` names it.
  virtual void onPreSendData(int32_t socketHandle) { (void)socketHandle; }
  virtual void onPreSendDataFail() {}
};
