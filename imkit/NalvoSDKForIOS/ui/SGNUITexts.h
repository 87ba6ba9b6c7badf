// The texts the kit's screens show and log, each spelled once.
#pragma once

namespace sgnui {

inline constexpr const char* kInternalError = "内部错误";
inline constexpr const char* kEnterPhone = "请输入手机号";
inline constexpr const char* kEnterCode = "请输入验证码";
inline constexpr const char* kExpiresInMinutes = "%d分钟后过期";
inline constexpr const char* kSmsSent = "发送短信成功";
inline constexpr const char* kBack = "返回";
inline constexpr const char* kLoginFailed = "登录失败";
inline constexpr const char* kNetworkError = "网络错误";
inline constexpr const char* kLoginSucceeded = "登录成功";
inline constexpr const char* kNameEmpty = "用户名不能为空";
inline constexpr const char* kNameTooLong = "用户名不能大于24位";
inline constexpr const char* kNameError = "用户名错误";
inline constexpr const char* kPasswordEmpty = "密码不能为空";
inline constexpr const char* kPasswordLength = "密码必须为8到16位";
inline constexpr const char* kPasswordsDiffer = "两次密码不一致";
inline constexpr const char* kPasswordError = "密码错误";
inline constexpr const char* kCodeEmpty = "验证码不能为空";
inline constexpr const char* kCodeError = "验证码错误";
inline constexpr const char* kDone = "完成";
inline constexpr const char* kCommonRegions = "常用地区";
// Log lines.
inline constexpr const char* kInvalidState = "timeout callback invalid state:%d";
inline constexpr const char* kNoBundle = "bug: no bundle %s";
// The WeChat authorisation's state text.
inline constexpr const char* kWeChatState = "123";

}  // namespace sgnui
