// The feed manager against the loopback application server: what each
// publish kind sends (form or multipart, the files in order, the body as
// pretty JSON), the recorded video's conversion and its upload on its own,
// the comments, the post's detail with its rewarding users, the labels,
// the server configuration, and the answers that are no success.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/course/LabelModel.h"
#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/DynamicMgr.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/Toast.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace dynamicmgrtest {

using feedtest::kToken;
using feedtest::kUid;
using feedtest::parse;

constexpr const char* kImageName = "2027/01/02/5001-1799000000-12345.jpg";

std::shared_ptr<const plat::ui::Image> picture() {
  auto image = std::make_shared<plat::ui::Image>(800, 600);
  for (uint32_t& p : image->mutablePixels()) p = 0xFF3366CCu;
  return image;
}

// The values of the repeated body field, in order.
std::vector<std::string> fieldsNamed(const testnet::RecordedRequest& request, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& [key, value] : request.bodyFields) {
    if (key == name) out.push_back(value);
  }
  return out;
}

bool isMultipart(const testnet::RecordedRequest& request) {
  return request.header("Content-Type").value_or("").rfind("multipart/form-data", 0) == 0;
}

class DynamicMgrTest : public feedtest::FeedTest {
 protected:
  DynamicMgr& mgr() { return DynamicMgr::sharedInstance(); }
  BaseMgr::CompletionBlock keep() {
    return [this](const Json::Value& envelope) { envelopes_.push_back(envelope); };
  }
  BaseMgr::FaildBlock fail() {
    return [this](const std::string& error) { failures_.push_back(error); };
  }
  bool answered(size_t count = 1) {
    return runUntil([&] { return envelopes_.size() + failures_.size() + done_ >= count; });
  }

  std::vector<Json::Value> envelopes_;
  std::vector<std::string> failures_;
  size_t done_ = 0;
};

