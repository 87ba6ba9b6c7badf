// Fuzz target: a page of the online member list and a reward's answer, as
// the application server sends them. The whole input is read as JSON.
// As a page's "content" (or the whole value): the cursor is the text of the
// last timed entry's "create_time", the rows are the entries but the
// teacher's, in order, and every id the cache lacks is asked for; with every
// profile cached, the screen takes the page in at once (no request) and
// grows by exactly those rows. As a reward's answer: exactly one of the two
// callbacks runs, and the cached balance changes only to a "balance" of an
// object "content".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/account/UserMgr.h"
#include "app/core/BaseModel.h"
#include "app/live/LiveGroupMembersViewController.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/money/MoneyMgr.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr int64_t kTeacher = 200001;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Json::Value value = plat::json::parse(text).value_or(Json::Value());
  const Json::Value page = value.isObject() && value.isMember("content") ? value["content"] : value;

  // The reader, with nothing cached and with everything cached.
  const auto none = LiveGroupMembersViewController::readPage(page, kTeacher, [](const std::string&) { return false; });
  const auto all = LiveGroupMembersViewController::readPage(page, kTeacher, [](const std::string&) { return true; });
  FUZZ_CHECK(all.missing.empty());
  FUZZ_CHECK(none.rows == all.rows && none.cursor == all.cursor);
  size_t objects = 0;
  std::optional<std::string> cursor;
  if (page.isArray()) {
    for (const Json::Value& entry : page) {
      if (!entry.isObject()) continue;
      ++objects;
      if (const Json::Value* time = plat::json::find(entry, "create_time")) cursor = plat::json::textForm(*time);
    }
  }
  FUZZ_CHECK(all.rows.size() <= objects);
  FUZZ_CHECK(all.cursor == cursor);
  for (const std::string& uid : all.rows) FUZZ_CHECK(plat::text::longLongValue(uid) != kTeacher);

  // Through the screen with every profile of the page cached.
  auto makeScreen = [] {
    auto course = std::make_shared<LiveModel>();
    course->teacher_uid = kTeacher;
    return LiveGroupMembersViewController::initWithLiveModel(course, 0);
  };
  static auto* screen = new std::shared_ptr<LiveGroupMembersViewController>(makeScreen());
  UserMgr& users = UserMgr::sharedInstance();
  users.resetForTesting();
  bool cachedAll = true;
  if (page.isArray()) {
    for (const Json::Value& entry : page) {
      if (!entry.isObject()) continue;
      Json::Value dic(Json::objectValue);
      dic["uid"] = BaseModel::getStringValueInDic(entry, "uid");
      users.addUserWithDic(dic);
      cachedAll = cachedAll && users.getUserInfoById(dic["uid"].asString()) != nullptr;
    }
  }
  if (cachedAll) {
    const size_t before = (*screen)->datalist().size();
    const std::string cursorBefore = (*screen)->lastCreateTime();
    (*screen)->checkAndLoadMore(page);
    FUZZ_CHECK((*screen)->datalist().size() == before + all.rows.size());
    FUZZ_CHECK((*screen)->lastCreateTime() == (cursor ? *cursor : cursorBefore));
    if ((*screen)->datalist().size() > 10000) *screen = makeScreen();
  }

  // As a reward's answer.
  MoneyMgr& money = MoneyMgr::sharedInstance();
  money.setAvailable_money(-7);
  int calls = 0;
  LiveMgr::takeRewardAnswer(
      value, [&](const Json::Value&) { ++calls; }, [&](const std::string&) { ++calls; });
  FUZZ_CHECK(calls == 1);
  const Json::Value* content = value.isObject() ? plat::json::find(value, "content") : nullptr;
  const Json::Value* balance = content && content->isObject() ? plat::json::find(*content, "balance") : nullptr;
  if (balance) {
    FUZZ_CHECK(money.available_money() == plat::json::doubleValue(*balance));
  } else {
    FUZZ_CHECK(money.available_money() == -7);
  }
  return 0;
}
