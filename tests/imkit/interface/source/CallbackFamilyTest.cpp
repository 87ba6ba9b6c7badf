// Rules every core callback adapter keeps, played as the core plays them:
// one result operation, called once; at most one block runs, once; a nil
// block is skipped; failure codes and texts pass unchanged; the adapter is
// destroyed by that operation, or, when the core holds it by a shared
// pointer (the group adapters), once the core lets go of it, answered or
// not. Group operations with an action name report it to the usage
// statistics.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imkit/interface/source/FriendshipCallbackImpl.h"
#include "imkit/interface/source/GroupCallbackImpl.h"
#include "tests/imkit/interface/source/CallbackTestSupport.h"

namespace {

using callbacktest::Probe;
using callbacktest::QualityReports;

// The core's two ways of answering one adapter.
struct Answer {
  std::function<void()> success;
  std::function<void(int, const std::string&)> error;
  // Lets go of a shared adapter without answering; empty for an adapter
  // the core owns.
  std::function<void()> drop;
};

template <typename Adapter>
typename Adapter::SuccBlock SuccOf(Probe& p, bool with) {
  if (!with) return {};
  return [&p, t = p.token](auto&&...) { ++p.succCalls; };
}

ZELFailBlock FailOf(Probe& p, bool with) { return with ? p.failBlock() : ZELFailBlock(); }

// An adapter the core owns and that destroys itself with its answer.
template <typename Adapter>
Answer AnswerOf(Adapter* a, std::function<void(Adapter*)> success) {
  return Answer{[a, success] { success(a); },
                [a](int code, const std::string& text) { a->OnError(code, text); },
                nullptr};
}

// An adapter the core holds by a shared pointer until it has answered.
template <typename Adapter>
Answer AnswerOf(std::shared_ptr<Adapter> a, std::function<void(Adapter*)> success) {
  auto held = std::make_shared<std::shared_ptr<Adapter>>(std::move(a));
  return Answer{[held, success] {
                  success(held->get());
                  held->reset();
                },
                [held](int code, const std::string& text) {
                  (*held)->OnError(code, text);
                  held->reset();
                },
                [held] { held->reset(); }};
}

imcore::MemberInfo OneMember() {
  imcore::MemberInfo m;
  m.member = "me";
  m.msgFlag = 2;
  return m;
}

struct FamilyCase {
  const char* name;
  std::function<Answer(Probe&, bool withSucc, bool withFail)> make;
};

const FamilyCase kCases[] = {
    {"CreateGroup",
     [](Probe& p, bool s, bool f) {
       using A = CreateGroupCallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f), std::nullopt),
                          [](A* a) { a->OnSuccess("@TGS#1"); });
     }},
    {"Notify",
     [](Probe& p, bool s, bool f) {
       using A = NotifyCallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f), std::nullopt),
                          [](A* a) { a->OnSuccess(); });
     }},
    {"FriendNotify",
     [](Probe& p, bool s, bool f) {
       using A = FriendNotifyCallbackImpl;
       return AnswerOf<A>(new A(SuccOf<A>(p, s), FailOf(p, f)), [](A* a) { a->OnSuccess(); });
     }},
    {"GroupMember",
     [](Probe& p, bool s, bool f) {
       using A = GroupMemberCallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f)), [](A* a) {
         a->OnSuccess({OneMember(), OneMember()});
       });
     }},
    {"GroupSelf",
     [](Probe& p, bool s, bool f) {
       using A = GroupSelfCallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({OneMember()}); });
     }},
    {"GroupRecvMessageOpt",
     [](Probe& p, bool s, bool f) {
       using A = GroupRecvMessageOptCallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({OneMember()}); });
     }},
    {"GroupMemberResult",
     [](Probe& p, bool s, bool f) {
       using A = GroupMemberResultCallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f)), [](A* a) {
         a->OnSuccess({{"u1", 0}});
       });
     }},
    {"GroupMemberResultV2",
     [](Probe& p, bool s, bool f) {
       using A = GroupMemberResultV2CallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f)), [](A* a) {
         a->OnSuccess(imcore::GroupMemberInfoPage{3, {OneMember()}});
       });
     }},
    {"GroupList",
     [](Probe& p, bool s, bool f) {
       using A = GroupListCallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({imcore::GroupListItem{}}); });
     }},
    {"GroupInfo",
     [](Probe& p, bool s, bool f) {
       using A = GroupInfoCallbackImpl;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({imcore::GroupDetailInfo{}}); });
     }},
    {"GroupInfoV2",
     [](Probe& p, bool s, bool f) {
       using A = GroupInfoCallbackImplV2;
       return AnswerOf<A>(std::make_shared<A>(0xFF, SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({imcore::GroupDetailInfo{}}); });
     }},
    {"GroupInfoListV2",
     [](Probe& p, bool s, bool f) {
       using A = GroupInfoListCallbackV2Impl;
       return AnswerOf<A>(std::make_shared<A>(0xFF, SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess(1, {imcore::GroupDetailInfo{}}); });
     }},
    {"GroupGetPendency",
     [](Probe& p, bool s, bool f) {
       using A = GroupGetPendencyCallback;
       return AnswerOf<A>(std::make_shared<A>(SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({}, {imcore::GroupPendencyItem{}}); });
     }},
    {"FriendshipAction",
     [](Probe& p, bool s, bool f) {
       using A = FriendshipActionCallbackImpl;
       return AnswerOf<A>(new A(SuccOf<A>(p, s), FailOf(p, f)), [](A* a) {
         a->profiles.resize(2);
         a->OnSuccess(a->profiles);
       });
     }},
    {"FriendshipActionV2",
     [](Probe& p, bool s, bool f) {
       using A = FriendshipActionCallbackV2Impl;
       return AnswerOf<A>(new A(SuccOf<A>(p, s), FailOf(p, f)), [](A* a) {
         a->profiles.resize(1);
         a->OnSuccess(9, a->profiles);
       });
     }},
    {"FriendshipGetFriendListV2",
     [](Probe& p, bool s, bool f) {
       using A = FriendshipGetFriendListV2CallbackImpl;
       return AnswerOf<A>(new A(SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({}, {imcore::FriendProfile{}}); });
     }},
    {"FriendshipGroup",
     [](Probe& p, bool s, bool f) {
       using A = FriendshipGroupCallbackImpl;
       return AnswerOf<A>(new A(SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({imcore::FriendGroup{}}); });
     }},
    {"FriendshipPendency",
     [](Probe& p, bool s, bool f) {
       using A = FriendshipPendencyCallbackImpl;
       return AnswerOf<A>(new A(SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({}, {imcore::FriendPendencyItem{}}); });
     }},
    {"FriendFutureItem",
     [](Probe& p, bool s, bool f) {
       using A = FriendFutureItemCallbackImpl;
       return AnswerOf<A>(new A(0x3, SuccOf<A>(p, s), FailOf(p, f)),
                          [](A* a) { a->OnSuccess({}, {imcore::FriendFutureItem{}}); });
     }},
};

