#include "imkit/YORSDK/SGNSDKProxy.h"

#include <mutex>

#include "imkit/NalvoSDKForIOS/SGNHelper.h"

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
  if (source) return source(identifier);
  return SGNHelper::getInstance().getSSOTicket(identifier);
}

void SGNSDKProxy::setTicketSourceForTesting(TicketSource source) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  Source() = std::move(source);
}
