// OneToOneMgr: the one-to-one lessons' requests to the application server:
// the list of teachers online for a lesson, paged by the number of
// teachers already shown; the binding of a lesson record to the lesson's
// IM group; and the running lesson's usage report, whose reply code the
// lesson room reads. Process-wide; main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class BQFindUserModel;

inline constexpr const char* kOnlineTeacherApi = "v3/discovery/loadAllOnlineTeacher";
inline constexpr const char* kRecordUpdateApi = "singlelive/record/update";
inline constexpr const char* kRecordReportApi = "singlelive/record/v2/report";

class OneToOneMgr : public BaseMgr {
 public:
  using TeacherList = std::vector<std::shared_ptr<BQFindUserModel>>;
  using TeachersBlock = std::function<void(const TeacherList& teachers)>;
  using ReplyBlock = std::function<void(const Json::Value& reply)>;

  static OneToOneMgr& sharedInstance();

  // GETs a page of `pageSize` teachers of the label (none: every label,
  // and no "label_id" goes out) after the first `time` ones (the number
  // shown, as decimal text; "0" for a first page), with the login fields
  // and no cache. Code 0 hands `completion` the teachers of "content";
  // another code hands `faild` the answer's "msg", a failed request its
  // failure text. Either block may be empty.
  void loadAllOnlineTeacherWithPagesize(size_t pageSize, const std::string& time,
                                        const std::optional<std::string>& label_id, TeachersBlock completion,
                                        FaildBlock faild);

  // GETs the binding of lesson `recordId` to IM group `imRoomId` (no
  // cache); every reply, whatever its code, goes to `succ`; a failed
  // request is dropped.
  void updateRecord(const std::string& recordId, const std::string& imRoomId, ReplyBlock succ);
  // GETs the lesson's usage report (no cache); every reply goes to `succ`,
  // a failed request's text to `faild`.
  void recordReport(const std::string& recordId, ReplyBlock succ, FaildBlock faild);

  // One record per element of an answer's "content", in order; none when
  // the content is not an array.
  static TeacherList teachersOf(const Json::Value& content);

 private:
  OneToOneMgr() = default;
};
