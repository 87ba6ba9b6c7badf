// Fixture of the chat managers' tests against the loopback application
// server: the managers' fixture with the chat's string tables loaded, the
// chat managers at their start, and a core user of the signed-in uid whose
// group manager is a recording stand-in (null: the kit's own, which is not
// built yet and refuses with 6014). The stand-in keeps the adapters it is
// handed; the test completes them on the main loop, as the core would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/chat/GroupMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "platform/NotificationCenter.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace chattest {

inline constexpr const char* kUid = "5001";
inline constexpr const char* kToken = "token-5001";

class RecordingGroupManager final : public imcore::GroupManager {
 public:
  explicit RecordingGroupManager(const std::string& identifier) : imcore::GroupManager(identifier) {}

  void GetGroupList(uint64_t, std::shared_ptr<imcore::IGroupListCallback> cb) override {
    ops.push_back("GetGroupList");
    lists.push_back(cb);
  }
  void CreateGroup(const std::string& type, const Ids& members, const std::string& name,
                   std::shared_ptr<imcore::ICreateGroupCallback> cb) override {
    ops.push_back("CreateGroup:" + type + ":" + name + ":" + std::to_string(members.size()));
    creates.push_back(cb);
  }
  void GetGroupMembersV2(const std::string& groupId, uint64_t flags, const Ids& tags, uint64_t seq,
                         std::shared_ptr<imcore::IGroupMemberCallbackV2> cb) override {
    ops.push_back("GetGroupMembersV2:" + groupId + ":" + std::to_string(flags) + ":" +
                  std::to_string(tags.size()) + ":" + std::to_string(seq));
    pages.push_back(cb);
  }

  std::vector<std::string> ops;
  std::vector<std::shared_ptr<imcore::IGroupListCallback>> lists;
  std::vector<std::shared_ptr<imcore::ICreateGroupCallback>> creates;
  std::vector<std::shared_ptr<imcore::IGroupMemberCallbackV2>> pages;
};

// Names of the notifications posted while it lives, in order.
class PostedNames {
 public:
  explicit PostedNames(std::vector<std::string> names) {
    for (const std::string& name : names) {
      plat::NotificationCenter::defaultCenter().addObserver(
          this, name, [this](const plat::Notification& n) { posted.push_back(n); });
    }
  }
  ~PostedNames() { plat::NotificationCenter::defaultCenter().removeObserver(this); }
  PostedNames(const PostedNames&) = delete;
  PostedNames& operator=(const PostedNames&) = delete;
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& n : posted) out.push_back(n.name);
    return out;
  }
  std::vector<plat::Notification> posted;
};

class ChatTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    apptest::ManagerTest::SetUp();
    resetChat();
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
    apptest::signIn(kUid, kToken);
    ZELManager::resetForTesting();
    user_ = std::make_shared<imcore::UserImp>(kUid);
    imcore::IMCoreCtx::GetInstance().addUserForTesting(user_);
    ZELManager::sharedInstance().userConfig()->currentUser = std::string(kUid);
    ZELManager::sharedInstance().getCurrentUser()->identifier = kUid;
  }
  void TearDown() override {
    plat::MainLoop::main().runUntilIdle();
    imcore::IMCoreCtx::GetInstance().RemoveUser(kUid);
    user_.reset();
    ZELManager::resetForTesting();
    resetChat();
    LangUtil::resetForTesting();
    apptest::ManagerTest::TearDown();
  }
  static void resetChat() {
    IMMgr::resetForTesting();
    GroupMgr::resetForTesting();
  }
  // The core user's group manager becomes a recording one.
  RecordingGroupManager& recordGroups() {
    auto groups = std::make_unique<RecordingGroupManager>(kUid);
    RecordingGroupManager& ref = *groups;
    user_->SetGroupMgrForTesting(std::move(groups));
    return ref;
  }
  // The stored text of a "base/bug/gather" report of `className`.
  std::vector<std::string> reportsOf(const std::string& className) const {
    std::vector<std::string> texts;
    const std::string marker = "-页面：" + className + "-";
    for (const auto& r : requestsTo("/liveapi/base/bug/gather")) {
      const std::string text = r.field("text").value_or("");
      if (text.find(marker) != std::string::npos) texts.push_back(text);
    }
    return texts;
  }

  std::shared_ptr<imcore::UserImp> user_;
};

}  // namespace chattest
