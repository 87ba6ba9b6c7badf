// The public friendship manager over a recording stand-in of the core
// friendship manager: refused arguments, the converted values, options
// and request lists the core is handed, the action names reported, and
// what the blocks get when the stand-in completes the adapter on the main
// loop. The tag check runs in the core as it stands.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELFriendshipManager.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "tests/imkit/Vossa/source/ManagerTestSupport.h"
#include "tests/imkit/interface/source/CallbackTestSupport.h"

namespace {

using Ids = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;
using Profiles = std::vector<imcore::FriendProfile>;

// Fills in only the identifier and the result code and leaves the other fields at their defaults.
// The tests use it both as an answer from the core and as an expected value, so a whole-profile
// comparison also proves that nothing else was set.
imcore::FriendProfile Result(const std::string& id, uint64_t code) {
  imcore::FriendProfile p;
  p.identifier = id;
  p.resultCode = code;
  return p;
}

// Each override stores its arguments, appends a name to `ops` and returns true, so the caller
// believes the request is under way. Nothing completes by itself: the adapter waits in its slot
// until a test calls OnSuccess or OnError on it.
class RecordingFriendshipManager final : public imcore::FriendshipManager {
 public:
  RecordingFriendshipManager() : imcore::FriendshipManager(managertest::kAlice) {}

  // Requests in call order. The fields below keep only the latest values, so an empty `ops` is how
  // a test proves that a refused call never got here.
  std::vector<std::string> ops;
  uint32_t field = 0;
  std::string value, text;
  // Shared by several requests: user identifiers for queries, custom tags for the paged lists,
  // group names for the group calls. Read it before the next request overwrites it.
  Ids ids;
  Profiles profiles;
  // Holds the delete type of DelFriend as well as the pendency type of the two pendency calls.
  int32_t type = 0;
  uint64_t flags = 0, futureFlags = 0;
  imcore::SetProfileOption setOption;
  std::vector<imcore::SNSProfileItem> items;
  imcore::GetProfileOption getOption;
  imcore::FriendMetaInfo friendMeta;
  imcore::FutureFriendMeta futureMeta;
  imcore::FriendPendencyMeta pendencyMeta;

  // One slot for each kind of adapter, null until a request of that kind arrives. A second request
  // of the same kind replaces the pointer, so a test completes the first one before it sends
  // another.
  imcore::IFriendshipCallback* notify = nullptr;
  imcore::IFriendshipActionCallback* action = nullptr;
  imcore::IFriendshipGetFriendV2Callback* paged = nullptr;
  imcore::IFriendshipGetFutureCallback* future = nullptr;
  imcore::IFriendshipPendencyCallback* pendency = nullptr;
  imcore::IFriendGroupCallback* groups = nullptr;

