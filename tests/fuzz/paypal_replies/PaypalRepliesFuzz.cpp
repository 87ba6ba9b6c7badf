// Fuzz target: what reaches the PayPal side from outside: a PayPal order's
// content from the server (read into the order id and dollar text) and,
// after a NUL byte, the payment kit's confirmation dictionary (read for
// its payment id). The dollar text is a decimal the kit reads, or "0"; an
// id is the confirmation's text or empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/money/MoneyMgr.h"
#include "app/money/PaypalMgr.h"
#include "platform/Json.h"
#include "platform/PaymentKit.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const auto order = plat::json::parse(input.substr(0, split));
  const auto confirmation =
      plat::json::parse(split == std::string::npos ? std::string() : input.substr(split + 1));

  const MoneyMgr::PaypalOrder read = MoneyMgr::paypalOrderOf(order ? *order : Json::Value());
  const auto item = plat::PaymentItem::itemWithName(read.orderId, 1, read.usdMoney, "USD", "sku");
  // The dollars always read as the kit's decimal, unless too large for it.
  const size_t point = read.usdMoney.find('.');
  const size_t whole = (point == std::string::npos ? read.usdMoney.size() : point) - (read.usdMoney[0] == '-' ? 1 : 0);
  FUZZ_CHECK(!read.usdMoney.empty());
  FUZZ_CHECK(!item.price.empty() || whole > 10);
  FUZZ_CHECK(read.usdMoney.find('.') == std::string::npos ||
             read.usdMoney.size() - read.usdMoney.find('.') <= 3);

  const Json::Value c = confirmation ? *confirmation : Json::Value();
  const std::string id = PaypalMgr::paymentIdOf(c);
  const Json::Value* response = plat::json::find(c, "response");
  const Json::Value* given = response ? plat::json::find(*response, "id") : nullptr;
  FUZZ_CHECK(given && given->isString() ? id == given->asString() : id.empty());
  return 0;
}
