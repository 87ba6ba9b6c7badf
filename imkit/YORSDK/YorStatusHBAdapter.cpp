#include "imkit/YORSDK/YorStatusHBAdapter.h"

#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/YORSDK/YorStatusAdapter.h"
#include "svccmd_im_status_stat_hello.pb.h"

void YorStatusHBAdapter::onReqSucc(const std::string& body) {
  std::string message;
  if (!YorStatusAdapter::unframe(proxy_, body, &message)) return;
  _n_::im::im_service::stat_hello::RspBody rsp;
  if (!rsp.ParseFromString(message)) {
    proxy_.log(yor::kLogInfo, yor::kTag, "parse hb resp failed");
    return;
  }
  const uint32_t code = rsp.result().code();
  if (code != 0) {
    proxy_.log(yor::kLogInfo, yor::kTag, "hb resp not succes,fail code:" + std::to_string(int32_t(code)));
    return;
  }
  std::shared_ptr<YorStatusAdapter> adapter = proxy_.adapter();
  const int32_t interval = int32_t(rsp.hello_interval());
  if (!adapter || interval <= 0 || interval == adapter->hellointerval()) return;
  proxy_.log(yor::kLogInfo, yor::kTag, "update status hb interval:" + std::to_string(interval));
  adapter->restartStatHB(interval);
}

void YorStatusHBAdapter::onReqFail(int32_t reason) {
  proxy_.log(yor::kLogInfo, yor::kTag, "fail on status hb,failreason:" + std::to_string(reason));
}
