// Tests of plat::TimeZone: zone files of the system database and a
// hand-made one, rule strings past the last transition, wall times that
// clocks skip or repeat, and the device's zone.
#include "platform/CalendarTimeZone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Calendar.h"

namespace {

using plat::Calendar;
using plat::TimeZone;

// An unknown zone is reported as a failure without stopping the test. GMT stands in for it, so the
// caller always holds a usable value and its later checks still run.
TimeZone expectedZone(const char* name) {
  std::optional<TimeZone> z = TimeZone::named(name);
  EXPECT_TRUE(z.has_value()) << name;
  return z.value_or(TimeZone::gmt());
}

plat::WallTime at(int64_t unixSeconds) { return Calendar::fromUnix(unixSeconds); }

struct OffsetCase {
  const char* zone;
  int64_t unixSeconds;
  int offset;
  bool dst;
  const char* abbreviation;
};

class ZoneOffsetTest : public testing::TestWithParam<OffsetCase> {};

TEST_P(ZoneOffsetTest, OffsetAtInstant) {
  const TimeZone z = expectedZone(GetParam().zone);
  const plat::WallTime t = at(GetParam().unixSeconds);
  EXPECT_EQ(z.secondsFromGmt(t), GetParam().offset);
  EXPECT_EQ(z.isDaylightSavingTime(t), GetParam().dst);
  EXPECT_EQ(z.abbreviation(t), GetParam().abbreviation);
}

// Offsets are seconds east of GMT, so -18000 is five hours west. Sydney has its daylight time
// (39600, eleven hours) in January and not in July, which a rule read with northern summers in
// mind would get wrong. The zone named UTC is expected to abbreviate itself as "GMT".
INSTANTIATE_TEST_SUITE_P(
    SystemDatabase, ZoneOffsetTest,
    testing::Values(
        OffsetCase{"Asia/Shanghai", 1489017907, 28800, false, "CST"},
        OffsetCase{"Asia/Shanghai", 4118126400, 28800, false, "CST"},
        OffsetCase{"America/New_York", 1483228800, -18000, false, "EST"},  // 2017-01-01
        OffsetCase{"America/New_York", 1498867200, -14400, true, "EDT"},   // 2017-07-01
        // The change of 12 March 2017 at 07:00 UTC, one second either side.
        OffsetCase{"America/New_York", 1489301999, -18000, false, "EST"},
        OffsetCase{"America/New_York", 1489302000, -14400, true, "EDT"},
        // Past the listed transitions, the zone's rule still holds.
        OffsetCase{"America/New_York", 4118126400, -14400, true, "EDT"},   // 2100-07-01
        OffsetCase{"America/New_York", 4102444800, -18000, false, "EST"},  // 2100-01-01
        OffsetCase{"Australia/Sydney", 4102444800, 39600, true, "AEDT"},
        OffsetCase{"Australia/Sydney", 4118126400, 36000, false, "AEST"},
        OffsetCase{"UTC", 1489017907, 0, false, "GMT"}, OffsetCase{"GMT", 0, 0, false, "GMT"}));

// "Asia/../Asia/Shanghai" would lead to an existing zone file if it were opened, so it has to be
// refused for its spelling and not for a missing file.
TEST(ZoneNameTest, UnknownOrUnsafeNamesAreNotZones) {
  for (const char* name : {"", "Nowhere/City", "../etc/passwd", "Asia/../Asia/Shanghai",
                           "/etc/localtime", "Asia//Shanghai", "Asia/Shanghai/", "a b",
                           "Asia\\Shanghai"}) {
    EXPECT_FALSE(TimeZone::named(name).has_value()) << name;
  }
  EXPECT_EQ(expectedZone("Asia/Shanghai").name(), "Asia/Shanghai");
  EXPECT_EQ(expectedZone("Asia/Shanghai"), expectedZone("Asia/Shanghai"));
  EXPECT_FALSE(expectedZone("Asia/Shanghai") == expectedZone("Asia/Tokyo"));
}

// The sign covers hours and minutes together: -19800 is -(5 * 3600 + 30 * 60) and reads
// "GMT-0530". Rounding the hours down to -6 would spoil the name. A zero offset has no digits at
// all.
TEST(ZoneNameTest, FixedOffsets) {
  EXPECT_EQ(TimeZone::fixed(28800).name(), "GMT+0800");
  EXPECT_EQ(TimeZone::fixed(-19800).name(), "GMT-0530");
  EXPECT_EQ(TimeZone::fixed(0).name(), "GMT");
  EXPECT_EQ(TimeZone::fixed(-19800).secondsFromGmt(at(0)), -19800);
  EXPECT_EQ(TimeZone::fixed(28800).abbreviation(at(0)), "GMT+0800");
}

struct LocalCase {
  const char* name;
  int64_t local;  // wall-clock seconds as if the zone were GMT
  int offset;
  bool skipped;
};

class ResolveLocalTest : public testing::TestWithParam<LocalCase> {};

// Clocks change at 1489302000 UTC, which is wall time 1489284000 at -18000 and 1489287600 at
// -14400; wall times from the first up to the second are skipped. For one of them the offset
// before the change is expected: 1489285800 + 18000 = 1489303800, which New York clocks show as
// 03:30. The repeated 01:30 fits both offsets, and -14400 gives the earlier instant.
TEST_P(ResolveLocalTest, NewYork) {
  const TimeZone::LocalResolution r = expectedZone("America/New_York").resolveLocal(GetParam().local);
  EXPECT_EQ(r.offset, GetParam().offset);
  EXPECT_EQ(r.skipped, GetParam().skipped);
}

// Wall times of 2017 in New York: 12 March 02:00-03:00 does not exist,
// 5 November 01:00-02:00 comes twice.
INSTANTIATE_TEST_SUITE_P(
    Wall, ResolveLocalTest,
    testing::Values(LocalCase{"winter", 1483228800, -18000, false},
                    LocalCase{"beforeGap", 1489283999, -18000, false},    // 01:59:59
                    LocalCase{"inGap", 1489285800, -18000, true},         // 02:30
                    LocalCase{"afterGap", 1489287600, -14400, false},     // 03:00
                    LocalCase{"repeatedTakesEarlier", 1509845400, -14400, false},  // 01:30
                    LocalCase{"afterRepeat", 1509850800, -18000, false}),  // 03:00
    [](const auto& info) { return std::string(info.param.name); });

// ---- A zone file made by hand ----

void put32(std::string& out, uint32_t v) {
  // Zone files hold numbers with the highest byte first: 1000000000 becomes 3B 9A CA 00. The shift
  // must be signed, since the loop ends when it reaches -8.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void put64(std::string& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v >> 32));
  put32(out, static_cast<uint32_t>(v));
}

// Version 2: one transition at 1000000000 from "AAA" (+1 h) to "BBB" (+2 h,
// daylight), then the rule "AAA-1BBB,M3.5.0,M10.5.0/3" (daylight from the
// last Sunday of March, 02:00, to the last Sunday of October, 03:00).
std::string handMadeZone() {
  // Writes 44 bytes: five of mark and version, 15 of padding and six counts of four bytes. The
  // order of the counts is fixed, and they must agree with what the types lambda and the callers
  // append.
  const auto header = [](std::string& out) {
    out += "TZif2";
    out.append(15, '\0');
    put32(out, 0);  // isut
    put32(out, 0);  // isstd
    put32(out, 0);  // leap
    put32(out, 1);  // transitions
    put32(out, 2);  // types
    put32(out, 8);  // abbreviation bytes
  };
  // Writes 21 bytes: one type index, two records of six bytes (offset, daylight flag, start of the
  // abbreviation) and eight bytes of text. The last record's 4 is where "BBB" starts in that text.
  const auto types = [](std::string& out) {
    out.push_back('\1');  // the transition's type
    put32(out, 3600);
    out.push_back('\0');
    out.push_back('\0');
    put32(out, 7200);
    out.push_back('\1');
    out.push_back('\4');
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // "AAA".
    out += std::string("AAA\0BBB\0", 8);
  };
  std::string z;
  header(z);
  // The first block has 32-bit times and takes 44 + 4 + 21 = 69 bytes; the second repeats it with
  // 64-bit times.
  put32(z, 1000000000);
  types(z);
  header(z);
  put64(z, 1000000000);
  types(z);
  // In such a rule the sign counts westward, so "AAA-1" is one hour east of GMT. The line breaks
  // on both sides are part of the format.
  z += "\nAAA-1BBB,M3.5.0,M10.5.0/3\n";
  return z;
}

// The database directory is shared by the whole process, so it is saved first and put back before
// the folder is deleted; later tests then find the system zones again.
class HandMadeZoneTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = TimeZone::databaseDirectory();
    // One folder per process: CTest runs the tests of this fixture side by side.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("tavolen-zones-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Test");
    write("Test/Zone", handMadeZone());
    // 70 bytes hold the whole first block and a single byte of the second header.
    write("Test/Cut", handMadeZone().substr(0, 70));
    write("Test/Garbage", "not a zone file at all, not at all");
    TimeZone::setDatabaseDirectory(dir_.string());
  }
  void TearDown() override {
    TimeZone::setDatabaseDirectory(saved_);
    std::filesystem::remove_all(dir_);
  }
  void write(const char* name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a test reads it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  std::string saved_;
  std::filesystem::path dir_;
};

