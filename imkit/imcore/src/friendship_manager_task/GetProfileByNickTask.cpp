/*
 * Asks for one page of a nickname search, turns each user's tags into a profile on the callback's
 * list, then has the base class convert the tiny ids and report. The reply stays in the task until
 * the end because the total is read from it again after a wait.
 */
#include "imkit/imcore/src/friendship_manager_task/GetProfileByNickTask.h"

#include <utility>

#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/friendship_manager/FriendshipFrame.h"

namespace imcore {

int GetProfileByNickTask::run() {
  if (step == 0) {
    const uint64_t self = OwnTinyId();
    IMCORE_LOGI("GetProfileByNick : nickName=%s from=%llu index=%llu size=%llu", nickname.c_str(),
                static_cast<unsigned long long>(self), static_cast<unsigned long long>(page_index),
                static_cast<unsigned long long>(page_size));
    req.Clear();
    req.set_uint64_from_tinyid(self);
    req.set_bytes_nickname(nickname);
    // Page index and size go even as 0: the service reads absent as unset.
    req.set_uint64_page_index(page_index);
    req.set_uint64_num_per_page(page_size);
    if (!SendRequest(req)) return kTaskFinished;
  }
  // Passed once per reply: NameProfiles moves `step` on, so a later run does not append the same
  // users again.
  if (step == kStepReply) {
    const int read = ReadReply(rsp);
    if (read != kReplyReady) return read;
    IMCORE_LOGI("GetProfileByNick done: nickName=%s user_item_size=%d", nickname.c_str(),
                rsp.rpt_msg_user_profile_item_size());
    for (const auto& user : rsp.rpt_msg_user_profile_item()) {
      FriendProfile profile;
      profile.tinyId = user.uint64_tinyid();
      for (const auto& item : user.rpt_msg_profile_item()) {
        friendship_frame::ApplyTag(profile, item.bytes_tag(), item.bytes_value(), nullptr, false);
      }
      // Appended to the callback's own list, so profiles already there are converted and reported
      // too.
      callback->profiles.push_back(std::move(profile));
    }
  }
  // An empty page also goes through the conversion, unlike an empty reply in the group tasks.
  if (step == kStepReply || step == kStepIdentifiers) {
    IFriendshipActionCallbackV2* cb = callback;
    // The service's result number, which is not derived from the users on this page.
    const uint64_t total = rsp.uint64_result_num();
    return NameProfiles(t2u_task, callback->profiles,
                        [cb, total](std::vector<FriendProfile>& found) { cb->OnSuccess(total, found); });
  }
  step = 0;
  return Finish();
}

std::function<void()> GetProfileByNickTask::FailureCall(int code, const std::string& text) {
  if (callback == nullptr) return {};
  IFriendshipActionCallbackV2* cb = callback;
  return [cb, code, text] { cb->OnError(code, text); };
}

}  // namespace imcore