  // The unnamed third argument is not recorded, so no test can check it.
  bool SetProfile(uint32_t f, const std::string& v, uint32_t,
                  imcore::IFriendshipCallback* cb) override {
    ops.push_back("SetProfile");
    field = f, value = v, notify = cb;
    return true;
  }
  bool SetProfile(const imcore::SetProfileOption& o, imcore::IFriendshipCallback* cb) override {
    ops.push_back("SetProfile(option)");
    setOption = o, notify = cb;
    return true;
  }
  bool SetSnsProfile(const std::vector<imcore::SNSProfileItem>& i,
                     imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("SetSnsProfile");
    items = i, action = cb;
    return true;
  }
  bool GetFriendProfile(const Ids& u, const imcore::GetProfileOption& o,
                        imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("GetFriendProfile");
    ids = u, getOption = o, action = cb;
    return true;
  }
  bool GetProfile(const Ids& u, const imcore::GetProfileOption& o,
                  imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("GetProfile");
    ids = u, getOption = o, action = cb;
    return true;
  }
  // The custom tags go into `ids`, which the page tests then read as a tag list.
  bool GetFriendListV2(uint64_t f, Ids c, const imcore::FriendMetaInfo& m,
                       imcore::IFriendshipGetFriendV2Callback* cb) override {
    ops.push_back("GetFriendListV2");
    flags = f, ids = c, friendMeta = m, paged = cb;
    return true;
  }
  bool CheckFriend(const Ids& u, const std::string& t,
                   imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("CheckFriend");
    ids = u, text = t, action = cb;
    return true;
  }
  bool AddFriend(const Profiles& p, imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("AddFriend");
    profiles = p, action = cb;
    return true;
  }
  bool DelFriend(imcore::FriendDeleteType t, const Profiles& p,
                 imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("DelFriend");
    type = t, profiles = p, action = cb;
    return true;
  }
  bool DoResponse(const Profiles& p, imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("DoResponse");
    profiles = p, action = cb;
    return true;
  }
  bool GetBlackList(imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("GetBlackList");
    action = cb;
    return true;
  }
  bool GetPendencyFromServer(const imcore::FriendPendencyMeta& m, imcore::PendencyType t,
                             imcore::IFriendshipPendencyCallback* cb) override {
    ops.push_back("GetPendencyFromServer");
    pendencyMeta = m, type = t, pendency = cb;
    return true;
  }
  bool GetFutureFriends(uint64_t f, uint64_t k, const Ids& c, const imcore::FutureFriendMeta& m,
                        imcore::IFriendshipGetFutureCallback* cb) override {
    ops.push_back("GetFutureFriends");
    flags = f, futureFlags = k, ids = c, futureMeta = m, future = cb;
    return true;
  }
  bool DeletePendency(imcore::PendencyType t, const Ids& u,
                      imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("DeletePendency");
    type = t, ids = u, action = cb;
    return true;
  }
  // The group names take `ids`, so the users are kept as bare profiles with code 0 in `profiles`.
  // The list is cleared first because it is appended to, and entries of an earlier request would
  // otherwise stay in it.
  bool CreateFriendGroup(const Ids& n, const Ids& u,
                         imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("CreateFriendGroup");
    ids = n, profiles.clear();
    for (const std::string& id : u) profiles.push_back(Result(id, 0));
    action = cb;
    return true;
  }
  // The flag has no field of its own; it shows in the recorded name, so a test that compares `ops`
  // checks it too.
  bool GetFriendGroup(const Ids& n, bool withFriends, imcore::IFriendGroupCallback* cb) override {
    ops.push_back(withFriends ? "GetFriendGroup(with friends)" : "GetFriendGroup");
    ids = n, groups = cb;
    return true;
  }
  // The old name lands in `value` and the new one in `text`, which lets a test notice swapped
  // arguments.
  bool RenameFriendGroup(const std::string& o, const std::string& n,
                         imcore::IFriendshipActionCallback* cb) override {
    ops.push_back("RenameFriendGroup");
    value = o, text = n, action = cb;
    return true;
  }
};

// Signs alice in and takes one public manager before each test. The real core friendship manager
// stays in place until a test calls Record, which the option and tag tests leave out on purpose.
class FriendshipTest : public managertest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Must come before sharedInstance, because the object handed out carries the identifier of the
    // user signed in at that moment.
    SignIn();
    manager_ = ZELFriendshipManager::sharedInstance();
  }
  // Replaces alice's core friendship manager by the recording one.
  void Record() {
    auto core = std::make_unique<RecordingFriendshipManager>();
    // The raw pointer has to be taken before the move, which leaves `core` empty. From then on the
    // user owns the object, and `core_` is only for looking at it.
    core_ = core.get();
    user_->SetFriendShipMgrForTesting(std::move(core));
  }
  // Installs a whole new setting, so values from an earlier call do not linger. Later option
  // getters and queries of the same test pick it up, without a new manager.
  void Setting(uint64_t flags, Ids friendCustom, Ids userCustom) {
    auto setting = std::make_shared<ZELFriendshipSetting>();
    setting->friendFlags = flags;
    setting->friendCustom = std::move(friendCustom);
    setting->userCustom = std::move(userCustom);
    ZELManager::sharedInstance().userConfig()->frdSetting = setting;
  }
  // Counts each failure and keeps the last code and text. Refused calls are handed this block as
  // well, so a final check of `failCalls_` also shows whether a refusal was reported through it.
  ZELFailBlock Fail() {
    return [this](int code, const std::string& text) {
      ++failCalls_;
      failCode_ = code;
      failText_ = text;
    };
  }
  // Completes the last action adapter with `results`.
  void Answer(Profiles results) {
    // The adapter is read when Answer is called, so a request of the action kind must have been
    // recorded before. The lambda is mutable because its copy of the results would otherwise be
    // const when passed to OnSuccess.
    CompleteOnMain([cb = core_->action, results]() mutable { cb->OnSuccess(results); });
  }

  RecordingFriendshipManager* core_ = nullptr;
  std::shared_ptr<ZELFriendshipManager> manager_;
  callbacktest::QualityReports reports_;
  int failCalls_ = 0;
  int failCode_ = 0;
  std::string failText_;
};

