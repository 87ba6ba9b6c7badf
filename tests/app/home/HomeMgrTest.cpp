// The home data manager against the loopback application server: the home
// and hot pages with their busy flags and stored first pages, the feed
// lists by type and the record rule of each kind, the latest post, the
// read update, and the answers that are not successes.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/feed/BQDynamicModel.h"
#include "app/home/home/BQHomeHotModel.h"
#include "app/home/home/HomeMgr.h"
#include "platform/Text.h"
#include "tests/app/home/HomeTestSupport.h"

namespace homemgrtest {

using hometest::kToken;
using hometest::kUid;

// Three items of the home page as the server sends them.
Json::Value threeHomeItems() {
  // The first item has a numeric create_time and the others have none, so one page exercises both
  // the conversion to text and records with fields left out.
  return *plat::json::parse(R"([
    {"uid": "700", "content_owner_uid": "700", "record_id": "r1", "nickname": "Ann", "unread_count": 2,
     "create_time": 1700000000123},
    {"uid": "701", "content_owner_uid": "701", "record_id": "r2", "nickname": "Ben"},
    {"uid": "702", "content_owner_uid": "702", "record_id": "r3", "nickname": "Cy"}])");
}

// The shared manager is called through small helpers that collect each answer in a member. A
// completed call adds one list even when that list is empty, so the sizes of the vectors count the
// blocks that ran.
class HomeMgrTest : public hometest::HomeTest {
 protected:
  HomeMgr& mgr() { return HomeMgr::sharedInstance(); }
  // A home-page call whose blocks count into `lists` / `failures`.
  void loadHome(const std::optional<std::string>& time, const std::optional<std::string>& count) {
    mgr().getHomeDataWithPagesize(
        10, time, count, [this](const HomeMgr::DynamicList& list) { lists_.push_back(list); },
        [this](const std::string& error) { failures_.push_back(error); });
  }
  void loadHot(const std::optional<std::string>& count) {
    mgr().getHomeHotWithPagesize(
        20, count, [this](const HomeMgr::HotList& list) { hotLists_.push_back(list); },
        [this](const std::string& error) { failures_.push_back(error); });
  }
  // True as soon as one block of either kind has run. A test that makes a further call must clear
  // the vectors first, or the earlier answer would satisfy the wait at once; with two calls in
  // flight, the first answer ends it.
  bool answered() { return runUntil([&] { return lists_.size() + hotLists_.size() + failures_.size() > 0; }); }

  std::vector<HomeMgr::DynamicList> lists_;
  std::vector<HomeMgr::HotList> hotLists_;
  std::vector<std::string> failures_;
};

// The cursors go out as the texts they were given, next to the login fields, which the caller does
// not pass and the request gains on its way.
TEST_F(HomeMgrTest, TheHomePageCarriesItsCursorsAndTheLoginFields) {
  answer("v3/mainpage/show", 0, threeHomeItems());
  loadHome("-1", "0");
  ASSERT_TRUE(answered());
  const auto sent = lastTo("v3/mainpage/show");
  EXPECT_EQ(fieldOf(sent, "page_size"), "10");
  EXPECT_EQ(fieldOf(sent, "create_time"), "-1");
  EXPECT_EQ(fieldOf(sent, "current_count"), "0");
  EXPECT_EQ(fieldOf(sent, "login_uid"), kUid);
  EXPECT_EQ(fieldOf(sent, "login_token"), kToken);
  EXPECT_TRUE(sent.signatureValid);
  ASSERT_EQ(lists_.size(), 1u);
  ASSERT_EQ(lists_[0].size(), 3u);
  EXPECT_EQ(lists_[0][0]->record_id, "r1");
  EXPECT_EQ(lists_[0][0]->unread_count, 2);
  // The server sent this time as a number; the record keeps it as the same digits in a text.
  EXPECT_EQ(lists_[0][0]->create_time, "1700000000123");
  EXPECT_EQ(lists_[0][2]->nickname, "Cy");
}

