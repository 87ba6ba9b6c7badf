/*
 * Turns the WeChat kit's payment responses into app notifications, so a screen waiting for a
 * payment observes those instead of being the kit's delegate.
 */
#include "app/money/WXMgr.h"

#include "app/core/NotificationUtil.h"
#include "platform/Text.h"

std::shared_ptr<WXMgr> WXMgr::sharedManager() {
  static std::shared_ptr<WXMgr> instance = std::make_shared<WXMgr>();
  return instance;
}

void WXMgr::onResp(const plat::WeChatResp& response) {
  if (response.kind != kWeChatRespKindPay) return;
  if (response.errCode == 0) {
    NotificationUtil::postNotification(kNotificationPayResultWechatSucc);
    return;
  }
  // Code -2 with an empty errStr posts "ErrCode:-2, msg: ".
  NotificationUtil::postNotification(
      kNotificationPayResultWechatErr,
      plat::NotificationObject::make(plat::text::format("ErrCode:%d, msg: %s", response.errCode,
                                                        response.errStr.c_str())));
}
