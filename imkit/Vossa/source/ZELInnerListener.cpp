#include "imkit/Vossa/source/ZELInnerListener.h"


#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "platform/MainLoop.h"

namespace {

struct CodeText {
  int32_t c;
  int32_t code;
  const char* text;
};

// Request failures by c (the reason moved into the kit's range). Plain
// arrays: the transport may report while the process exits.
constexpr CodeText kRequestTable[] = {
    {6120, 6120, "packet failed: unknown"},
    {6121, 6200, "packet failed: no net on request"},
    {6122, 6201, "packet failed: no net on response"},
    {6123, 6123, "packet failed: no auth on request"},
    {6124, 6124, "packet failed: sso err"},
    {6125, zel::kErrTimeout, zel::kTextTimeout},
    {6126, zel::kErrTimeout, zel::kTextTimeout},
    {6127, 6127, "packet failed: request on resend"},
    {6128, 6128, "packet failed:  response on resend"},
    {6129, 6129, "packet failed: flow save filtered"},
    {6130, 6130, "packet failed: request over load"},
    {6131, 6131, "packet failed: logic err"},
};

constexpr CodeText kBindTable[] = {
    {6100, 6100, "BIND failed: unknown"},
    {6101, 6101, "BIND failed: no sso ticket"},
    {6102, 6102, "unBIND failed: repeat unbind"},
    {6103, 6103, "BIND failed: tinyid null"},
    {6104, 6104, "BIND failed: guid null"},
    {6105, 6105, "BIND failed: unpack reg pack failed"},
    {6106, 6106, "BIND failed: reg timeout"},
    {6107, 6107, "BIND failed: previous binding operation is being implemented"},
    {zel::kBindOtherDevice, zel::kBindOtherDevice, "other device has login"},
    {zel::kErrSigExpired, zel::kErrSigExpired, zel::kTextBindSigExpired},
};

template <size_t N>
const CodeText* find(const CodeText (&table)[N], int32_t c) {
  for (const CodeText& row : table) {
    if (row.c == c) return &row;
  }
  return nullptr;
}

Json::Value codeAndText(int32_t code, const std::string& text) {
  Json::Value v(Json::objectValue);
  v["code"] = code;
  v["err"] = text;
  return v;
}

void onMain(std::function<void()> fn) { plat::MainLoop::main().post(std::move(fn)); }

}  // namespace

void ZELInnerYORProtocol::onReqSucc(const std::string& body) {
  if (!succ) return;
  onMain([block = succ, body] { block(body); });
}

void ZELInnerYORProtocol::onReqFail(int32_t reason) {
  if (!fail) return;
  const Json::Value converted = YOR2IMCoreErrcode(reason);
  onMain([block = fail, code = converted["code"].asInt(), err = converted["err"].asString()] {
    block(code, err);
  });
}

Json::Value ZELInnerYORProtocol::YOR2IMCoreErrcode(int32_t reason) const {
  const int32_t c = reason < 1001 ? reason + 6120 : reason;
  if (reason != zel::kReasonSigExpired && c != zel::kErrSigExpired) {
    const CodeText* row = find(kRequestTable, c);
    if (row == nullptr) return codeAndText(c, "");
    return codeAndText(row->code, row->text);
  }
  std::shared_ptr<ZELManager> manager = ZELManager::managerFor(identifier);
  if (!manager || !manager->getLoginUser()) {
    VOSSA_LOGI("onUserSigExpired|Fail|can not get current ZELManager");
  } else {
    std::shared_ptr<ZELUserStatusListener> listener = manager->userStatusListener();
    bool expected = false;
    if (listener && listener->onUserSigExpired &&
        manager->user()->userSigExpired.compare_exchange_strong(expected, true)) {
      VOSSA_LOGI("onUserSigExpired: %s", identifier.c_str());
      onMain([listener] {
        if (listener->onUserSigExpired) listener->onUserSigExpired();
      });
    }
  }
  return codeAndText(zel::kErrSigExpired, zel::kTextSigExpired);
}

void ZELInnerYORBindProtocol::onSucc() {
  if (succ) onMain(succ);
}

void ZELInnerYORBindProtocol::onFail(int32_t reason) {
  if (!fail) return;
  const Json::Value converted = YOR2IMCoreErrcode(reason);
  onMain([block = fail, code = converted["code"].asInt(), err = converted["err"].asString()] {
    block(code, err);
  });
}

Json::Value ZELInnerYORBindProtocol::YOR2IMCoreErrcode(int32_t reason) {
  if (reason == zel::kReasonSigExpired) {
    return codeAndText(zel::kErrSigExpired, zel::kTextBindSigExpired);
  }
  const int32_t c = reason < 1001 ? reason + 6100 : reason;
  const CodeText* row = find(kBindTable, c);
  return codeAndText(c, row == nullptr ? "" : row->text);
}

void ZELInnerTicketProtocol::OnExchangeTicketSuccess() {
  if (succ) onMain(succ);
}

void ZELInnerTicketProtocol::OnExchangeTicketFail(const SGNErrInfo& error) {
  if (!fail) return;
  onMain([block = fail, error] { block(error.dwErrorCode, error.sErrorMsg); });
}

void ZELInnerTicketProtocol::OnExchangeTicketTimeout(const SGNErrInfo& error) {
  VOSSA_LOGI("OnExchangeTicketTimeout: code|%d err|%s", error.dwErrorCode,
             error.sErrorMsg.c_str());
  if (!fail) return;
  onMain([block = fail] { block(zel::kErrTimeout, zel::kTextTimeout); });
}

void ZELInnerUserStatusProtocol::onRegSucc(const std::string& identifier) {
  if (regSucc) onMain([block = regSucc, identifier] { block(identifier); });
}

void ZELInnerUserStatusProtocol::onForceOffLine(const std::optional<std::string>& identifier) {
  if (forceOffline) {
    onMain([block = forceOffline, id = identifier.value_or("")] { block(id); });
  }
}

void ZELInnerUserStatusProtocol::onRegFail(int32_t, const std::string&,
                                           const std::string& identifier) {
  // The transport's own reason is not passed on: the application hears one
  // failure code for every registration failure.
  if (regFail) onMain([block = regFail, identifier] { block(identifier, zel::kErrRegFail, ""); });
}

void ZELInnerConnProtocol::onConnSucc(const std::string&, const std::string&) {
  if (onConn) onConn();
}

void ZELInnerConnProtocol::onDisconnected() {
  if (onDisconn) onDisconn(zel::kErrRegFail, "");
}

void ZELInnerConnProtocol::onConnecting() {
  if (onConnectingCallback) onConnectingCallback();
}

void ZELInnerConnProtocol::onNeedAuth() { VOSSA_LOGE("onNeedAuth"); }
