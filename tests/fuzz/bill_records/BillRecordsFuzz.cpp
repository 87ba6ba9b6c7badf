// Fuzz target: one bill dictionary of the server's bill list (any JSON or
// none) read into a bill record and into a sub-list entry. Its
// "order_desc" text and the "course_content" text inside it are JSON of
// their own; wrong types read as empty values. The notice flag follows
// the bill's own notice id; a live, playback, tip or replay bill whose
// description holds no course object ends with an empty picture and title.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/BaseModel.h"
#include "app/money/BillCell.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value dic = parsed ? *parsed : Json::Value();
  const BillCell bill = BillCell::initWithDic(dic);
  FUZZ_CHECK(bill.detailType == BillCell::kDetailBill);
  FUZZ_CHECK(bill.rightNowPay == !BaseModel::getStringValueInDic(dic, "repay_message_id").empty());

  const auto description = plat::json::parse(BaseModel::getStringValueInDic(dic, "order_desc"));
  if (description && description->isObject()) {
    const int32_t kind = bill.order_src;
    if (kind == BillCell::kKindLive || kind == BillCell::kKindPlayback || kind == BillCell::kKindPlaybackTip ||
        kind == BillCell::kKindReplay) {
      const auto course = plat::json::parse(BaseModel::getStringValueInDic(*description, "course_content"));
      if (!course || !course->isObject()) FUZZ_CHECK(bill.avatar.empty() && bill.title.empty());
    }
  }

  const BillCell entry = BillCell::initWithDetailData(dic);
  FUZZ_CHECK(entry.detailType == BillCell::kDetailEntry && !entry.rightNowPay);
  FUZZ_CHECK(entry.order_desc == BaseModel::getStringValueInDic(dic, "order_desc"));
  return 0;
}
