/*
 * Forwards the application's bytes to the service and reports the outcome through callbacks. The
 * public overloads only choose the command, the login requirement and a default time-out of 0,
 * then meet in send, which checks the arguments, frames the data and issues the request. The reply
 * is unframed before succ receives it.
 */
#include "imkit/Vossa/source/ZELRelay.h"

#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"

ZELRelay& ZELRelay::sharedInstance() {
  // Created on the first call and never deleted, so the reference stays valid until the process
  // ends.
  static ZELRelay* relay = new ZELRelay();
  return *relay;
}

int32_t ZELRelay::SendDataWithEncryption(const std::optional<std::string>& data, Succ succ,
                                         Fail fail) {
  return SendDataWithEncryption(data, 0, std::move(succ), std::move(fail));
}

int32_t ZELRelay::SendDataWithEncryption(const std::optional<std::string>& data, int32_t timeout,
                                         Succ succ, Fail fail) {
  return send(zel::kCmdPassthrough, true, data, timeout, std::move(succ), std::move(fail));
}

int32_t ZELRelay::SendDataWithoutEncryption(const std::optional<std::string>& data, Succ succ,
                                            Fail fail) {
  return SendDataWithoutEncryption(data, 0, std::move(succ), std::move(fail));
}

int32_t ZELRelay::SendDataWithoutEncryption(const std::optional<std::string>& data,
                                            int32_t timeout, Succ succ, Fail fail) {
  return send(yor::kCmdPassthroughCallback, false, data, timeout, std::move(succ), std::move(fail));
}

int32_t ZELRelay::send(const char* cmd, bool needsLogin, const std::optional<std::string>& data,
                       int32_t timeout, Succ succ, Fail fail) {
  // The first failing test decides the error: nil data with a time-out of -1 is reported as nil
  // data. A time-out of 0 passes.
  if (!data) {
    if (fail) fail(zel::kErrInvalidParam, zel::kTextNilData);
    return 1;
  }
  if (timeout < 0) {
    if (fail) fail(zel::kErrInvalidParam, zel::kTextInvalidTimeout);
    return 1;
  }
  if (needsLogin && !ZELManager::sharedInstance().getLoginUser()) {
    if (fail) fail(zel::kErrNotLogin, zel::kTextUserNeedLogin);
    return 1;
  }
  const std::optional<std::string> body = imcore::frameSsoBody(*data);
  if (!body) {
    if (fail) fail(zel::kErrInvalidParam, zel::kTextNilData);
    return 1;
  }
  // The lambda keeps its own copy of fail for replies that cannot be unframed, while the copy
  // passed as the last argument serves the request's own failures.
  ZELInnerRequest::request(
      cmd, *body, timeout,
      [succ, fail](const std::string& reply) {
        const std::optional<std::string_view> answer = imcore::unframeSsoBody(reply);
        // An answer too short for its length prefix holds nothing to pass on.
        if (!answer) {
          if (fail) fail(static_cast<int32_t>(imcore::kCmdReplyParseFailed), zel::kTextParseReply);
          return;
        }
        if (succ) succ(std::string(*answer));
      },
      fail);
  return 0;
}
