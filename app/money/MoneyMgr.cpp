#include "app/money/MoneyMgr.h"

#include <cmath>
#include <cstdio>

#include "app/core/DataMgr.h"
#include "platform/Json.h"

namespace {
constexpr const char* kLoadProductListApi = "bank/applePay/loadProductList";
constexpr const char* kCreateOrderApi = "bank/recharge/createOrder";
constexpr int64_t kFenPerYuan = 100;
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

void MoneyMgr::payWithType(int payType, int64_t money, const std::string& body,
                           PaySuccBlock paySucc, PayErrBlock payErr, FaildBlock requestFaild) {
  paySucc_ = std::move(paySucc);
  payErr_ = std::move(payErr);
  Json::Value params(Json::objectValue);
  params["pay_type"] = std::to_string(payType);
  params["order_rmb_money"] = std::to_string(money * kFenPerYuan);
  params["body"] = body;
  postApiName(
      kCreateOrderApi, &params,
      [payType, requestFaild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (requestFaild) requestFaild(messageOf(envelope));
          return;
        }
        MoneyMgr& self = sharedInstance();
        const Json::Value* content = plat::json::find(envelope, "content");
        self.pendingOrder_ = content ? *content : Json::Value(Json::objectValue);
        self.pendingPayType_ = payType;
      },
      requestFaild);
}

void MoneyMgr::resetForTesting() {
  verificationRounds_.clear();
  paySucc_ = nullptr;
  payErr_ = nullptr;
  pendingOrder_ = Json::Value();
  pendingPayType_ = 0;
}

void MoneyMgr::isGoPaypalVerify() { verificationRounds_.push_back("paypal"); }

void MoneyMgr::isGoAppleVerify() { verificationRounds_.push_back("apple"); }

std::string MoneyMgr::stringConverseMoneyFenToYuan(double fen) {
  // Whole cents of a yuan, rounded half up, then the decimals that count.
  const double cents = std::floor(std::fabs(fen) + 0.5);
  const bool negative = fen < 0 && cents > 0;
  const auto whole = static_cast<int64_t>(cents) / 100;
  const auto part = static_cast<int64_t>(cents) % 100;
  std::string text = (negative ? "-" : "") + std::to_string(whole);
  if (part != 0) {
    char decimals[4];
    std::snprintf(decimals, sizeof decimals, "%02lld", static_cast<long long>(part));
    std::string d = decimals;
    if (d.back() == '0') d.pop_back();
    text += "." + d;
  }
  return text;
}

std::string MoneyMgr::stringConverseMoneyYuanToFen(double yuan) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", yuan * 100);
  return text;
}
