// Fuzz target: what the live-class manager and the room chat panel read
// from the server and the group. The whole input is read as JSON: as a
// course list answer (one course per element of a "content" list, none
// otherwise), as the video-key file (every key listed once, largest value
// first), as one course, as a system notice (its JSON reads back to
// itself; a kind that drops it gives none) and as a gift's text (its task
// always names the sender).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveSystemMsgModel.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Json::Value value = plat::json::parse(text).value_or(Json::Value());

  const LiveMgr::Courses courses = LiveMgr::coursesFromEnvelope(value);
  const Json::Value* content = value.isObject() ? plat::json::find(value, "content") : nullptr;
  const size_t expected = content && content->isArray() ? content->size() : 0;
  FUZZ_CHECK(courses.size() == expected);
  for (const auto& course : courses) FUZZ_CHECK(course != nullptr);

  const std::vector<std::string> keys = LiveMgr::videoListOf(value);
  FUZZ_CHECK(keys.size() == (value.isObject() ? value.size() : 0));
  FUZZ_CHECK(std::set<std::string>(keys.begin(), keys.end()).size() == keys.size());
  for (size_t i = 1; i < keys.size(); ++i) {
    FUZZ_CHECK(plat::json::integerValue(value[keys[i - 1]]) >= plat::json::integerValue(value[keys[i]]));
  }

  const auto course = LiveModel::formatWithDic(value);
  FUZZ_CHECK(course != nullptr);

  if (const auto read = LiveSystemMsgModel::initWithJsonStr(text)) {
    const std::string written = read->getJsonStr();
    const auto again = LiveSystemMsgModel::initWithJsonStr(written);
    FUZZ_CHECK(again && again->getJsonStr() == written);
  }
  if (const auto notice = LiveCommonChatView::readNotice(text)) {
    FUZZ_CHECK(notice->msgTextType != kLiveSysTextNone);
    (void)LiveCommonChatView::noticeShowsTo(*notice, "5001");
  }
  const Json::Value task = LiveCommonChatView::giftTask(text, "7002");
  FUZZ_CHECK(task["uid"].asString() == "7002");
  FUZZ_CHECK(task["gid"].isString() && task["num"].isString());
  return 0;
}
