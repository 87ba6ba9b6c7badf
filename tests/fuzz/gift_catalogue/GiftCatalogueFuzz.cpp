// Fuzz target: the gift catalogue and its messages. The whole input is read
// as a catalogue answer (each entry's JSON form reads back to the same
// entry, and the list grows only for code 0), as a present answer (the
// balance it would cache) and as the text of a gift message (its task
// names the sender it was given and the gift's number as decimal text).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/live/GiftMgr.h"
#include "app/live/GiftModel.h"
#include "app/live/LiveCommonChatView.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Json::Value envelope = plat::json::parse(text).value_or(Json::Value());

  GiftMgr::GiftList list;
  const bool read = GiftMgr::readCatalogue(envelope, list);
  FUZZ_CHECK(read || list.empty());
  for (const auto& gift : list) {
    const std::string written = gift->getJsonStr();
    const auto again = GiftModel::initWithDic(plat::json::parse(written).value_or(Json::Value()));
    FUZZ_CHECK(again->getJsonStr() == written);
    FUZZ_CHECK(again->gift_id == gift->gift_id && again->gift_price == gift->gift_price);
  }
  (void)GiftMgr::presentBalance(envelope);

  const Json::Value task = LiveCommonChatView::giftTask(text, "7002");
  FUZZ_CHECK(task["uid"].asString() == "7002");
  const std::string num = task["num"].asString();
  FUZZ_CHECK(!num.empty() && num.find_first_not_of("-0123456789") == std::string::npos);
  return 0;
}
