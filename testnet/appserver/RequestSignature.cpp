#include "testnet/appserver/RequestSignature.h"

#include <mbedtls/sha1.h>

#include <algorithm>

namespace testnet {

namespace {
constexpr const char* kAppKeyField = "appkey";
constexpr const char* kSignField = "sign";
}  // namespace

std::string sha1UpperHex(const std::string& text) {
  unsigned char digest[20];
  mbedtls_sha1_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

RequestSignature::RequestSignature(std::string appKey, std::string signSecret)
    : appKey_(std::move(appKey)), signSecret_(std::move(signSecret)) {}

std::string RequestSignature::sign(const std::map<std::string, std::string>& params) const {
  // std::map orders std::string keys bytewise, which for UTF-8 is code point
  // order.
  std::string text = appKey_;
  for (const auto& [key, value] : params) text += key + value;
  text += signSecret_;
  return sha1UpperHex(text);
}

bool RequestSignature::verify(const std::vector<std::pair<std::string, std::string>>& fields,
                              const std::vector<std::string>& unsignedFields,
                              std::string* reason) const {
  std::map<std::string, std::string> params;
  std::string appKey;
  std::string signature;
  bool hasAppKey = false;
  bool hasSign = false;
  for (const auto& [key, value] : fields) {
    if (key == kAppKeyField) {
      appKey = value;
      hasAppKey = true;
    } else if (key == kSignField) {
      signature = value;
      hasSign = true;
    } else if (std::find(unsignedFields.begin(), unsignedFields.end(), key) ==
               unsignedFields.end()) {
      params[key] = value;
    }
  }
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (!hasAppKey) return refuse("no appkey");
  if (!hasSign) return refuse("no sign");
  if (appKey != appKey_) return refuse("unknown appkey");
  if (signature != sign(params)) return refuse("sign mismatch");
  return true;
}

}  // namespace testnet
