// FriendshipGetSelfProfileTask: fetches the signed-in account's own profile
// ("Sns.FriendGetList_PB" with the own tiny id only) after sign-in, one of
// the cache sync's children, and saves it on the user object, where
// outgoing messages find the own nickname. It asks for the nickname always,
// the allow type, face and signature as the friend cache's flags say, and
// the cache's "Tag_Profile_Custom_" keys. A failure, and an "OK" reply
// that names no user, saves nothing: the earlier profile stays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "CirrelProfilePortraitGet.pb.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/friendship_manager_task/FriendGroupTasks.h"

namespace imcore {

inline constexpr const char* kCmdSelfProfileGet = "Sns.FriendGetList_PB";

class FriendshipGetSelfProfileTask final : public FriendGroupTask {
 public:
  explicit FriendshipGetSelfProfileTask(std::string owner)
      : FriendGroupTask(owner, kCmdSelfProfileGet) {}
  int run() override;

  // Optional; the cache sync leaves it empty.
  IFriendshipActionCallback* callback = nullptr;
  FriendProfile profile;
  uint64_t self_tinyid = 0;
  uint64_t profile_flags = 0;
  std::map<std::string, std::string> custom_tags;
  Corvane::Cirrel::Profile::PortraitGet::ReqBody req;
  Corvane::Cirrel::Profile::PortraitGet::RspBody rsp;

 private:
  std::function<void()> FailureCall(int code, const std::string& text) override;
};

}  // namespace imcore
