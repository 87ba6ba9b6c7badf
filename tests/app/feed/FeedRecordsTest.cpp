// The feed's two records as the server's items fill them: a post's item
// and then its own "content" text, a comment's item and then a voice
// comment's content object; what each kind of value does to a field.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicModel.h"
#include "platform/Json.h"

namespace feedrecordstest {

// A text that doesn't parse is reported with its wording and becomes a JSON null, so the remaining
// cases still run.
Json::Value item(const char* text) {
  auto parsed = plat::json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(Json::Value());
}

// A post as the detail and the post lists fill it.
std::shared_ptr<BQDynamicModel> post(const char* text) {
  // Two steps in this order: withItem makes the record and takes the keys that match its fields,
  // then the post rule adds those named differently, such as dynamic_id into record_id and
  // owner_uid into content_owner_uid.
  const Json::Value from = item(text);
  auto record = BQDynamicModel::withItem(from);
  record->setPostFieldsFromItem(from);
  return record;
}

TEST(FeedRecordsTest, ItemsFillBothRecordsByTheirRules) {
  // One row of the table. A side given as nullptr builds no record, and check then gets a null
  // pointer for it, so it must touch only the sides its row fills.
  struct Case {
    const char* what;
    const char* post;     // a post item, or nullptr
    const char* comment;  // a comment item, or nullptr
    std::function<void(const BQDynamicModel*, const BQCommentModel*)> check;
  };
  // In the raw strings a \" reaches the parser as an escaped quote, so "content" arrives as one
  // text that holds JSON of its own. That inner text is parsed in a second round.
  const Case cases[] = {
      {"a plain-text content stays in content and fills nothing else",
       R"({"content": "just words", "msg": "kept", "image": "a.jpg"})", R"({"content": "hello there"})",
       [](const BQDynamicModel* p, const BQCommentModel* c) {
         // The words don't parse as JSON, so there is no second round and msg and image keep what
         // the item gave them.
         EXPECT_EQ(p->content, "just words");
         EXPECT_EQ(p->msg, "kept");
         EXPECT_EQ(p->image, "a.jpg");
         EXPECT_EQ(c->content, "hello there");
         EXPECT_EQ(c->audio, "");
         EXPECT_EQ(c->duration, 0);
       }},
      {"a content that is a JSON list changes nothing", R"({"content": "[{\"msg\": \"no\"}]", "msg": "kept"})",
       R"({"content": "[{\"audio\": \"x.aac\"}]"})",
       [](const BQDynamicModel* p, const BQCommentModel* c) {
         // The text does parse, but only an object's keys are taken over, so the "no" inside the
         // list never reaches msg.
         EXPECT_EQ(p->msg, "kept");
         EXPECT_EQ(p->content, "[{\"msg\": \"no\"}]");
         EXPECT_EQ(c->audio, "");
       }},
      {"a content that is a bare value changes nothing", R"({"content": "42", "praise_count": 3})",
       R"({"content": "\"a text\"", "duration": 2})",
       [](const BQDynamicModel* p, const BQCommentModel* c) {
         // Both texts are valid JSON, a number and a quoted string, but neither is an object. The
         // content keeps its raw form, quotes included.
         EXPECT_EQ(p->content, "42");
         EXPECT_EQ(p->praise_count, 3);
         EXPECT_EQ(c->content, "\"a text\"");
         EXPECT_EQ(c->duration, 2);
       }},
      {"the body's keys override the item's",
       R"({"msg": "item", "image": "item.jpg", "content": "{\"msg\": \"body\", \"image\": \"b.jpg\", \"video\": \"b.mp4\"}"})",
       nullptr,
       [](const BQDynamicModel* p, const BQCommentModel*) {
         // The body is applied after the item, so it wins where both have a key. video shows that
         // a key found only in the body is taken too.
         EXPECT_EQ(p->msg, "body");
         EXPECT_EQ(p->image, "b.jpg");
         EXPECT_EQ(p->video, "b.mp4");
       }},
      {"a JSON null gives 0 to a count and the empty text to a text",
       R"({"praise_count": 5, "nickname": "Ann", "content": "{\"praise_count\": null, \"nickname\": null}"})",
       R"({"duration": 7, "audio": "a.aac", "content": "{\"duration\": null, \"audio\": null}"})",
       [](const BQDynamicModel* p, const BQCommentModel* c) {
         // The item first sets 5 and "Ann", and the body's nulls then overwrite them. A null is
         // therefore not the same as a missing key, which would leave the earlier value.
         EXPECT_EQ(p->praise_count, 0);
         EXPECT_EQ(p->nickname, "");
         EXPECT_EQ(c->duration, 0);
         EXPECT_EQ(c->audio, "");
       }},
      {"numeric ids become their decimal text", R"({"dynamic_id": 12345, "owner_uid": 200001, "type": "3"})",
       R"({"from_uid": 100001, "to_uid": 200001, "comment_id": 9, "dynamic_id": 12345})",
       [](const BQDynamicModel* p, const BQCommentModel* c) {
         // Conversion goes both ways: number ids turn into text, while the type given as "3" turns
         // into the number 3.
         EXPECT_EQ(p->record_id, "12345");
         EXPECT_EQ(p->content_owner_uid, "200001");
         EXPECT_EQ(p->data_type, 3);
         EXPECT_EQ(p->action_type, kDynamicOwnAction);
         EXPECT_EQ(c->from_uid, "100001");
         EXPECT_EQ(c->to_uid, "200001");
         EXPECT_EQ(c->comment_id, "9");
         EXPECT_EQ(c->dynamic_id, "12345");
       }},
      {"a 13-digit time keeps all its digits", R"({"create_time": 1799049600123})",
       R"({"create_time": 1799053200987})",
       [](const BQDynamicModel* p, const BQCommentModel* c) {
         // The value is far beyond 32 bits, and the last three digits would be the first to go if
         // it passed through a shorter or rounded form.
         EXPECT_EQ(p->create_time, "1799049600123");
         EXPECT_EQ(c->create_time, "1799053200987");
       }},
      {"a reward list given as a text is empty, not absent", R"({"rewardList": "100001,100002"})", nullptr,
       [](const BQDynamicModel* p, const BQCommentModel*) {
         // The text is not split at its comma: anything but an array counts as no users.
         EXPECT_TRUE(p->rewardList.isArray());
         EXPECT_EQ(p->rewardList.size(), 0u);
       }},
      {"a reward list given as a number is empty, not absent",
       R"({"rewardList": ["1"], "content": "{\"rewardList\": 7}"})", nullptr,
       [](const BQDynamicModel* p, const BQCommentModel*) {
         // The item has already given one user when the body's 7 arrives, so a value of the wrong
         // kind empties the list instead of leaving the earlier one.
         EXPECT_TRUE(p->rewardList.isArray());
         EXPECT_EQ(p->rewardList.size(), 0u);
       }},
      {"a reward list keeps its users in order", R"({"rewardList": [100001, "200002"]})", nullptr,
       [](const BQDynamicModel* p, const BQCommentModel*) {
         // ASSERT leaves only this lambda, so the loop goes on to the next case. The entries keep
         // their JSON kinds: the first is still a number and needs textForm, the second is a
         // string.
         ASSERT_EQ(p->rewardList.size(), 2u);
         EXPECT_EQ(plat::json::textForm(p->rewardList[0]), "100001");
         EXPECT_EQ(p->rewardList[1].asString(), "200002");
       }},
      {"is_praised 1 sets the flag", R"({"is_praised": 1})", R"({"isPlayed": 1})",
       [](const BQDynamicModel* p, const BQCommentModel* c) {
         EXPECT_TRUE(p->is_praised);
         EXPECT_TRUE(c->isPlayed);
       }},
      {"keys without a field change nothing before the post rule",
       R"({"owner_uid": "7", "dynamic_id": "8", "type": 2, "unknown": "x"})", R"({"unknown": "x", "parent_cid": 0})",
       [](const BQDynamicModel* p, const BQCommentModel* c) {
         // owner_uid lands in content_owner_uid alone, so uid stays empty. On the comment side a
         // parent_cid of 0 becomes "0", which differs from the empty text of a missing key.
         EXPECT_EQ(p->content_owner_uid, "7");
         EXPECT_EQ(p->record_id, "8");
         EXPECT_EQ(p->data_type, 2);
         EXPECT_EQ(p->uid, "");
         EXPECT_EQ(c->parent_cid, "0");
         EXPECT_TRUE(c->childList.isNull()) << "no answers until filled";
       }},
      {"a voice comment's content fills audio and duration", nullptr,
       R"({"content_type": 2, "content": "{\n  \"audio\" : \"2027/01/02/100001-1.aac\",\n  \"duration\" : \"4\"\n}"})",
       [](const BQDynamicModel*, const BQCommentModel* c) {
         // The inner text has line breaks and spaces around its colons and still parses, and its
         // duration "4" is read as the number 4.
         EXPECT_EQ(c->content_type, kCommentVoice);
         EXPECT_EQ(c->audio, "2027/01/02/100001-1.aac");
         EXPECT_EQ(c->duration, 4);
         EXPECT_NE(c->content.find("\"audio\""), std::string::npos) << "the content text stays";
       }},
      {"answers as the server sends them", nullptr, R"({"childList": [{"comment_id": "2"}, "raw"]})",
       [](const BQDynamicModel*, const BQCommentModel* c) {
         // The entries are not filtered or turned into records: "raw" is no comment object but
         // still counts.
         ASSERT_TRUE(c->childList.isArray());
         EXPECT_EQ(c->childList.size(), 2u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = c.post ? post(c.post) : nullptr;
    const auto comment = c.comment ? BQCommentModel::withItem(item(c.comment)) : nullptr;
    if (p) {
      // Holds for every post case, whatever its item says about rewards, so code that reads the
      // list needs no check for null.
      EXPECT_TRUE(p->rewardList.isArray());
    }
    c.check(p.get(), comment.get());
  }
}

TEST(FeedRecordsTest, ANewPostRecordIsEmptyWithAnEmptyRewardList) {
  // A JSON null as the item gives a usable record with default fields, not a null pointer.
  const auto record = BQDynamicModel::withItem(Json::Value());
  EXPECT_TRUE(record->rewardList.isArray());
  EXPECT_EQ(record->rewardList.size(), 0u);
  EXPECT_EQ(record->record_id, "");
  EXPECT_EQ(record->praise_count, 0);
  // An item that is a bare text is not taken for the comment's content; the record just stays at
  // its defaults.
  const auto comment = BQCommentModel::withItem(Json::Value("not an object"));
  EXPECT_EQ(comment->content, "");
  EXPECT_EQ(comment->content_type, 0);
}

}  // namespace feedrecordstest
