// IDRXHttpEngineExEvent: what the HTTP link tells the connection manager,
// on "drxthread", in the order of a connect's life. The link never raises
// onHttpConnectError.
#pragma once

class IDRXHttpEngineExEvent {
 public:
  virtual ~IDRXHttpEngineExEvent() = default;
  virtual void onHttpConnectStart() {}
  virtual void onHttpConnectEnd(bool ok) { (void)ok; }
  virtual void onHttpConnectError() {}
  virtual void onHttpDisConnect() {}
  virtual void onHttpSigleDisConnect() {}
  virtual void onHttpPreSendData() {}
};
