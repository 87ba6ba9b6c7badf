// Fuzz target: the friendship manager's reading of the service's replies to
// its profile and relation requests (own profile, users' profiles, the
// friends' profiles, relation fields) and the friend-group tasks' reply steps
// (creation, deletion, reading, update), the friend-list pages (the
// manager-held fetch, the fetch that feeds the friend cache, the single
// page), the friend check, adding, deleting and answering friends and the
// black list (its changes and its paged read), the pending-request,
// recommendation, decision and future-friend requests, the nickname search
// and the own-profile fetch. The first input byte picks the
// operation, the rest is the reply body handed to the request's closure as
// the SSO layer hands it over. The core runs as in the manager's tests: a
// signed-in alice who knows bob and carol; an identifier conversion that a
// reply sets off is failed. Whatever the reply holds, the callback hears
// exactly one result, on the main thread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imkit/imcore/src/friendship_manager/FriendshipGetSelfProfileTask.h"
#include "imkit/imcore/src/friendship_manager_task/FriendGroupTasks.h"
#include "platform/MainLoop.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/imkit/imcore/src/friendship_manager/FriendshipTestSupport.h"

namespace friendship_replies_fuzz {

using imcore::testing::Heard;

class GroupCallback final : public imcore::IFriendGroupCallback {
 public:
  void OnSuccess(const std::vector<imcore::FriendGroup>&) override { ++heard.successes; }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
};

class PageCallback final : public imcore::IFriendshipGetFriendV2Callback {
 public:
  void OnSuccess(const imcore::FriendMetaInfo&, const std::vector<imcore::FriendProfile>&) override {
    ++heard.successes;
  }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
};

class CacheListCallback final : public imcore::IFriendshipProxyActionCallback {
 public:
  void OnSuccess(std::vector<imcore::FriendProfile>, uint64_t, uint64_t) override {
    ++heard.successes;
  }
  void OnError(int code, std::string text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  void SetAllFlag(bool) override {}
  bool GetAllFlag() override { return false; }
  Heard heard;
};

class PendencyCallback final : public imcore::IFriendshipPendencyCallback {
 public:
  void OnSuccess(const imcore::FriendPendencyMeta&,
                 const std::vector<imcore::FriendPendencyItem>&) override {
    ++heard.successes;
  }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
};

class FutureCallback final : public imcore::IFriendshipGetFutureCallback {
 public:
  void OnSuccess(const imcore::FutureFriendMeta&,
                 const std::vector<imcore::FriendFutureItem>&) override {
    ++heard.successes;
  }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
};

class SearchCallback final : public imcore::IFriendshipActionCallbackV2 {
 public:
  void OnSuccess(uint64_t, std::vector<imcore::FriendProfile>&) override { ++heard.successes; }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
};

// Every callback of one input; `heard` is the one its operation answers.
struct Callbacks {
  imcore::testing::RecordingCallback plain;
  imcore::testing::RecordingActionCallback action;
  GroupCallback groups;
  PageCallback page;
  CacheListCallback cacheList;
  PendencyCallback pendency;
  FutureCallback future;
  SearchCallback search;
  const Heard* heard = nullptr;
};

constexpr uint8_t kOperations = 27;

// The manager's test fixture, set up once and kept for the whole run.
class Core final : public imcore::testing::FriendshipTest {
 public:
  void TestBody() override {}
  void Start() {
    SetUp();
    ctx().LOGGER_SETLOGCBLEVEL("ERROR");
  }