TEST_F(DynamicMgrTest, EachPublishKindSendsItsFormAndItsFiles) {
  struct Case {
    const char* what;
    int32_t type;
    bool isUpdatePhoto;
    bool withVideo;
    bool multipart;
    std::vector<std::pair<std::string, std::string>> files;  // kind, name
    const char* bodyImage;
    const char* bodyVideo;  // nullptr: none
  };
  const std::string thumbnail = "2027/01/02/5001-1799000000-12345-s.jpg";
  const std::string movie = "2027/01/02/5001-1799000000-12345.mp4";
  const Case cases[] = {
      {"a live course without a new photo", kPublishLiveCourse, false, false, false, {}, kImageName, nullptr},
      {"a live course with a new photo", kPublishLiveCourse, true, false, true,
       {{"image", kImageName}, {"image", thumbnail}}, kImageName, nullptr},
      {"a one-to-one offer, whatever the picture", kPublishOneToOneOffer, true, true, false, {},
       kOneToOneOfferImage, nullptr},
      {"a post without a video", kPublishPost, false, false, true, {{"image", kImageName}, {"image", thumbnail}},
       kImageName, nullptr},
      {"a post with a video, the video last", kPublishPost, false, true, true,
       {{"image", kImageName}, {"image", thumbnail}, {"video", movie}}, kImageName, movie.c_str()},
  };
  const std::vector<uint8_t> video{0, 0, 0, 24, 'f', 't', 'y', 'p'};
  answerUpload("v2/dynamic/publish", 0, "", Json::Value("400009"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.clearRecordedRequests();
    envelopes_.clear();
    mgr().publishWithContent("Hello \"world\"\nline two", c.type, picture(), kImageName,
                             c.withVideo ? video : std::vector<uint8_t>(), c.isUpdatePhoto, "800", "11,12", true,
                             keep(), fail());
    ASSERT_TRUE(answered());
    ASSERT_EQ(envelopes_.size(), 1u);
    EXPECT_EQ(envelopes_[0]["content"].asString(), "400009");
    const auto sent = lastTo("v2/dynamic/publish");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_TRUE(sent.signatureValid);
    EXPECT_EQ(isMultipart(sent), c.multipart);
    EXPECT_EQ(fieldOf(sent, "type"), std::to_string(c.type));
    EXPECT_EQ(fieldOf(sent, "title"), "Hello \"world\"\nline two");
    EXPECT_EQ(fieldOf(sent, "login_uid"), kUid);
    EXPECT_EQ(fieldOf(sent, "login_token"), kToken);
    ASSERT_EQ(sent.files.size(), c.files.size());
    const auto kinds = fieldsNamed(sent, "types");
    const auto names = fieldsNamed(sent, "filenames");
    ASSERT_EQ(kinds.size(), c.files.size());
    ASSERT_EQ(names.size(), c.files.size());
    for (size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(kinds[i], c.files[i].first) << i;
      EXPECT_EQ(names[i], c.files[i].second) << i;
      EXPECT_EQ(sent.files[i].fieldName, "files") << i;
      EXPECT_EQ(sent.files[i].fileName, c.files[i].second) << i;
    }
    if (c.withVideo && c.type == kPublishPost) {
      EXPECT_EQ(sent.files.back().data, std::string(video.begin(), video.end()));
    }
    if (c.files.size() >= 2) {
      // The upload's rendition and the thumbnail's, both pictures.
      EXPECT_TRUE(plat::ui::Image::imageWithData(
          std::vector<uint8_t>(sent.files[0].data.begin(), sent.files[0].data.end())));
      EXPECT_LT(sent.files[1].data.size(), sent.files[0].data.size());
    }
    // The body: pretty-printed JSON text that reads back into the same body.
    const std::string content = fieldOf(sent, "content");
    EXPECT_NE(content.find('\n'), std::string::npos) << content;
    Json::Value body(Json::objectValue);
    body["image"] = c.bodyImage;
    body["msg"] = "Hello \"world\"\nline two";
    if (c.bodyVideo) body["video"] = c.bodyVideo;
    EXPECT_EQ(parse(content), body) << content;
    const bool course = c.type == kPublishLiveCourse;
    EXPECT_EQ(fieldOf(sent, "course_unit_price"), course ? "800" : "<missing>");
    EXPECT_EQ(fieldOf(sent, "course_label"), course ? "11,12" : "<missing>");
    EXPECT_EQ(fieldOf(sent, "is_superstudent"), course ? "1" : "<missing>");
  }
}

TEST_F(DynamicMgrTest, AnotherPublishKindSendsNothingAndCallsNoBlock) {
  for (int32_t type : {0, 4, 7, -1}) {
    mgr().publishWithContent("text", type, picture(), kImageName, {}, true, "1", "1", false, keep(), fail());
  }
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(countOf("v2/dynamic/publish"), 0u);
  EXPECT_TRUE(envelopes_.empty());
  EXPECT_TRUE(failures_.empty());
}

TEST_F(DynamicMgrTest, APublishAnswerIsHandedOverWhateverItsCode) {
  answerWith("v2/dynamic/publish", 301, "too many posts", Json::nullValue);
  mgr().publishWithContent("text", kPublishOneToOneOffer, nullptr, "", {}, false, "", "", false, keep(), fail());
  ASSERT_TRUE(answered());
  ASSERT_EQ(envelopes_.size(), 1u);
  EXPECT_EQ(envelopes_[0]["code"].asInt(), 301);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(DynamicMgrTest, ARecordedVideoIsConvertedAndThenUploadedOnItsOwn) {
  const std::string recorded = plat::AppPaths::documents() + "/recorded.mp4";
  ASSERT_TRUE(movietest::writeMovie(recorded, 10, 10, 640, 480));
  answerUpload("v2/dynamic/publish", 0, "", Json::Value("400010"));
  server_.setAnswer("/liveapi/base/upload/one", testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)),
                    false);
  mgr().publishWithContent("A walk", picture(), kImageName, recorded, keep(), fail());
  ASSERT_TRUE(answered());
  const auto post = lastTo("v2/dynamic/publish");
  ASSERT_EQ(post.files.size(), 2u) << "the post carries the pictures only";
  const std::string movie = "2027/01/02/5001-1799000000-12345.mp4";
  Json::Value body(Json::objectValue);
  body["image"] = kImageName;
  body["msg"] = "A walk";
  body["video"] = movie;
  EXPECT_EQ(parse(fieldOf(post, "content")), body);
  EXPECT_EQ(fieldOf(post, "type"), "3");

  ASSERT_TRUE(runUntil([&] { return countOf("base/upload/one") == 1; }));
  const auto upload = lastTo("base/upload/one");
  EXPECT_EQ(fieldOf(upload, "type"), "video");
  EXPECT_EQ(fieldOf(upload, "filename"), movie);
  ASSERT_EQ(upload.files.size(), 1u);
  EXPECT_EQ(upload.files[0].fieldName, "file");
  EXPECT_EQ(upload.files[0].fileName, movie);
  // The converted file, named by the time, in the temporary folder.
  std::optional<std::string> converted;
  for (const auto& entry : std::filesystem::directory_iterator(plat::AppPaths::temporary())) {
    if (entry.path().extension() == ".mp4") converted = entry.path().string();
  }
  ASSERT_TRUE(converted);
  const std::string stem = std::filesystem::path(*converted).stem().string();
  EXPECT_EQ(stem, std::to_string(plat::Clock::current().unixMillis() / 1000));
  const auto bytes = plat::FileManager::dataOfFile(*converted);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(upload.files[0].data, std::string(bytes->begin(), bytes->end()));
  EXPECT_EQ(envelopes_.size(), 1u) << "the upload reaches no block of the caller";
}

