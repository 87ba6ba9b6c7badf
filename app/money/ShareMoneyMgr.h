// ShareMoneyMgr: the two coin activities, sharing live classes and
// inviting new accounts: their state ("/activity/getInfo"), a recorded
// share of a live class ("activity/share/addMultiliveShareRecord"), whose
// reward, when there is one, becomes MoneyMgr's `moneying` (yuan) and is
// announced with "MONEY_UPDATE_BANANCE" before the caller hears of it, and
// the user's invitation links ("activity/oauth2/getOauth2", its content an
// object or a JSON text holding one). Every call is a signed GET with the
// stored login fields; a reply with another code than 0 fails with its
// "msg", a failed request with its text. Shows nothing itself.
// Process-wide; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <json/value.h>

#include "app/account/Oauth2Model.h"
#include "app/core/BaseMgr.h"
#include "app/core/BaseModel.h"

// The state of both activities.
class ShareMoneyModel : public BaseModel {
  PLAT_RECORD(ShareMoneyModel)

  static ShareMoneyModel fromContent(const Json::Value& content);

  int64_t multilive_share_cycle_time = 0;
  int64_t multilive_share_unpayCount = 0;
  int64_t multilive_share_cycle_money = 0;
  bool multilive_share_available = false;
  bool multilive_share_is_finished = false;
  int64_t account_invite_cycle_money = 0;
  int64_t account_invite_cycle_time = 0;
  bool account_invite_available = false;
  // Not in the reply: 0 the share row, 1 the invitation row of the panel.
  int32_t type = 0;
};

// The answer to a recorded share.
class ShareMoneySuccecedModel : public BaseModel {
  PLAT_RECORD(ShareMoneySuccecedModel)

  static ShareMoneySuccecedModel fromContent(const Json::Value& content);

  int64_t unpayCount = 0;
  int64_t get_money = 0;
  bool is_finished = false;
};

class ShareMoneyMgr : public BaseMgr {
 public:
  using TextBlock = std::function<void(const std::string& msg)>;

  static ShareMoneyMgr& sharedInstance();

  RequestHandle getMultiliveShareInfo(std::function<void(const ShareMoneyModel&)> completion, TextBlock faild);
  RequestHandle addMultiliveShareRecordWithCourse_id(const std::string& courseId,
                                                     std::function<void(const ShareMoneySuccecedModel&)> completion,
                                                     TextBlock faild);
  RequestHandle getOauth2(std::function<void(const Oauth2Model&)> completion, TextBlock faild);

 private:
  ShareMoneyMgr() = default;
};