  // Starts operation `which`; the command its request goes out with.
  const char* Ask(uint8_t which, Callbacks& cbs) {
    imcore::GetProfileOption option;
    auto* plain = &cbs.plain;
    auto* action = &cbs.action;
    auto* groups = &cbs.groups;
    const uint8_t op = which % kOperations;
    cbs.heard = op == 0 || op == 5 || op == 19 || op == 20 ? &plain->heard
                : op == 18         ? &cbs.pendency.heard
                : op == 24         ? &cbs.future.heard
                : op == 25         ? &cbs.search.heard
                : op == 6          ? &groups->heard
                : op == 9          ? &cbs.page.heard
                : op == 10         ? &cbs.cacheList.heard
                                   : &action->heard;
    switch (op) {
      case 0:
        FUZZ_CHECK(manager_->SetProfile(1, "Al", 0, plain));
        return "Profile.PortraitSet_PB";
      case 1:
        FUZZ_CHECK(manager_->GetProfile({"bob", "carol"}, option, action));
        return "Profile.PortraitGet_PB";
      case 2:
        FUZZ_CHECK(manager_->GetFriendProfile({"bob", "carol"}, option, action));
        return "Sns.FriendGetList_PB";
      case 3: {
        imcore::SNSProfileItem bob;
        bob.identifier = "bob";
        bob.standardTags = {{"Tag_SNS_IM_Remark", "B"}};
        FUZZ_CHECK(manager_->SetSnsProfile({bob}, action));
        return "Sns.FriendUpdate_PB";
      }
      case 4:
        FUZZ_CHECK(manager_->CreateFriendGroup({"g"}, {"bob"}, action));
        return imcore::kCmdFriendGroupAdd;
      case 5:
        FUZZ_CHECK(manager_->DeleteFriendGroup({"g"}, plain));
        return imcore::kCmdFriendGroupDelete;
      case 6:
        FUZZ_CHECK(manager_->GetFriendGroup({}, true, groups));
        return imcore::kCmdFriendGroupGet;
      case 7:
        FUZZ_CHECK(manager_->UpdateFriendGroup({imcore::kUpdateTypeAdd}, "g", "h", {"bob"}, action));
        return imcore::kCmdFriendGroupUpdate;
      case 8:
        // A fresh list would answer from memory without a request.
        manager_->ClearCache();
        option.flags = 0x3F;
        FUZZ_CHECK(manager_->GetFriendList(option, action));
        return "Sns.FriendGetAll_PB";
      case 9:
        FUZZ_CHECK(manager_->GetFriendListV2(0x3F, {}, imcore::FriendMetaInfo(), &cbs.page));
        return "Sns.FriendGetAll_PB";
      case 10:
        FUZZ_CHECK(manager_->GetFriendList(0x3F, {}, imcore::FriendMetaInfo{7, 8, 0, false},
                                           &cbs.cacheList));
        return "Sns.FriendGetAll_PB";
      case 11:
        FUZZ_CHECK(manager_->CheckFriend({"bob", "carol"}, "CheckResult_Type_Both", action));
        return "Sns.FriendCheck_PB";
      case 12: {
        imcore::FriendProfile bob;
        bob.identifier = "bob";
        bob.addWording = "hi";
        imcore::FriendProfile carol;
        carol.identifier = "carol";
        FUZZ_CHECK(manager_->AddFriend({bob, carol}, action));
        return "Sns.FriendAdd_PB";
      }
      case 13: {
        imcore::FriendProfile bob;
        bob.identifier = "bob";
        FUZZ_CHECK(manager_->DelFriend(2, {bob}, action));
        return "Sns.FriendDelete_PB";
      }
      case 14: {
        imcore::FriendProfile bob;
        bob.identifier = "bob";
        bob.responseAction = "Response_Action_AgreeAndAdd";
        FUZZ_CHECK(manager_->DoResponse({bob}, action));
        return "Sns.FriendResponse_PB";
      }
      case 15:
        FUZZ_CHECK(manager_->AddBlackList({"bob", "carol"}, action));
        return "Sns.BlackListAdd_PB";
      case 16:
        FUZZ_CHECK(manager_->DelBlackList({"bob"}, action));
        return "Sns.BlackListDelete_PB";
      case 17:
        // A later page is failed by Answer: a read of many pages reports once.
        FUZZ_CHECK(manager_->GetBlackList(action));
        return "Sns.BlackListGet_PB";
      case 18:
        FUZZ_CHECK(manager_->GetPendencyFromServer(imcore::FriendPendencyMeta{1, 2, 20, 0},
                                                   imcore::kPendencyBoth, &cbs.pendency));
        return "Sns.PendencyGet_PB";
      case 19:
        FUZZ_CHECK(manager_->PendencyReport(5, plain));
        return "Sns.PendencyReport_PB";
      case 20:
        FUZZ_CHECK(manager_->RecommendReport(5, plain));
        return "Sns.RecommendReport_PB";
      case 21:
        FUZZ_CHECK(manager_->DeletePendency(imcore::kPendencyComeIn, {"bob", "carol"}, action));
        return "Sns.PendencyDelete_PB";
      case 22:
        FUZZ_CHECK(manager_->DeleteRecommend({"bob"}, action));
        return "Sns.RecommendDelete_PB";
      case 23:
        FUZZ_CHECK(manager_->DeleteDecide({"carol"}, action));
        return "Sns.DecideDelete_PB";
      case 24: {
        imcore::FutureFriendMeta meta;
        meta.directionType = 1;
        meta.reqNum = 10;
        FUZZ_CHECK(manager_->GetFutureFriends(0x3F, 0xF, {}, meta, &cbs.future));
        return "Sns.FutureFriendGet_PB";
      }
      case 25:
        FUZZ_CHECK(manager_->SearchUser("Al", 0, 10, &cbs.search));
        return "Profile.SearchByNick_PB";
      default: {
        auto* task = new imcore::FriendshipGetSelfProfileTask("alice");
        task->callback = action;
        FUZZ_CHECK(task->Post());
        return "Sns.FriendGetList_PB";
      }
    }
  }

  // Answers the request of `command` with `reply`, fails every later
  // request (conversions) and pumps until `heard` heard a result.
  void Answer(const char* command, const std::string& reply, const Heard& heard) {
    imcore::testing::SsoCall call;
    FUZZ_CHECK(env_.TakeSso(command, &call));
    Reply(call, reply);
    // Each round either reports or sets off one more request.
    for (int round = 0; round < 8 && heard.calls() == 0; ++round) {
      FUZZ_CHECK(PumpUntil([&] { return heard.calls() > 0 || env_.SsoCount() > 0; }));
      if (heard.calls() > 0) break;
      FUZZ_CHECK(env_.WaitForSso(0, &call));
      FUZZ_CHECK(env_.TakeSso(call.command, &call));
      ReplyError(call, 6012, "not answered");
    }
    plat::MainLoop::main().runUntilIdle();
    FUZZ_CHECK(heard.calls() == 1);
    FUZZ_CHECK(env_.SsoCount() == 0);
  }
};

}  // namespace friendship_replies_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace frf = friendship_replies_fuzz;
  static frf::Core* core = [] {
    auto* c = new frf::Core();
    c->Start();
    return c;
  }();
  if (size == 0) return 0;
  frf::Callbacks cbs;
  const char* command = core->Ask(data[0], cbs);
  core->Answer(command, std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
               *cbs.heard);
  return 0;
}
