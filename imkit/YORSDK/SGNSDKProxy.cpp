#include "imkit/YORSDK/SGNSDKProxy.h"

#include <mutex>

#include "imkit/NalvoSDKForIOS/SGNHelper.h"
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
}  // namespace

Json::Value SGNSDKProxy::getSSOTicket(const std::string& identifier) {
  SGNSDKProxy::TicketSource source;
  {
    std::lock_guard<std::mutex> lock(SourceMutex());
    source = Source();
  }
  Json::Value ticket =
      source ? source(identifier) : SGNHelper::getInstance().getSSOTicket(identifier);
  if (!ticket.isObject() || ticket.empty()) {
    YorSDKProxy::sharedInstance().log(yor::kLogInfo, yor::kTag, "get SSO Ticket null");
    return Json::Value(Json::nullValue);
  }
  // A ticket without a tiny id cannot bind an account: it counts as none.
  const Json::Value& tinyId = ticket["tinyID"];
  if (!tinyId.isString() || tinyId.asString().empty()) return Json::Value(Json::nullValue);
  return ticket;
}

void SGNSDKProxy::setTicketSourceForTesting(TicketSource source) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  Source() = std::move(source);
}
