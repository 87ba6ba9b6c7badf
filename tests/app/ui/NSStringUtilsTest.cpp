#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>

#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringParseCategory.h"
#include "app/ui/NSStringUtils.h"
#include "platform/AppPaths.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace {

// 2026-06-15 12:00:00 in Shanghai.
constexpr int64_t kNow = 1781496000;

class FixedClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::named("Asia/Shanghai"));
    clock_ = std::make_shared<plat::ManualClock>(plat::WallTime(std::chrono::seconds(kNow)));
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    plat::UserDefaults::resetForTesting();
  }
  void TearDown() override {
    scoped_.reset();
    plat::TimeZone::setDefaultTimeZone(std::nullopt);
    plat::UserDefaults::resetForTesting();
  }
  plat::ScopedTestHome home_;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
};

struct Md5Case {
  const char* text;
  const char* digest;
};

TEST(NSStringUtilsTest, Md5MatchesRfc1321Vectors) {
  const Md5Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456"
       "7890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
  };
  for (const auto& c : cases) EXPECT_EQ(NSStringUtils::toMd5(c.text), c.digest) << c.text;
  // The digest stops at the first NUL byte.
  EXPECT_EQ(NSStringUtils::toMd5(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(NSStringUtilsTest, SecretRoleIsTheDigestOfTheDigest) {
  EXPECT_EQ(NSStringUtils::secretRole("abc"), "ec0405c5aef93e771cd80e0db180b88b");
}

TEST(NSStringUtilsTest, MobilePhonePrefixes) {
  const std::pair<const char*, bool> cases[] = {
      {"13812345678", true},  {"14712345678", true},  {"14812345678", false},
      {"15512345678", true},  {"15412345678", false}, {"15,12345678", false},
      {"18012345678", true},  {"18512345678", true},  {"18112345678", false},
      {"1381234567", false},  {"138123456789", false}, {"", false},
      {"1381234567a", false},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(NSStringUtils::isMoblePhone(text), expected) << text;
  }
}

TEST(NSStringUtilsTest, MediaPathForms) {
  EXPECT_EQ(NSStringUtils::getThumbnailImageURL("2017/03/09/7-1.jpg"), "2017/03/09/7-1-s.jpg");
  EXPECT_EQ(NSStringUtils::getThumbnailImageURL("a.b.jpg"), "a.b.jpg");
  EXPECT_EQ(NSStringUtils::getThumbnailImageURL("nodot"), "nodot");
  EXPECT_EQ(NSStringUtils::getThumbnailImageURL("x/y.jpg", "-m"), "x/y-m.jpg");
  EXPECT_EQ(NSStringUtils::getMp4URL("x/y.jpg"), "x/y.mp4");
  EXPECT_EQ(NSStringUtils::getMp4URL("http://a.b/x.jpg"), "http://a.b/x.jpg");
  EXPECT_EQ(NSStringUtils::getAacURL("x/y.amr"), "x/y.aac");
  EXPECT_EQ(NSStringUtils::getAacURL("x/y"), "x/y");
}

TEST(NSStringUtilsTest, CutKeepsOneUnitLessThanAsked) {
  EXPECT_EQ(NSStringUtils::cutWithLen("https://x", 5), "http");
  EXPECT_EQ(NSStringUtils::cutWithLen("hello", 5), "hello");
  EXPECT_EQ(NSStringUtils::cutWithLen("hello", 0), "hello");
  EXPECT_EQ(NSStringUtils::cutWithLen("hello", -3), "hello");
  // Counted in UTF-16 units, not bytes.
  EXPECT_EQ(NSStringUtils::cutWithLen("中文字幕", 3), "中文");
}

TEST(NSStringUtilsTest, HttpPrefixIsCaseSensitive) {
  EXPECT_TRUE(NSStringUtils::isHttp(std::string("http://a")));
  EXPECT_TRUE(NSStringUtils::isHttp(std::string("https://a")));
  EXPECT_FALSE(NSStringUtils::isHttp(std::string("HTTP://a")));
  EXPECT_FALSE(NSStringUtils::isHttp(std::string("xhttp")));
  EXPECT_FALSE(NSStringUtils::isHttp(std::nullopt));
}

TEST(NSStringUtilsTest, ImagePlaceholders) {
  const std::string text = "a[2017/03/09/7-1.JPG]b[x.png]c[图片-1.jpg][.jpg][x.jpg.jpg]";
  const auto matches = NSStringUtils::numOfImages(text);
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0], (plat::text::Range{1, 20}));
  // "[图片-1.jpg]" after "a[...]b[x.png]c": UTF-16 positions.
  EXPECT_EQ(matches[1], (plat::text::Range{30, 10}));
  EXPECT_EQ(matches[2], (plat::text::Range{46, 11}));
  EXPECT_TRUE(NSStringUtils::numOfImages(std::string()).empty());
  EXPECT_TRUE(NSStringUtils::numOfImages(std::nullopt).empty());
  EXPECT_TRUE(NSStringUtils::numOfImages(std::string("[a b.jpg]")).empty());

  EXPECT_EQ(NSStringUtils::noPlaceHolderString(text), "ab[x.png]c[.jpg]");
  EXPECT_EQ(NSStringUtils::noPlaceHolderString(std::string("[a.jpg]x[a.jpg]")), "x");
  EXPECT_EQ(NSStringUtils::noPlaceHolderString(std::nullopt), std::nullopt);
  EXPECT_EQ(NSStringUtils::pureString(std::string("  \tgood[1/2.jpg] wo\nrds\r \t")),
            "good words");
  EXPECT_EQ(NSStringUtils::pureString(std::nullopt), std::nullopt);
}

