// Fuzz target: the text of a live room's group message. The whole input is
// read as the JSON of the envelope, of a member change and of a whiteboard
// status (each record that reads writes a JSON that reads back to itself),
// through the rules of the member count, the whiteboard status and the
// member changes; and, as the first element of a group message, through
// the reader: the first input byte picks the element's kind (even: a text
// element, odd: a custom element), the rest is its text. A text element
// always gives a record, and its sender is never empty.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/live/LiveMsgObj.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

template <typename R>
void roundTrip(const std::string& text) {
  const auto record = R::initWithJsonStr(text);
  if (!record) return;
  const std::string written = record->getJsonStr();
  const auto again = R::initWithJsonStr(written);
  FUZZ_CHECK(again && again->getJsonStr() == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  roundTrip<LiveMsgObj>(text);
  roundTrip<LiveMemberChangeMsgModel>(text);
  roundTrip<LiveWbStatusModel>(text);
  (void)liveMemberCountFromText(text);
  const LiveWbStatusEffect wb = liveWbStatusEffect(text);
  FUZZ_CHECK(!wb.background || !wb.background->empty());
  const LiveMemberChangeEffect change = liveMemberChangeEffect(text, "5001", true);
  FUZZ_CHECK(!change.selfEnteredAsMember || !change.selfEnteredAsSuperStudent);

  if (size == 0) return 0;
  const std::string body = text.substr(1);
  std::shared_ptr<ZELElem> first;
  if (data[0] % 2 == 0) {
    auto elem = std::make_shared<ZELTextElem>();
    elem->text = body;
    first = elem;
  } else {
    auto elem = std::make_shared<ZELCustomElem>();
    elem->data = body;
    first = elem;
  }
  const auto direct = liveMsgFromElem(first.get(), "7002");
  FUZZ_CHECK(direct.has_value() == (data[0] % 2 == 0));
  if (direct) FUZZ_CHECK(direct->sender && !direct->sender->empty());
  ZELMessage message;
  message.addElem(first);
  const auto read = liveMsgFromMessage(message);
  if (read && direct) FUZZ_CHECK(read->type == direct->type && read->text == direct->text);
  return 0;
}
