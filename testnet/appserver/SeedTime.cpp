#include "testnet/appserver/SeedTime.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>


namespace testnet::seedtime {

namespace {

// The members that hold a time in the local content's files.
const std::set<std::string> kTimeKeys = {"create_time", "course_time",        "expire_time",
                                         "register_time", "join_time",      "quit_time",
                                         "latest_report_time", "attention_time", "time"};
// Below this a time is in seconds, below the second one it is no date.
constexpr int64_t kMillisFrom = 100000000000;
constexpr int64_t kDateFrom = 100000000;

// A whole number of a JSON number or a text of decimal digits.
std::optional<int64_t> wholeNumber(const Json::Value& value) {
  if (value.isIntegral()) return value.asInt64();
  if (!value.isString()) return std::nullopt;
  const std::string text = value.asString();
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Every time member of the tree, at any depth, replaced by `map` of it
// (a decimal text stays a text).
void mapTimes(Json::Value& value, const std::function<int64_t(int64_t)>& map) {
  if (value.isArray()) {
    for (Json::Value& item : value) mapTimes(item, map);
    return;
  }
  if (!value.isObject()) return;
  for (const std::string& key : value.getMemberNames()) {
    Json::Value& member = value[key];
    if (kTimeKeys.count(key)) {
      if (const auto time = wholeNumber(member)) {
        const int64_t moved = map(*time);
        member = member.isString() ? Json::Value(std::to_string(moved)) : Json::Value(Json::Int64(moved));
        continue;
      }
    }
    mapTimes(member, map);
  }
}

}  // namespace

int64_t startMillis() {
  static std::once_flag once;
  static int64_t start = 0;
  // The wall clock, not a test's manual one: every test of a process sees
  // the content moved alike, whatever clock another test set first.
  std::call_once(once, [] {
    start = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  });
  return start;
}

int64_t shiftMillis(int64_t seededAtMs) { return shiftMillis(seededAtMs, startMillis()); }

int64_t shiftMillis(int64_t seededAtMs, int64_t startMs) {
  return floorDiv(startMs - seededAtMs, kDayMillis) * kDayMillis;
}

int64_t shifted(int64_t time, int64_t shiftMs) {
  if (time >= kMillisFrom) return time + shiftMs;
  if (time >= kDateFrom) return time + shiftMs / 1000;
  return time;
}

void shiftTimes(Json::Value& value, int64_t shiftMs) {
  if (shiftMs == 0) return;
  mapTimes(value, [shiftMs](int64_t time) { return shifted(time, shiftMs); });
}

void reduceToTimesOfDay(Json::Value& value) {
  mapTimes(value, [](int64_t time) {
    if (time >= kMillisFrom) return time % kDayMillis;
    if (time >= kDateFrom) return time % (kDayMillis / 1000);
    return time;
  });
}

bool shiftDocument(Json::Value& document, std::string* error, int64_t* shiftMs) {
  if (shiftMs) *shiftMs = 0;
  if (!document.isObject() || !document.isMember(kSeededAtKey)) return true;
  const auto at = wholeNumber(document[kSeededAtKey]);
  if (!at || *at < kMillisFrom) {
    if (error) *error = std::string("\"") + kSeededAtKey + "\" is no time in milliseconds";
    return false;
  }
  document.removeMember(kSeededAtKey);
  const int64_t shift = shiftMillis(*at);
  shiftTimes(document, shift);
  if (shiftMs) *shiftMs = shift;
  return true;
}

}  // namespace testnet::seedtime