TEST(NSStringUtilsTest, TrimKeepsLineBreaks) {
  EXPECT_EQ(NSStringUtils::Trim(" \t a b \t "), "a b");
  EXPECT_EQ(NSStringUtils::Trim("\na\n"), "\na\n");
}

TEST(NSStringUtilsTest, DisplayLength) {
  EXPECT_EQ(NSStringUtils::getBytes(""), 0);
  EXPECT_EQ(NSStringUtils::getBytes("ab"), 2);
  EXPECT_EQ(NSStringUtils::getBytes("a中"), 3);
  EXPECT_EQ(NSStringUtils::getBytes("é"), 2);
  // A surrogate pair is two units of two each.
  EXPECT_EQ(NSStringUtils::getBytes("😀"), 4);
}

TEST(NSStringUtilsTest, TextMeasures) {
  const auto font = plat::ui::Font::systemFontOfSize(15);
  const std::string text = "a long sentence that cannot stand on one narrow line";
  const auto oneLine = NSStringUtils::sizeWithFont(text, font);
  const auto wrapped = NSStringUtils::sizeWithFont(text, font, 60);
  EXPECT_GT(oneLine.width, 60);
  EXPECT_LE(wrapped.width, 60);
  EXPECT_GT(wrapped.height, oneLine.height);
  EXPECT_EQ(NSStringUtils::sizeWithFont(text, font, 3.4028234663852886e38), oneLine);
  const double height =
      NSStringUtils::heightForWith(text, 60, plat::ui::Color::blackColor(), font);
  EXPECT_EQ(height, std::ceil(wrapped.height) + 2);
  EXPECT_EQ(height, std::floor(height));
}

TEST(NSStringUtilsTest, ReplaceIsPlain) {
  EXPECT_EQ(NSStringUtils::replace("a.b.c", ".", "-"), "a-b-c");
  EXPECT_EQ(NSStringUtils::replace("aAa", "a", "b"), "bAb");
}

TEST(NSStringParseCategoryTest, OnlyPiecesOfTwoPartsCount) {
  const Json::Value dict = NSStringParseCategory::explodeToDictionaryInnerGlue("a=1&b&c=2=3", "=", "&");
  EXPECT_EQ(dict.getMemberNames(), std::vector<std::string>{"a"});
  EXPECT_EQ(dict["a"].asString(), "1");
  const Json::Value later = NSStringParseCategory::explodeToDictionaryInnerGlue("a=1&a=%202", "=", "&");
  EXPECT_EQ(later["a"].asString(), "%202");
  EXPECT_TRUE(NSStringParseCategory::explodeToDictionaryInnerGlue("", "=", "&").empty());
}

using NSStringDateTest = FixedClockTest;

