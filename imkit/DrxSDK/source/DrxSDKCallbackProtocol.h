// DrxSDKCallbackProtocol: what the transport framework tells the object the
// facade was created with (the access layer's delegate). Every callback
// takes one dictionary (a Json::Value object; byte values such as
// "recvData" are strings holding the bytes) or an array. The framework
// never sends the first two. Connection states, SSO return codes and the
// server time arrive on the main thread; packet results on
// "drxsafethread".
#pragma once

#include <json/json.h>

class DrxSDKCallbackProtocol {
 public:
  virtual ~DrxSDKCallbackProtocol() = default;
  virtual void onDRXIllegalApp(const Json::Value& info) { (void)info; }
  virtual void onDRXNotGrayUser(const Json::Value& info) { (void)info; }
  virtual void onDRXNetworkState(const Json::Value& info) { (void)info; }
  virtual void onDRXApnState(const Json::Value& info) { (void)info; }
  virtual void onDRXPacketState(const Json::Value& info) { (void)info; }
  virtual void onDRXSocketFlow(const Json::Value& records) { (void)records; }
  virtual void onDRXSSOReturn(const Json::Value& info) { (void)info; }
  virtual void onDRXNetworkSocketHandle(const Json::Value& info) { (void)info; }
  virtual void onDRXServerTimeUpdated(const Json::Value& info) { (void)info; }
};
