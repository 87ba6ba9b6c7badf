/*
 * Fetches the grade configuration and holds the latest successful answer in one shared manager.
 * loadLevel sends the query, and its success callback replaces the kept record before handing it
 * over; directGetLevel checks that record and the refresh flag first and falls through to
 * loadLevel. Failures reach the caller as text and leave both the record and the flag as they
 * were.
 */
#include "app/course/LevelMgr.h"

#include "app/core/ModelUtils.h"
#include "platform/Json.h"

PLAT_RECORD_FIELDS(GradeConfigModel, BaseModel, PLAT_FIELD(grade), PLAT_FIELD(singlelive_min_price),
                   PLAT_FIELD(singlelive_max_price), PLAT_FIELD(singlelive_default_price),
                   PLAT_FIELD(multilive_min_price), PLAT_FIELD(multilive_max_price),
                   PLAT_FIELD(multilive_default_price), PLAT_FIELD(multilive_show_max_price),
                   PLAT_FIELD(required_point), PLAT_FIELD(next_grade_required_point), PLAT_FIELD(teacher_point))

PLAT_RECORD_FIELDS(LevelModel, BaseModel, PLAT_FIELD(grade), PLAT_FIELD(singlelive_max_price),
                   PLAT_FIELD(singlelive_min_price), PLAT_FIELD(singlelive_default_price),
                   PLAT_FIELD(multilive_max_price), PLAT_FIELD(multilive_min_price),
                   PLAT_FIELD(multilive_default_price), PLAT_FIELD(required_point),
                   PLAT_FIELD(multilive_show_max_price))

namespace levelmgr {
constexpr int kTag = 60;
constexpr const char* kGradeKey = "grade";
}  // namespace levelmgr

std::shared_ptr<GradeConfigModel> GradeConfigModel::withContent(const Json::Value& content) {
  auto model = std::make_shared<GradeConfigModel>();
  ModelUtils::setAttributes(*model, content);
  return model;
}

// Made on the first call and never deleted, so a callback can use it however late the answer
// comes.
LevelMgr& LevelMgr::sharedInstance() {
  static LevelMgr* instance = new LevelMgr();
  return *instance;
}

void LevelMgr::resetForTesting() {
  gradeModel_.reset();
  isNeedRefreash_ = false;
}

void LevelMgr::loadLevel(const Json::Value& grade, GradeBlock completion, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  // A null grade is sent as an empty text; the key itself is present in the request either way.
  params[levelmgr::kGradeKey] = grade.isNull() ? std::string() : plat::json::textForm(grade);
  queryApiName(
      kGradeConfigApi, &params, 0, levelmgr::kTag,
      [completion, faild](const Json::Value& envelope) {
        const Json::Value* code = plat::json::find(envelope, "code");
        // An answer without "code" counts as a failure, just like a non-zero code.
        if (!code || plat::json::intValue(*code) != 0) {
          if (faild) faild(BaseModel::getStringValueInDic(envelope, "msg"));
          return;
        }
        LevelMgr& self = sharedInstance();
        // Cleared before completion runs, so a directGetLevel made from inside that block gets the
        // new record instead of asking again.
        self.isNeedRefreash_ = false;
        const Json::Value* content = plat::json::find(envelope, "content");
        // Code 0 without "content" is still a success: a null value goes in and a record of zeros
        // is kept.
        self.gradeModel_ = GradeConfigModel::withContent(content ? *content : Json::Value());
        if (completion) completion(self.gradeModel_);
      },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

void LevelMgr::directGetLevel(const Json::Value& grade, GradeBlock completion, FaildBlock faild) {
  if (gradeModel_ && !isNeedRefreash_) {
    // Here the block runs before directGetLevel returns, so a caller must have its own state ready
    // before calling.
    if (completion) completion(gradeModel_);
    return;
  }
  loadLevel(grade, std::move(completion), std::move(faild));
}
