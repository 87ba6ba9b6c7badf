// Clocks, pseudo-random numbers, number parsing and byte order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "platform/Clock.h"

namespace xpbase_test {

// One text and what the parser must make of it. `value` is the content of the out word after the
// call and is checked for failing texts too, so it pins down what a caller finds there when the
// answer is false.
struct StrToULCase {
  const char* text;
  bool ok;
  uint32_t value;
};

class XPStrToULTest : public ::testing::TestWithParam<StrToULCase> {};

TEST_P(XPStrToULTest, ParsesTheWholeTextOrFails) {
  const StrToULCase& c = GetParam();
  // None of the cases expects this pattern, so a case that expects 0 also proves that the word was
  // written, even for an empty or null text.
  uint32_t value = 0xDEADBEEF;
  EXPECT_EQ(xp_strtoul(c.text, &value), c.ok) << (c.text ? c.text : "(null)");
  EXPECT_EQ(value, c.value) << (c.text ? c.text : "(null)");
}

// Overflow is found only after the word has wrapped at 32 bits. The ten digits 4294967296 leave 0.
// In 42949672950 the first ten digits give 4294967295, and the last step makes 42949672950 modulo
// 2^32, which is 4294967286.
INSTANTIATE_TEST_SUITE_P(
    Cases, XPStrToULTest,
    ::testing::Values(StrToULCase{" +0x1F ", true, 31}, StrToULCase{"0X1f", true, 31},
                      StrToULCase{"42", true, 42}, StrToULCase{"\t 42 \r\n", true, 42},
                      StrToULCase{"4294967295", true, 4294967295u},
                      StrToULCase{"0xFFFFFFFF", true, 0xFFFFFFFFu},
                      // The value is written as it grows, also when the text fails.
                      StrToULCase{"12a", false, 12}, StrToULCase{"12 3", false, 12},
                      StrToULCase{"4294967296", false, 0},
                      StrToULCase{"42949672950", false, 4294967286u},
                      StrToULCase{"0x100000000", false, 0}, StrToULCase{"   ", true, 0},
                      StrToULCase{" + ", true, 0}, StrToULCase{"+", true, 0},
                      StrToULCase{"", false, 0}, StrToULCase{nullptr, false, 0},
                      StrToULCase{"abc", false, 0}, StrToULCase{"++1", false, 0},
                      StrToULCase{"+ 1", false, 0}, StrToULCase{"-1", false, 0},
                      StrToULCase{"0x", false, 0}, StrToULCase{"0xG", false, 0}));

TEST(XPStrToULNullOutTest, ANullOutWordFails) { EXPECT_FALSE(xp_strtoul("1", nullptr)); }

// The generator's state is hidden; four answers pin it down among the 2^17
// states that could have given the first one, and only a generator that
// follows state * 214013 + 2531011 leaves a candidate that gives the rest.
TEST(XPRandTest, FollowsTheLinearCongruentialStep) {
  int answers[5];
  for (int& a : answers) {
    a = xp_rand();
    ASSERT_GE(a, 0);
    ASSERT_LE(a, 32767);
  }
  int matching = 0;
  for (uint32_t high = 0; high < 2; ++high) {
    for (uint32_t low = 0; low < 65536; ++low) {
      // An answer shows bits 16 to 30 of the state, so the top bit and the low 16 bits are tried
      // in full. The multiplier is odd and carries only move upwards, so the top bit never reaches
      // the bits compared below. Matches therefore come in pairs, which is why the test asks for
      // at least one and not exactly one.
      uint32_t state = (high << 31) | (static_cast<uint32_t>(answers[0]) << 16) | low;
      bool all = true;
      for (int i = 1; i < 5 && all; ++i) {
        state = state * 214013u + 2531011u;
        all = static_cast<int>((state >> 16) & 0x7fff) == answers[i];
      }
      if (all) ++matching;
    }
  }
  EXPECT_GE(matching, 1);
}

// The caller owns the buffer and gives it back with free(). The length leaves out the terminating
// zero: the largest 64-bit number has 20 digits and answers 20.
TEST(XPU64ToStrTest, PrintsIntoAFreshBuffer) {
  char* text = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(xp_u64tostr(18446744073709551615ull, &text, &length));
  EXPECT_STREQ(text, "18446744073709551615");
  EXPECT_EQ(length, 20u);
  free(text);
  ASSERT_TRUE(xp_u64tostr(0, &text, &length));
  EXPECT_STREQ(text, "0");
  EXPECT_EQ(length, 1u);
  free(text);
  EXPECT_FALSE(xp_u64tostr(1, nullptr, &length));
  EXPECT_FALSE(xp_u64tostr(1, &text, nullptr));
}

// The results are compared as bytes in memory, not as numbers, so the test holds whatever the byte
// order of the host.
TEST(XPByteOrderTest, SwapsToNetworkOrder) {
  const uint16_t s = xp_htons(0x0102);
  const uint32_t l = xp_htonl(0x01020304);
  const uint64_t ll = xp_htonll(0x0102030405060708ull);
  const uint8_t s8[] = {1, 2}, l8[] = {1, 2, 3, 4}, ll8[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(memcmp(&s, s8, 2), 0);
  EXPECT_EQ(memcmp(&l, l8, 4), 0);
  EXPECT_EQ(memcmp(&ll, ll8, 8), 0);
  EXPECT_EQ(xp_ntohs(s), 0x0102);
  EXPECT_EQ(xp_ntohl(l), 0x01020304u);
  EXPECT_EQ(xp_ntohll(ll), 0x0102030405060708ull);
}

TEST(XPClockTest, TicksAndTimeFollowTheInstalledClock) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  const uint64_t start = xp_gettickcount();
  EXPECT_EQ(start, 3600000u);  // a manual clock starts one hour in
  EXPECT_EQ(xp_time(), 1767225600);
  clock->advance(plat::millis(1500));
  EXPECT_EQ(xp_gettickcount(), start + 1500);
  timeval tv{};
  xp_gettimeval(&tv);
  // The timeval counts from the same zero as the tick count, not from that of xp_time: 3600000 +
  // 1500 ms is 3601 s and 500000 us. xp_time drops the half second and moves by one.
  EXPECT_EQ(tv.tv_sec, 3601);
  EXPECT_EQ(tv.tv_usec, 500000);
  EXPECT_EQ(xp_time(), 1767225601);
}

}  // namespace xpbase_test
