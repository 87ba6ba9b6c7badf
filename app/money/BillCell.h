// BillCell: the record of one money movement of the signed-in user (a
// bill) or of one entry of a live-lesson bill's sub-lists (a gift, a
// reward or a course fee). A record in spite of its name: filled from one
// dictionary of the application server's lists. A bill's "order_desc"
// text carries more of its fields as JSON; for live kinds its
// "course_content" text carries the course picture and title. Plain value;
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class BQDynamicModel;

class BillCell : public BaseModel {
  PLAT_RECORD(BillCell)

  // Kinds of bill (order_src).
  static constexpr int32_t kKindRecharge = 1;
  static constexpr int32_t kKindLive = 2;
  static constexpr int32_t kKindOneToOne = 3;
  static constexpr int32_t kKindHongbao = 4;
  static constexpr int32_t kKindReward = 5;
  static constexpr int32_t kKindBarrage = 6;
  static constexpr int32_t kKindRefund = 7;
  static constexpr int32_t kKindGift = 8;
  static constexpr int32_t kKindPlayback = 9;
  static constexpr int32_t kKindShare = 10;
  static constexpr int32_t kKindInvite = 11;
  static constexpr int32_t kKindPlaybackTip = 12;
  static constexpr int32_t kKindBenefit = 13;
  static constexpr int32_t kKindVipStudent = 14;
  static constexpr int32_t kKindReplay = 15;
  static constexpr int32_t kKindTeacherWelfare = 16;
  // Direction (type): income; every other value is an expense.
  static constexpr int32_t kTypeIncome = 1;
  static constexpr int32_t kTypeExpense = 2;
  // detailType.
  static constexpr int32_t kDetailBill = 1;
  static constexpr int32_t kDetailEntry = 2;

  // A bill: the dictionary's fields, the notice flag, then the fields of
  // its description and, by kind, the other party and the course.
  static BillCell initWithDic(const Json::Value& dic);
  // A sub-list entry: the dictionary's fields only.
  static BillCell initWithDetailData(const Json::Value& dic);

  // Sets the fields whose keys the dictionary holds (a null value gives
  // the empty text or 0; a text field takes any value's text form); the
  // other fields stay. Not a dictionary: no change.
  void fillPresentFields(const Json::Value& dic);

  bool isIncome() const { return type == kTypeIncome; }

  int32_t detailType = 0;
  int32_t billPayType = 0;
  std::string serial_id;
  std::string uid;
  int32_t type = 0;
  float amount = 0;
  float balance = 0;
  float unpay_price = 0;
  double create_time = 0;
  std::string order_id;
  int32_t order_src = 0;
  std::string order_desc;
  std::string avatar;
  std::string nickname;
  std::string title;
  int64_t recharge_type = 0;
  std::shared_ptr<BQDynamicModel> dymicModel;
  std::string repay_message_id;
  bool rightNowPay = false;
  std::string replay_other_avatar;
  std::string replay_other_nickname;
  int64_t user_type = 0;
  int64_t vip_status = 0;
  float original_price = 0;
  int64_t had_superstudent_qualify = 0;
};