// The factory-made adapters: their conversion blocks hold the caller's
// success block.
struct FactoryCase {
  const char* name;
  std::function<FriendshipActionCallbackImpl*(Probe&, bool withSucc, bool withFail)> make;
};

template <typename Block>
Block CountingBlock(Probe& p, bool with) {
  if (!with) return {};
  return [&p, t = p.token](auto&&...) { ++p.succCalls; };
}

const FactoryCase kFactories[] = {
    {"UserProfile",
     [](Probe& p, bool s, bool f) {
       return CreateUserProfileCallback(
           CountingBlock<std::function<void(const ZELUserProfileList&)>>(p, s), FailOf(p, f));
     }},
    {"SelfProfile",
     [](Probe& p, bool s, bool f) {
       return CreateSelfProfileCallback(
           CountingBlock<std::function<void(const std::shared_ptr<ZELUserProfile>&)>>(p, s),
           FailOf(p, f));
     }},
    {"FriendResult",
     [](Probe& p, bool s, bool f) {
       return CreateFriendResultCallback(
           CountingBlock<std::function<void(const ZELFriendResultList&)>>(p, s), FailOf(p, f));
     }},
    {"EmptyResult",
     [](Probe& p, bool s, bool f) {
       return CreateEmptyResultCallback(CountingBlock<std::function<void()>>(p, s), FailOf(p, f));
     }},
    {"CheckFriendResult",
     [](Probe& p, bool s, bool f) {
       return CreateCheckFriendResultCallback(
           CountingBlock<std::function<void(const ZELCheckFriendResultList&)>>(p, s), FailOf(p, f));
     }},
};