TEST_F(DynamicMgrTest, OnlyACompletedConversionReachesItsHandler) {
  const std::string recorded = plat::AppPaths::documents() + "/in.mp4";
  ASSERT_TRUE(movietest::writeMovie(recorded, 5, 5, 64, 48));
  const std::string out = plat::AppPaths::temporary() + "/out.mp4";
  std::vector<std::string> heard;
  mgr().convertVideoQuailtyWithInputURL(recorded, out, [&](plat::ui::MovieExportSession& session) {
    heard.push_back(session.outputPath());
  });
  ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard[0], out);
  EXPECT_TRUE(plat::FileManager::fileExists(out));
}

TEST_F(DynamicMgrTest, AFailedVideoUploadShowsItsTextAsAToast) {
  server_.setAnswer("/liveapi/base/upload/one", testnet::Answer::closed(), false);
  mgr().uploadWithVideo({1, 2, 3}, "a.mp4");
  ASSERT_TRUE(runUntil([] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_FALSE(plat::ui::Toast::current()->text().empty());
}

TEST_F(DynamicMgrTest, CommentsGoAsTextFormsOrAsOneVoiceFile) {
  answerWith("v2/dynamic/comment", 0, "", Json::Value("450009"));
  mgr().commentWithDid("400001", "Nice & clear = good", "200001", "0", keep(), fail());
  ASSERT_TRUE(answered());
  ASSERT_EQ(envelopes_.size(), 1u);
  EXPECT_EQ(envelopes_[0]["content"].asString(), "450009");
  auto sent = lastTo("v2/dynamic/comment");
  EXPECT_FALSE(isMultipart(sent));
  EXPECT_TRUE(sent.signatureValid);
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"from_uid", kUid}, {"to_uid", "200001"},
                                                        {"dynamic_id", "400001"}, {"parent_cid", "0"},
                                                        {"content", "Nice & clear = good"}, {"content_type", "1"},
                                                        {"login_uid", kUid}, {"login_token", kToken}}) {
    EXPECT_EQ(fieldOf(sent, key), value) << key;
  }

  answerUpload("v2/dynamic/comment", 0, "", Json::Value("450010"));
  const std::vector<uint8_t> clip{'c', 'l', 'i', 'p'};
  mgr().commentWithDid("400001", "2027/01/02/5001-1.aac", clip, "4", "100001", "450001", keep(), fail());
  ASSERT_TRUE(answered(2));
  sent = lastTo("v2/dynamic/comment");
  EXPECT_TRUE(isMultipart(sent));
  EXPECT_TRUE(sent.signatureValid);
  ASSERT_EQ(sent.files.size(), 1u);
  EXPECT_EQ(sent.files[0].fileName, "2027/01/02/5001-1.aac");
  EXPECT_EQ(sent.files[0].data, "clip");
  EXPECT_EQ(fieldsNamed(sent, "types"), std::vector<std::string>{"audio"});
  EXPECT_EQ(fieldOf(sent, "content_type"), "2");
  EXPECT_EQ(fieldOf(sent, "parent_cid"), "450001");
  EXPECT_EQ(fieldOf(sent, "from_uid"), kUid);
  EXPECT_EQ(parse(fieldOf(sent, "content")), parse(R"({"audio": "2027/01/02/5001-1.aac", "duration": "4"})"));
  // Read back, the recording fills the comment's own fields.
  Json::Value item(Json::objectValue);
  item["content"] = fieldOf(sent, "content");
  const auto comment = BQCommentModel::withItem(item);
  EXPECT_EQ(comment->audio, "2027/01/02/5001-1.aac");
  EXPECT_EQ(comment->duration, 4);

  answerWith("v2/dynamic/comment", 3, "comments are closed", Json::nullValue);
  mgr().commentWithDid("400001", "late", "200001", "0", keep(), fail());
  ASSERT_TRUE(answered(3));
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], "comments are closed");
  EXPECT_EQ(envelopes_.size(), 2u);
}

