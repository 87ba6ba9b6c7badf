// The chat managers' requests to the loopback application server: notices
// from the administrative account with their response cache, the
// super-student groups and their members page by page, and the stored
// member lists.
#include <gtest/gtest.h>
#include <utime.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/GroupUserModel.h"
#include "app/chat/IMMgr.h"
#include "app/core/FileHelper.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace chatrequeststest {

using ChatRequestsTest = chattest::ChatTest;

// Records how a notice ended. The blocks it hands out capture this object's address, so it must
// stay in place and alive until the request has answered; the tests ensure that by waiting for
// done() in the same scope.
struct NoticeOutcome {
  int succ = 0;
  std::vector<std::pair<int, std::string>> fails;
  IMMgr::Succ onSucc() {
    return [this] { ++succ; };
  }
  IMMgr::Fail onFail() {
    return [this](int code, const std::string& text) { fails.emplace_back(code, text); };
  }
  // True after either block, so a wait ends on the unexpected outcome too and the check after it
  // reports what came, instead of a timeout.
  bool done() const { return succ + fails.size() > 0; }
};

// The response cache dates its files by the file system, and the managers'
// clock runs ahead of it; the stored answers are dated at the clock's now,
// as if written at that moment.
void dateCachedAnswersNow() {
  const std::string folder = FileHelper::sharedInstance().getDocumentPath() + "/mirandel/Data/";
  const auto names = plat::FileManager::contentsOfDirectory(folder);
  // An empty folder would leave nothing to date, and the repeat would then go to the server for a
  // reason hard to see from the failing count.
  ASSERT_TRUE(names && !names->empty());
  // Taken from the managers' clock and not from the system, as the age of an answer is measured
  // against that clock.
  const time_t now = static_cast<time_t>(plat::Clock::current().unixSeconds());
  // Access and modification time are set to the same moment.
  const utimbuf times{now, now};
  for (const std::string& name : *names) {
    ASSERT_EQ(utime((folder + name).c_str(), &times), 0) << name;
  }
}

TEST_F(ChatRequestsTest, ANoticeGoesAsCompactJsonAndItsRepeatComesFromTheCache) {
  answer("im/notify", 0, Json::Value(Json::objectValue));
  NoticeOutcome first;
  IMMgr::sharedInstance().sendNotifyMsg("12:30", "201", "7001", first.onSucc(), first.onFail());
  ASSERT_TRUE(runUntil([&] { return first.done(); }));
  EXPECT_EQ(first.succ, 1);
  const auto sent = requestsTo("/liveapi/im/notify");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  // Compared character by character: no blanks, and msg before tag.
  EXPECT_EQ(fieldOf(sent[0], "content"), R"({"msg":"12:30","tag":"201"})");
  EXPECT_EQ(fieldOf(sent[0], "to_uid"), "7001");
  EXPECT_EQ(fieldOf(sent[0], "login_uid"), chattest::kUid);
  EXPECT_EQ(fieldOf(sent[0], "login_token"), chattest::kToken);

  // Has to run between the two calls. With the file system's own date the stored answer would look
  // older than the 2 seconds it is good for, and the repeat would be sent.
  dateCachedAnswersNow();
  NoticeOutcome again;
  IMMgr::sharedInstance().sendNotifyMsg("12:30", "201", "7001", again.onSucc(), again.onFail());
  ASSERT_TRUE(runUntil([&] { return again.done(); }));
  EXPECT_EQ(again.succ, 1);
  // Leaves time for a request that was sent after all to reach the server, so the count of 1 shows
  // that the answer came from the cache.
  settle();
  EXPECT_EQ(requestsTo("/liveapi/im/notify").size(), 1u) << "the same notice within 2 s";

  NoticeOutcome other;
  // Only the text differs from the calls before, by one minute, which is enough for the cache not
  // to answer.
  IMMgr::sharedInstance().sendNotifyMsg("12:31", "201", "7001", other.onSucc(), other.onFail());
  ASSERT_TRUE(runUntil([&] { return other.done(); }));
  EXPECT_EQ(requestsTo("/liveapi/im/notify").size(), 2u) << "another text is another request";
}