TEST_F(HomeMgrTest, ASecondHomePageInFlightSendsNothingUntilTheFirstIsAnswered) {
  answerWith("v3/mainpage/show", 0, "", threeHomeItems(), 300);
  loadHome("-1", "0");
  EXPECT_TRUE(mgr().isHomeDataBusy());
  // Made while the first request is still open, so the busy flag turns it away before anything is
  // sent.
  loadHome("-1", "0");
  ASSERT_TRUE(answered());
  // Waits beyond the first answer, since a second request or a second block would otherwise turn
  // up after the checks.
  settle();
  EXPECT_EQ(countOf("v3/mainpage/show"), 1u);
  EXPECT_EQ(lists_.size(), 1u) << "the refused call runs no block";
  EXPECT_FALSE(mgr().isHomeDataBusy());
  // The flag has ended with the first answer, so the same call is sent this time; it had been the
  // state and not the arguments that stopped it.
  loadHome("-1", "0");
  ASSERT_TRUE(runUntil([&] { return lists_.size() == 2; }));
  EXPECT_EQ(countOf("v3/mainpage/show"), 2u);
}

TEST_F(HomeMgrTest, TheFirstHomePageIsStoredPerUserAndRemovedWhenEmpty) {
  // The user's id is part of the key, which keeps the stored pages of different users apart.
  const std::string key = std::string("HOMEDATALIST_UID") + kUid;
  answer("v3/mainpage/show", 0, threeHomeItems());
  loadHome("-1", "0");
  ASSERT_TRUE(answered());
  ASSERT_TRUE(stored(key).has_value());
  // What is stored is the content as the server sent it, not the converted records, so it equals
  // the staged items.
  EXPECT_EQ(parse(*stored(key)), threeHomeItems());

  // A later page never touches the stored first page, even an empty one.
  lists_.clear();
  answer("v3/mainpage/show", 0, Json::Value(Json::arrayValue));
  // These cursors are neither -1 nor 0, which makes the request a later page. Its empty answer
  // must not be mistaken for an empty first page and wipe the entry.
  loadHome("1700000000000", "3");
  ASSERT_TRUE(answered());
  ASSERT_TRUE(stored(key).has_value());
  EXPECT_EQ(parse(*stored(key)), threeHomeItems());

  lists_.clear();
  // The empty answer is still staged, so the same content as before now arrives for a first page
  // and removes the entry.
  loadHome("-1", "0");
  ASSERT_TRUE(answered());
  EXPECT_FALSE(stored(key).has_value());
}

// A missing list is treated as a success without records, so the completion block runs with an
// empty list and the failure block stays quiet.
TEST_F(HomeMgrTest, AContentThatIsNotAnArrayGivesAnEmptyList) {
  const std::string key = std::string("HOMEDATALIST_UID") + kUid;
  for (const Json::Value& content : {Json::Value(), Json::Value(Json::objectValue)}) {
    // An entry is put there beforehand, as its absence afterwards proves nothing unless it
    // existed.
    store(key, "[]");
    lists_.clear();
    answer("v3/mainpage/show", 0, content);
    loadHome("-1", "0");
    ASSERT_TRUE(answered());
    ASSERT_EQ(lists_.size(), 1u);
    EXPECT_TRUE(lists_[0].empty());
    EXPECT_FALSE(stored(key).has_value()) << "a first page without items removes the entry";
  }
}

// The hot list has no time cursor, so the count alone tells the first page: 20 stores nothing, 0
// stores the page.
TEST_F(HomeMgrTest, OnlyTheHotPageWithCountZeroIsStored) {
  const std::string key = std::string("HOMEDATA_HOT_LIST_UID") + kUid;
  const Json::Value items = *plat::json::parse(R"([{"uid": 12345, "nickname": "T", "live_status": 2}])");
  answer("mainpage/hot/getList", 0, items);
  loadHot("20");
  ASSERT_TRUE(answered());
  EXPECT_FALSE(stored(key).has_value());
  EXPECT_EQ(fieldOf(lastTo("mainpage/hot/getList"), "current_count"), "20");
  hotLists_.clear();
  loadHot("0");
  ASSERT_TRUE(answered());
  ASSERT_TRUE(stored(key).has_value());
  // The stored page still holds the uid as the number 12345, while the record built from it holds
  // the text.
  EXPECT_EQ(parse(*stored(key)), items);
  ASSERT_EQ(hotLists_[0].size(), 1u);
  EXPECT_EQ(hotLists_[0][0]->uid, "12345") << "a numeric uid becomes its decimal text";
  EXPECT_EQ(hotLists_[0][0]->live_status, 2);
}

