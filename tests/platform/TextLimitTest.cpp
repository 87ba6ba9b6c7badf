#include "platform/TextLimit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

TEST(TextLimitTest, CutsAtTheLimitOrAroundAWholeComposedCharacter) {
  const std::string emoji = "\xF0\x9F\x98\x80";         // a surrogate pair
  const std::string accented = "e\xCC\x81";             // e and a combining acute
  const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";  // two regional indicators
  const struct {
    std::string text;
    size_t limit;
    std::string kept;
  } cases[] = {
      {"abcdef", 4, "abcd"},
      {"abcd", 4, "abcd"},
      {"", 3, ""},
      {"abc" + emoji, 4, "abc" + emoji},          // the pair covers units 3 and 4: kept whole
      {"abcd" + emoji, 4, "abcd"},                // starts at the limit: dropped
      {"abc" + accented + "x", 4, "abc" + accented},  // the mark belongs to the e
      {"ab" + flag + "c", 3, "ab" + flag},        // a flag is one character of four units
      {"\xE8\xAF\x9D\xE8\xAF\x9D\xE8\xAF\x9D", 2, "\xE8\xAF\x9D\xE8\xAF\x9D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::text::cutToComposedLength(c.text, c.limit), c.kept) << c.text << " / " << c.limit;
  }
}

}  // namespace
