// LevelMgr: the process-wide keeper of a teacher's grade configuration
// ("account/info/getGradeConfig", never from the cache): the grade's price
// limits, default prices and the points it and the next grade require,
// with the signed-in teacher's points. loadLevel always asks; directGetLevel
// answers the kept record at once (whatever grade it was asked for) unless
// none is kept or isNeedRefreash is set. A failed load keeps the previous
// record. GradeConfigModel is the record (prices in fen, points whole);
// LevelModel a plain grade record. Main thread; blocks run on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseMgr.h"
#include "app/core/BaseModel.h"

class GradeConfigModel : public BaseModel {
  PLAT_RECORD(GradeConfigModel)

  // Every key with a field of that name sets it (numbers and numeric
  // texts; null reads 0); not a dictionary: all 0.
  static std::shared_ptr<GradeConfigModel> withContent(const Json::Value& content);

  int32_t grade = 0;
  double singlelive_min_price = 0;
  double singlelive_max_price = 0;
  double singlelive_default_price = 0;
  double multilive_min_price = 0;
  double multilive_max_price = 0;
  double multilive_default_price = 0;
  double multilive_show_max_price = 0;
  int64_t required_point = 0;
  int64_t next_grade_required_point = 0;
  int64_t teacher_point = 0;
};

class LevelModel : public BaseModel {
  PLAT_RECORD(LevelModel)

  int32_t grade = 0;
  double singlelive_max_price = 0;
  double singlelive_min_price = 0;
  double singlelive_default_price = 0;
  double multilive_max_price = 0;
  double multilive_min_price = 0;
  double multilive_default_price = 0;
  double required_point = 0;
  double multilive_show_max_price = 0;
};

class LevelMgr : public BaseMgr {
 public:
  using GradeBlock = std::function<void(const std::shared_ptr<GradeConfigModel>& grade)>;
  static constexpr const char* kGradeConfigApi = "account/info/getGradeConfig";

  static LevelMgr& sharedInstance();

  // Asks for the configuration of `grade` (sent as its printed text). On
  // code 0 the flag clears, a new record from "content" is kept and handed
  // over; another code fails with "msg"; a transport failure with its text.
  void loadLevel(const Json::Value& grade, GradeBlock completion, FaildBlock faild);
  // The kept record at once when there is one and no refresh is asked;
  // else loadLevel.
  void directGetLevel(const Json::Value& grade, GradeBlock completion, FaildBlock faild);

  const std::shared_ptr<GradeConfigModel>& gradeModel() const { return gradeModel_; }
  bool isNeedRefreash() const { return isNeedRefreash_; }
  void setIsNeedRefreash(bool on) { isNeedRefreash_ = on; }

  void resetForTesting();

 private:
  LevelMgr() = default;
  std::shared_ptr<GradeConfigModel> gradeModel_;
  bool isNeedRefreash_ = false;
};
