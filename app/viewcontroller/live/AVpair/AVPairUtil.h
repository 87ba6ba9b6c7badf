// AVPairUtil: the lesson subsystem's requests that other screens use: the
// translation of a text ("base/translate/query"), whose answer's "content"
// is the translated text, and the call of a teacher for a one-to-one
// lesson, and the acceptance of a teacher's invitation to one. The lesson
// screens are not built yet: a call is kept (`calls`) and answered with its
// failure block; a call from a dictionary is refused while the device is
// busy and, with the "cannoself" toast, for the signed-in user's own uid,
// and else kept; an invitation is kept (`invitations`) unless the device
// is busy. Process-wide; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class UserModel;

inline constexpr const char* kTranslateApi = "base/translate/query";
// What a lesson call's failure block hears while no lesson can start here.
inline constexpr const char* kAVPairCallUnavailable = "one-to-one lessons unavailable";
// The refusal of a call to oneself, in the table "demvo".
inline constexpr const char* kAVPairCannotCallSelfKey = "cannoself";
// Posted without object when the user leaves a lesson room or its end
// screen.
inline constexpr const char* kNotificationExitAVPairRoom = "EXITAVPAIRROOM";
// The user-defaults key of the signed-in user's cancelled invitations (an
// array of room ids) is this prefix followed by the login uid; the lesson's
// waiting room closes itself when its room is listed there.
inline constexpr const char* kWaitingListKeyPrefix = "waitinglist";

class AVPairUtil : public BaseMgr {
 public:
  using CompletionBlock = std::function<void(const Json::Value& answer)>;
  using FaildBlock = std::function<void(const std::string& msg)>;

  static AVPairUtil& sharedInstance();

  // POSTs the text with the current time in whole seconds; an answer of
  // code 0 reaches `complete` whole, any other code or a failed request
  // reaches `faild` with its text.
  void tratext(const std::string& text, CompletionBlock complete, FaildBlock faild);

  // Calls the record's `uid` for a lesson; kept, then the failure block
  // hears kAVPairCallUnavailable (the completion is never called).
  void goAVPairWithmodel(const std::shared_ptr<UserModel>& model, std::function<void()> completion,
                         FaildBlock faild);
  // Calls the dictionary's "uid" (a post or a user) for a lesson; reports
  // nothing. Nothing while the device is busy; the own uid is refused with
  // a toast; any other is kept.
  void goAVPair(const Json::Value& dic);
  // Accepts an invitation to a lesson ("uid", "avatar", "nickname" of the
  // inviting student, "room_id"): kept; nothing while the device is busy.
  void beInvAvpair(const Json::Value& invitation);
  // The uids called, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  // The invitations accepted, in order.
  const std::vector<Json::Value>& invitations() const { return invitations_; }
  void resetForTesting() {
    calls_.clear();
    invitations_.clear();
  }

 private:
  std::vector<std::string> calls_;
  std::vector<Json::Value> invitations_;
};
