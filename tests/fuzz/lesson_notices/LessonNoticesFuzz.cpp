// Fuzz target: what the lesson waiting room reads from its peers, fed one
// text: as the invitation's and the answer's reply envelopes, and as the
// JSON texts of the notices "201" to "204" and of a "gid" text. Whatever
// the text holds: a refusal carries no room, an unpaid amount is a whole
// number of yuan within the largest bill, a cancellation names only the
// caller and room it holds, a group id is never empty, and a lesson's
// result (the stop's reply, the "205" notice) comes only from an accepted
// reply and keeps the amounts as the texts they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/viewcontroller/live/AVpair/LessonNotices.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = plat::json::parse(text);
  const Json::Value envelope = parsed ? *parsed : Json::Value();

  const LessonInviteReply reply = readInviteReply(envelope);
  if (!reply.accepted) FUZZ_CHECK(reply.roomId.empty() && reply.unpaidYuan == 0);
  FUZZ_CHECK(reply.unpaidYuan <= 10000000000000LL && reply.unpaidYuan >= -10000000000000LL);

  const Json::Value* content = envelope.isObject() ? plat::json::find(envelope, "content") : nullptr;
  (void)recordIdOfContent(content ? *content : Json::Value());
  (void)recordIdOfNotice(text);

  // A cancellation of the caller and room it names, and of no other.
  if (parsed && parsed->isObject()) {
    const std::string uid = plat::json::textForm((*parsed)["uid"]);
    const std::string room = plat::json::textForm((*parsed)["room_id"]);
    if ((*parsed)["uid"].isNull() || (*parsed)["room_id"].isNull()) {
      FUZZ_CHECK(!isCancelOf(text, "7001", "610001"));
    } else {
      FUZZ_CHECK(isCancelOf(text, uid, room));
      FUZZ_CHECK(!isCancelOf(text, uid + "x", room));
    }
  } else {
    FUZZ_CHECK(!isCancelOf(text, "", ""));
  }

  const auto stopped = readStopReply(envelope);
  if (stopped) {
    const std::string code = plat::json::textForm(envelope["code"]);
    FUZZ_CHECK(code == "0" || code == "603");
  }
  const LessonResult ended = readEndNotice(text);
  if (!parsed || !parsed->isObject()) {
    FUZZ_CHECK(ended.duration == 0 && ended.total_price.empty() && ended.unpay_price.empty());
  } else if ((*parsed)["total_price"].isString()) {
    FUZZ_CHECK(ended.total_price == (*parsed)["total_price"].asString());
  }

  const auto gid = groupIdOfText(text);
  if (gid) FUZZ_CHECK(!gid->empty());
  return 0;
}
