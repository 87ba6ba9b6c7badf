// The access layer's callback and listener protocols: what the IM kit's
// public layer and the login kit hand to the access proxy. Objects are
// held by shared pointers; the proxy never calls one that was released
// where the protocol says it is held weakly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class YorReqCallbackProtocol {
 public:
  virtual ~YorReqCallbackProtocol() = default;
  virtual void onReqSucc(const std::string& body) { (void)body; }
  virtual void onReqFail(int32_t code) { (void)code; }
};

class YorBindCallbackProtocol {
 public:
  virtual ~YorBindCallbackProtocol() = default;
  virtual void onSucc() {}
  virtual void onFail(int32_t code) { (void)code; }
};

class YorPushListenerProtocol {
 public:
  virtual ~YorPushListenerProtocol() = default;
  // `identifier` is none when the push's account is not bound.
  virtual void onPushSucc(const std::string& body, const std::string& cmd,
                          const std::optional<std::string>& identifier) {
    (void)body, (void)cmd, (void)identifier;
  }
  virtual void onPushFail(int32_t reason) { (void)reason; }
};

class YorConnListenerProtocol {
 public:
  virtual ~YorConnListenerProtocol() = default;
  virtual void onConnSucc(const std::string& ip, const std::string& port) { (void)ip, (void)port; }
  virtual void onDisconnected() {}
  virtual void onConnecting() {}
  virtual void onNeedAuth() {}
};

class YorLogListenerProtocol {
 public:
  virtual ~YorLogListenerProtocol() = default;
  virtual void log(int32_t type, const std::string& tag, const std::string& msg) {
    (void)type, (void)tag, (void)msg;
  }
};

class YorUserStatusListenerProtocol {
 public:
  virtual ~YorUserStatusListenerProtocol() = default;
  virtual void onRegSucc(const std::string& identifier) { (void)identifier; }
  virtual void onRegFail(int32_t code, const std::string& errMsg, const std::string& identifier) {
    (void)code, (void)errMsg, (void)identifier;
  }
  virtual void onForceOffLine(const std::optional<std::string>& identifier) { (void)identifier; }
};