TEST_F(ChatRequestsTest, ARefusedNoticeFailsWithTheServersCodeAndAFailedOneWith90001) {
  // The server is reached and refuses: the failure block gets the code and the text of its
  // envelope unchanged.
  server_.setAnswer("/liveapi/im/notify", testnet::Answer::envelope(1001, "no such user", Json::Value()));
  NoticeOutcome refused;
  IMMgr::sharedInstance().sendNotifyMsg("hi", "gid", "7001", refused.onSucc(), refused.onFail());
  ASSERT_TRUE(runUntil([&] { return refused.done(); }));
  EXPECT_EQ(refused.succ, 0);
  EXPECT_EQ(refused.fails, (std::vector<std::pair<int, std::string>>{{1001, "no such user"}}));

  // Here the connection closes without an envelope, so there is no server code to pass on and the
  // fixed kIMNotifyRequestFailedCode takes its place.
  server_.setAnswer("/liveapi/im/notify", testnet::Answer::closed());
  NoticeOutcome failed;
  IMMgr::sharedInstance().sendNotifyMsg("other", "gid", "7001", failed.onSucc(), failed.onFail());
  ASSERT_TRUE(runUntil([&] { return failed.done(); }));
  ASSERT_EQ(failed.fails.size(), 1u);
  EXPECT_EQ(failed.fails[0].first, kIMNotifyRequestFailedCode);
  // The text describes the failed connection and not a server's refusal, so it is only required to
  // be there.
  EXPECT_FALSE(failed.fails[0].second.empty());
}

// A group dictionary as the server sends it.
Json::Value groupDic(const std::string& id, const Json::Value& uid) {
  Json::Value g(Json::objectValue);
  g["group_id"] = id;
  g["uid"] = uid;
  g["name"] = "Group " + id;
  g["group_number_count"] = 2;
  // A JSON null, which the model must turn into an empty string.
  g["notification"] = Json::Value();
  // The value does not fit into 32 bits, hence the explicit 64-bit type. The model keeps it as
  // text.
  g["expire_time"] = Json::Value::Int64(1767268800000);
  g["is_expired"] = 1;
  // A key the model does not know must not disturb the reading of the others.
  g["foo"] = "ignored";
  return g;
}

TEST_F(ChatRequestsTest, TheGroupListAndARefreshedGroup) {
  Json::Value list(Json::arrayValue);
  // The owner comes once as a number and, in the second group, as a string; the model compares
  // both as text.
  Json::Value first = groupDic("@TGS#1", 1024);
  Json::Value member(Json::objectValue);
  member["uid"] = 7;
  member["nickname"] = "Ann";
  member["create_time"] = "1500";
  first["group_number_list"].append(member);
  // An entry that is no dictionary: it is skipped when the members are built, giving one in
  // group_list, but stays in the raw group_number_list, which keeps two.
  first["group_number_list"].append(3);
  list.append(first);
  // This owner is the signed-in user, which makes the second group the owned one. It also has no
  // member list at all.
  list.append(groupDic("@TGS#2", "5001"));
  answer("superstudent/group/getList", 0, list);
  // An optional tells a block that has not run yet from one that ran with an empty list.
  std::optional<GroupMgr::GroupList> got;
  GroupMgr::sharedInstance().GetGroupListWithCompletionBlock(
      [&](const GroupMgr::GroupList& groups) { got = groups; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return got.has_value(); }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/superstudent/group/getList")[0], "target_uid"), chattest::kUid);
  ASSERT_EQ(got->size(), 2u);
  const auto& g1 = *(*got)[0];
  EXPECT_EQ(g1.uid, "1024");
  EXPECT_FALSE(g1.isOwnedBySignedInUser());
  EXPECT_TRUE((*got)[1]->isOwnedBySignedInUser());
  EXPECT_EQ(g1.notification, "");
  EXPECT_EQ(g1.expire_time, "1767268800000");
  EXPECT_TRUE(g1.is_expired);
  EXPECT_EQ(g1.group_number_count, 2);
  ASSERT_EQ(g1.group_list.size(), 1u) << "members are dictionaries";
  EXPECT_EQ(g1.group_number_list.size(), 2u) << "kept as sent";
  EXPECT_EQ(g1.group_list[0]->uid, "7");
  EXPECT_EQ(g1.group_list[0]->nickname, "Ann");
  EXPECT_EQ(g1.group_list[0]->create_time, "1500");
  EXPECT_TRUE((*got)[1]->group_list.empty()) << "no member list";
  // The manager keeps the fetched list itself; the refreshes below change that copy.
  EXPECT_EQ(GroupMgr::sharedInstance().superGroupList().size(), 2u);

  // A refreshed group moves to the end; one not in the list is appended.
  for (const char* id : {"@TGS#1", "@TGS#3"}) {
    answer("superstudent/group/getInfo", 0, groupDic(id, 9));
    std::shared_ptr<BQGroupInfoModel> fresh;
    GroupMgr::sharedInstance().GetMyServerGroupInfo(
        id, [&](const std::shared_ptr<BQGroupInfoModel>& g) { fresh = g; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return fresh != nullptr; }));
    // The same object is handed to the block and stored in the list, not two equal ones.
    EXPECT_EQ(GroupMgr::sharedInstance().superGroupList().back(), fresh);
  }
  std::vector<std::string> order;
  for (const auto& g : GroupMgr::sharedInstance().superGroupList()) order.push_back(g->group_id);
  EXPECT_EQ(order, (std::vector<std::string>{"@TGS#2", "@TGS#1", "@TGS#3"}));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/superstudent/group/getInfo")[0], "group_id"), "@TGS#1");

  // A refusal passes on the server's text and leaves the list at its three groups.
  server_.setAnswer("/liveapi/superstudent/group/getInfo",
                    testnet::Answer::envelope(1, "no group", Json::Value()));
  std::optional<std::string> refused;
  GroupMgr::sharedInstance().GetMyServerGroupInfo(
      "@TGS#9", nullptr, [&](const std::string& text) { refused = text; });
  ASSERT_TRUE(runUntil([&] { return refused.has_value(); }));
  EXPECT_EQ(*refused, "no group");
  EXPECT_EQ(GroupMgr::sharedInstance().superGroupList().size(), 3u);
}

