#include "imkit/Vossa/source/ZELInnerRequest.h"

#include <memory>

#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/YORSDK/YorSDKProxy.h"

namespace {

std::shared_ptr<ZELInnerYORProtocol> adapter(const std::string& identifier, ZELDataBlock succ,
                                             ZELFailBlock fail) {
  auto cb = std::make_shared<ZELInnerYORProtocol>();
  cb->succ = std::move(succ);
  cb->fail = std::move(fail);
  cb->identifier = identifier;
  return cb;
}

}  // namespace

void ZELInnerRequest::request(const std::string& identifier, const std::string& cmd,
                              const std::string& body, ZELDataBlock succ, ZELFailBlock fail) {
  if (!succ && !fail) {
    YorSDKProxy::sharedInstance().sendMsgWithID(identifier, cmd, body, 1, nullptr);
    return;
  }
  YorSDKProxy::sharedInstance().sendMsgWithID(identifier, cmd, body, 0,
                                              adapter(identifier, std::move(succ), std::move(fail)));
}

void ZELInnerRequest::request(const std::string& identifier, const std::string& cmd,
                              const std::string& body, int32_t timeout, ZELDataBlock succ,
                              ZELFailBlock fail) {
  YorSDKProxy::sharedInstance().sendMsgWithID(identifier, cmd, body, timeout,
                                              adapter(identifier, std::move(succ), std::move(fail)));
}

void ZELInnerRequest::request(const std::string& cmd, const std::string& body, int32_t timeout,
                              ZELDataBlock succ, ZELFailBlock fail) {
  const std::string identifier =
      ZELManager::sharedInstance().userConfig()->currentUser.value_or("");
  request(identifier, cmd, body, timeout, std::move(succ), std::move(fail));
}
