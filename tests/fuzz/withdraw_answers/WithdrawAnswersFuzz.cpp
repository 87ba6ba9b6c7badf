// Fuzz target: a reply of the withdrawal road (any JSON or none): its
// envelope's code and text as the screens read them, and its "content" as
// the card on file. Only a dictionary is a card; anything else (an array, a
// number, a text, null, no content) is none. A card's description ends
// with the card number's last four characters, or with the whole number
// when it has fewer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/BaseMgr.h"
#include "app/core/BaseModel.h"
#include "app/money/WithdrawCashMgr.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value envelope = parsed ? *parsed : Json::Value();
  // What every screen does with a reply: accepted or its text.
  const bool accepted = BaseMgr::isAccepted(envelope);
  const std::string message = BaseMgr::messageOf(envelope);
  (void)message;
  if (accepted) FUZZ_CHECK(envelope.isObject());

  const Json::Value content = envelope.isObject() && envelope.isMember("content") ? envelope["content"] : Json::Value();
  const auto card = WithdrawCard::fromContent(content);
  FUZZ_CHECK(card.has_value() == content.isObject());
  if (!card) return 0;
  FUZZ_CHECK(card->bank_name == BaseModel::getStringValueInDic(content, "bank_name"));
  FUZZ_CHECK(card->card_no == BaseModel::getStringValueInDic(content, "card_no"));
  FUZZ_CHECK(!card->hasNationCode || card->nation_code == BaseModel::getStringValueInDic(content, "nation_code"));
  // The description ends with the tail of the number (the texts are the
  // keys themselves here: no string table is loaded).
  const std::string description = card->description();
  const std::string& number = card->card_no;
  size_t start = number.size();
  for (size_t seen = 0; start > 0 && seen < 4;) {
    --start;
    if ((static_cast<unsigned char>(number[start]) & 0xC0) != 0x80) ++seen;
  }
  FUZZ_CHECK(description == WithdrawCard::descriptionOf(card->bank_name, number.substr(start)));
  return 0;
}