TEST_F(NSStringDateTest, RelativeTimes) {
  const std::pair<const char*, const char*> cases[] = {
      {"2026-06-15 11:59:30", "刚刚"},
      {"2026-06-15 11:55:00", "5分钟前"},
      {"2026-06-15 11:00:01", "59分钟前"},
      {"2026-06-15 09:00:00", "3小时前"},
      {"2026-06-15 00:00:00", "12小时前"},
      {"2026-06-15 18:00:00", "刚刚"},
      {"2026-06-14 08:05:00", "昨天 08:05"},
      {"2026-06-13 23:59:59", "06-13 23:59"},
      {"2026-03-02 10:20:00", "03-02 10:20"},
      {"2025-12-31 23:59:00", "2025-12-31 23:59"},
      {"2027-01-01 00:00:00", "2027-01-01 00:00"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(NSStringUtils::dateCompareNow(text), std::optional<std::string>(expected)) << text;
  }
  EXPECT_EQ(NSStringUtils::dateCompareNow("not a date"), std::nullopt);
  EXPECT_EQ(NSStringUtils::dateCompareNow("2026/06/15 11:00", "yyyy/MM/dd HH:mm"), "1小时前");
}

TEST_F(NSStringDateTest, AgeInWholeYears) {
  const auto at = [](const char* text) { return NSDateUtils::stringToDate(text, std::nullopt); };
  EXPECT_EQ(NSStringUtils::fromDateToAge(at("2006-06-14 12:00:00")), "20");
  EXPECT_EQ(NSStringUtils::fromDateToAge(at("2006-06-16 12:00:00")), "19");
  EXPECT_EQ(NSStringUtils::fromDateToAge(at("2026-01-01 00:00:00")), "0");
  EXPECT_EQ(NSStringUtils::fromDateToAge(at("2028-06-16 12:00:00")), "-2");
  EXPECT_EQ(NSStringUtils::fromDateToAge(std::nullopt), std::nullopt);
}

TEST_F(NSStringDateTest, UploadNamesShareDateAndStamp) {
  const auto names = NSStringUtils::getFileNamesWithLoginID("7");
  ASSERT_EQ(names.size(), 2u);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(names[0], match, std::regex(R"(2026/06/15/7-1781496000(\d{5})\.jpg)")))
      << names[0];
  const int random = std::stoi(match[1]);
  EXPECT_GE(random, 10000);
  EXPECT_LE(random, 99999);
  EXPECT_EQ(names[1], names[0].substr(0, names[0].size() - 4) + "-s.jpg");
}

TEST_F(NSStringDateTest, MonthAndDayAreTwoDigits) {
  clock_->setWallTime(plat::WallTime(std::chrono::seconds(1767225600)));  // 2026-01-01 08:00
  EXPECT_TRUE(plat::text::hasPrefix(NSStringUtils::getFileNamesWithLoginID("9")[0], "2026/01/01/9-"));
}

TEST_F(NSStringDateTest, TimeStamps) {
  clock_->advance(plat::millis(600));
  EXPECT_EQ(NSDateUtils::timeStamp(), "1781496001");
  EXPECT_EQ(NSDateUtils::timeStampMsec(), "1781496001000");
  const auto parts = NSDateUtils::currentDate();
  EXPECT_EQ(parts.year, 2026);
  EXPECT_EQ(parts.month, 6);
  EXPECT_EQ(parts.day, 15);
  EXPECT_EQ(parts.hour, 12);
}

TEST_F(NSStringDateTest, DayTests) {
  const auto at = [](const char* text) { return *NSDateUtils::stringToDate(text, std::nullopt); };
  EXPECT_TRUE(NSDateUtils::isToday(at("2026-06-15 00:00:00")));
  EXPECT_TRUE(NSDateUtils::isToday(at("2026-06-15 23:59:59")));
  EXPECT_FALSE(NSDateUtils::isToday(at("2026-06-14 23:59:59")));
  EXPECT_TRUE(NSDateUtils::isYesterday(at("2026-06-14 00:00:00")));
  EXPECT_TRUE(NSDateUtils::isYesterday(at("2026-06-14 23:59:59")));
  EXPECT_FALSE(NSDateUtils::isYesterday(at("2026-06-13 23:59:59")));
  EXPECT_FALSE(NSDateUtils::isYesterday(at("2026-05-14 12:00:00")));
  EXPECT_FALSE(NSDateUtils::isYesterday(at("2025-06-14 12:00:00")));
  EXPECT_TRUE(NSDateUtils::isThisYear(at("2026-01-01 00:00:00")));
  EXPECT_FALSE(NSDateUtils::isThisYear(at("2025-12-31 23:59:59")));
  EXPECT_EQ(NSDateUtils::stringToDate("2026-06-15", std::nullopt), std::nullopt);
  EXPECT_EQ(NSDateUtils::stringToDate("2026-06-15", std::string("yyyy-MM-dd")),
            NSDateUtils::stringToDate("2026-06-15 00:00:00", std::nullopt));
}

}  // namespace
