#include "app/live/LiveMgr.h"

#include "app/live/LiveModel.h"
#include "platform/Json.h"
#include "platform/ui/Toast.h"

namespace livemgr {
constexpr const char* kKeyField = "key";
constexpr const char* kContentKey = "content";
constexpr int kRequestTag = 0;
}  // namespace livemgr

LiveMgr& LiveMgr::sharedInstance() {
  static LiveMgr* instance = new LiveMgr();
  return *instance;
}

void LiveMgr::searchWithKey(const std::string& key, CoursesBlock succ, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  params[livemgr::kKeyField] = key;
  queryHaveIdApiName(
      kLiveCourseSearchApi, &params, 0, livemgr::kRequestTag,
      [succ](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          plat::ui::Toast::tip(messageOf(envelope));
          return;
        }
        Courses courses;
        const Json::Value* content = plat::json::find(envelope, livemgr::kContentKey);
        if (content && content->isArray()) {
          for (const Json::Value& item : *content) courses.push_back(LiveModel::formatWithDic(item));
        }
        if (succ) succ(courses);
      },
      std::move(faild));
}