class CallbackFamily : public testing::TestWithParam<FamilyCase> {};

TEST_P(CallbackFamily, SuccessRunsOnlyTheSuccessBlockOnceAndDestroys) {
  Probe p;
  Answer core = GetParam().make(p, true, true);
  p.release();
  ASSERT_FALSE(p.adapterDestroyed());
  core.success();
  EXPECT_EQ(p.succCalls, 1);
  EXPECT_EQ(p.failCalls, 0);
  EXPECT_TRUE(p.adapterDestroyed());
}

TEST_P(CallbackFamily, ErrorPassesCodeAndTextUnchangedAndDestroys) {
  Probe p;
  Answer core = GetParam().make(p, true, true);
  p.release();
  const std::string text("\xE7\xBE\xA4 gone", 8);
  core.error(-10003, text);
  EXPECT_EQ(p.succCalls, 0);
  EXPECT_EQ(p.failCalls, 1);
  EXPECT_EQ(p.failCode, -10003);
  EXPECT_EQ(p.failText, text);
  EXPECT_TRUE(p.adapterDestroyed());
}

TEST_P(CallbackFamily, NilBlocksAreSkippedAndTheAdapterStillGoes) {
  Probe succOnly;
  Answer a = GetParam().make(succOnly, true, false);
  succOnly.release();
  a.error(6014, "sdk not login");
  EXPECT_EQ(succOnly.succCalls, 0);
  EXPECT_TRUE(succOnly.adapterDestroyed());

  Probe failOnly;
  Answer b = GetParam().make(failOnly, false, true);
  failOnly.release();
  b.success();
  EXPECT_EQ(failOnly.failCalls, 0);
  EXPECT_TRUE(failOnly.adapterDestroyed());
}

INSTANTIATE_TEST_SUITE_P(Adapters, CallbackFamily, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FamilyCase>& info) {
                           return std::string(info.param.name);
                         });

// The group adapters, held by shared pointers: one the core lets go of
// without answering is freed and runs no block.
TEST(SharedCallbacks, AnAdapterLetGoUnansweredIsFreedWithoutABlock) {
  int shared = 0;
  for (const FamilyCase& c : kCases) {
    Probe p;
    Answer core = c.make(p, true, true);
    if (!core.drop) {
      core.error(1, "x");  // owned by the core: only an answer frees it
      continue;
    }
    ++shared;
    p.release();
    ASSERT_FALSE(p.adapterDestroyed()) << c.name;
    core.drop();
    EXPECT_TRUE(p.adapterDestroyed()) << c.name;
    EXPECT_EQ(p.succCalls, 0) << c.name;
    EXPECT_EQ(p.failCalls, 0) << c.name;
  }
  EXPECT_EQ(shared, 12) << "the twelve group adapters are held by shared pointers";
}

class CallbackFactories : public testing::TestWithParam<FactoryCase> {};

TEST_P(CallbackFactories, OneRecordRunsTheSuccessBlockOnceAndDestroys) {
  Probe p;
  FriendshipActionCallbackImpl* adapter = GetParam().make(p, true, true);
  p.release();
  adapter->profiles.resize(1);
  adapter->OnSuccess(adapter->profiles);
  EXPECT_EQ(p.succCalls, 1);
  EXPECT_EQ(p.failCalls, 0);
  EXPECT_TRUE(p.adapterDestroyed());
}

TEST_P(CallbackFactories, ErrorReachesTheCallersFailureBlockDirectly) {
  Probe p;
  FriendshipActionCallbackImpl* adapter = GetParam().make(p, true, true);
  p.release();
  adapter->OnError(6011, "user not exist");
  EXPECT_EQ(p.succCalls, 0);
  EXPECT_EQ(p.failCalls, 1);
  EXPECT_EQ(p.failCode, 6011);
  EXPECT_EQ(p.failText, "user not exist");
  EXPECT_TRUE(p.adapterDestroyed());
}