TEST_F(FriendshipTest, SharedInstanceGivesTwoObjectsWithOneIdentifier) {
  auto other = ZELFriendshipManager::sharedInstance();
  // Two calls give two objects, so state must not be expected to carry over from one to the other;
  // what they share is the identifier.
  EXPECT_NE(other, manager_);
  EXPECT_EQ(other->identifier(), "alice");
  EXPECT_EQ(manager_->identifier(), "alice");
  // With the manager reset nobody is signed in, and a new object gets an empty identifier instead
  // of a null result.
  ZELManager::resetForTesting();
  EXPECT_EQ(ZELFriendshipManager::sharedInstance()->identifier(), "");
}

TEST_F(FriendshipTest, OwnProfileSettersSendTheirFieldsOrRefuse) {
  Record();
  // A missing value, or an allow type outside 0 to 2, returns 1 at once and the core sees no
  // request.
  EXPECT_EQ(manager_->SetNickname(std::nullopt, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->SetAllowType(3, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->SetAllowType(-1, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->SetFaceURL(std::nullopt, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->SetSelfSignature(std::nullopt, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->SetCustom(std::nullopt, nullptr, Fail()), 1);
  EXPECT_TRUE(core_->ops.empty());

  int succ = 0;
  // An empty nickname is a value, unlike nullopt: it is accepted and sent as empty text under
  // field 1.
  EXPECT_EQ(manager_->SetNickname(std::string(""), [&] { ++succ; }, Fail()), 0);
  EXPECT_EQ(core_->field, 1u);
  EXPECT_EQ(core_->value, "");
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  EXPECT_EQ(succ, 1);

  const std::vector<std::pair<int64_t, const char*>> allowTypes = {
      {0, "AllowType_Type_AllowAny"}, {1, "AllowType_Type_NeedConfirm"},
      {2, "AllowType_Type_DenyAny"}};
  // The number picks the text that is sent under field 2, for example 1 gives
  // "AllowType_Type_NeedConfirm". The success block is null here, and completing the adapter must
  // cope with that.
  for (const auto& [allow, textOf] : allowTypes) {
    EXPECT_EQ(manager_->SetAllowType(allow, nullptr, Fail()), 0);
    EXPECT_EQ(core_->field, 2u);
    EXPECT_EQ(core_->value, textOf);
    CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  }

  // The explicit length 3 matters: built from the literal alone, the string would end at the zero
  // byte and hold just "s". The check shows that the signature is carried by length and not as a C
  // string.
  EXPECT_EQ(manager_->SetSelfSignature(std::string("s\0g", 3), nullptr, Fail()), 0);
  EXPECT_EQ(core_->setOption.flags, 0x20u);
  EXPECT_EQ(core_->setOption.selfSignature, std::string("s\0g", 3));
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });

  EXPECT_EQ(manager_->SetFaceURL(std::string("http://f"), nullptr, Fail()), 0);
  EXPECT_EQ(core_->setOption.flags, 0x04u);
  EXPECT_EQ(core_->setOption.faceURL, "http://f");
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });

  // An empty map is present and therefore accepted, while nullopt was refused above. The option
  // then equals a default one, with no flag set.
  EXPECT_EQ(manager_->SetCustom(Fields{}, nullptr, Fail()), 0);
  EXPECT_EQ(core_->setOption, imcore::SetProfileOption{}) << "a change with no fields";
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  // Covers the refused calls at the top as well: they are told by the return value 1 alone and
  // never reach the fail block.
  EXPECT_EQ(failCalls_, 0);
}

TEST_F(FriendshipTest, RelationChangesEndByTheFirstResult) {
  Record();
  // Both the identifier and the value are required; either one missing refuses the call.
  EXPECT_EQ(manager_->SetFriendRemark(std::string("bob"), std::nullopt, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->SetFriendCustom(std::nullopt, Fields{}, nullptr, Fail()), 1);

  int succ = 0;
  EXPECT_EQ(manager_->SetFriendRemark(std::string("bob"), std::string("B"), [&] { ++succ; },
                                      Fail()),
            0);
  ASSERT_EQ(core_->items.size(), 1u);
  EXPECT_EQ(core_->items[0].identifier, "bob");
  // A remark travels as a standard tag of a single item, while custom fields go into `customTags`,
  // as the last request of this test shows.
  EXPECT_EQ(core_->items[0].standardTags, (Fields{{"Tag_SNS_IM_Remark", "B"}}));
  EXPECT_TRUE(core_->items[0].customTags.empty());
  // The adapter succeeds, yet the one result in it carries code 30001. That code decides, so the
  // fail block gets 30001 with the empty text of the result.
  Answer({Result("bob", 30001)});
  EXPECT_EQ(failCode_, 30001);
  EXPECT_EQ(failText_, "");

  EXPECT_EQ(manager_->SetFriendRemark(std::string("bob"), std::string("B"), [&] { ++succ; },
                                      Fail()),
            0);
  // Success without any result cannot be judged and ends as failure 6003 with a fixed text.
  Answer({});
  EXPECT_EQ(failCode_, 6003);
  EXPECT_EQ(failText_, "no succ result");

  // The value starts with a zero byte, so a conversion through a C string would lose all of it.
  EXPECT_EQ(manager_->SetFriendCustom(std::string("bob"),
                                      Fields{{"Tag_SNS_Custom_x", std::string("\0v", 2)}},
                                      [&] { ++succ; }, Fail()),
            0);
  EXPECT_TRUE(core_->items[0].standardTags.empty());
  EXPECT_EQ(core_->items[0].customTags, (Fields{{"Tag_SNS_Custom_x", std::string("\0v", 2)}}));
  Answer({Result("bob", 0)});
  EXPECT_EQ(succ, 1);
  // The two failures are the code 30001 and the empty answer. The refused calls at the start added
  // none, and `succ` rose only for the last request.
  EXPECT_EQ(failCalls_, 2);
}

TEST_F(FriendshipTest, QueryOptionsFollowTheFriendshipSetting) {
  // Without a setting the friend query asks for 0xFFFF. The user query drops the bits 0x18 from
  // that, which leaves 0xFFE7.
  EXPECT_EQ(manager_->GetUserProfileOption().flags, 0xFFE7u);
  EXPECT_TRUE(manager_->GetUserProfileOption().customTags.empty());
  EXPECT_EQ(manager_->GetFriendProfileOption().flags, 0xFFFFu);

  // The same mask applies to a configured value: 0xFF without 0x18 is 0xE7 for users, while
  // friends keep 0xFF. Each query takes its own tag list, and the tags become map keys with empty
  // values.
  Setting(0xFF, {"Tag_SNS_Custom_a", "Tag_Profile_Custom_u"}, {"Tag_Profile_Custom_u"});
  const imcore::GetProfileOption user = manager_->GetUserProfileOption();
  EXPECT_EQ(user.flags, 0xE7u);
  EXPECT_EQ(user.customTags, (Fields{{"Tag_Profile_Custom_u", ""}}));
  const imcore::GetProfileOption friends = manager_->GetFriendProfileOption();
  EXPECT_EQ(friends.flags, 0xFFu);
  EXPECT_EQ(friends.customTags,
            (Fields{{"Tag_Profile_Custom_u", ""}, {"Tag_SNS_Custom_a", ""}}));

  // A manager of another identifier does not read alice's setting.
  ZELFriendshipManager bob;
  bob.setIdentifier("bob");
  // The default 0xFFFF and not the configured 0xFF, since the setting counts only for a manager
  // with the identifier of the signed-in user.
  EXPECT_EQ(bob.GetFriendProfileOption().flags, 0xFFFFu);
}

TEST_F(FriendshipTest, ATagOfNeitherPrefixFailsInsideTheCall) {
  Setting(0x1, {"Tag_Bad"}, {});
  bool returned = false;
  // Three outcomes can be told apart: -1 if the block never ran, 1 if it ran inside the call, 0 if
  // it ran after the return.
  int seenBeforeReturn = -1;
  // Runs against the real core, as Record was not called. The call still returns 0 although it has
  // already failed, so callers must be ready for the fail block to run before they see the return
  // value.
  const int32_t result = manager_->GetFriendsProfile(
      Json::Value(Json::arrayValue), nullptr, [&](int code, const std::string& text) {
        seenBeforeReturn = returned ? 0 : 1;
        failCode_ = code;
        failText_ = text;
      });
  returned = true;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seenBeforeReturn, 1);
  EXPECT_EQ(failCode_, 6017);
  EXPECT_EQ(failText_, "custom key must start with Tag_Profile_Custom_ or Tag_SNS_Custom_");

  // Without a bad tag the request goes on to the core, which finds no user
  // to ask for.
  Setting(0x1, {}, {});
  EXPECT_EQ(manager_->GetFriendsProfile(Json::Value(), nullptr, Fail()), 0);
  // This failure arrives through the main loop, unlike the tag failure, so the loop has to run
  // before the checks. The count is 1 because the first request used its own block instead of
  // Fail.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(failCalls_, 1);
  EXPECT_EQ(failCode_, 6011);
  EXPECT_EQ(failText_, "user does not exist");
}

TEST_F(FriendshipTest, ProfileQueriesSendTheTextIdentifiersAndTheirOption) {
  Record();
  Json::Value users(Json::arrayValue);
  users.append("bob");
  // A number among the users is left out without an error, so of the two elements only "bob"
  // reaches the core.
  users.append(7);
  ZELUserProfileList got;
  EXPECT_EQ(manager_->GetFriendsProfile(users, [&](const ZELUserProfileList& p) { got = p; },
                                        Fail()),
            0);
  EXPECT_EQ(core_->ops.back(), "GetFriendProfile");
  EXPECT_EQ(core_->ids, Ids{"bob"});
  EXPECT_EQ(core_->getOption.flags, 0xFFFFu);
  imcore::FriendProfile bob;
  bob.identifier = "bob";
  bob.nickname = "Bob";
  Answer({bob});
  ASSERT_EQ(got.size(), 1u);

  EXPECT_EQ(manager_->GetUsersProfile(users, nullptr, Fail()), 0);
  EXPECT_EQ(core_->ops.back(), "GetProfile");
  // The same users asked for as plain users, not as friends: another core call, and the flags lose
  // 0x18.
  EXPECT_EQ(core_->getOption.flags, 0xFFE7u);
  Answer({});

  std::shared_ptr<ZELUserProfile> self;
  EXPECT_EQ(manager_->GetSelfProfile([&](const std::shared_ptr<ZELUserProfile>& p) { self = p; },
                                     Fail()),
            0);
  EXPECT_EQ(core_->ids, Ids{"alice"});
  // Exactly one profile is expected for the own user. Two of them fail with 6003 and leave `self`
  // null, just as an answer that cannot be used.
  Answer({bob, bob});
  EXPECT_EQ(self, nullptr);
  EXPECT_EQ(failCode_, 6003);
  EXPECT_EQ(manager_->GetSelfProfile([&](const std::shared_ptr<ZELUserProfile>& p) { self = p; },
                                     Fail()),
            0);
  // A single profile is passed on even though it names bob while alice was asked for: the number
  // of profiles is checked, not whose they are.
  Answer({bob});
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->identifier, "bob");
}