// Successful answers are staged for all three calls, so if one did send its request a block would
// run and the test would notice.
TEST_F(HomeMgrTest, TheGuardedPagesSendNothingWhileSignedOut) {
  LoginMgr::sharedInstance().logout();
  answer("v3/mainpage/show", 0, threeHomeItems());
  answer("mainpage/hot/getList", 0, threeHomeItems());
  answer("v3/mainpage/getMyLatestDynamic", 0, Json::Value(Json::objectValue));
  bool called = false;
  loadHome("-1", "0");
  loadHot("0");
  mgr().getMyLatestDynamicWithUid(std::string(kUid), [&](const auto&) { called = true; },
                                  [&](const std::string&) { called = true; });
  settle();
  // The counts are unsigned, so a sum of zero means that none of the three paths was requested.
  EXPECT_EQ(countOf("v3/mainpage/show") + countOf("mainpage/hot/getList") +
                countOf("v3/mainpage/getMyLatestDynamic"),
            0u);
  EXPECT_TRUE(lists_.empty() && hotLists_.empty() && failures_.empty() && !called);
}

// Since a 208 answer runs neither block, the busy flags have to end by another route than the
// blocks. If they stayed set, the first pages after the next sign-in would be turned away.
TEST_F(HomeMgrTest, AfterASignOutAnswerTheNextSignInsFirstPageIsSent) {
  answer("v3/mainpage/show", 208);
  answer("mainpage/hot/getList", 208);
  loadHome("-1", "0");
  loadHot("0");
  // The helper answered() cannot be used here because no block runs. The counts are tested along
  // with the flags, so that the wait also proves both requests reached the server.
  ASSERT_TRUE(runUntil([&] {
    return countOf("v3/mainpage/show") == 1 && countOf("mainpage/hot/getList") == 1 &&
           !mgr().isHomeDataBusy() && !mgr().isHomeHotBusy();
  }));
  settle();
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin()) << "208 signs the user out";
  EXPECT_TRUE(lists_.empty() && hotLists_.empty() && failures_.empty()) << "208 calls neither block";

  apptest::signIn(kUid, kToken);
  answer("v3/mainpage/show", 0, threeHomeItems());
  answer("mainpage/hot/getList", 0, Json::Value(Json::arrayValue));
  loadHome("-1", "0");
  loadHot("0");
  ASSERT_TRUE(runUntil([&] { return lists_.size() == 1 && hotLists_.size() == 1; }));
  // A second request on each path shows that neither flag survived the sign-out.
  EXPECT_EQ(countOf("v3/mainpage/show"), 2u);
  EXPECT_EQ(countOf("mainpage/hot/getList"), 2u);
}

// A refusal comes in a well-formed envelope and passes on its message; a failed request has no
// envelope to take one from, so a fixed localized text is given.
TEST_F(HomeMgrTest, ARefusalGivesItsMessageAndAFailedRequestItsTextAndBothEndTheFlag) {
  answerWith("v3/mainpage/show", 3, "not now", Json::Value());
  loadHome("-1", "0");
  ASSERT_TRUE(answered());
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], "not now");
  EXPECT_FALSE(mgr().isHomeDataBusy());

  failures_.clear();
  // Set on the server directly, with the full path, because the answer has to be a plain HTTP 500
  // and not an envelope.
  server_.setAnswer("/liveapi/mainpage/hot/getList", testnet::Answer::text(500, "down"));
  loadHot("0");
  ASSERT_TRUE(answered());
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], LangUtil::langForKey("live_playback_playerr", "demvo"));
  EXPECT_FALSE(mgr().isHomeHotBusy());
  EXPECT_FALSE(stored(std::string("HOMEDATA_HOT_LIST_UID") + kUid).has_value());
}

// ---- The feed lists by type ----

struct FeedListCase {
  int32_t type;
  const char* api;  // nullptr: nothing is sent
  // Also decides the cursor's name: lists that take a label continue by current_count, the others
  // by create_time.
  bool sendsLabel;
};

// GoogleTest finds this by argument type and prints the list type in a failure in place of the raw
// bytes of the struct.
void PrintTo(const FeedListCase& c, std::ostream* out) { *out << "type " << c.type; }

// Keeps the fixture's server and helpers and adds the parameter, so each list type runs as a test
// of its own.
class HomeFeedListTest : public HomeMgrTest, public ::testing::WithParamInterface<FeedListCase> {};

