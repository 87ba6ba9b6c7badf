// WXMgr: the WeChat client kit's delegate for payments: a payment response
// posts "PAY_RESULT_WECHAT_SUCC" (error code 0) or "PAY_RESULT_WECHAT_ERR"
// with the object "ErrCode:%d, msg: %@"; other responses are ignored.
#pragma once

#include <memory>

#include "platform/WeChatKit.h"

inline constexpr const char* kNotificationPayResultWechatSucc = "PAY_RESULT_WECHAT_SUCC";
inline constexpr const char* kNotificationPayResultWechatErr = "PAY_RESULT_WECHAT_ERR";
inline constexpr const char* kWeChatRespKindPay = "pay";

class WXMgr : public plat::WeChatKitDelegate {
 public:
  static std::shared_ptr<WXMgr> sharedManager();

  void onResp(const plat::WeChatResp& response) override;
};