TEST_F(FriendshipTest, CheckTypesAndEmptyUsers) {
  Record();
  auto info = std::make_shared<ZELFriendCheckInfo>();
  // Three ways of having nobody to check are refused alike: a list that was never set, an empty
  // list, and no info object.
  EXPECT_EQ(manager_->CheckFriends(info, nullptr, Fail()), 1);
  info->users = Ids{};
  EXPECT_EQ(manager_->CheckFriends(info, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->CheckFriends(nullptr, nullptr, Fail()), 1);
  EXPECT_TRUE(core_->ops.empty());

  info->users = Ids{"bob"};
  // Only 1 selects the "Singal" text, spelled as the core receives it. The values 0 and 2 and the
  // unknown 9 all give "Both", so an unknown type is not refused.
  const std::vector<std::pair<int64_t, const char*>> types = {
      {0, "CheckResult_Type_Both"}, {1, "CheckResult_Type_Singal"},
      {2, "CheckResult_Type_Both"}, {9, "CheckResult_Type_Both"}};
  for (const auto& [checkType, textOf] : types) {
    info->checkType = checkType;
    EXPECT_EQ(manager_->CheckFriends(info, nullptr, Fail()), 0);
    EXPECT_EQ(core_->text, textOf);
    Answer({});
  }
}

TEST_F(FriendshipTest, AddFriendSendsOnlyRequestsWithAnIdentifierAndReportsIt) {
  Record();
  auto noId = std::make_shared<ZELAddFriendRequest>();
  noId->remark = "r";
  auto valid = std::make_shared<ZELAddFriendRequest>();
  valid->identifier = "bob";
  valid->addWording = "hi";
  valid->friendGroup = "mates";
  ZELFriendResultList got;
  // Elements that are not requests, such as the string, and requests without an identifier are
  // skipped one by one; the rest are still sent. Three elements therefore become one profile.
  EXPECT_EQ(manager_->AddFriend({std::any(std::string("carol")), std::any(noId), std::any(valid)},
                                [&](const ZELFriendResultList& r) { got = r; }, Fail()),
            0);
  ASSERT_EQ(core_->profiles.size(), 1u);
  EXPECT_EQ(core_->profiles[0].identifier, "bob");
  EXPECT_EQ(core_->profiles[0].addWording, "hi");
  // A source that was never set is sent as empty text.
  EXPECT_EQ(core_->profiles[0].addSource, "");
  EXPECT_EQ(core_->profiles[0].friendGroups, Ids{"mates"});
  Answer({Result("bob", 0)});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->identifier, "bob");
  // The action is reported once the answer is in, so the last report is read only after Answer.
  EXPECT_EQ(reports_.reports().back().action, "addFriend");
  EXPECT_TRUE(reports_.reports().back().succeeded);

  // An empty list is not refused here, unlike in CheckFriends: the core gets a request with no
  // profiles and decides itself.
  EXPECT_EQ(manager_->AddFriend({}, nullptr, Fail()), 0);
  EXPECT_EQ(core_->ops.back(), "AddFriend");
  EXPECT_TRUE(core_->profiles.empty());
  // An error from the core reaches the fail block unchanged, and the report joins code and text
  // into one parameter.
  CompleteOnMain([cb = core_->action] { cb->OnError(6011, "user not exist"); });
  EXPECT_EQ(failCode_, 6011);
  EXPECT_EQ(reports_.reports().back().params["param_FailCode"].asString(),
            "code:6011 err:user not exist");
}

