// Fuzz target: the group manager's reading of the service's replies to its
// membership commands (dissolving, removing and inviting members, applying
// to join, quitting), to its member lists (the whole list, one page, one
// filtered page), to creation and the group list, to the answers, the
// message sequence and the public information, to the changes, and to the
// group information reads, the search by name and the join requests' page
// and report. The first input byte picks the operation, the rest is the
// reply body handed to the request's closure as the SSO layer hands it
// over. The core runs as in the manager's tests: a signed-in alice who
// knows bob and carol; every later request a reply sets off (identifier
// conversions, further pages, long polling) is failed. Whatever the reply
// holds, the callback hears exactly one result.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/group_manager_task/CreateGroupTask.h"
#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"
#include "imkit/imcore/src/group_manager_task/GroupSearchTasks.h"
#include "platform/MainLoop.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/imkit/imcore/src/group_manager_proto/GroupTestSupport.h"

namespace group_replies_fuzz {

using imcore::testing::GroupHeard;

// The search's and the pendency page's results, counted like the others.
class HeardSearchPage final : public imcore::IGroupInfoListCallbackV2 {
 public:
  explicit HeardSearchPage(std::shared_ptr<GroupHeard> heard) : heard_(std::move(heard)) {}
  void OnSuccess(uint64_t, const std::vector<imcore::GroupDetailInfo>&) override {
    std::lock_guard<std::mutex> lock(heard_->mutex);
    ++heard_->successes;
  }
  void OnError(int code, const std::string& text) override { heard_->fail(code, text); }

 private:
  std::shared_ptr<GroupHeard> heard_;
};

class HeardPendencyPage final : public imcore::IGroupGetPendencyCallback {
 public:
  explicit HeardPendencyPage(std::shared_ptr<GroupHeard> heard) : heard_(std::move(heard)) {}
  void OnSuccess(const imcore::GroupPendencyMeta&, const std::vector<imcore::GroupPendencyItem>&) override {
    std::lock_guard<std::mutex> lock(heard_->mutex);
    ++heard_->successes;
  }
  void OnError(int code, const std::string& text) override { heard_->fail(code, text); }

 private:
  std::shared_ptr<GroupHeard> heard_;
};

// The manager's test fixture, set up once and kept for the whole run.
class Core final : public imcore::testing::GroupManagerTest {
 public:
  void TestBody() override {}
  void Start() {
    SetUp();
    ctx().LOGGER_SETLOGCBLEVEL("ERROR");
  }

