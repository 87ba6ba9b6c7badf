#include "imkit/YORSDK/SGNSDKProxy.h"

#include <mutex>

#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/YORSDK/SGNDelegates.h"
#include "imkit/YORSDK/YorSDKProxy.h"

namespace {
std::mutex& SourceMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}
SGNSDKProxy::TicketSource& Source() {
  static SGNSDKProxy::TicketSource* source = new SGNSDKProxy::TicketSource();
  return *source;
}
SGNSDKProxy::LoginKit& Kit() {
  static SGNSDKProxy::LoginKit* kit = new SGNSDKProxy::LoginKit();
  return *kit;
}
SGNSDKProxy::LoginKit KitCopy() {
  std::lock_guard<std::mutex> lock(SourceMutex());
  return Kit();
}
void BridgeLog(const std::string& text) {
  YorSDKProxy::sharedInstance().log(yor::kLogInfo, yor::kTag, text);
}
}  // namespace

SGNSDKProxy& SGNSDKProxy::initSGN() {
  static SGNSDKProxy* proxy = new SGNSDKProxy();
  return *proxy;
}

Json::Value SGNSDKProxy::getSSOTicket(const std::string& identifier) {
  SGNSDKProxy::TicketSource source;
  {
    std::lock_guard<std::mutex> lock(SourceMutex());
    source = Source();
  }
  Json::Value ticket =
      source ? source(identifier) : SGNHelper::getInstance().getSSOTicket(identifier);
  if (!ticket.isObject() || ticket.empty()) {
    BridgeLog("get SSO Ticket null");
    return Json::Value(Json::nullValue);
  }
  // A ticket without a tiny id cannot bind an account: it counts as none.
  const Json::Value& tinyId = ticket["tinyID"];
  if (!tinyId.isString() || tinyId.asString().empty()) return Json::Value(Json::nullValue);
  return ticket;
}

void SGNSDKProxy::GuestLogin() {
  const LoginKit kit = KitCopy();
  auto listener = std::make_shared<SGNGuestDelegate>();
  const int32_t ret =
      kit.ssoLogin ? kit.ssoLogin(listener) : SGNHelper::getInstance().SSOLogin(listener);
  BridgeLog("guest login ret:" + std::to_string(ret));
}

std::shared_ptr<SGNUserInfo> SGNSDKProxy::getSSOId() {
  const LoginKit kit = KitCopy();
  return kit.getSSOId ? kit.getSSOId() : SGNHelper::getInstance().getSSOId();
}

bool SGNSDKProxy::needLogin(const std::string& identifier) {
  const LoginKit kit = KitCopy();
  return kit.needLogin ? kit.needLogin(identifier) : SGNHelper::getInstance().needLogin(identifier);
}

int64_t SGNSDKProxy::getLastRefreshTime(const std::string& identifier) {
  const LoginKit kit = KitCopy();
  return kit.getLastRefreshTime ? kit.getLastRefreshTime(identifier)
                                : SGNHelper::getInstance().getLastRefreshTime(identifier);
}

int32_t SGNSDKProxy::refreshTicket(const std::string& identifier,
                                   std::shared_ptr<SGNRefreshTicketListener> listener) {
  const LoginKit kit = KitCopy();
  return kit.refreshTicket ? kit.refreshTicket(identifier, std::move(listener))
                           : SGNHelper::getInstance().SGNRefreshTicket(identifier,
                                                                       std::move(listener));
}

bool SGNSDKProxy::exchangeTicket(const std::string& identifier, const std::string& userSig,
                                 std::shared_ptr<SGNExchangeTicketListener> listener) {
  const LoginKit kit = KitCopy();
  if (kit.exchangeTicket) {
    kit.exchangeTicket(identifier, userSig, std::move(listener));
    return true;
  }
  SGNHelper& helper = SGNHelper::getInstance();
  if (!helper.isInitialised()) return false;
  helper.SGNExchangeTicket(identifier, userSig, std::move(listener));
  return true;
}

void SGNSDKProxy::setTicketSourceForTesting(TicketSource source) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  Source() = std::move(source);
}

void SGNSDKProxy::setLoginKitForTesting(LoginKit kit) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  Kit() = std::move(kit);
}