TEST_F(FriendshipTest, DelFriendAndResponsesConvertTheirElements) {
  Record();
  Json::Value users(Json::arrayValue);
  users.append("bob");
  // An object is not a text identifier and is dropped, which leaves one profile for two elements.
  users.append(Json::Value(Json::objectValue));
  EXPECT_EQ(manager_->DelFriend(3, users, nullptr, Fail()), 0);
  EXPECT_EQ(core_->type, 3);
  ASSERT_EQ(core_->profiles.size(), 1u);
  // Compares the whole profile, so the deletion must carry the identifier and nothing more.
  EXPECT_EQ(core_->profiles[0], Result("bob", 0));
  Answer({Result("bob", 0)});
  EXPECT_EQ(reports_.reports().back().action, "delFriend");

  // Taken before the responses are sent; the same size afterwards proves that DoResponse adds no
  // report, in contrast to the deletion above.
  const size_t reported = reports_.reports().size();
  ZELFriendResponse agree{.identifier = "a", .remark = "A", .responseType = 0};
  ZELFriendResponse reject{.identifier = "b", .remark = std::nullopt, .responseType = 2};
  ZELFriendResponse odd{.identifier = "c", .remark = std::nullopt, .responseType = 5};
  ZELFriendResponse noId{.identifier = std::nullopt, .remark = std::nullopt, .responseType = 1};
  // Five elements give two profiles. Type 0 becomes Agree and type 2 Reject; the unknown type 5,
  // the response without identifier and the plain number are skipped. The order of the remaining
  // ones is kept.
  EXPECT_EQ(manager_->DoResponse({std::any(agree), std::any(odd), std::any(noId),
                                  std::any(7), std::any(reject)},
                                 nullptr, Fail()),
            0);
  ASSERT_EQ(core_->profiles.size(), 2u);
  EXPECT_EQ(core_->profiles[0].responseAction, "Response_Action_Agree");
  EXPECT_EQ(core_->profiles[0].remark, "A");
  EXPECT_EQ(core_->profiles[1].identifier, "b");
  EXPECT_EQ(core_->profiles[1].responseAction, "Response_Action_Reject");
  Answer({});
  EXPECT_EQ(reports_.reports().size(), reported) << "answers report no action";

  std::vector<std::string> black;
  EXPECT_EQ(manager_->GetBlackList([&](const std::vector<std::string>& ids) { black = ids; },
                                   Fail()),
            0);
  // Only the identifiers of the results are handed on, in the order of the answer.
  Answer({Result("x", 0), Result("y", 0)});
  EXPECT_EQ(black, (Ids{"x", "y"}));
}

