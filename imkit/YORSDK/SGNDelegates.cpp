#include "imkit/YORSDK/SGNDelegates.h"

#include <memory>
#include <string>

#include "imkit/YORSDK/YorSDKProxy.h"

namespace {

void DelegateLog(int32_t type, const std::string& text) {
  YorSDKProxy::sharedInstance().log(type, yor::kTag, text);
}

void BindAgain(const std::string& identifier) {
  YorSDKProxy::sharedInstance().bindID(identifier, std::make_shared<YorBindDelegate>());
}

}  // namespace

void SGNGuestDelegate::OnGuestLoginSuccess(const SGNUserInfo& user) {
  YorSDKProxy& proxy = YorSDKProxy::sharedInstance();
  DelegateLog(yor::kLogInfo, "get identity:" + user.identifier);
  if (!user.identifier.empty()) {
    proxy.setIdentyTemp(user.identifier);
    proxy.setYorID(user.identifier);
  }
  BindAgain(proxy.identyTemp());
}

void SGNGuestDelegate::OnGuestLoginFail(const SGNErrInfo& error) {
  DelegateLog(yor::kLogInfo, "guest login fail," + std::to_string(error.dwErrorCode) + "," +
                                 error.sErrorTitle + "," + error.sErrorMsg + "," +
                                 error.sExtraMsg);
}

void SGNGuestDelegate::OnGuestLoginTimeout(const SGNErrInfo&) {
  DelegateLog(yor::kLogInfo, "guest login timeout");
}

void SGNRefreshDelegate::OnRefreshTicketSuccess(const SGNUserInfo& user) {
  if (!YorSDKProxy::sharedInstance().needReBind()) return;
  DelegateLog(yor::kLogInfo, "sgn refresh ticket succ,identifier:" + user.identifier);
  BindAgain(user.identifier);
}

void SGNRefreshDelegate::OnRefreshTicketFail(const SGNErrInfo& error) {
  DelegateLog(yor::kLogError, "sgn refresh ticket fail,errCode:" +
                                  std::to_string(error.dwErrorCode) + ",errMsg:" + error.sErrorMsg);
}

void SGNRefreshDelegate::OnRefreshTicketTimeout(const SGNErrInfo& error) {
  DelegateLog(yor::kLogError, "sgn refresh ticket timeout,errCode:" +
                                  std::to_string(error.dwErrorCode) + ",errMsg:" + error.sErrorMsg);
}

void YorLoginDelegate::OnExchangeTicketSuccess() {
  YorSDKProxy& proxy = YorSDKProxy::sharedInstance();
  proxy.bindID(proxy.thirdId(), proxy.logincb());
}

void YorLoginDelegate::OnExchangeTicketFail(const SGNErrInfo& error) {
  if (auto cb = YorSDKProxy::sharedInstance().logincb()) cb->onFail(error.dwErrorCode);
}

void YorLoginDelegate::OnExchangeTicketTimeout(const SGNErrInfo& error) {
  if (auto cb = YorSDKProxy::sharedInstance().logincb()) cb->onFail(error.dwErrorCode);
}

void YorBindDelegate::onSucc() { DelegateLog(yor::kLogInfo, "success on bind"); }

void YorBindDelegate::onFail(int32_t code) {
  DelegateLog(yor::kLogInfo, "fail on bind,reason:" + std::to_string(code));
}

void YorUnBindDelegate::onSucc() {
  DelegateLog(yor::kLogInfo, "on unbind success");
  BindAgain(YorSDKProxy::sharedInstance().identyTemp());
}

void YorUnBindDelegate::onFail(int32_t code) {
  DelegateLog(yor::kLogInfo, "on unbind fail,failreason:" + std::to_string(code));
}
