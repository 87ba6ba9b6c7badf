// What the group manager's tests share: a signed-in alice (tiny id 10001)
// whose converter knows herself, bob as tiny id 20 and carol as tiny id
// 10, result
// callbacks made with new that record into a record the test keeps and,
// like the public layer's, delete themselves in their one call (the
// manager frees one that is never answered), and the hexadecimal helpers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "tests/imkit/imcore/src/TestEnv.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {

inline std::string GroupHex(const std::string& bytes) { return improto_test::hexOf(bytes); }
inline std::string GroupBytes(const std::string& hex) { return improto_test::bytesFromHex(hex); }

inline constexpr uint64_t kGroupBobTinyId = 20;
inline constexpr uint64_t kGroupCarolTinyId = 10;
inline constexpr uint64_t kGroupAliceTinyId = 10001;

// What one result callback heard; it lives on after the callback is gone.
struct GroupHeard {
  std::mutex mutex;
  int successes = 0;
  int failures = 0;
  int code = 0;
  std::string text;
  std::vector<MemberResult> results;
  std::vector<MemberInfo> members;
  uint64_t nextSeq = 0;
  std::string groupId;
  std::vector<GroupListItem> groups;
  std::vector<GroupDetailInfo> infos;
  int calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return successes + failures;
  }
  void fail(int c, const std::string& t) {
    std::lock_guard<std::mutex> lock(mutex);
    ++failures;
    code = c;
    text = t;
  }
};

// Records the one result into the test's record; the manager holds it as
// a shared pointer until it has answered.
template <class Interface>
class HeardCallback : public Interface {
 public:
  explicit HeardCallback(std::shared_ptr<GroupHeard> heard) : heard_(std::move(heard)) {}
  void OnError(int code, const std::string& text) override {
    heard_->fail(code, text);
  }

 protected:
  template <class Fill>
  void succeed(Fill fill) {
    {
      std::lock_guard<std::mutex> lock(heard_->mutex);
      ++heard_->successes;
      fill(*heard_);
    }
  }

 private:
  std::shared_ptr<GroupHeard> heard_;
};

class HeardNotify final : public HeardCallback<IGroupNotifyCallback> {
 public:
  using HeardCallback::HeardCallback;
  void OnSuccess() override {
    succeed([](GroupHeard&) {});
  }
};

class HeardMemberResults final : public HeardCallback<IGroupMemberResultCallback> {
 public:
  using HeardCallback::HeardCallback;
  void OnSuccess(const std::vector<MemberResult>& results) override {
    succeed([&](GroupHeard& h) { h.results = results; });
  }
};

class HeardMembers final : public HeardCallback<IGroupMemberCallback> {
 public:
  using HeardCallback::HeardCallback;
  void OnSuccess(const std::vector<MemberInfo>& members) override {
    succeed([&](GroupHeard& h) { h.members = members; });
  }
};

class HeardMemberPage final : public HeardCallback<IGroupMemberCallbackV2> {
 public:
  using HeardCallback::HeardCallback;
  void OnSuccess(const GroupMemberInfoPage& page) override {
    succeed([&](GroupHeard& h) {
      h.members = page.members;
      h.nextSeq = page.nextSeq;
    });
  }
};

class HeardCreate final : public HeardCallback<ICreateGroupCallback> {
 public:
  using HeardCallback::HeardCallback;
  void OnSuccess(const std::string& groupId) override {
    succeed([&](GroupHeard& h) { h.groupId = groupId; });
  }
};

class HeardGroupList final : public HeardCallback<IGroupListCallback> {
 public:
  using HeardCallback::HeardCallback;
  void OnSuccess(const std::vector<GroupListItem>& groups) override {
    succeed([&](GroupHeard& h) { h.groups = groups; });
  }
};

class HeardGroupInfos final : public HeardCallback<IGroupInfoListCallback> {
 public:
  using HeardCallback::HeardCallback;
  void OnSuccess(const std::vector<GroupDetailInfo>& infos) override {
    succeed([&](GroupHeard& h) { h.infos = infos; });
  }
};

inline ZELUser GroupAccount(const std::string& identifier) {
  ZELUser user;
  user.account_type = "884";
  user.app_id_at_3rd = "1400000001";
  user.identifier = identifier;
  return user;
}

class GroupManagerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    SignIn("alice", "10001");
    user_ = ctx().GetUserImp("alice");
    manager_ = user_->GetGroupMgr();
    user_->GetIdCvt()->Put(GroupAccount("bob"), kGroupBobTinyId);
    user_->GetIdCvt()->Put(GroupAccount("carol"), kGroupCarolTinyId);
    user_->GetIdCvt()->Put(GroupAccount("alice"), kGroupAliceTinyId);
  }
  void TearDown() override {
    user_.reset();
    CoreTest::TearDown();
  }
  SsoCall Take(const std::string& command) {
    SsoCall call;
    EXPECT_TRUE(env_.TakeSso(command, &call)) << command;
    return call;
  }
  static void Reply(SsoCall& call, const std::string& bytes) {
    ASSERT_NE(call.closure, nullptr);
    call.closure->OnSuccess(bytes);
    call.closure->Release();
  }
  static void ReplyError(SsoCall& call, int code, const std::string& text) {
    ASSERT_NE(call.closure, nullptr);
    call.closure->OnError(code, text);
    call.closure->Release();
  }
  size_t Logged(const std::string& text) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }

  std::shared_ptr<UserImp> user_;
  GroupManager* manager_ = nullptr;
};

}  // namespace imcore::testing