TEST_F(FriendshipTest, TypesAndDirectionsTheCoreWouldDropAreRefused) {
  Record();
  for (int64_t type : {0, 4, -1}) {
    EXPECT_EQ(manager_->GetPendencyFromServer(nullptr, type, nullptr, Fail()), 1) << type;
  }
  // Type 3 is refused for deleting, although GetPendencyFromServer takes it in the page test
  // below; the two calls do not share one range.
  for (int64_t type : {0, 3}) {
    EXPECT_EQ(manager_->DeletePendency(type, Json::Value(Json::arrayValue), nullptr, Fail()), 1);
  }
  // A null JSON value counts as a missing list and is refused, while the empty array further down
  // is accepted and reaches the core with no users.
  EXPECT_EQ(manager_->DeletePendency(1, Json::Value(), nullptr, Fail()), 1);
  auto meta = std::make_shared<ZELFriendFutureMeta>();
  // The object is the same in both rounds, only its direction changes. Direction 2 is accepted in
  // the page test.
  for (int64_t direction : {0, 3}) {
    meta->directionType = direction;
    EXPECT_EQ(manager_->GetFutureFriends(1, 0xF, std::nullopt, meta, nullptr, Fail()), 1);
  }
  EXPECT_TRUE(core_->ops.empty());
  // Refusals use the return value only; none of them may also call the fail block.
  EXPECT_EQ(failCalls_, 0);

  EXPECT_EQ(manager_->DeletePendency(2, Json::Value(Json::arrayValue), nullptr, Fail()), 0);
  EXPECT_EQ(core_->type, 2);
  EXPECT_TRUE(core_->ids.empty());
  Answer({});
}

