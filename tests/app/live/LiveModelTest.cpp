// The live course record: the field mapping, the deciphering of the stream
// addresses on every load (a fixed vector enciphered outside the
// application under the build's signing secret, and addresses enciphered
// here), what becomes of addresses that cannot be deciphered, the playback
// list and both initialisers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/DesUtil.h"
#include "app/live/LiveModel.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"

namespace {

// "rtmp://live.local/300001" under DES-ECB, PKCS#7, key "Fw8#kQ2m".
constexpr const char* kVectorHex = "ff170096be6048f86642e323975784981034c2827d250e1ad17a14fe7c7bb336";
constexpr const char* kVectorPlain = "rtmp://live.local/300001";

std::string cipher(const std::string& plain) {
  return DesUtil::encryptUseDES(plain, LiveModel::streamKey()).value_or(std::string());
}

Json::Value dic(const std::string& text) { return plat::json::parse(text).value_or(Json::Value()); }

class LiveModelTest : public ::testing::Test {
 protected:
  plat::ScopedTestHome home_;
};

TEST_F(LiveModelTest, StreamAddressIsDecipheredOnLoad) {
  ASSERT_EQ(LiveModel::streamKey(), "Fw8#kQ2m");
  std::string badPadding = cipher("rtmp://a/1");
  badPadding.back() = badPadding.back() == '0' ? '1' : '0';
  ASSERT_FALSE(DesUtil::decryptUseDES(badPadding, LiveModel::streamKey()).has_value());
  struct Case {
    const char* name;
    Json::Value liveUrl;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty stays empty", Json::Value(""), ""},
      {"absent stays empty", Json::Value(), ""},
      {"fixed vector, lower case", Json::Value(kVectorHex), kVectorPlain},
      {"enciphered here, upper case", Json::Value(cipher("rtmp://live.local/9?k=v")), "rtmp://live.local/9?k=v"},
      {"bad padding", Json::Value(badPadding), ""},
      {"no hexadecimal", Json::Value("rtmp://live.local/300001"), ""},
      {"odd digits", Json::Value(std::string(kVectorHex) + "a"), kVectorPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value d(Json::objectValue);
    d["course_id"] = "1";
    if (!c.liveUrl.isNull()) d["live_url"] = c.liveUrl;
    EXPECT_EQ(LiveModel::modelWithDictionary(d)->live_url, c.expected);
  }
}

TEST_F(LiveModelTest, PlaybackListKeepsOrderWithPlainAddresses) {
  Json::Value list(Json::arrayValue);
  const std::vector<std::string> plain = {"http://vod.local/c.mp4", "http://vod.local/a.mp4", "http://vod.local/b.mp4"};
  for (size_t i = 0; i < plain.size(); ++i) {
    Json::Value item(Json::objectValue);
    item["fileId"] = "f" + std::to_string(i);
    item["duration"] = static_cast<int>(60 * (i + 1));
    item["play_url"] = cipher(plain[i]);
    item["width"] = "1280";
    list.append(item);
  }
  Json::Value d(Json::objectValue);
  d["playback_url"] = plat::json::write(list, plat::json::Style::kCompact);
  const auto record = LiveModel::modelWithDictionary(d);
  const auto videos = record->playbackVideos();
  ASSERT_EQ(videos.size(), 3u);
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(videos[i]->fileId, "f" + std::to_string(i));
    EXPECT_EQ(videos[i]->play_url, plain[i]);
    EXPECT_EQ(videos[i]->duration, static_cast<int64_t>(60 * (i + 1)));
    EXPECT_EQ(videos[i]->width, 1280);
  }
  // The list is JSON text of the items, each with every field.
  const auto written = plat::json::parse(record->playback_url);
  ASSERT_TRUE(written && written->isArray());
  EXPECT_EQ((*written)[1]["play_url"].asString(), plain[1]);
  EXPECT_TRUE((*written)[1].isMember("image_url"));

  struct Case {
    const char* name;
    std::string given;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty stays empty", "", ""},
      {"no JSON", "r1,r2", "[]"},
      {"an object", R"({"play_url": "00"})", "[]"},
      {"an empty list", "[]", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value e(Json::objectValue);
    e["playback_url"] = c.given;
    EXPECT_EQ(LiveModel::modelWithDictionary(e)->playback_url, c.expected);
  }
}

TEST_F(LiveModelTest, FieldsMapByNameAndBothInitialisersAgree) {
  const Json::Value d = dic(std::string(R"({"course_id": 300001, "teacher_uid": "200001", "live_status": "1",
      "course_title": "Small talk", "course_unit_price": 0, "unpay_price": 500, "remain_free_time": "2.5",
      "course_content": "{\"image\":\"local/course/300001.jpg\"}", "onlineSuperstudentList": [100001, "100002"],
      "had_superstudent_qualify": 1, "is_thisTeacher_superstudent": 1, "event_files": "e1", "create_time": null,
      "watch_number": 12, "begin_time": 1000, "end_time": "2000", "live_url": ")") +
                             kVectorHex + R"("})");
  const auto built = LiveModel::modelWithDictionary(d);
  EXPECT_EQ(built->course_id, "300001");
  EXPECT_EQ(built->teacher_uid, 200001);
  EXPECT_EQ(built->live_status, kLiveStatusLive);
  EXPECT_DOUBLE_EQ(built->remain_free_time, 2.5);
  EXPECT_EQ(built->begin_time, "1000");
  EXPECT_EQ(built->create_time, "");
  EXPECT_EQ(built->onlineSuperstudentList.size(), 2u);
  // A free course stays free whatever the viewer owes.
  EXPECT_EQ(built->course_unit_price, 0);
  EXPECT_EQ(built->unpay_price, 500);
  const auto viaInit = LiveModel::initWithDic(d);
  const auto viaFormat = LiveModel::formatWithDic(d);
  EXPECT_EQ(viaInit->toDictionary(), built->toDictionary());
  EXPECT_EQ(viaFormat->toDictionary(), built->toDictionary());
  EXPECT_EQ(viaInit->live_url, kVectorPlain);
  // Missing keys: not started and free.
  const auto bare = LiveModel::modelWithDictionary(dic("{}"));
  EXPECT_EQ(bare->live_status, kLiveStatusNotStarted);
  EXPECT_EQ(bare->course_unit_price, 0);
  EXPECT_EQ(LiveModel::modelWithDictionary(Json::Value("no"))->course_id, "");
}

}  // namespace