  // Starts operation `which`; the command its request goes out with.
  const char* Ask(uint8_t which, const std::shared_ptr<GroupHeard>& heard) {
    namespace t = imcore::testing;
    switch (which % 24) {
      case 0:
        manager_->DeleteGroup("g1", std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdDestroyGroup;
      case 1:
        manager_->DeleteGroupMember("g1", {"bob", "carol"}, std::make_shared<t::HeardMemberResults>(heard), "r");
        return imcore::kCmdDeleteGroupMember;
      case 2:
        manager_->InviteGroupMember("g1", {"bob", "carol"}, std::make_shared<t::HeardMemberResults>(heard));
        return imcore::kCmdInviteGroupMember;
      case 3:
        manager_->ApplyJoinGroup("g1", "hi", std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdApplyJoinGroup;
      case 4:
        manager_->QuitGroup("g1", std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdQuitGroup;
      case 5:
        manager_->GetGroupMembers("g1", std::make_shared<t::HeardMembers>(heard));
        return imcore::kCmdGetGroupInfo;
      case 6:
        manager_->GetGroupMembersV2("g1", 0x3f, {"k"}, 0, std::make_shared<t::HeardMemberPage>(heard));
        return imcore::kCmdGetGroupInfo;
      case 7:
        manager_->GetGroupMembersByFilter("g1", 0x3f, 7, {}, 9, std::make_shared<t::HeardMemberPage>(heard));
        return imcore::kCmdGetGroupInfo;
      case 8:
        manager_->CreateGroup("Private", {"bob", "carol"}, "n", std::make_shared<t::HeardCreate>(heard));
        return imcore::kCmdCreateGroup;
      case 9:
        manager_->GetGroupList(0, std::make_shared<t::HeardGroupList>(heard));
        return imcore::kCmdGetGroupList;
      case 10:
        manager_->HandleJoinRequest("g1", "bob", "ok", "", 1, 7, "auth", std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdHandleJoinRequest;
      case 11:
        manager_->HandleInviteRequest("g1", "bob", "no", "", 0, 0, "", std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdHandleInviteRequest;
      case 12:
        manager_->GetMsgSeq(
            "g1", [heard] { std::lock_guard<std::mutex> lock(heard->mutex); ++heard->successes; },
            [heard](int code, const std::string& text) { heard->fail(code, text); });
        return imcore::kCmdGetGroupInfo;
      case 13:
        manager_->GetGroupPublicInfoV2({"g1", "g2"}, 0x1ffff, {"k"}, std::make_shared<t::HeardGroupInfos>(heard));
        return imcore::kCmdGetGroupPublicInfo;
      case 14: {
        imcore::ModifyGroupBaseInfoOption option;
        option.groupId = "g1";
        option.flags = 0xff;
        option.customInfo = {{"k", "v"}};
        manager_->ModifyGroupBaseInfo(option, std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdModifyGroupBaseInfo;
      }
      case 15:
        manager_->ModifyGroupOwner("g1", "bob", std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdChangeGroupOwner;
      case 16:
        // One's own message option, which tells the group cache.
        manager_->ModifyGroupMemberInfo("alice", "g1", 1, 2, std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdModifyGroupMemberInfo;
      case 17: {
        imcore::ModifyGroupMemberInfoOption option;
        option.groupId = "g1";
        option.member = "carol";
        option.flags = 0xf;
        manager_->ModifyGroupMemberInfo(option, std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdModifyGroupMemberInfo;
      }
      case 18:
        manager_->GetGroupInfo({"g1", "g2"}, std::make_shared<t::HeardGroupInfos>(heard));
        return imcore::kCmdGetGroupInfo;
      case 19:
        manager_->GetGroupSelfInfo("g1", std::make_shared<t::HeardMembers>(heard));
        return imcore::kCmdGetGroupInfo;
      case 20:
        manager_->GetGroupMembersInfo("g1", {"bob", "carol"}, std::make_shared<t::HeardMembers>(heard));
        return imcore::kCmdGetGroupInfo;
      case 21:
        manager_->SearchGroup("tea", 0xffff, {"k"}, 0, 20, std::make_shared<HeardSearchPage>(heard));
        return imcore::kCmdGetGroupPublicInfo;
      case 22:
        manager_->GetPendency(0, 20, std::make_shared<HeardPendencyPage>(heard));
        return imcore::kCmdGetPendency;
      default:
        manager_->PendencyReport(5, std::make_shared<t::HeardNotify>(heard));
        return imcore::kCmdReportPendency;
    }
  }

  // Fails every request recorded so far.
  void FailRecorded() {
    imcore::testing::SsoCall call;
    while (env_.SsoCount() > 0) {
      FUZZ_CHECK(env_.WaitForSso(0, &call));
      FUZZ_CHECK(env_.TakeSso(call.command, &call));
      ReplyError(call, 6012, "not answered");
    }
  }

  // Answers the request of `command` with `reply`, fails every later
  // request and waits until `heard` heard a result.
  void Answer(const char* command, const std::string& reply, GroupHeard& heard) {
    imcore::testing::SsoCall call;
    FUZZ_CHECK(env_.TakeSso(command, &call));
    Reply(call, reply);
    // Each round either reports or sets off one more request.
    for (int round = 0; round < 8 && heard.calls() == 0; ++round) {
      FUZZ_CHECK(PumpUntil([&] { return heard.calls() > 0 || env_.SsoCount() > 0; }));
      if (heard.calls() > 0) break;
      FailRecorded();
    }
    plat::MainLoop::main().runUntilIdle();
    FUZZ_CHECK(heard.calls() == 1);
    // A join may have started polling the group; the next input starts
    // without it.
    user_->GetMsgManager()->QuitLongPollingGroup("g1");
    // A list or a creation may have started polling a group of the reply.
    for (const auto& group : heard.groups) user_->GetMsgManager()->QuitLongPollingGroup(group.group);
    if (!heard.groupId.empty()) user_->GetMsgManager()->QuitLongPollingGroup(heard.groupId);
    FailRecorded();
  }
};

}  // namespace group_replies_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace grf = group_replies_fuzz;
  static grf::Core* core = [] {
    auto* c = new grf::Core();
    c->Start();
    return c;
  }();
  if (size == 0) return 0;
  auto heard = std::make_shared<imcore::testing::GroupHeard>();
  const char* command = core->Ask(data[0], heard);
  core->Answer(command, std::string(reinterpret_cast<const char*>(data) + 1, size - 1), *heard);
  return 0;
}