TEST_F(DynamicMgrTest, ACommentPageComesAfterItsUsersAndANonListIsAnEmptyPage) {
  answer("v2/dynamic/getComment", 0,
         parse(R"([{"comment_id": 1, "from_uid": 100001, "to_uid": "200001", "content": "hi", "create_time": 1799053200000},
                   {"comment_id": 2, "from_uid": "200001", "to_uid": "100001", "content_type": 2,
                    "content": "{\"audio\": \"v.aac\", \"duration\": 3}"}])"));
  std::vector<std::vector<std::shared_ptr<BQCommentModel>>> pages;
  auto keepPage = [&](const std::vector<std::shared_ptr<BQCommentModel>>& page) { pages.push_back(page); };
  mgr().getCommentListWithDid("400001", 20, "-1", keepPage, fail());
  ASSERT_TRUE(runUntil([&] { return !pages.empty(); }));
  const auto sent = lastTo("v2/dynamic/getComment");
  EXPECT_EQ(fieldOf(sent, "dynamic_id"), "400001");
  EXPECT_EQ(fieldOf(sent, "page_size"), "20");
  EXPECT_EQ(fieldOf(sent, "create_time"), "-1");
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][0]->comment_id, "1");
  EXPECT_EQ(pages[0][0]->create_time, "1799053200000");
  EXPECT_EQ(pages[0][1]->audio, "v.aac");
  // The users were asked for before the page came (each once).
  ASSERT_EQ(countOf("account/info/getBasicList"), 1u);
  EXPECT_EQ(fieldOf(lastTo("account/info/getBasicList"), "uids"), "100001,200001");

  // A refused profile load still delivers the page.
  answerWith("account/info/getBasicList", 9, "busy", Json::nullValue);
  UserMgr::sharedInstance().resetForTesting();
  mgr().getCommentListWithDid("400001", 20, "1799053200000", keepPage, fail());
  ASSERT_TRUE(runUntil([&] { return pages.size() == 2; }));
  EXPECT_EQ(pages[1].size(), 2u);

  for (const Json::Value& content : {parse(R"({"a": 1})"), Json::Value("text"), Json::Value(7), Json::Value()}) {
    answer("v2/dynamic/getComment", 0, content);
    mgr().getCommentListWithDid("400001", 20, "-1", keepPage, fail());
    const size_t before = pages.size();
    ASSERT_TRUE(runUntil([&] { return pages.size() == before + 1; })) << content.toStyledString();
    EXPECT_TRUE(pages.back().empty()) << content.toStyledString();
  }
  EXPECT_TRUE(failures_.empty());
}

