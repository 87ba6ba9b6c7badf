// GetProfileByNickTask: one page of the users whose nickname matches
// ("Profile.SearchByNick_PB"), their tiny ids turned into identifiers
// through an embedded conversion task, reported once on the main thread.
// The friendship manager's SearchUser makes it with new and posts it; it
// deletes itself when it finishes and does not own its callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "CirrelProfileSearchByNick.pb.h"
#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/friendship_manager_task/FriendGroupTasks.h"

namespace imcore {

inline constexpr const char* kCmdSearchByNick = "Profile.SearchByNick_PB";

class GetProfileByNickTask final : public FriendGroupTask {
 public:
  explicit GetProfileByNickTask(std::string owner)
      : FriendGroupTask(owner, kCmdSearchByNick), t2u_task(owner) {}
  int run() override;

  IFriendshipActionCallbackV2* callback = nullptr;
  std::string nickname;
  uint64_t page_index = 0;
  uint64_t page_size = 0;
  T2UTask t2u_task;
  Corvane::Cirrel::Profile::SearchByNick::ReqBody req;
  Corvane::Cirrel::Profile::SearchByNick::RspBody rsp;

 private:
  std::function<void()> FailureCall(int code, const std::string& text) override;
};

}  // namespace imcore
