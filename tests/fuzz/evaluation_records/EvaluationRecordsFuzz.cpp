// Fuzz target: one evaluation item of the evaluation list and one lesson
// record's details (any JSON or none): the stars of "star" and
// "evaluate_star" (a number or a numeric text; anything else none), the
// row's label line and the details' chips of "tag" and "evaluate_tag"
// (empty parts skipped in the line, kept as chips), and the money lines of
// the record's amounts. Wrong types read as empty values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/course/EvaluationRecords.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
void checkStars(const Json::Value& star) {
  const double value = evaluation::starValue(star);
  const auto states = evaluation::starStates(value);
  int halves = 0;
  bool emptySeen = false;
  for (auto s : states) {
    // Full stars come first, at most one half, then empty ones.
    if (s == evaluation::StarState::Full) FUZZ_CHECK(!emptySeen && halves == 0);
    if (s == evaluation::StarState::Half) ++halves;
    if (s != evaluation::StarState::Full) emptySeen = true;
  }
  FUZZ_CHECK(halves <= 1);
  if (!star.isNumeric() && !star.isString()) FUZZ_CHECK(value == 0);
}

void checkTags(const Json::Value& tag) {
  const std::string line = evaluation::tagsLine(tag);
  const auto chips = evaluation::tagChips(tag);
  if (!tag.isString() || tag.asString().empty()) {
    FUZZ_CHECK(line.empty() && chips.empty());
    return;
  }
  size_t shown = 0;
  std::string joined;
  for (size_t i = 0; i < chips.size(); ++i) {
    if (!chips[i].empty()) ++shown;
    joined += (i ? "," : "") + chips[i];
  }
  // The chips are the text's parts, empty ones kept.
  FUZZ_CHECK(joined == tag.asString());
  size_t marks = 0;
  for (char c : line) marks += c == '#';
  FUZZ_CHECK(marks >= shown);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value dic = parsed ? *parsed : Json::Value();
  const Json::Value* star = dic.isObject() ? plat::json::find(dic, "star") : nullptr;
  checkStars(star ? *star : Json::Value());
  const Json::Value* evaluateStar = dic.isObject() ? plat::json::find(dic, "evaluate_star") : nullptr;
  checkStars(evaluateStar ? *evaluateStar : Json::Value());
  const Json::Value* tag = dic.isObject() ? plat::json::find(dic, "tag") : nullptr;
  checkTags(tag ? *tag : Json::Value());
  const Json::Value* evaluateTag = dic.isObject() ? plat::json::find(dic, "evaluate_tag") : nullptr;
  checkTags(evaluateTag ? *evaluateTag : Json::Value());

  const evaluation::MoneyLines lines = evaluation::moneyLines(dic);
  FUZZ_CHECK(lines.height == 60 || lines.height == 80 || lines.height == 100);
  FUZZ_CHECK(lines.struck == lines.hasSecond);
  if (!dic.isObject()) FUZZ_CHECK(!lines.struck && !lines.hasUnpaid && lines.first == 0);
  (void)evaluation::textOf(dic, "create_time");
  (void)evaluation::textOf(dic, "single_record_id");
  return 0;
}
