// Fixture of the label, grade and price tests: the account tests' fixture
// with a key window, the interface in English, the tag and grade managers
// at their start, and a signed-in teacher of grade 3 whose record the user
// cache holds; a small tag tree and the category and label helpers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/LevelMgr.h"
#include "app/course/TagsMgr.h"
#include "app/course/ThemeCategoriesModel.h"
#include "platform/Json.h"
#include "tests/app/account/AccountTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"

namespace labelstest {

inline constexpr const char* kTeacherUid = "200003";
inline constexpr const char* kTeacherToken = "token-200003";
inline constexpr const char* kTreeApi = "v3/base/label/loadListByGrade";
inline constexpr const char* kGradeApi = "account/info/getGradeConfig";

// Two areas; "English" holds "Speaking" (three labels) and "Exams" (two),
// "Children" holds "Beginners" (two).
inline constexpr const char* kTree = R"([
  {"label_id": "1", "label_name": "English", "childLabels": [
    {"label_id": "11", "label_name": "Speaking", "childLabels": [
      {"label_id": "111", "label_name": "Travel"}, {"label_id": "112", "label_name": "Food"},
      {"label_id": "113", "label_name": "Meeting"}]},
    {"label_id": "12", "label_name": "Exams", "childLabels": [
      {"label_id": "121", "label_name": "IELTS"}, {"label_id": "122", "label_name": "TOEFL"}]}]},
  {"label_id": "2", "label_name": "Children", "childLabels": [
    {"label_id": "21", "label_name": "Beginners", "childLabels": [
      {"label_id": "211", "label_name": "Phonics"}, {"label_id": "212", "label_name": "Songs"}]}]}
])";

inline Json::Value parse(const std::string& text) { return plat::json::parse(text).value_or(Json::Value()); }

inline std::shared_ptr<ThemeCategoriesModel> label(const std::string& id, const std::string& name,
                                                   bool chosen = false) {
  auto record = std::make_shared<ThemeCategoriesModel>();
  record->id = id;
  record->name = name;
  record->isSlected = chosen;
  return record;
}

class LabelsTest : public apptest::WindowedTest<accounttest::AccountTest> {
 protected:
  void SetUp() override {
    WindowedTest::SetUp();
    LangUtil::setUserlanguage("en");
    TagsMgr::sharedInstance().resetForTesting();
    LevelMgr::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    TagsMgr::sharedInstance().resetForTesting();
    LevelMgr::sharedInstance().resetForTesting();
    WindowedTest::TearDown();
  }
  // The teacher signed in, his record in the user cache.
  void signInTeacher(const std::string& profile = R"({"nickname": "Oliver", "user_type": "2", "user_grade": "3"})") {
    seed(kTeacherUid, kTeacherToken, profile);
    signInAs(kTeacherUid, kTeacherToken);
    Json::Value record = parse(profile);
    record["uid"] = kTeacherUid;
    UserMgr::sharedInstance().addUserWithDic(record);
  }
  void answerTree(const char* tree = kTree) { answer(kTreeApi, 0, parse(tree)); }
  static std::string text(const std::string& key, const std::string& table = "quilm") {
    return LangUtil::langForKey(key, table);
  }
};

}  // namespace labelstest