TEST_P(HomeFeedListTest, EachTypeGoesToItsListWithItsParameters) {
  const FeedListCase c = GetParam();
  const std::vector<std::string> lists = {"v3/discovery/loadAllLivingCourse", "v2/dynamic/list",
                                          "v2/dynamic/attentionDynamicList", "v3/discovery/loadAllRecommendCourse",
                                          "v3/mainpage/getInterestList"};
  // All five lists are staged, so a type sent to the wrong one is still answered and fails on the
  // path check instead of timing out.
  for (const std::string& api : lists) answer(api, 0, Json::Value(Json::arrayValue));
  const auto listRequests = [&] {
    size_t n = 0;
    for (const std::string& api : lists) n += countOf(api);
    return n;
  };
  bool called = false;
  // The page size of 0 must go out unchanged and the nil label must become "all"; the uid is
  // passed for every type although only type 2 sends it.
  mgr().getAllWithUid(std::string("900"), 0, std::string("4"), c.type, std::nullopt,
                      [&](const HomeMgr::DynamicList&) { called = true; }, [&](const std::string&) { called = true; });
  if (!c.api) {
    settle();
    EXPECT_EQ(listRequests(), 0u);
    EXPECT_FALSE(called);
    return;
  }
  ASSERT_TRUE(runUntil([&] { return called; }));
  // One request over all five paths, together with the fields read from the expected path below,
  // rules out a second list being asked as well.
  EXPECT_EQ(listRequests(), 1u);
  const auto sent = lastTo(c.api);
  EXPECT_EQ(fieldOf(sent, "page_size"), "0");
  EXPECT_EQ(fieldOf(sent, "login_uid"), kUid);
  if (c.sendsLabel) {
    EXPECT_EQ(fieldOf(sent, "label_id"), "all") << "a nil label id";
    EXPECT_EQ(fieldOf(sent, "current_count"), "4") << "the course lists' cursor";
  } else {
    EXPECT_EQ(fieldOf(sent, "label_id"), "<missing>");
    EXPECT_EQ(fieldOf(sent, "create_time"), "4");
  }
  EXPECT_EQ(fieldOf(sent, "target_uid"), c.type == 2 ? "900" : "<missing>");
}

// The values 0 and 6 stand just outside the valid range of 1 to 5. The name generator gives each
// case a distinct suffix, such as Type3, which GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Types, HomeFeedListTest,
    ::testing::Values(FeedListCase{0, nullptr, false}, FeedListCase{1, "v3/discovery/loadAllLivingCourse", true},
                      FeedListCase{2, "v2/dynamic/list", false}, FeedListCase{3, "v2/dynamic/attentionDynamicList", false},
                      FeedListCase{4, "v3/discovery/loadAllRecommendCourse", true},
                      FeedListCase{5, "v3/mainpage/getInterestList", true}, FeedListCase{6, nullptr, false}),
    [](const ::testing::TestParamInfo<FeedListCase>& info) { return "Type" + std::to_string(info.param.type); });

TEST_F(HomeMgrTest, AnEmptyLabelIdStaysEmptyAndANilUidSendsNoUsersPosts) {
  answer("v3/mainpage/getInterestList", 0, Json::Value(Json::arrayValue));
  answer("v2/dynamic/list", 0, Json::Value(Json::arrayValue));
  bool called = false;
  // Type 2 asks for one user's posts and has no one to ask for without a uid, so the call ends
  // without a request and without running a block.
  mgr().getAllWithUid(std::nullopt, 20, std::nullopt, 2, std::nullopt,
                      [&](const HomeMgr::DynamicList&) { called = true; }, [&](const std::string&) { called = true; });
  settle();
  EXPECT_EQ(countOf("v2/dynamic/list"), 0u);
  EXPECT_FALSE(called);
  // An empty text is a label id in its own right and is sent as it is, whereas nil would have
  // become "all".
  mgr().getAllWithUid(std::nullopt, 20, std::nullopt, 5, std::string(),
                      [&](const HomeMgr::DynamicList&) { called = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return called; }));
  const auto sent = lastTo("v3/mainpage/getInterestList");
  EXPECT_EQ(fieldOf(sent, "label_id"), "");
  EXPECT_EQ(fieldOf(sent, "current_count"), "<missing>") << "a nil cursor is left out";
}

