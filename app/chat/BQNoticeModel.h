// BQNoticeModel: one business notice of the notice list ("im/busiNotify/load"):
// the server entry's fields, merged with the JSON texts it carries in
// "content" and "course_content", and what the list shows of it: the icon
// or the other user's avatar, a plain or styled title, a second line, the
// relative time and the row's height. A plain record; main thread (its
// texts come from the language tables).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"
#include "platform/ui/AttributedString.h"

// Notice types.
inline constexpr int64_t kNoticeFollowedTeacherOnline = 1;
inline constexpr int64_t kNoticeBookedCourse = 2;
inline constexpr int64_t kNoticeTeachingCourse = 3;
inline constexpr int64_t kNoticeBecameTeacher = 4;
inline constexpr int64_t kNoticeRemark = 5;
inline constexpr int64_t kNoticeFollowedTeacherLive = 6;
inline constexpr int64_t kNoticeFollowedTeacherOneToOne = 7;
inline constexpr int64_t kNoticeRedPacket = 8;
inline constexpr int64_t kNoticeTeacherRejected = 9;
inline constexpr int64_t kNoticeTeacherReopened = 10;
inline constexpr int64_t kNoticeSharedLive = 11;
inline constexpr int64_t kNoticeSharedUser = 12;
inline constexpr int64_t kNoticeCertified = 13;
inline constexpr int64_t kNoticeRemarkOther = 14;
inline constexpr int64_t kNoticeLeftSuperLesson = 15;

class BQNoticeModel : public BaseModel {
  PLAT_RECORD(BQNoticeModel)

  // A notice from a server entry (a dictionary; anything else gives a
  // notice of no known type).
  static std::shared_ptr<BQNoticeModel> initWithDic(const Json::Value& dic);
  // The name in orange with a letter spacing of 0.5, then the text in dark
  // grey, all in the 12-point system font.
  static plat::ui::AttributedString createTitleAttr(const std::string& name, const std::string& str2);

  // The row's height, computed on first use and kept.
  double itemHeight();
  double heightForContent() const;
  // The title as plain text (the styled one's characters, or titleText).
  std::string titleString() const;

  // ---- From the server ----
  // Milliseconds since 1970; also the paging key.
  std::string create_time;
  std::string content;
  int64_t type = 0;
  std::string nickname;
  std::string course_title;
  std::string remark;
  std::string course_content;
  // In fen.
  double amount = 0;
  std::string avatar;
  std::string dynamic_id;
  std::string uid;
  int64_t user_type = 0;
  int64_t vip_status = 0;
  int64_t had_superstudent_qualify = 0;
  std::string group_name;
  std::string msg;

  // ---- What the row shows ----
  bool isShowIcon = true;
  bool isTitleUseAttr = false;
  std::string titleAttrName;
  std::string titleAttr2;
  plat::ui::AttributedString titleAttrText;
  std::string titleText;
  bool isShowLine2 = false;
  std::string line2Text;
  std::string timeInView;

 private:
  void setDisplay();
  double itemHeight_ = 0;
};