TEST_P(CallbackFactories, NilBlocksAreSkippedAndTheAdapterStillGoes) {
  Probe failOnly;
  FriendshipActionCallbackImpl* a = GetParam().make(failOnly, false, true);
  failOnly.release();
  a->profiles.resize(1);
  a->OnSuccess(a->profiles);
  EXPECT_EQ(failOnly.failCalls, 0);
  EXPECT_TRUE(failOnly.adapterDestroyed());

  Probe succOnly;
  FriendshipActionCallbackImpl* b = GetParam().make(succOnly, true, false);
  succOnly.release();
  b->OnError(1, "");
  EXPECT_EQ(succOnly.succCalls, 0);
  EXPECT_TRUE(succOnly.adapterDestroyed());
}

INSTANTIATE_TEST_SUITE_P(Factories, CallbackFactories, testing::ValuesIn(kFactories),
                         [](const testing::TestParamInfo<FactoryCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Usage reports of named actions ----

TEST(CallbackActionReports, SuccessIsReportedWithoutParameters) {
  QualityReports reports;
  Probe p;
  std::make_shared<NotifyCallbackImpl>([&p] { ++p.succCalls; }, p.failBlock(), "QuitGroup")
      ->OnSuccess();
  ASSERT_EQ(reports.reports().size(), 1u);
  const auto r = reports.reports().front();
  EXPECT_EQ(r.action, "QuitGroup");
  EXPECT_TRUE(r.succeeded);
  EXPECT_EQ(r.elapse, 0);
  EXPECT_EQ(r.size, 0);
  EXPECT_TRUE(r.params.isNull()) << "no parameters";
  EXPECT_EQ(p.succCalls, 1);
}

TEST(CallbackActionReports, FailureCarriesTheCodeAndText) {
  QualityReports reports;
  Probe p;
  std::make_shared<CreateGroupCallbackImpl>(nullptr, p.failBlock(), "CreatePublicGroup")
      ->OnError(10007, "permission denied");
  ASSERT_EQ(reports.reports().size(), 1u);
  const auto r = reports.reports().front();
  EXPECT_EQ(r.action, "CreatePublicGroup");
  EXPECT_FALSE(r.succeeded);
  EXPECT_EQ(r.elapse, 0);
  EXPECT_EQ(r.size, 0);
  ASSERT_TRUE(r.params.isObject());
  EXPECT_EQ(r.params.getMemberNames(), std::vector<std::string>{"param_FailCode"});
  EXPECT_EQ(r.params["param_FailCode"].asString(), "code:10007 err:permission denied");
  EXPECT_EQ(p.failCode, 10007) << "the report changes nothing the block gets";
  EXPECT_EQ(p.failText, "permission denied");
}

TEST(CallbackActionReports, CreationWithANilSuccessBlockStillReportsSuccess) {
  QualityReports reports;
  Probe p;
  auto adapter =
      std::make_shared<CreateGroupCallbackImpl>(nullptr, p.failBlock(), "CreatePrivateGroup");
  adapter->OnSuccess("@TGS#2");
  ASSERT_EQ(reports.reports().size(), 1u);
  EXPECT_EQ(reports.reports().front().action, "CreatePrivateGroup");
  EXPECT_TRUE(reports.reports().front().succeeded);
  EXPECT_EQ(p.failCalls, 0);
}

TEST(CallbackActionReports, WithoutANameNothingIsReported) {
  QualityReports reports;
  std::make_shared<NotifyCallbackImpl>(nullptr, nullptr, std::nullopt)->OnSuccess();
  std::make_shared<CreateGroupCallbackImpl>(nullptr, nullptr, std::nullopt)->OnError(1, "x");
  std::make_shared<GroupSelfCallbackImpl>(nullptr, nullptr)->OnSuccess({});
  EXPECT_TRUE(reports.reports().empty());
}

TEST(CallbackActionReports, CreationPassesTheNewGroupId) {
  std::string got;
  std::make_shared<CreateGroupCallbackImpl>([&got](const std::string& id) { got = id; }, nullptr,
                                            "CreateChatRoomGroup")
      ->OnSuccess("@TGS#aaa");
  EXPECT_EQ(got, "@TGS#aaa");
}

}  // namespace