TEST_F(HandMadeZoneTest, ReadsTransitionsTypesAndRule) {
  const TimeZone z = expectedZone("Test/Zone");
  EXPECT_EQ(z.secondsFromGmt(at(999999999)), 3600);
  EXPECT_EQ(z.abbreviation(at(999999999)), "AAA");
  EXPECT_EQ(z.secondsFromGmt(at(1000000000)), 7200);
  EXPECT_EQ(z.abbreviation(at(1000000000)), "BBB");
  EXPECT_TRUE(z.isDaylightSavingTime(at(1000000000)));
  // 2030: the rule's changes at 01:00 UTC on 31 March and 27 October.
  EXPECT_EQ(z.secondsFromGmt(at(1901149199)), 3600);
  EXPECT_EQ(z.secondsFromGmt(at(1901149200)), 7200);
  // Both changes fall at 01:00 UTC because each is given in the time it ends: 02:00 less one hour
  // in March, 03:00 less two hours in October.
  EXPECT_EQ(z.secondsFromGmt(at(1919293199)), 7200);
  EXPECT_EQ(z.secondsFromGmt(at(1919293200)), 3600);
  EXPECT_EQ(z.abbreviation(at(1922313600)), "AAA");
}

TEST_F(HandMadeZoneTest, BrokenFilesAreNotZones) {
  EXPECT_FALSE(TimeZone::named("Test/Cut").has_value());
  EXPECT_FALSE(TimeZone::named("Test/Garbage").has_value());
  EXPECT_FALSE(TimeZone::named("Asia/Shanghai").has_value());  // not in this directory
}