TEST_F(DynamicMgrTest, APostsDetailWaitsOnlyForTheUsersWhoRewardedIt) {
  std::vector<std::shared_ptr<BQDynamicModel>> posts;
  auto keepPost = [&](const std::shared_ptr<BQDynamicModel>& p) { posts.push_back(p); };
  answer("v2/dynamic/info", 0,
         parse(R"({"dynamic_id": 400002, "owner_uid": "200002", "type": 3, "rewardList": [],
                   "content": "{\"image\": \"p.jpg\", \"msg\": \"checklist\"}"})"));
  mgr().getDynamicDatailWithDid("400002", keepPost, fail());
  ASSERT_TRUE(runUntil([&] { return !posts.empty(); }));
  EXPECT_EQ(fieldOf(lastTo("v2/dynamic/info"), "dynamic_id"), "400002");
  EXPECT_EQ(countOf("account/info/getBasicList"), 0u) << "nobody rewarded it";
  EXPECT_EQ(posts[0]->record_id, "400002");
  EXPECT_EQ(posts[0]->content_owner_uid, "200002");
  EXPECT_EQ(posts[0]->data_type, kDynamicPost);
  EXPECT_EQ(posts[0]->action_type, kDynamicOwnAction);
  EXPECT_EQ(posts[0]->msg, "checklist");
  EXPECT_FALSE(posts[0]->is_notice);

  answer("v2/dynamic/info", 0, parse(R"({"dynamic_id": "400001", "owner_uid": "200001", "rewardList": [100001, "200002"]})"));
  mgr().getDynamicDatailWithDid("400001", keepPost, fail());
  ASSERT_TRUE(runUntil([&] { return posts.size() == 2; }));
  ASSERT_EQ(countOf("account/info/getBasicList"), 1u);
  EXPECT_EQ(fieldOf(lastTo("account/info/getBasicList"), "uids"), "100001,200002");
  EXPECT_EQ(posts[1]->rewardList.size(), 2u);
}

TEST_F(DynamicMgrTest, ARefusalReachesOnlyTheFailureBlockWithItsMessage) {
  struct Case {
    const char* api;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"v2/dynamic/praise", [&] { mgr().praiseWithDid("400001", keep(), fail()); }},
      {"v2/dynamic/info", [&] { mgr().getDynamicDatailWithDid("400001", [&](auto&) { ++done_; }, fail()); }},
      {"v2/dynamic/getComment",
       [&] { mgr().getCommentListWithDid("400001", 20, "-1", [&](auto&) { ++done_; }, fail()); }},
      {"account/info/getSecondGradeLabel",
       [&] { mgr().getSecondGradeLabelWithUid("200001", [&](auto&) { ++done_; }, fail()); }},
      {"v2/dynamic/getServerConfig", [&] { mgr().getServerConfigWithCompletionBlock([&](auto&) { ++done_; }, fail()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.api);
    failures_.clear();
    answerWith(c.api, 1, "already praised", Json::Value(Json::objectValue));
    c.call();
    ASSERT_TRUE(answered());
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0], "already praised");
  }
  EXPECT_TRUE(envelopes_.empty());
  EXPECT_EQ(done_, 0u);

  // A request that fails on the way reaches the failure block too.
  server_.setAnswer("/liveapi/v2/dynamic/praise", testnet::Answer::closed());
  failures_.clear();
  mgr().praiseWithDid("400001", keep(), fail());
  ASSERT_TRUE(answered());
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_FALSE(failures_[0].empty());
}

