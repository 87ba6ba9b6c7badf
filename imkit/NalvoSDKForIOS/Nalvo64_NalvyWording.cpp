#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyWording.h"

#include <map>

#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"

namespace {

const std::map<std::string, std::string>& Texts() {
  static const std::map<std::string, std::string> texts = {
      {"Nalvo64_kWordingNetTimeOutAndTryEN", "Network timeout, please try again later"},
      {"Nalvo64_kWordingNetTimeOutAndTryZHCN", "网络超时，请稍后重试"},
      {"Nalvo64_kWordingNetTimeOutAndTryZHTW", "網路逾時，請稍後重試"},
      {"Nalvo64_kWordingReturnPkgErrEN", "Pack error"},
      {"Nalvo64_kWordingReturnPkgErrZHCN", "回包错误"},
      {"Nalvo64_kWordingReturnPkgErrZHTW", "回包錯誤"},
      {"Nalvo64_kWordingInvalidUsersigEN", "Invalid UserSig"},
      {"Nalvo64_kWordingInvalidUsersigZHCN", "UserSig无效"},
      {"Nalvo64_kWordingInvalidUsersigZHTW", "UserSig無效"},
      {"Nalvo64_kWordingBadPublicKeyEN", "Invalid public key"},
      {"Nalvo64_kWordingBadPublicKeyZHCN", "公钥配置无效"},
      {"Nalvo64_kWordingBadPublicKeyZHTW", "公鑰配置無效"},
      {"Nalvo64_kWordingBadConfigEN", "Invalid appid config"},
      {"Nalvo64_kWordingBadConfigZHCN", "Appid配置无效"},
      {"Nalvo64_kWordingBadConfigZHTW", "Appid配置無效"},
      {"Nalvo64_kWordingInvalidAccessTokenEN", "Invalid AccessToken"},
      {"Nalvo64_kWordingInvalidAccessTokenZHCN", "AccessToken无效"},
      {"Nalvo64_kWordingInvalidAccessTokenZHTW", "AccessToken無效"},
      {"Nalvo64_kWordingHasBindEN", "Has bind other account"},
      {"Nalvo64_kWordingHasBindZHCN", "已绑定其他帐号"},
      {"Nalvo64_kWordingHasBindZHTW", "已綁定其他帳號"},
      {"Nalvo64_kWordingSvrBusyAndTryEN", "Server busy, please try again later"},
      {"Nalvo64_kWordingSvrBusyAndTryZHCN", "服务器繁忙，请稍后重试"},
      {"Nalvo64_kWordingSvrBusyAndTryZHTW", "伺服器繁忙，請稍後重試"},
  };
  return texts;
}

}  // namespace

Nalvo64_NalvyWording& Nalvo64_NalvyWording::singleton() {
  static Nalvo64_NalvyWording instance;
  return instance;
}

const char* Nalvo64_NalvyWording::suffixForLanguage(uint32_t lang) {
  if (lang == 1033) return "EN";
  if (lang == 1028) return "ZHTW";
  return "ZHCN";
}

std::string Nalvo64_NalvyWording::wording(const std::string& key) const {
  const uint32_t lang = Nalvo64_NalvoPlatformInfo::shared().lang();
  const auto found = Texts().find(key + suffixForLanguage(lang));
  return found == Texts().end() ? key : found->second;
}
