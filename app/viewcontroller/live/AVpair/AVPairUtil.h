// AVPairUtil: the process-wide entry of one-to-one lessons: the
// translation of a text ("base/translate/query", whose answer's "content"
// is the translated text); the student's call of a teacher, from a user
// record or from a dictionary, after the busy, rate ("lasttime", 3 s),
// camera and microphone, self, unpaid-bill, teacher and balance checks,
// which opens the lesson screen in its calling state with the minutes the
// balance pays for; the teacher's incoming call, which opens the same
// screen for an invitation unless a lesson screen is open; and the screen
// such screens are presented on. Every call started and invitation taken
// is also kept in order (`calls`, `invitations`). Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class ChatViewController;
class UserModel;
namespace plat::ui {
class ScreenController;
}  // namespace plat::ui

inline constexpr const char* kTranslateApi = "base/translate/query";
// What a call's failure block hears.
inline constexpr const char* kAVPairErrorBusy = "error isbusy";
inline constexpr const char* kAVPairErrorTooFast = "error to fast";
inline constexpr const char* kAVPairErrorSelf = "error is your self";
inline constexpr const char* kAVPairErrorNoMoney = "error no money";
inline constexpr const char* kAVPairErrorNoTeacher = "error no teacher";
// The user-defaults key of the last call start that passed the rate check
// (Unix seconds as decimal text), shared by every account of the device.
inline constexpr const char* kAVPairLastCallKey = "lasttime";
// Seconds between two call starts.
inline constexpr int64_t kAVPairCallInterval = 3;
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

  using UserBlock = std::function<void(const std::shared_ptr<UserModel>& teacher)>;

  // Calls the record's teacher for a lesson. `completion` hears the freshly
  // loaded record once the lesson screen is being presented; `faild` one
  // of the texts above, or a request's failure text unchanged. Refused
  // permissions, and "out" in either alert, call neither block.
  void goAVPairWithmodel(const std::shared_ptr<UserModel>& model, UserBlock completion, FaildBlock faild);
  // The same from a dictionary ("uid", "nickname", "avatar"): no rate
  // check, reports nothing, the price is the record's
  // `charging_standard`.
  void goAVPair(const Json::Value& dic);
  // Opens the teacher's incoming call for an invitation ("uid", "avatar",
  // "nickname" of the inviting student, "room_id"); dropped while the
  // device is busy.
  void beInvAvpair(const Json::Value& invitation);
  // The key window's root screen, or the screen it presents (one level).
  std::shared_ptr<plat::ui::ScreenController> getPresentedViewController() const;
  // The minutes a balance pays for at a price a minute ("0" at price 0).
  static std::string maxMinutes(int64_t availableFen, int64_t priceFen);
  // The uids called, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  // The invitations accepted, in order.
  const std::vector<Json::Value>& invitations() const { return invitations_; }
  void resetForTesting() {
    calls_.clear();
    invitations_.clear();
  }

 private:
  struct CallStart;
  void startCall(const std::shared_ptr<CallStart>& call);
  void afterPermissions(const std::shared_ptr<CallStart>& call);
  void present(const std::shared_ptr<ChatViewController>& screen);

  std::vector<std::string> calls_;
  std::vector<Json::Value> invitations_;
};