// ---- The device's zone ----

TEST(DefaultZoneTest, SetByTheDeviceElseTheHost) {
  TimeZone::setDefaultTimeZone(expectedZone("Asia/Tokyo"));
  EXPECT_EQ(TimeZone::defaultTimeZone().name(), "Asia/Tokyo");
  EXPECT_EQ(Calendar::current().timeZone().name(), "Asia/Tokyo");
  // An empty optional takes the device's choice away, which also keeps Tokyo from reaching later
  // tests.
  TimeZone::setDefaultTimeZone(std::nullopt);
  EXPECT_EQ(TimeZone::defaultTimeZone(), TimeZone::systemTimeZone());
}

TEST(DefaultZoneTest, HostZoneFromTheEnvironment) {
  const char* old = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer from getenv. The optional keeps
  // an unset TZ apart from an empty one, so the end of the test can restore either.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("TZ", "Asia/Shanghai", 1);
  EXPECT_EQ(TimeZone::systemTimeZone().name(), "Asia/Shanghai");
  setenv("TZ", ":America/New_York", 1);
  EXPECT_EQ(TimeZone::systemTimeZone().name(), "America/New_York");
  setenv("TZ", "XYZ-8", 1);
  // TZ is a rule here and not a zone name: "XYZ-8" means eight hours east, 8 * 3600 = 28800.
  EXPECT_EQ(TimeZone::systemTimeZone().secondsFromGmt(at(0)), 28800);
  EXPECT_EQ(TimeZone::systemTimeZone().abbreviation(at(0)), "XYZ");
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

}  // namespace
