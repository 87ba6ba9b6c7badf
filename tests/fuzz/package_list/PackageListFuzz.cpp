// Fuzz target: the coin-package list the server sends ("content" of
// "bank/applePay/loadProductList", any JSON or none), read into packages
// and sorted by price. An array gives one package per element, any other
// value none; two neighbouring packages with prices are in ascending order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/money/DiamondModel.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value list = parsed ? *parsed : Json::Value();
  const std::vector<DiamondModel> sorted = DiamondModel::sortedList(list);
  FUZZ_CHECK(sorted.size() == (list.isArray() ? list.size() : 0u));
  for (size_t i = 1; i < sorted.size(); ++i) {
    const auto a = sorted[i - 1].rmbValue();
    const auto b = sorted[i].rmbValue();
    if (a && b) FUZZ_CHECK(*a <= *b);
  }
  for (const DiamondModel& package : sorted) {
    const auto back = DiamondModel::unarchive(package.archive());
    FUZZ_CHECK(back && back->product_id == package.product_id && back->rmb_money == package.rmb_money);
  }
  return 0;
}