// Members with create times 1000, 1001, ... ; a page holds those after the
// cursor ("-1": from the start), at most 50.
class MemberPages {
 public:
  explicit MemberPages(int count) : count_(count) {}
  // Answers one page for the cursor in create_time, which has to be "-1" or a member's time;
  // std::stoi throws on other text.
  testnet::Answer operator()(const testnet::RecordedRequest& r) const {
    const std::string cursor = r.field("create_time").value_or("");
    // The page starts with the member after the cursor: "1049" gives 1049 - 1000 + 1 = 50, the
    // member whose time is 1050.
    const int from = cursor == "-1" ? 0 : std::stoi(cursor) - 1000 + 1;
    Json::Value page(Json::arrayValue);
    // Past the last member the loop does not run and the page is an empty array with a success
    // code.
    for (int i = from; i < count_ && page.size() < 50; ++i) {
      Json::Value m(Json::objectValue);
      m["uid"] = 100 + i;
      m["create_time"] = std::to_string(1000 + i);
      page.append(m);
    }
    return testnet::Answer::envelope(0, "", page);
  }

 private:
  int count_;
};

std::vector<std::string> cursorsOf(const std::vector<testnet::RecordedRequest>& requests) {
  std::vector<std::string> out;
  // The question mark makes a request without a cursor show up in the comparison instead of
  // passing for an empty one.
  for (const auto& r : requests) out.push_back(r.field("create_time").value_or("?"));
  return out;
}

TEST_F(ChatRequestsTest, MembersComeInPagesOfFiftyAndAreStoredWhole) {
  const std::string group = "@TGS#big";
  // The overload with just the group sends nothing and reads the stored list, which is empty until
  // a paging has completed.
  EXPECT_TRUE(GroupMgr::sharedInstance().GetMyServerGroupMembers(group).empty()) << "never paged";
  server_.setHandler("/liveapi/superstudent/group/getGroupNumberList", MemberPages(120));
  std::optional<GroupMgr::Members> members;
  GroupMgr::sharedInstance().GetMyServerGroupMembers(
      group, "-1", Json::Value(), [&](const GroupMgr::Members& m) { members = m; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return members.has_value(); }));
  const auto pages = requestsTo("/liveapi/superstudent/group/getGroupNumberList");
  // 120 members make pages of 50, 50 and 20. Each next cursor is the time of the last member
  // received, 1049 and then 1099; the page of 20 is not full and ends the paging.
  EXPECT_EQ(cursorsOf(pages), (std::vector<std::string>{"-1", "1049", "1099"}));
  EXPECT_EQ(fieldOf(pages[0], "page_size"), "50");
  EXPECT_EQ(fieldOf(pages[0], "group_id"), group);
  EXPECT_EQ(fieldOf(pages[0], "login_uid"), chattest::kUid);
  ASSERT_EQ(members->size(), 120u);
  // The last member has index 119, so its identifier is 100 + 119. The block runs once, with all
  // pages joined.
  EXPECT_EQ((*members)[119]->uid, "219");

  // The group's "@" becomes "_" in the key, which explains the double underscore.
  EXPECT_EQ(GroupMgr::membersKey(group), "MY1_ALL_GROUP_MEMBERS__TGS#big");
  const auto stored = plat::UserDefaults::standardUserDefaults().stringForKey("MY1_ALL_GROUP_MEMBERS__TGS#big");
  ASSERT_TRUE(stored);
  const auto dics = plat::json::parse(*stored);
  ASSERT_TRUE(dics && dics->isArray());
  ASSERT_EQ(dics->size(), 120u);
  // The identifier is still a number here, while the model built from it holds text: the store
  // keeps the server's data, not the model's.
  EXPECT_EQ((*dics)[0]["uid"].asInt(), 100) << "the dictionaries as the server sent them";
  EXPECT_EQ((*dics)[119]["create_time"].asString(), "1119");
  const auto again = GroupMgr::sharedInstance().GetMyServerGroupMembers(group);
  ASSERT_EQ(again.size(), 120u);
  // Index 50 is the first member of the second page, so the pages were joined in order without a
  // gap or a repeat.
  EXPECT_EQ(again[50]->create_time, "1050");
}