TEST_F(HomeMgrTest, APostTakesItsOwnerIdAndKindFromTheItemAndItsContentWins) {
  // The content field is a text that itself holds JSON. Its msg and create_time replace those of
  // the item, while the owner, the id and the kind are read from the item, whether they come as
  // numbers or as texts.
  answer("v2/dynamic/attentionDynamicList", 0, *plat::json::parse(R"([{
      "owner_uid": 900, "dynamic_id": 77, "type": "3", "create_time": "1600000000000", "msg": "outer",
      "content": "{\"msg\": \"inner\", \"image\": \"p.jpg\", \"create_time\": \"1700000000456\"}"}])"));
  testnet::Answer users = testnet::Answer::envelope(
      0, "", *plat::json::parse(R"([{"uid": "900", "nickname": "Owner"}])"));
  // The owners' answer is held back, so that a list completing without waiting for it would be
  // caught with the owner still absent.
  users.delay = std::chrono::milliseconds(200);
  server_.setAnswer("/liveapi/account/info/getBasicList", users);
  HomeMgr::DynamicList list;
  bool ownerCached = false;
  mgr().getGzDynamicListWithPagesize(8, std::string("-1"), [&](const HomeMgr::DynamicList& l) {
    list = l;
    // Looked up inside the block because the order is the point: a check made after the wait could
    // pass even if the owner had arrived later than the list.
    ownerCached = UserMgr::sharedInstance().userInfoDic().count("900") == 1;
  }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !list.empty(); }));
  EXPECT_TRUE(ownerCached) << "the list completes after the owners are loaded";
  EXPECT_NE(fieldOf(lastTo("account/info/getBasicList"), "uids").find("900"), std::string::npos);
  const auto& post = *list[0];
  EXPECT_EQ(post.content_owner_uid, "900");
  EXPECT_EQ(post.record_id, "77");
  EXPECT_EQ(post.data_type, 3);
  EXPECT_EQ(post.action_type, 1);
  EXPECT_TRUE(post.is_notice);
  EXPECT_EQ(post.msg, "inner");
  EXPECT_EQ(post.image, "p.jpg");
  EXPECT_EQ(post.create_time, "1700000000456") << "a create_time inside the content wins";
}

// Each list has its own rule for turning an item into a record: the recommended one takes the
// owner from teacher_uid, so 902 wins over uid 1, and the living one reports live_status 1
// although its item says 0.
TEST_F(HomeMgrTest, TheCourseListsFollowTheirKindsRules) {
  answer("v3/discovery/loadAllLivingCourse", 0,
         *plat::json::parse(R"([{"uid": 901, "course_id": 55, "isNoticed": "1", "live_status": 0}])"));
  answer("v3/discovery/loadAllRecommendCourse", 0,
         *plat::json::parse(R"([{"uid": 1, "teacher_uid": 902, "course_id": 56, "isNoticed": 0}])"));
  answer("v3/mainpage/getInterestList", 0, *plat::json::parse(R"([{"uid": 903, "course_id": "57"}])"));
  answer("account/info/getBasicList", 0, *plat::json::parse(R"([{"uid": "901", "nickname": "Live"}])"));
  // One slot per list, as the three requests are open at the same time and may be answered in any
  // order.
  std::vector<HomeMgr::DynamicList> got(3);
  bool liveOwnerCached = false;
  mgr().getAllLiveWithPagesize(10, std::string("0"), std::string("all"), [&](const HomeMgr::DynamicList& l) {
    got[0] = l;
    liveOwnerCached = UserMgr::sharedInstance().userInfoDic().count("901") == 1;
  }, nullptr);
  mgr().getAllRecommendCourseWithPagesize(10, std::string("0"), std::string("all"),
                                          [&](const HomeMgr::DynamicList& l) { got[1] = l; }, nullptr);
  mgr().getAllLikeWithPagesize(10, std::string("0"), std::string("all"),
                               [&](const HomeMgr::DynamicList& l) { got[2] = l; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !got[0].empty() && !got[1].empty() && !got[2].empty(); }));
  EXPECT_TRUE(liveOwnerCached);
  EXPECT_EQ(countOf("account/info/getBasicList"), 1u) << "only the living courses refresh their owners";

  const auto& live = *got[0][0];
  EXPECT_EQ(live.content_owner_uid, "901");
  EXPECT_EQ(live.record_id, "55");
  EXPECT_EQ(live.data_type, 1);
  EXPECT_EQ(live.action_type, 1);
  EXPECT_EQ(live.live_status, 1);
  EXPECT_TRUE(live.is_notice);
  EXPECT_FALSE(live.isFine);

  const auto& recommended = *got[1][0];
  EXPECT_EQ(recommended.content_owner_uid, "902");
  EXPECT_EQ(recommended.record_id, "56");
  EXPECT_FALSE(recommended.is_notice);
  EXPECT_TRUE(recommended.isFine);
  EXPECT_EQ(recommended.live_status, 0);

  const auto& interest = *got[2][0];
  EXPECT_EQ(interest.content_owner_uid, "903");
  EXPECT_EQ(interest.record_id, "57");
  EXPECT_TRUE(interest.isFine);
}