TEST_F(DynamicMgrTest, TheSignedGetsCarryTheirOwnFieldsAndTheLoginFields) {
  struct Case {
    const char* api;
    std::function<void()> call;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  const Case cases[] = {
      {"v2/dynamic/praise", [&] { mgr().praiseWithDid("400001", keep(), fail()); }, {{"dynamic_id", "400001"}}},
      {"v2/dynamic/delete", [&] { mgr().deleteWithDid("400003", keep(), fail()); }, {{"dynamic_id", "400003"}}},
      {"v2/dynamic/deleteComment", [&] { mgr().deleteCommentWithDid("450004", keep(), fail()); },
       {{"comment_id", "450004"}}},
      {"base/share/createStaticDynamic", [&] { mgr().shareDynamicWithDid("400001", keep(), fail()); },
       {{"dynamic_id", "400001"}}},
      {"base/share/createStaticUser", [&] { mgr().shareUserWithUid("200001", keep(), fail()); }, {{"uid", "200001"}}},
      {"v2/dynamic/getServerConfig", [&] { mgr().getServerConfigWithCompletionBlock([&](auto&) { ++done_; }, fail()); },
       {}},
  };
  // Signing and login: what a GET carries besides its own fields.
  const std::set<std::string> common = {"login_uid", "login_token", "qrzt_ct", "platform", "version", "appkey", "sign"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.api);
    answer(c.api, 0, Json::Value("share/x.html"));
    const size_t before = envelopes_.size() + done_;
    c.call();
    ASSERT_TRUE(runUntil([&] { return envelopes_.size() + done_ > before; }));
    const auto sent = lastTo(c.api);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_TRUE(sent.signatureValid);
    EXPECT_EQ(fieldOf(sent, "login_uid"), kUid);
    EXPECT_EQ(fieldOf(sent, "login_token"), kToken);
    std::set<std::string> expected = common;
    for (const auto& [key, value] : c.fields) {
      EXPECT_EQ(fieldOf(sent, key), value) << key;
      expected.insert(key);
    }
    std::set<std::string> keys;
    for (const auto& [key, value] : sent.queryFields) keys.insert(key);
    EXPECT_EQ(keys, expected);
  }
  ASSERT_EQ(envelopes_.size(), 5u);
  EXPECT_EQ(envelopes_[3]["content"].asString(), "share/x.html") << "the envelope itself";
}

TEST_F(DynamicMgrTest, TheServerConfigurationAndTheLabelsAreTheirContent) {
  std::vector<Json::Value> configs;
  answer("v2/dynamic/getServerConfig", 0, parse(R"({"student_can_multilive": 1})"));
  mgr().getServerConfigWithCompletionBlock([&](const Json::Value& c) { configs.push_back(c); }, fail());
  ASSERT_TRUE(runUntil([&] { return !configs.empty(); }));
  EXPECT_EQ(configs[0]["student_can_multilive"].asInt(), 1);

  std::vector<std::vector<LabelModel>> labels;
  answer("account/info/getSecondGradeLabel", 0,
         parse(R"([{"label_id": 11, "label_name": "Speaking", "priority": "1", "create_time": 1767225600000,
                    "isSlected": true}, {"label_name": "Exams"}, "not a label"])"));
  mgr().getSecondGradeLabelWithUid("200001", [&](const std::vector<LabelModel>& l) { labels.push_back(l); }, fail());
  ASSERT_TRUE(runUntil([&] { return !labels.empty(); }));
  EXPECT_EQ(fieldOf(lastTo("account/info/getSecondGradeLabel"), "target_uid"), "200001");
  ASSERT_EQ(labels[0].size(), 3u) << "every item, in server order";
  EXPECT_EQ(labels[0][0].label_id, "11");
  EXPECT_EQ(labels[0][0].label_name, "Speaking");
  EXPECT_EQ(labels[0][0].create_time, "1767225600000");
  EXPECT_FALSE(labels[0][0].isSlected) << "the choice is the screen's";
  EXPECT_EQ(labels[0][1].label_name, "Exams");
  EXPECT_EQ(labels[0][2].label_name, "");

  answer("account/info/getSecondGradeLabel", 0, parse(R"({"label_id": 1})"));
  mgr().getSecondGradeLabelWithUid("200001", [&](const std::vector<LabelModel>& l) { labels.push_back(l); }, fail());
  ASSERT_TRUE(runUntil([&] { return labels.size() == 2; }));
  EXPECT_TRUE(labels[1].empty());
}

}  // namespace dynamicmgrtest
