#include "app/money/MoneyMgr.h"

#include "app/core/DataMgr.h"
#include "platform/Json.h"

namespace {
constexpr const char* kLoadProductListApi = "bank/applePay/loadProductList";
}  // namespace

MoneyMgr& MoneyMgr::sharedInstance() {
  static MoneyMgr* instance = new MoneyMgr();
  return *instance;
}

void MoneyMgr::loadProductList(std::function<void(const Json::Value& products)> completion,
                               FaildBlock faild) {
  postApiName(
      kLoadProductListApi, nullptr,
      [completion, faild](const Json::Value& envelope) {
        const Json::Value* code = plat::json::find(envelope, "code");
        if (code && plat::json::intValue(*code) != 0) {
          const Json::Value* msg = plat::json::find(envelope, "msg");
          if (faild) faild(msg ? plat::json::textForm(*msg) : std::string());
          return;
        }
        const Json::Value* content = plat::json::find(envelope, "content");
        const Json::Value products =
            content && content->isArray() ? *content : Json::Value(Json::arrayValue);
        DataMgr::sharedInstance().setServiceProducts(products);
        if (completion) completion(products);
      },
      faild);
}

void MoneyMgr::isGoPaypalVerify() { verificationRounds_.push_back("paypal"); }

void MoneyMgr::isGoAppleVerify() { verificationRounds_.push_back("apple"); }
