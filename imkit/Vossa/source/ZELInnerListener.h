// The adapters that turn the transport's and the login kit's reports into
// blocks on the main thread, with the transport's reasons converted to the
// kit's error codes and texts. Each holds only its blocks; the caller puts
// the behaviour into them. The connection adapter alone calls its blocks on
// the reporting thread.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/YORSDK/YorProtocols.h"

namespace zel {
inline constexpr int32_t kErrSigExpired = 6206;
inline constexpr const char* kTextSigExpired = "usersig expired, please login again";
inline constexpr const char* kTextBindSigExpired = "usersig expired";
inline constexpr int32_t kErrTimeout = 6012;
inline constexpr const char* kTextTimeout = "operation timeout: please check your network";
inline constexpr int32_t kErrRegFail = 1;
// The transport's reason for an expired signature.
inline constexpr int32_t kReasonSigExpired = -10003;
}  // namespace zel

using ZELDataBlock = std::function<void(const std::string& data)>;
using ZELFailBlock = std::function<void(int32_t code, const std::string& err)>;
using ZELVoidBlock = std::function<void()>;
using ZELIdBlock = std::function<void(const std::string& identifier)>;

class ZELInnerYORProtocol : public YorReqCallbackProtocol {
 public:
  ZELDataBlock succ;
  ZELFailBlock fail;
  std::string identifier;

  void onReqSucc(const std::string& body) override;
  void onReqFail(int32_t reason) override;
  // {"code": the kit's code, "err": its text}; an expired signature also
  // tells the account's listener once per sign-in.
  Json::Value YOR2IMCoreErrcode(int32_t reason) const;
};

class ZELInnerYORBindProtocol : public YorBindCallbackProtocol {
 public:
  ZELVoidBlock succ;
  ZELFailBlock fail;

  void onSucc() override;
  void onFail(int32_t reason) override;
  static Json::Value YOR2IMCoreErrcode(int32_t reason);
};

class ZELInnerTicketProtocol : public SGNExchangeTicketListener {
 public:
  ZELVoidBlock succ;
  ZELFailBlock fail;

  void OnExchangeTicketSuccess() override;
  void OnExchangeTicketFail(const SGNErrInfo& error) override;
  void OnExchangeTicketTimeout(const SGNErrInfo& error) override;
};

class ZELInnerUserStatusProtocol : public YorUserStatusListenerProtocol {
 public:
  ZELIdBlock regSucc;
  ZELIdBlock forceOffline;
  std::function<void(const std::string& identifier, int32_t code, const std::string& err)> regFail;

  void onRegSucc(const std::string& identifier) override;
  void onForceOffLine(const std::optional<std::string>& identifier) override;
  void onRegFail(int32_t code, const std::string& errMsg, const std::string& identifier) override;
};

class ZELInnerConnProtocol : public YorConnListenerProtocol {
 public:
  ZELVoidBlock onConn;
  ZELFailBlock onDisconn;
  ZELVoidBlock onConnectingCallback;

  void onConnSucc(const std::string& ip, const std::string& port) override;
  void onDisconnected() override;
  void onConnecting() override;
  void onNeedAuth() override;
};
