// Fuzz target: a recharge order's content as the server sends it (any JSON,
// or none), read into the WeChat pay request. Each request field is the
// order's text, a number's text, or empty; nothing else gets in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/money/MoneyMgr.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
bool fromOrder(const Json::Value& order, const char* key, const std::string& field) {
  const Json::Value* value = plat::json::find(order, key);
  if (!value || !(value->isString() || plat::json::isNumber(*value))) return field.empty();
  return field == plat::json::textForm(*value);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value order = parsed ? *parsed : Json::Value();
  const plat::WeChatPayReq request = MoneyMgr::payRequestOf(order);
  FUZZ_CHECK(fromOrder(order, "appid", request.appId));
  FUZZ_CHECK(fromOrder(order, "partnerid", request.partnerId));
  FUZZ_CHECK(fromOrder(order, "prepayid", request.prepayId));
  FUZZ_CHECK(fromOrder(order, "package", request.package));
  FUZZ_CHECK(fromOrder(order, "noncestr", request.nonceStr));
  FUZZ_CHECK(fromOrder(order, "sign", request.sign));
  const Json::Value* stamp = plat::json::find(order, "timestamp");
  if (!stamp || !(stamp->isString() || plat::json::isNumber(*stamp))) FUZZ_CHECK(request.timeStamp == 0);
  return 0;
}
