#include "app/viewcontroller/live/AVpair/OneToOneMgr.h"

#include "app/chat/BQFindUserModel.h"
#include "platform/Text.h"

namespace onetoonemgr {
constexpr const char* kPageSizeKey = "page_size";
constexpr const char* kCursorKey = "current_count";
constexpr const char* kLabelKey = "label_id";
constexpr const char* kContentKey = "content";
constexpr const char* kRecordIdKey = "record_id";
constexpr const char* kImRoomIdKey = "im_room_id";
constexpr int kTag = 0;
constexpr int64_t kNoCache = 0;
}  // namespace onetoonemgr

OneToOneMgr& OneToOneMgr::sharedInstance() {
  static OneToOneMgr manager;
  return manager;
}

OneToOneMgr::TeacherList OneToOneMgr::teachersOf(const Json::Value& content) {
  TeacherList teachers;
  if (!content.isArray()) return teachers;
  for (const Json::Value& element : content) {
    teachers.push_back(std::make_shared<BQFindUserModel>(BQFindUserModel::initWithDic(element)));
  }
  return teachers;
}

void OneToOneMgr::loadAllOnlineTeacherWithPagesize(size_t pageSize, const std::string& time,
                                                   const std::optional<std::string>& label_id,
                                                   TeachersBlock completion, FaildBlock faild) {
  using namespace onetoonemgr;
  Json::Value params(Json::objectValue);
  params[kPageSizeKey] = plat::text::format("%zu", pageSize);
  params[kCursorKey] = time;
  if (label_id) params[kLabelKey] = *label_id;
  queryHaveIdApiName(
      kOnlineTeacherApi, &params, kNoCache, kTag,
      [completion, faild](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          if (completion) completion(teachersOf(envelope.get(kContentKey, Json::Value())));
        } else if (faild) {
          faild(messageOf(envelope));
        }
      },
      faild);
}

void OneToOneMgr::updateRecord(const std::string& recordId, const std::string& imRoomId, ReplyBlock succ) {
  using namespace onetoonemgr;
  Json::Value params(Json::objectValue);
  params[kRecordIdKey] = recordId;
  params[kImRoomIdKey] = imRoomId;
  queryApiName(kRecordUpdateApi, &params, kNoCache, kTag, std::move(succ), [](const std::string&) {});
}

void OneToOneMgr::recordReport(const std::string& recordId, ReplyBlock succ, FaildBlock faild) {
  using namespace onetoonemgr;
  Json::Value params(Json::objectValue);
  params[kRecordIdKey] = recordId;
  queryApiName(kRecordReportApi, &params, kNoCache, kTag, std::move(succ), std::move(faild));
}
