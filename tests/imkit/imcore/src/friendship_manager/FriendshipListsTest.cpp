#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "CirrelSnsFriendCheck.pb.h"
#include "CirrelSnsFriendGetAll.pb.h"
#include "imkit/imcore/src/pbgen/commands/RelationPaging.h"
#include "tests/imkit/imcore/src/friendship_manager/FriendshipTestSupport.h"

namespace imcore::testing {
namespace {

namespace lists_get_all = Corvane::Cirrel::Sns::FriendGetAll;
namespace lists_check = Corvane::Cirrel::Sns::FriendCheck;

constexpr const char* kListsGetAll = "Sns.FriendGetAll_PB";
constexpr const char* kListsCheck = "Sns.FriendCheck_PB";

// Bytes as compact lower-case hex, the form the vectors are written in.
std::string ListsHex(const std::string& bytes) {
  std::string hex = BytesToHexString(bytes);
  return hex;
}

// A tag name as field 4 of the request.
std::string ListsTag(const std::string& tag) {
  return "22" + ListsHex(std::string(1, static_cast<char>(tag.size())) + tag);
}

const std::string kListsFiveTags = ListsTag("Tag_Profile_IM_Nick") +
                                   ListsTag("Tag_Profile_IM_AllowType") +
                                   ListsTag("Tag_Profile_IM_Image") +
                                   ListsTag("Tag_SNS_IM_Remark") + ListsTag("Tag_SNS_IM_Group");
const std::string kListsSixTags = kListsFiveTags + ListsTag("Tag_Profile_IM_SelfSignature");

// One friend entry: its tiny id and (tag, value) items.
lists_get_all::InfoItem ListsEntry(uint64_t tinyid,
                                   std::vector<std::pair<std::string, std::string>> items) {
  lists_get_all::InfoItem entry;
  entry.set_uint64_tinyid(tinyid);
  for (const auto& [tag, value] : items) {
    auto* item = entry.add_rpt_msg_sns_profile_item();
    item->set_str_tag(tag);
    item->set_bytes_value(value);
  }
  return entry;
}

std::string ListsPage(uint64_t timestamp, uint64_t next, uint64_t seq,
                      std::vector<lists_get_all::InfoItem> entries, bool getAll = false) {
  lists_get_all::RspBody rsp;
  if (getAll) rsp.set_str_get_all_type("GetAll_Type_YES");
  rsp.set_uint64_timestamp(timestamp);
  rsp.set_uint64_next_start_index(next);
  rsp.set_uint64_info_seq(seq);
  for (auto& entry : entries) *rsp.add_rpt_msg_info_item() = entry;
  rsp.set_str_action_status("OK");
  return rsp.SerializeAsString();
}

class RecordingPageCallback final : public IFriendshipGetFriendV2Callback {
 public:
  void OnSuccess(const FriendMetaInfo& meta, const std::vector<FriendProfile>& page) override {
    ++heard.successes;
    next = meta;
    heard.profiles = page;
  }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
  FriendMetaInfo next;
};

class RecordingCacheListCallback final : public IFriendshipProxyActionCallback {
 public:
  void OnSuccess(std::vector<FriendProfile> list, uint64_t latestTime,
                 uint64_t latestSeq) override {
    ++heard.successes;
    heard.profiles = list;
    time = latestTime;
    seq = latestSeq;
    flagBeforeSuccess = all;
  }
  void OnError(int code, std::string text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  void SetAllFlag(bool value) override {
    all = value;
    ++flagCalls;
  }
  bool GetAllFlag() override { return all; }
  Heard heard;
  uint64_t time = 0;
  uint64_t seq = 0;
  bool all = false;
  int flagCalls = 0;
  std::optional<bool> flagBeforeSuccess;
};

class FriendshipListsTest : public FriendshipTest {
 protected:
  // Answers the next friend-list request and returns its body in hex.
  std::string AnswerPage(const std::string& reply) {
    SsoCall call = Take(kListsGetAll);
    const std::string hex = ListsHex(call.body);
    Reply(call, reply);
    return hex;
  }
  // A held fetch that completes at once with bob, at the given timestamp.
  void CompleteHeldFetch(uint64_t timestamp) {
    RecordingActionCallback cb;
    ASSERT_TRUE(manager_->GetFriendList(GetProfileOption(), &cb));
    AnswerPage(ListsPage(timestamp, 0, 8, {ListsEntry(20001, {{"Tag_Profile_IM_Nick", "Bob"}})}));
    ASSERT_TRUE(PumpUntil([&] { return cb.heard.calls() == 1; }));
  }
};

// --- byte-exact requests ---

struct ListsRequestCase {
  const char* name;
  std::function<void(FriendshipManager*)> start;
  std::string hex;
};

RecordingActionCallback gListsAction;
RecordingPageCallback gListsPage;
RecordingCacheListCallback gListsCache;

class FriendshipListsRequestTest : public FriendshipListsTest,
                                   public ::testing::WithParamInterface<ListsRequestCase> {};

TEST_P(FriendshipListsRequestTest, TheRequestCarriesPositionTagsAndKeysInOrder) {
  GetParam().start(manager_);
  SsoCall call = Take(kListsGetAll);
  EXPECT_EQ(ListsHex(call.body), GetParam().hex);
  EXPECT_EQ(call.timeout, 0u);
  ReplyError(call, 6206, "not answered");
}

INSTANTIATE_TEST_SUITE_P(
    Fetches, FriendshipListsRequestTest,
    ::testing::Values(
        // Held: the whole list at 0, 0; keys in key order after six tags.
        ListsRequestCase{"HeldSixTagsAndSortedKeys",
                         [](FriendshipManager* m) {
                           GetProfileOption option;
                           option.flags = 0x3F;
                           option.customTags = {{"Tag_SNS_Custom_B", ""},
                                                {"Tag_Profile_Custom_A", ""}};
                           ASSERT_TRUE(m->GetFriendList(option, &gListsAction));
                         },
                         "08914e" "1000" "1800" + kListsSixTags +
                             ListsTag("Tag_Profile_Custom_A") + ListsTag("Tag_SNS_Custom_B") +
                             "2800"},
        // Cache: the given position; keys in the given order, twice kept.
        ListsRequestCase{"CacheFromItsPositionWithRepeatedKey",
                         [](FriendshipManager* m) {
                           ASSERT_TRUE(m->GetFriendList(
                               0x3F, {"Tag_SNS_Custom_B", "Tag_SNS_Custom_B"},
                               FriendMetaInfo{70, 8, 3, true}, &gListsCache));
                         },
                         "08914e" "1046" "1803" + kListsSixTags +
                             ListsTag("Tag_SNS_Custom_B") + ListsTag("Tag_SNS_Custom_B") + "2808"},
        // Single page: never the self signature.
        ListsRequestCase{"SinglePageFiveTags",
                         [](FriendshipManager* m) {
                           ASSERT_TRUE(m->GetFriendListV2(0x3F, {}, FriendMetaInfo{0, 0, 0, false},
                                                          &gListsPage));
                         },
                         "08914e" "1000" "1800" + kListsFiveTags + "2800"},
        // Bits above 0x20 ask nothing; the bare prefix is a good key.
        ListsRequestCase{"HighBitsNoTagsBarePrefix",
                         [](FriendshipManager* m) {
                           ASSERT_TRUE(m->GetFriendListV2(0xC0, {"Tag_SNS_Custom_"},
                                                          FriendMetaInfo{5, 6, 7, false},
                                                          &gListsPage));
                         },
                         "08914e" "1005" "1807" + ListsTag("Tag_SNS_Custom_") + "2806"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FriendshipListsTest, ABadCustomKeyFailsEveryFetchAtOnceAndSendsNothing) {
  const std::string text = "custom key must start with Tag_Profile_Custom_ or Tag_SNS_Custom_";
  RecordingActionCallback held;
  GetProfileOption option;
  option.customTags = {{"Level", ""}};
  EXPECT_FALSE(manager_->GetFriendList(option, &held));
  RecordingCacheListCallback cache;
  EXPECT_FALSE(manager_->GetFriendList(0, {"Tag_SNS_Custom_Ok", ""}, FriendMetaInfo(), &cache));
  RecordingPageCallback page;
  EXPECT_FALSE(manager_->GetFriendListV2(0, {"Level"}, FriendMetaInfo(), &page));
  for (const Heard* heard : {&held.heard, &cache.heard, &page.heard}) {
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, 6017);
    EXPECT_EQ(heard->text, text);
  }
  EXPECT_EQ(env_.SsoCount(), 0u);
}

// --- paging ---

TEST_F(FriendshipListsTest, ThreePagesCarryOnePositionAndAnswerOnceWithTheThird) {
  RecordingActionCallback held;
  ASSERT_TRUE(manager_->GetFriendList(GetProfileOption(), &held));
  const auto first = ListsPage(70, 2, 8, {ListsEntry(20001, {{"Tag_Profile_IM_Nick", "Bob"}})});
  EXPECT_EQ(AnswerPage(first), "08914e" "1000" "1800" "2800");
  EXPECT_EQ(AnswerPage(ListsPage(71, 5, 9, {ListsEntry(30001, {})})), "08914e" "1000" "1802" "2800");
  EXPECT_EQ(held.heard.calls(), 0);
  // Bob again with a new nickname and remark: only the nickname changes.
  EXPECT_EQ(AnswerPage(ListsPage(72, 0, 10,
                                 {ListsEntry(20001, {{"Tag_Profile_IM_Nick", "Bobby"},
                                                     {"Tag_SNS_IM_Remark", "R"}})})),
            "08914e" "1000" "1805" "2800");
  ASSERT_TRUE(PumpUntil([&] { return held.heard.calls() == 1; }));
  ASSERT_EQ(held.heard.successes, 1);
  ASSERT_EQ(held.heard.profiles.size(), 2u);
  EXPECT_EQ(held.heard.profiles[0].identifier, "bob");
  EXPECT_EQ(held.heard.profiles[0].nickname, "Bobby");
  EXPECT_EQ(held.heard.profiles[0].remark, "");
  EXPECT_EQ(held.heard.profiles[1].identifier, "carol");
  EXPECT_EQ(manager_->list_timestamp(), 72u);
  EXPECT_EQ(manager_->list_info_seq(), 10u);
  EXPECT_FALSE(manager_->list_stale());

  RecordingCacheListCallback cache;
  ASSERT_TRUE(manager_->GetFriendList(0, {}, FriendMetaInfo{70, 8, 0, false}, &cache));
  EXPECT_EQ(AnswerPage(ListsPage(71, 2, 9, {ListsEntry(20001, {})})), "08914e" "1046" "1800" "2808");
  EXPECT_EQ(AnswerPage(ListsPage(72, 3, 9, {ListsEntry(20001, {})})), "08914e" "1046" "1802" "2808");
  EXPECT_EQ(AnswerPage(ListsPage(73, 0, 11, {ListsEntry(30001, {})})), "08914e" "1046" "1803" "2808");
  ASSERT_TRUE(PumpUntil([&] { return cache.heard.calls() == 1; }));
  // No merging in the cache fetch: bob twice.
  EXPECT_EQ(cache.heard.profiles.size(), 3u);
  EXPECT_EQ(cache.time, 73u);
  EXPECT_EQ(cache.seq, 11u);
  EXPECT_EQ(cache.flagBeforeSuccess, std::optional<bool>(false));
  EXPECT_EQ(cache.flagCalls, 1);
}

TEST_F(FriendshipListsTest, GetAllAfterASavedPositionRestartsEachFetchAsItsKindDoes) {
  CompleteHeldFetch(70);
  ASSERT_EQ(manager_->friend_list().size(), 1u);
  manager_->SetListStale();

  RecordingActionCallback held;
  ASSERT_TRUE(manager_->GetFriendList(GetProfileOption(), &held));
  EXPECT_EQ(AnswerPage(ListsPage(0, 4, 0, {ListsEntry(30001, {})}, true)),
            "08914e" "1046" "1800" "2808");
  EXPECT_TRUE(manager_->friend_list().empty());
  EXPECT_EQ(manager_->list_timestamp(), 0u);
  EXPECT_EQ(AnswerPage(ListsPage(90, 0, 3, {})), "08914e" "1000" "1800" "2800");
  ASSERT_TRUE(PumpUntil([&] { return held.heard.calls() == 1; }));
  EXPECT_EQ(held.heard.successes, 1);
  EXPECT_TRUE(held.heard.profiles.empty());

  // The cache fetch goes on at the reply's index, whole-list from then on.
  RecordingCacheListCallback cache;
  ASSERT_TRUE(manager_->GetFriendList(0, {}, FriendMetaInfo{70, 8, 0, false}, &cache));
  EXPECT_EQ(AnswerPage(ListsPage(0, 4, 0, {ListsEntry(30001, {})}, true)),
            "08914e" "1046" "1800" "2808");
  EXPECT_EQ(AnswerPage(ListsPage(91, 0, 4, {ListsEntry(20001, {})})), "08914e" "1000" "1804" "2800");
  ASSERT_TRUE(PumpUntil([&] { return cache.heard.calls() == 1; }));
  EXPECT_EQ(cache.flagBeforeSuccess, std::optional<bool>(true));
  ASSERT_EQ(cache.heard.profiles.size(), 1u);
  EXPECT_EQ(cache.heard.profiles[0].identifier, "bob");

  RecordingPageCallback page;
  ASSERT_TRUE(manager_->GetFriendListV2(0, {}, FriendMetaInfo{70, 8, 2, false}, &page));
  AnswerPage(ListsPage(0, 4, 0, {ListsEntry(20001, {})}, true));
  ASSERT_TRUE(PumpUntil([&] { return page.heard.calls() == 1; }));
  EXPECT_EQ(page.heard.successes, 1);
  EXPECT_EQ(page.next.timestamp, 0u);
  EXPECT_EQ(page.next.infoSeq, 0u);
  EXPECT_EQ(page.next.nextSeq, 0u);
  EXPECT_TRUE(page.next.recover);
  EXPECT_TRUE(page.heard.profiles.empty());
}

TEST_F(FriendshipListsTest, ARestartThatOnlyRepeatsAWholeListFetchFails) {
  // Held at 0 and 0: "GetAll_Type_YES" would ask the same again.
  RecordingActionCallback held;
  ASSERT_TRUE(manager_->GetFriendList(GetProfileOption(), &held));
  AnswerPage(ListsPage(0, 0, 0, {}, true));
  // Cache: a second restart in one fetch.
  RecordingCacheListCallback cache;
  ASSERT_TRUE(manager_->GetFriendList(0, {}, FriendMetaInfo{70, 8, 0, false}, &cache));
  AnswerPage(ListsPage(0, 2, 0, {}, true));
  AnswerPage(ListsPage(0, 2, 0, {}, true));
  // A page index asked before.
  RecordingCacheListCallback looping;
  ASSERT_TRUE(manager_->GetFriendList(0, {}, FriendMetaInfo(), &looping));
  AnswerPage(ListsPage(1, 3, 1, {}));
  AnswerPage(ListsPage(1, 3, 1, {}));
  for (const Heard* heard : {&held.heard, &cache.heard, &looping.heard}) {
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, kErrPagingStalled);
    EXPECT_EQ(heard->text, kTextPagingStalled);
  }
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendshipListsTest, AFreshCompleteListAnswersFromMemoryUntilItIsStaleOrOld) {
  const uint64_t now = ctx().GetServerTime();
  CompleteHeldFetch(now);
  RecordingActionCallback fromMemory;
  ASSERT_TRUE(manager_->GetFriendList(GetProfileOption(), &fromMemory));
  ASSERT_TRUE(PumpUntil([&] { return fromMemory.heard.calls() == 1; }));
  ASSERT_EQ(fromMemory.heard.profiles.size(), 1u);
  EXPECT_EQ(fromMemory.heard.profiles[0].identifier, "bob");
  EXPECT_EQ(env_.SsoCount(), 0u);

  clock_->advance(std::chrono::seconds(600));
  RecordingActionCallback old;
  ASSERT_TRUE(manager_->GetFriendList(GetProfileOption(), &old));
  AnswerPage(ListsPage(ctx().GetServerTime(), 0, 8, {}));
  ASSERT_TRUE(PumpUntil([&] { return old.heard.calls() == 1; }));

  manager_->SetListStale();
  RecordingActionCallback stale;
  ASSERT_TRUE(manager_->GetFriendList(GetProfileOption(), &stale));
  AnswerPage(ListsPage(ctx().GetServerTime(), 0, 8, {}));
  ASSERT_TRUE(PumpUntil([&] { return stale.heard.calls() == 1; }));
}

TEST_F(FriendshipListsTest, EntriesBecomeProfilesByTheTagTable) {
  RecordingPageCallback page;
  ASSERT_TRUE(manager_->GetFriendListV2(0, {}, FriendMetaInfo(), &page));
  lists_get_all::InfoItem entry = ListsEntry(20001, {{"Tag_Profile_IM_Nick", "B1"},
                                                     {"Tag_Profile_IM_Nick", "B2"},
                                                     {"Tag_SNS_Custom_X", "first"},
                                                     {"Tag_SNS_Custom_X", "second"},
                                                     {"Tag_Profile_IM_AllowType", "A"},
                                                     {"Tag_Profile_IM_Image", "F"},
                                                     {"Tag_Profile_IM_SelfSignature", "S"},
                                                     {"Tag_Other", "ignored"}});
  for (const char* groups : {"g1", "g2"}) {
    auto* item = entry.add_rpt_msg_sns_profile_item();
    item->set_str_tag("Tag_SNS_IM_Group");
    item->add_rpt_bytes_value(groups);
  }
  AnswerPage(ListsPage(70, 9, 8, {entry, ListsEntry(77777, {})}));
  // 77777 is unknown: its conversion goes to the server and fails.
  SsoCall conversion = Take("openim.pbtinyidtouserid");
  ReplyError(conversion, 6012, "no");
  ASSERT_TRUE(PumpUntil([&] { return page.heard.calls() == 1; }));
  EXPECT_EQ(page.heard.failures, 1);
  EXPECT_EQ(page.heard.code, 6012);

  RecordingPageCallback known;
  ASSERT_TRUE(manager_->GetFriendListV2(0, {}, FriendMetaInfo(), &known));
  AnswerPage(ListsPage(70, 9, 8, {entry}));
  ASSERT_TRUE(PumpUntil([&] { return known.heard.calls() == 1; }));
  ASSERT_EQ(known.heard.profiles.size(), 1u);
  const FriendProfile& bob = known.heard.profiles[0];
  EXPECT_EQ(bob.identifier, "bob");
  EXPECT_EQ(bob.nickname, "B2");
  EXPECT_EQ(bob.customInfo, (std::map<std::string, std::string>{{"Tag_SNS_Custom_X", "first"}}));
  EXPECT_EQ(bob.allowType, "A");
  EXPECT_EQ(bob.faceURL, "F");
  EXPECT_EQ(bob.selfSignature, "S");
  EXPECT_EQ(bob.friendGroups, (std::vector<std::string>{"g1", "g2"}));
  EXPECT_EQ(known.next.timestamp, 70u);
  EXPECT_EQ(known.next.nextSeq, 9u);
  EXPECT_EQ(known.next.infoSeq, 8u);
  EXPECT_FALSE(known.next.recover);
}

// --- friend check ---

TEST_F(FriendshipListsTest, CheckingNobodyFailsWithoutARequest) {
  RecordingActionCallback cb;
  EXPECT_TRUE(manager_->CheckFriend({}, "CheckResult_Type_Both", &cb));
  ASSERT_TRUE(PumpUntil([&] { return cb.heard.calls() == 1; }));
  EXPECT_EQ(cb.heard.code, 6011);
  EXPECT_EQ(cb.heard.text, "user does not exit");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendshipListsTest, CheckResultsCarryTheServersTextsAndCodesInReplyOrder) {
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->CheckFriend({"bob", "carol"}, "CheckResult_Type_Both", &cb));
  SsoCall call = Take(kListsCheck);
  EXPECT_EQ(ListsHex(call.body),
            "08914e" "10a19c01" "10b1ea01" "1a15" + ListsHex("CheckResult_Type_Both"));
  lists_check::RspBody rsp;
  auto* first = rsp.add_rpt_msg_check_item();
  first->set_uint64_tinyid(30001);
  first->set_bytes_relation("CheckResult_Type_Whatever");
  first->set_uint64_result_code(5);
  auto* second = rsp.add_rpt_msg_check_item();
  second->set_uint64_tinyid(20001);
  second->set_bytes_relation("CheckResult_Type_BothWay");
  rsp.set_bytes_action_status("OK");
  Reply(call, rsp.SerializeAsString());
  ASSERT_TRUE(PumpUntil([&] { return cb.heard.calls() == 1; }));
  ASSERT_EQ(cb.heard.profiles.size(), 2u);
  EXPECT_EQ(cb.heard.profiles[0].identifier, "carol");
  EXPECT_EQ(cb.heard.profiles[0].responseAction, "CheckResult_Type_Whatever");
  EXPECT_EQ(cb.heard.profiles[0].resultCode, 5u);
  EXPECT_EQ(cb.heard.profiles[1].identifier, "bob");
  EXPECT_EQ(cb.heard.profiles[1].responseAction, "CheckResult_Type_BothWay");
}

}  // namespace
}  // namespace imcore::testing