TEST_F(ChatRequestsTest, ExactlyFiftyMembersNeedAnEmptySecondPage) {
  server_.setHandler("/liveapi/superstudent/group/getGroupNumberList", MemberPages(50));
  std::optional<GroupMgr::Members> members;
  GroupMgr::sharedInstance().GetMyServerGroupMembers(
      "g50", "-1", Json::Value(), [&](const GroupMgr::Members& m) { members = m; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return members.has_value(); }));
  // A full page cannot show that it is the last one, so a second request with cursor 1049 follows.
  // Its empty answer ends the paging as a success.
  EXPECT_EQ(cursorsOf(requestsTo("/liveapi/superstudent/group/getGroupNumberList")),
            (std::vector<std::string>{"-1", "1049"}));
  EXPECT_EQ(members->size(), 50u);
}

TEST_F(ChatRequestsTest, AFullPageThatRepeatsItsCursorEndsThePaging) {
  // Every member joined at the same time: the last one's time is the cursor
  // that asked for the page.
  Json::Value page(Json::arrayValue);
  for (int i = 0; i < 50; ++i) {
    Json::Value m(Json::objectValue);
    m["uid"] = i;
    m["create_time"] = "2000";
    page.append(m);
  }
  // The same full page is given to every request. Its last time equals the cursor sent, so without
  // a stop at a cursor that does not advance the paging would go on forever.
  answer("superstudent/group/getGroupNumberList", 0, page);
  std::optional<GroupMgr::Members> members;
  // Stands for members gathered from earlier pages: this one entry plus the 50 of the page make
  // the expected 51.
  Json::Value before(Json::arrayValue);
  before.append(Json::Value(Json::objectValue));
  GroupMgr::sharedInstance().GetMyServerGroupMembers(
      "g", "2000", before, [&](const GroupMgr::Members& m) { members = m; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return members.has_value(); }));
  // A second request would be sent after the first answer, so the loop runs on before the requests
  // are counted.
  settle();
  EXPECT_EQ(requestsTo("/liveapi/superstudent/group/getGroupNumberList").size(), 1u);
  EXPECT_EQ(members->size(), 51u) << "the members gathered before it, then the page";
}

TEST_F(ChatRequestsTest, AFailedPageDropsThePagesBeforeIt) {
  class FailSecond {
   public:
    testnet::Answer operator()(const testnet::RecordedRequest& r) const {
      // Lets the first page through and refuses those after it, so 50 members have already been
      // gathered when the failure comes.
      if (r.field("create_time") != std::string("-1")) {
        return testnet::Answer::envelope(3, "page refused", Json::Value());
      }
      return MemberPages(120)(r);
    }
  };
  server_.setHandler("/liveapi/superstudent/group/getGroupNumberList", FailSecond());
  std::optional<std::string> failure;
  bool completed = false;
  GroupMgr::sharedInstance().GetMyServerGroupMembers(
      "g", "-1", Json::Value(), [&](const GroupMgr::Members&) { completed = true; },
      [&](const std::string& text) { failure = text; });
  ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
  EXPECT_EQ(*failure, "page refused");
  // The gathered members are neither handed over nor stored: a caller gets the whole list or a
  // failure, never a part.
  EXPECT_FALSE(completed);
  EXPECT_TRUE(GroupMgr::sharedInstance().GetMyServerGroupMembers("g").empty()) << "nothing stored";
}