TEST_F(FriendshipTest, PagesCopyTheirMetaAndLeaveOutProfilesWithoutIdentifier) {
  Record();
  auto meta = std::make_shared<ZELFriendMetaInfo>();
  // Three different numbers, so that a field copied into the wrong place shows up.
  meta->timestamp = 11;
  meta->infoSeq = 12;
  meta->nextSeq = 13;
  meta->recover = true;
  std::shared_ptr<ZELFriendMetaInfo> next;
  ZELUserProfileList got;
  EXPECT_EQ(manager_->GetFriendListV2(0x3, Ids{"Tag_SNS_Custom_a"}, meta,
                                      [&](const std::shared_ptr<ZELFriendMetaInfo>& m,
                                          const ZELUserProfileList& p) {
                                        next = m;
                                        got = p;
                                      },
                                      Fail()),
            0);
  EXPECT_EQ(core_->flags, 0x3u);
  EXPECT_EQ(core_->ids, Ids{"Tag_SNS_Custom_a"});
  EXPECT_EQ(core_->friendMeta.timestamp, 11u);
  EXPECT_EQ(core_->friendMeta.infoSeq, 12u);
  EXPECT_EQ(core_->friendMeta.nextSeq, 13u);
  EXPECT_TRUE(core_->friendMeta.recover);
  imcore::FriendMetaInfo page;
  page.nextSeq = 0;
  page.infoSeq = 20;
  CompleteOnMain([cb = core_->paged, page] {
    // The second profile has an empty identifier and is left out, so a page of two gives the block
    // one profile. The length of the list therefore says nothing about the size of the page.
    cb->OnSuccess(page, {Result("bob", 0), Result("", 0)});
  });
  ASSERT_NE(next, nullptr);
  // The meta given to the success block is the one from the answer, with 20, and not the 12 that
  // was sent.
  EXPECT_EQ(next->infoSeq, 20u);
  ASSERT_EQ(got.size(), 1u);

  auto future = std::make_shared<ZELFriendFutureMeta>();
  future->directionType = 2;
  future->reqNum = 30;
  // Set to 9 only to show that it is not passed on: the core gets 0, while the timestamp beside it
  // arrives as 99.
  future->decideUnReadCnt = 9;
  future->currentDecideTimestamp = 99;
  EXPECT_EQ(manager_->GetFutureFriends(0x1, 0x5, std::nullopt, future, nullptr, Fail()), 0);
  EXPECT_EQ(core_->futureFlags, 0x5u);
  EXPECT_EQ(core_->futureMeta.directionType, 2);
  EXPECT_EQ(core_->futureMeta.reqNum, 30u);
  EXPECT_EQ(core_->futureMeta.decideUnReadCnt, 0u) << "sent as 0";
  EXPECT_EQ(core_->futureMeta.currentDecideTimestamp, 99u);
  // Empty lists and a null success block together must complete without trouble.
  CompleteOnMain([cb = core_->future] { cb->OnSuccess({}, {}); });

  auto pendencyMeta = std::make_shared<ZELFriendPendencyMeta>();
  pendencyMeta->seq = 4;
  pendencyMeta->numPerPage = 20;
  EXPECT_EQ(manager_->GetPendencyFromServer(pendencyMeta, 3, nullptr, Fail()), 0);
  EXPECT_EQ(core_->type, 3);
  EXPECT_EQ(core_->pendencyMeta.seq, 4u);
  EXPECT_EQ(core_->pendencyMeta.numPerPage, 20u);
  CompleteOnMain([cb = core_->pendency] { cb->OnSuccess({}, {}); });
}

