#include "app/ui/ReportUtil.h"

#include "app/core/LangUtil.h"
#include "app/core/UploadModel.h"
#include "app/feed/NoteModel.h"
#include "platform/Json.h"
#include "platform/ui/Toast.h"

namespace reportutil {
constexpr const char* kSavedKey = "addsuce";
constexpr const char* kSavedTable = "Pexley";
}  // namespace reportutil

ReportUtil& ReportUtil::sharedInstance() {
  static ReportUtil util;
  return util;
}

void ReportUtil::favorite(const NoteModel& note, CompletionBlock complete, FaildBlock faild) {
  const UploadModel upload(note.imageurl, note.text, std::string(), static_cast<float>(note.heigh),
                           static_cast<float>(note.weith), note.username, note.groupname);
  Json::Value params;
  params["record_id"] = note.record_id;
  params["record_type"] = note.record_type;
  params["content_type"] = note.type;
  params["content"] = upload.toJson(plat::json::Style::kCompact);
  params["record_rel_uid"] = note.user_id;
  postApiName(
      kFavoritesAddApi, &params,
      [complete, faild](const Json::Value& answer) {
        if (isAccepted(answer)) {
          if (complete) {
            plat::ui::Toast::tip(LangUtil::langForKey(reportutil::kSavedKey, reportutil::kSavedTable));
            complete(answer);
          }
          return;
        }
        if (faild) faild(messageOf(answer));
      },
      [faild](const std::string& text) {
        if (faild) faild(text);
      });
}