TEST_F(ChatRequestsTest, AGroupChangeCarriesTheOwnerAndTheGroup) {
  answer("superstudent/group/modifyInfo", 0, Json::Value("saved"));
  Json::Value change(Json::objectValue);
  // The caller names just what changes; the manager adds the owner, the signed-in user and the
  // group to the request.
  change["name"] = "New name";
  std::optional<Json::Value> content;
  GroupMgr::sharedInstance().updateGroup("@TGS#1", change, [&](const Json::Value& c) { content = c; },
                                         nullptr);
  ASSERT_TRUE(runUntil([&] { return content.has_value(); }));
  EXPECT_EQ(content->asString(), "saved");
  const auto sent = requestsTo("/liveapi/superstudent/group/modifyInfo");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(fieldOf(sent[0], "name"), "New name");
  EXPECT_EQ(fieldOf(sent[0], "owner_uid"), chattest::kUid);
  EXPECT_EQ(fieldOf(sent[0], "login_uid"), chattest::kUid);
  EXPECT_EQ(fieldOf(sent[0], "group_id"), "@TGS#1");
}

}  // namespace chatrequeststest

namespace chatrequeststest {

TEST_F(ChatRequestsTest, NoticeListsAndGroupPostsCarryTheirFields) {
  IMMgr& im = IMMgr::sharedInstance();
  // Set before the load so that the false further down can only come from the load.
  im.setIsUpdateBusiNotify(true);
  answer("im/busiNotify/load", 0, Json::Value(Json::arrayValue));
  std::optional<Json::Value> busi;
  im.getBusiNotifyList("1700", 20, [&](const Json::Value& envelope) { busi = envelope; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return busi.has_value(); }));
  const auto page = requestsTo("/liveapi/im/busiNotify/load")[0];
  EXPECT_EQ(fieldOf(page, "page_size"), "20");
  EXPECT_EQ(fieldOf(page, "create_time"), "1700");
  EXPECT_EQ(fieldOf(page, "login_uid"), chattest::kUid);
  EXPECT_FALSE(im.isUpdateBusiNotify()) << "read once shown";
  // Loading clears the flag in memory but not the marker in the user defaults, whose key ends with
  // the signed-in user's identifier.
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey("IM_IS_UPDATEBUSINOTIFY5001"), "1")
      << "the stored marker stays";

  // A refused evaluation page reaches the failure block as the whole answer.
  server_.setAnswer("/liveapi/singlelive/evaluate/loadList",
                    testnet::Answer::envelope(7, "no evaluations", Json::Value()));
  std::optional<Json::Value> refused;
  // This failure block takes the whole envelope, so that code and message can both be read, unlike
  // the group post below, whose failure block takes the text alone.
  im.getEvaluateList("-1", 10, nullptr, [&](const Json::Value& failure) { refused = failure; });
  ASSERT_TRUE(runUntil([&] { return refused.has_value(); }));
  EXPECT_EQ((*refused)["code"].asInt(), 7);
  EXPECT_EQ((*refused)["msg"].asString(), "no evaluations");
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/singlelive/evaluate/loadList")[0], "page_size"), "10");

  answer("im/group/send", 0, Json::Value("sent"));
  std::optional<Json::Value> posted;
  im.sendGroupContent("hello room", "@TGS#live", [&](const Json::Value& c) { posted = c; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return posted.has_value(); }));
  EXPECT_EQ(posted->asString(), "sent");
  const auto post = requestsTo("/liveapi/im/group/send")[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(fieldOf(post, "im_room_id"), "@TGS#live");
  EXPECT_EQ(fieldOf(post, "content"), "hello room");
  // Replaces the earlier answer for the same path, so the second post is refused and the server's
  // message arrives as plain text.
  server_.setAnswer("/liveapi/im/group/send", testnet::Answer::envelope(2, "room closed", Json::Value()));
  std::optional<std::string> closed;
  im.sendGroupContent("again", "@TGS#live", nullptr, [&](const std::string& t) { closed = t; });
  ASSERT_TRUE(runUntil([&] { return closed.has_value(); }));
  EXPECT_EQ(*closed, "room closed");
}

}  // namespace chatrequeststest
