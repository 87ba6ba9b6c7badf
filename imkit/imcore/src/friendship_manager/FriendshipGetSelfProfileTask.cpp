#include "imkit/imcore/src/friendship_manager/FriendshipGetSelfProfileTask.h"

#include <memory>
#include <utility>

#include "imkit/imcore/src/friendship_manager/FriendshipFrame.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"

namespace imcore {

int FriendshipGetSelfProfileTask::run() {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  if (step == 0) {
    profile_flags = 0;
    custom_tags.clear();
    if (FriendshipProxy* proxy = user->GetFriendShipPrxy()) {
      profile_flags = proxy->GetFlags();
      for (const std::string& key : proxy->GetCustom()) {
        // Relation-side keys describe friends, not oneself.
        if (IsProfileCustomTag(key)) custom_tags.emplace(key, "");
      }
    }
    self_tinyid = OwnTinyId();
    req.Clear();
    req.set_uint64_from_tinyid(self_tinyid);
    req.add_rpt_uint64_to_tinyid(self_tinyid);
    req.add_rpt_str_tag(kTagProfileNick);
    if ((profile_flags & kProfileFlagAllowType) != 0) req.add_rpt_str_tag(kTagProfileAllowType);
    if ((profile_flags & kProfileFlagFaceUrl) != 0) req.add_rpt_str_tag(kTagProfileImage);
    if ((profile_flags & kProfileFlagSelfSignature) != 0) {
      req.add_rpt_str_tag(kTagProfileSelfSignature);
    }
    for (const auto& [key, value] : custom_tags) req.add_rpt_str_tag(key);
    if (!SendRequest(req)) return kTaskFinished;
  }
  if (step == kStepReply) {
    const int read = ReadReply(rsp);
    if (read != kReplyReady) return read;
    if (rsp.rpt_msg_user_profile_item_size() == 0) {
      // Nothing names the account: keep the profile saved before.
      return Failed(kErrParse, kTextParseRspFailed);
    }
    const auto& item = rsp.rpt_msg_user_profile_item(0);
    profile = FriendProfile();
    profile.tinyId = item.uint64_tinyid();
    profile.identifier = identifier;
    for (const auto& entry : item.rpt_msg_profile_item()) {
      friendship_frame::ApplyTag(profile, entry.str_tag(), entry.bytes_value(), nullptr, false);
    }
    std::map<std::string, std::string> collected = custom_tags;
    for (const auto& [key, value] : profile.customInfo) collected[key] = value;
    profile.customInfo = std::move(collected);
    user->SaveSelfProfile(profile);
    std::function<void()> report;
    if (callback != nullptr) {
      callback->profiles.push_back(profile);
      IFriendshipActionCallback* cb = callback;
      report = [cb, result = cb->profiles]() mutable { cb->OnSuccess(result); };
    }
    return Report(std::move(report));
  }
  step = 0;
  return Finish();
}

std::function<void()> FriendshipGetSelfProfileTask::FailureCall(int code,
                                                                const std::string& text) {
  if (callback == nullptr) return {};
  IFriendshipActionCallback* cb = callback;
  return [cb, code, text] { cb->OnError(code, text); };
}

}  // namespace imcore