// The same first-page habit applies to a single record: a post is stored as received, and a
// success without content removes the entry.
TEST_F(HomeMgrTest, TheLatestPostIsStoredAndAnAnswerWithoutContentRemovesIt) {
  const std::string key = std::string("HOMEDATA_UID") + kUid;
  const Json::Value post = *plat::json::parse(
      R"({"record_id": "r9", "msg": "outer", "content": "{\"msg\": \"mine\"}", "create_time": 1700000000000})");
  answer("v3/mainpage/getMyLatestDynamic", 0, post);
  std::vector<std::shared_ptr<BQDynamicModel>> got;
  auto keep = [&](const std::shared_ptr<BQDynamicModel>& record) { got.push_back(record); };
  mgr().getMyLatestDynamicWithUid(std::string(kUid), keep, nullptr);
  ASSERT_TRUE(runUntil([&] { return got.size() == 1; }));
  EXPECT_EQ(fieldOf(lastTo("v3/mainpage/getMyLatestDynamic"), "target_uid"), kUid);
  ASSERT_TRUE(stored(key).has_value());
  // The stored post keeps its outer msg and the packed content; the merge that yields "mine"
  // happens in the record alone.
  EXPECT_EQ(parse(*stored(key)), post);
  EXPECT_EQ(got[0]->record_id, "r9");
  EXPECT_EQ(got[0]->msg, "mine");
  EXPECT_EQ(got[0]->create_time, "1700000000000");

  // The body is written out so that the envelope has no content field at all, with code 0 still
  // making it a success.
  server_.setAnswer("/liveapi/v3/mainpage/getMyLatestDynamic",
                    testnet::Answer::text(200, R"({"code": 0, "msg": ""})", "application/json"));
  mgr().getMyLatestDynamicWithUid(std::string(kUid), keep, nullptr);
  ASSERT_TRUE(runUntil([&] { return got.size() == 2; }));
  EXPECT_FALSE(stored(key).has_value());
  ASSERT_TRUE(got[1]);
  // The block receives a real object and not null, equal field by field to a freshly made record,
  // so a caller can read it without a special case.
  EXPECT_EQ(got[1]->toDictionary(), BQDynamicModel().toDictionary()) << "an empty record";
}

TEST_F(HomeMgrTest, TheReadUpdateCompletesWithTheWholeEnvelope) {
  answerWith("v3/mainpage/updateReadTime", 0, "done", Json::Value("ok"));
  // Starts as null and serves as the signal for the wait; the envelope that arrives is an object,
  // so it differs from null whatever its content.
  Json::Value got;
  mgr().updateReadWithDid(std::string("r1"), std::string("700"), [&](const Json::Value& e) { got = e; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !got.isNull(); }));
  EXPECT_EQ(got["code"].asInt(), 0);
  EXPECT_EQ(got["msg"].asString(), "done");
  EXPECT_EQ(got["content"].asString(), "ok");
  const auto sent = lastTo("v3/mainpage/updateReadTime");
  EXPECT_EQ(fieldOf(sent, "record_id"), "r1");
  EXPECT_EQ(fieldOf(sent, "content_owner_uid"), "700");

  std::string failure;
  answerWith("v3/mainpage/updateReadTime", 5, "gone", Json::Value());
  // A block that is not needed may be null: here the refusal reaches the failure block with no
  // completion given.
  mgr().updateReadWithDid(std::string("r1"), std::string("700"), nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "gone");
}

// Needs no fixture, as both functions are static and work without a server or a signed-in user.
TEST(HomeFillerText, IsAPrefixOfTheParagraphOfAtMost219Units) {
  const std::string& paragraph = HomeMgr::fillerParagraph();
  EXPECT_EQ(plat::text::utf16Length(paragraph), 220u);
  for (int i = 0; i < 50; ++i) {
    const std::string piece = HomeMgr::getStr();
    EXPECT_LE(plat::text::utf16Length(piece), 219u);
    // The limit counts UTF-16 units while compare counts bytes, so the piece's own byte size is
    // used to cut the paragraph to the same length.
    EXPECT_EQ(paragraph.compare(0, piece.size(), piece), 0);
  }
}

}  // namespace homemgrtest
