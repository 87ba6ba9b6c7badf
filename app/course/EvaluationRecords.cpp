/*
 * Turns loosely typed JSON values into plain numbers, texts, star states and money lines without
 * touching any view. Numeric readings go through numberValue, which maps whatever it cannot read
 * to 0, so starStates and moneyLines work on finite numbers when fed from a record.
 */
#include "app/course/EvaluationRecords.h"

#include <cmath>

#include "platform/Json.h"
#include "platform/Text.h"

namespace evaluation {

namespace {
double numberValue(const Json::Value& v) {
  // Booleans are kept out of the numeric branch, so true reads as 0 and not as 1.
  if (v.isNumeric() && !v.isBool()) {
    const double d = v.asDouble();
    return std::isfinite(d) ? d : 0;
  }
  if (v.isString()) {
    const double d = plat::text::doubleValue(v.asString());
    return std::isfinite(d) ? d : 0;
  }
  return 0;
}

// Gives one part more than there are commas: "a,,b" becomes "a", "" and "b", and "a," ends with an
// empty part.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t comma = text.find(',', from);
    if (comma == std::string::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
}
}  // namespace

double starValue(const Json::Value& star) { return numberValue(star); }

std::array<StarState, kStarCount> starStates(double value) {
  std::array<StarState, kStarCount> states{};
  states.fill(StarState::Empty);
  if (!std::isfinite(value)) return states;
  // For 3.5 the whole part is 3: stars 0 to 2 become full and star 3 half. A value of 5 or more
  // fills all five.
  const double whole = std::floor(value);
  for (int i = 0; i < kStarCount; ++i) {
    if (i < whole) states[static_cast<size_t>(i)] = StarState::Full;
  }
  // The range test keeps the index valid: -0.5 has the whole part -1 and 5.5 has 5, and neither
  // gets a half star.
  if (value - whole != 0 && whole >= 0 && whole < kStarCount) states[static_cast<size_t>(whole)] = StarState::Half;
  return states;
}

std::string tagsLine(const Json::Value& tag) {
  if (!tag.isString() || tag.asString().empty()) return "";
  std::string line;
  for (const std::string& part : splitAtCommas(tag.asString())) {
    if (!part.empty()) line += "#" + part + " ";
  }
  return line;
}

std::vector<std::string> tagChips(const Json::Value& tag) {
  if (!tag.isString() || tag.asString().empty()) return {};
  return splitAtCommas(tag.asString());
}

double numberOf(const Json::Value& record, const char* key) {
  if (!record.isObject()) return 0;
  const Json::Value* v = plat::json::find(record, key);
  return v ? numberValue(*v) : 0;
}

std::string textOf(const Json::Value& record, const char* key) {
  if (!record.isObject()) return "";
  const Json::Value* v = plat::json::find(record, key);
  if (!v) return "";
  if (v->isString()) return v->asString();
  if (v->isNumeric() && !v->isBool()) return plat::json::textForm(*v);
  return "";
}

MoneyLines moneyLines(const Json::Value& record) {
  MoneyLines lines;
  const double t = numberOf(record, "total_price");
  const double o = numberOf(record, "original_price");
  const double u = numberOf(record, "unpay_price");
  lines.total = t;
  lines.first = t;
  lines.height = 60;
  // The original price counts only when it exceeds paid and unpaid together. Total 5000, unpaid
  // 3000 and original 8000 give no strike and height 80; with original 10000 the strike appears
  // and the height is 100.
  if (o > 0 && o > t + u) {
    lines.first = o;
    lines.struck = true;
    lines.hasSecond = true;
    lines.height = 80;
  }
  if (u > 0) {
    lines.hasUnpaid = true;
    lines.unpaid = u;
    lines.height = lines.struck ? 100 : 80;
  }
  return lines;
}

}  // namespace evaluation
