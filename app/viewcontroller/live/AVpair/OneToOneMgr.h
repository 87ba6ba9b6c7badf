// OneToOneMgr: the one-to-one lessons' requests to the application server.
// Today it holds the list of teachers online for a lesson, paged by the
// number of teachers already shown; the lesson requests come with the
// lesson screens. Process-wide; main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class BQFindUserModel;

inline constexpr const char* kOnlineTeacherApi = "v3/discovery/loadAllOnlineTeacher";

class OneToOneMgr : public BaseMgr {
 public:
  using TeacherList = std::vector<std::shared_ptr<BQFindUserModel>>;
  using TeachersBlock = std::function<void(const TeacherList& teachers)>;

  static OneToOneMgr& sharedInstance();

  // GETs a page of `pageSize` teachers of the label after the first `time`
  // ones (the number shown, as decimal text; "0" for a first page), with
  // the login fields and no cache. Code 0 hands `completion` the teachers
  // of "content"; another code hands `faild` the answer's "msg", a failed
  // request its failure text. Either block may be empty.
  void loadAllOnlineTeacherWithPagesize(size_t pageSize, const std::string& time, const std::string& label_id,
                                        TeachersBlock completion, FaildBlock faild);

  // One record per element of an answer's "content", in order; none when
  // the content is not an array.
  static TeacherList teachersOf(const Json::Value& content);

 private:
  OneToOneMgr() = default;
};