TEST_F(FriendshipTest, FriendGroupsRefuseMissingNamesAndUsers) {
  Record();
  // Names and users are checked before anything is sent: an empty list of names, a missing group
  // name, an empty list of users to add, and a missing new name or search text all return 1.
  EXPECT_EQ(manager_->CreateFriendGroup(Ids{}, Ids{"a"}, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->DeleteFriendGroup(std::nullopt, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->AddFriendsToFriendGroup(std::string("g"), Ids{}, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->DelFriendsFromFriendGroup(std::nullopt, Ids{"a"}, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->RenameFriendGroup(std::string("g"), std::nullopt, nullptr, Fail()), 1);
  EXPECT_EQ(manager_->SearchUser(std::nullopt, 0, 10, nullptr, Fail()), 1);
  EXPECT_TRUE(core_->ops.empty());

  // The users are optional when a group is created, only the names are required. A missing list
  // reaches the core as an empty one.
  EXPECT_EQ(manager_->CreateFriendGroup(Ids{"mates"}, std::nullopt, nullptr, Fail()), 0);
  EXPECT_EQ(core_->ids, Ids{"mates"});
  EXPECT_TRUE(core_->profiles.empty());
  Answer({});

  int renamed = 0;
  EXPECT_EQ(manager_->RenameFriendGroup(std::string("old"), std::string("new"),
                                        [&] { ++renamed; }, Fail()),
            0);
  EXPECT_EQ(core_->value, "old");
  EXPECT_EQ(core_->text, "new");
  // The result names someone unrelated, yet its code 0 is enough for the rename to succeed.
  Answer({Result("x", 0)});
  EXPECT_EQ(renamed, 1);

  ZELFriendGroupList got;
  // Missing names are not refused here: the core receives an empty list, and friends are asked for
  // along with the groups.
  EXPECT_EQ(manager_->GetFriendGroups(std::nullopt, [&](const ZELFriendGroupList& g) { got = g; },
                                      Fail()),
            0);
  EXPECT_EQ(core_->ops.back(), "GetFriendGroup(with friends)");
  EXPECT_TRUE(core_->ids.empty());
  imcore::FriendGroup mates;
  mates.name = "mates";
  mates.userCnt = 2;
  mates.identifiers = {"a", "b"};
  CompleteOnMain([cb = core_->groups, mates] { cb->OnSuccess({mates}); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->friends, (Ids{"a", "b"}));
}

}  // namespace
