// What the search tests share: users and posts as the search answer holds
// them, the answer itself, and the fixture: the list-screen fixture
// (signed-in user 5001, key window, finger, navigation stack) over a server
// that also serves pictures, with the search's requests named.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/LangUtil.h"
#include "app/home/search/SearchValues.h"
#include "platform/Json.h"
#include "tests/app/home/ListScreenTestSupport.h"
#include "tests/app/home/PictureServerTestSupport.h"

namespace searchtest {

inline constexpr const char* kSearchApi = "/v3/discovery/search";
inline constexpr const char* kPageApi = "/v2/discovery/search";
inline constexpr const char* kShareApi = "/base/share/createStaticDynamic";
inline constexpr const char* kDeleteApi = "/v2/dynamic/delete";
inline constexpr const char* kPraiseApi = "/v2/dynamic/praise";

inline std::string text(const char* key) { return LangUtil::langForKey(key, kSearchTextsTable); }

// `count` users 700 + first ..., named "User <i>", teachers with the badge.
inline Json::Value users(int count, int first = 0) {
  Json::Value list(Json::arrayValue);
  for (int i = first; i < first + count; ++i) {
    Json::Value u(Json::objectValue);
    u["uid"] = std::to_string(700 + i);
    u["nickname"] = "User " + std::to_string(i);
    u["avatar"] = "u" + std::to_string(i) + ".png";
    u["user_type"] = "2";
    u["vip_status"] = 1;
    u["had_superstudent_qualify"] = i % 2 == 0 ? 1 : 0;
    list.append(u);
  }
  return list;
}

// A post as the search answer holds it.
inline Json::Value post(int id, int type, const std::string& owner, int64_t createdMs,
                        const std::string& msg = "Hello there") {
  Json::Value p(Json::objectValue);
  p["dynamic_id"] = std::to_string(id);
  p["type"] = type;
  p["uid"] = owner;
  p["nickname"] = "Owner " + owner;
  p["avatar"] = "o" + owner + ".png";
  p["user_type"] = "2";
  p["user_grade"] = 1;
  p["isNoticed"] = "0";
  p["create_time"] = std::to_string(createdMs);
  Json::Value body(Json::objectValue);
  body["msg"] = msg;
  body["image"] = "p" + std::to_string(id) + ".png";
  p["content"] = plat::json::write(body, plat::json::Style::kCompact);
  p["live_status"] = 1;
  p["comment_count"] = 3;
  p["praise_count"] = 7;
  p["is_praised"] = 0;
  return p;
}

// `count` picture posts 900 + first ... of owner 600, created a second
// apart, newest first.
inline Json::Value posts(int count, int first = 0) {
  Json::Value list(Json::arrayValue);
  for (int i = first; i < first + count; ++i) {
    list.append(post(900 + i, 3, "600", 1500000000000 - int64_t{1000} * i, "Post " + std::to_string(i)));
  }
  return list;
}

inline Json::Value answerOf(const Json::Value& userList, const Json::Value& postList) {
  Json::Value content(Json::objectValue);
  content["userList"] = userList;
  content["dynamicList"] = postList;
  return content;
}

class SearchTest : public hometest::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    hometest::servePictures(server_);
  }
  // Whether the picture at the resource path ("user/image/a.png") was
  // asked for.
  bool pictureAskedFor(const std::string& path) const {
    for (const auto& p : hometest::picturesAskedFor(server_)) {
      if (p == "/live-res/" + path) return true;
    }
    return false;
  }
};

}  // namespace searchtest
