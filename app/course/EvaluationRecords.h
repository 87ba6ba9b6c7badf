// EvaluationRecords: the readings of the evaluation answers that the
// evaluation list, its rows and the details screen share, apart from any
// view so that they can be tested and fuzzed alone: a rating as star
// states, the row's label line and the details' chips of a "tag" text, and
// the money lines of a lesson record. Every value may be missing or of
// another type than expected; each reading then gives its empty result.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <json/value.h>

namespace evaluation {

inline constexpr int kStarCount = 5;

enum class StarState { Empty, Half, Full };

// A rating given as a number or a numeric text; 0 for anything else.
double starValue(const Json::Value& star);
// Stars tagged 0 to 4: below the whole part full, the one at the whole
// part half when there is a fraction, the rest empty.
std::array<StarState, kStarCount> starStates(double value);

// The row's label line: every non-empty comma-separated part p as "#p "
// in order; empty for a missing, null, empty or non-text value.
std::string tagsLine(const Json::Value& tag);
// The details' chips: every comma-separated part in order, empty ones
// kept; none for a missing, null, empty or non-text value.
std::vector<std::string> tagChips(const Json::Value& tag);

// The money area of a lesson record's details (fen read as floats from
// "total_price" T, "original_price" O and "unpay_price" U).
struct MoneyLines {
  // The first line's amount (O when struck, else T) and whether it is
  // struck through.
  double first = 0;
  bool struck = false;
  // The second line's amount (T) when struck.
  bool hasSecond = false;
  // The unpaid amount shown in brackets (U) when above 0, on the third
  // line when struck, else on the second.
  bool hasUnpaid = false;
  double unpaid = 0;
  double total = 0;
  // 60, 80 or 100.
  double height = 60;
};
MoneyLines moneyLines(const Json::Value& record);

// A number of a record read as a float: a number, or a numeric text; 0
// for anything else.
double numberOf(const Json::Value& record, const char* key);
// A value as text: a text as it is, a number without needless decimals,
// empty for anything else.
std::string textOf(const Json::Value& record, const char* key);

}  // namespace evaluation
