/*
 * Runs reports and note requests through UserMgr. A report is a sequence over shared members:
 * showalvwithtype stores the callbacks and starts thedic_, the sheet's answer adds the reason and
 * opens the complaint screen, and report sends thedic_ and calls the stored callbacks. There is
 * therefore room for one report at a time. Note requests share no members: each builds its own
 * parameters and passes its callbacks along to postNote.
 */
#include "app/ui/ReportUtil.h"

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/core/UploadModel.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BQComplaintViewController.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace reportutil {
constexpr const char* kKesraTable = "kesra";
constexpr const char* kTobrekTable = "tobrek";
constexpr const char* kSavedKey = "addsuce";
constexpr const char* kRepeatedKey = "repeated report";
constexpr const char* kCancelKey = "cancel";
constexpr const char* kTeacherOnlyReason = "Low quality tutoring";
// In sheet order after the teachers' own reason; the last key ends with a blank.
constexpr const char* kReasonKeys[] = {"Disturb the class", "Terror/porn", "Spam/Scam",
                                       "Improper behave "};
constexpr const char* kTransportErrorLog = "error...";
constexpr const char* kCodeKey = "code";
constexpr const char* kMsgKey = "msg";

// The code is fetched as text and then converted, so callers compare plain numbers; 0 means
// success.
int64_t codeOf(const Json::Value& answer) {
  return plat::json::intValue(Json::Value(ToolObject::getStringValueInDic(answer, kCodeKey)));
}

UploadModel uploadOf(const NoteModel& note) {
  return UploadModel(note.imageurl, note.text, note.title, static_cast<float>(note.heigh),
                     static_cast<float>(note.weith), note.username, note.groupname);
}

// The note's content travels as JSON text inside a single string field, not as a nested object.
// The favourite and courseware requests both start from these fields.
Json::Value noteFields(const NoteModel& note) {
  Json::Value params(Json::objectValue);
  params["record_id"] = note.record_id;
  params["record_type"] = note.record_type;
  params["content_type"] = note.type;
  params["content"] = uploadOf(note).toJson(plat::json::Style::kCompact);
  return params;
}
}  // namespace reportutil

ReportUtil& ReportUtil::sharedInstance() {
  // Held by a shared_ptr because weak_from_this needs one. With a plain static object the weak
  // pointers would be empty, and the callbacks in report would return without doing anything.
  static std::shared_ptr<ReportUtil> util = std::make_shared<ReportUtil>();
  return *util;
}

// List positions double as button indexes. The teachers' reason shifts the others by one: index 1
// is "Disturb the class" for a teacher and "Terror/porn" for anyone else.
std::vector<std::string> ReportUtil::reasons(bool isteacher) {
  std::vector<std::string> list;
  if (isteacher) list.push_back(LangUtil::langForKey(reportutil::kTeacherOnlyReason, reportutil::kKesraTable));
  for (const char* key : reportutil::kReasonKeys) {
    list.push_back(LangUtil::langForKey(key, reportutil::kKesraTable));
  }
  return list;
}

void ReportUtil::showalvwithtype(int64_t type, bool isteacher, const std::string& target_id,
                                 const std::string& owner_uid, plat::ui::View* showview,
                                 ReportCompletionBlock completionBlock, FaildBlock faildBlock) {
  // The answer to a report goes to the callbacks stored here when it arrives, so starting another
  // report replaces the receiver of a pending one.
  completeblock_ = std::move(completionBlock);
  failedblock_ = std::move(faildBlock);
  isteacher_ = isteacher;
  // A fresh object instead of a cleared one, so a complaint screen still sharing the previous
  // parameters keeps them unchanged.
  thedic_ = std::make_shared<Json::Value>(Json::objectValue);
  (*thedic_)["type"] = std::to_string(type);
  (*thedic_)["target_id"] = target_id;
  (*thedic_)["owner_uid"] = owner_uid;
  // Kept as a member because the sheet hands back only an index, which is turned into text from
  // this same list.
  commentlist_ = reasons(isteacher);
  sheet_ = BQActionSheet::create(std::nullopt, weak_from_this(),
                                 LangUtil::langForKey(reportutil::kCancelKey, reportutil::kTobrekTable),
                                 std::nullopt, commentlist_);
  sheet_->showInView(showview);
}

void ReportUtil::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  (void)sheet;
  // Released before the index is checked, so a cancelled sheet is let go as well.
  sheet_.reset();
  // An index outside the reasons, below 0 or from 4 up for a non-teacher, ends the report here,
  // and neither callback is called.
  if (buttonIndex < 0 || buttonIndex >= static_cast<int64_t>(commentlist_.size())) return;
  (*thedic_)["content"] = commentlist_[static_cast<size_t>(buttonIndex)];
  // The parameters now hold the type, the target, the owner and the reason in the user's language.
  // The screen gets the shared pointer, so what it adds there is part of what report sends.
  auto complaint = BQComplaintViewController::initWithDic(thedic_);
  auto nav = plat::ui::NavigationController::withRootViewController(complaint);
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  auto root = std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController());
  if (!root) return;
  // If the root already presents a screen, that screen presents the complaint so it appears on
  // top. Only this one level is looked at.
  if (auto presented = root->presentedViewController()) {
    presented->presentViewController(nav, true);
  } else {
    root->presentViewController(nav, true);
  }
}

// Expects thedic_ to have been filled by the sheet steps. The lambdas hold a weak pointer, so a
// pending request does not keep this object alive.
void ReportUtil::report() {
  std::weak_ptr<ReportUtil> weak = weak_from_this();
  UserMgr::sharedInstance().queryApiName(
      kReportApi, thedic_.get(), 0, kReportRequestTag,
      [weak](const Json::Value& answer) {
        auto self = weak.lock();
        if (!self) return;
        const int64_t code = reportutil::codeOf(answer);
        // On success the callback gets a null value, not the server's answer. A repeated report
        // (107) fails with a localised text, and other codes fail with the server's own message.
        if (code == 0) {
          if (self->completeblock_) self->completeblock_(Json::Value());
        } else if (code == kReportRepeatedCode) {
          if (self->failedblock_) {
            self->failedblock_(LangUtil::langForKey(reportutil::kRepeatedKey, reportutil::kKesraTable));
          }
        } else if (self->failedblock_) {
          self->failedblock_(ToolObject::getStringValueInDic(answer, reportutil::kMsgKey));
        }
      },
      [weak](const std::string& failure) {
        // Logged before the lock, so a transport error leaves a trace even when this object is
        // gone.
        plat::ConsoleLog::log(reportutil::kTransportErrorLog);
        auto self = weak.lock();
        if (self && self->failedblock_) self->failedblock_(failure);
      });
}

// Shared path of the four note requests. The callbacks are captured by value, so they outlive this
// call and do not depend on later requests.
void ReportUtil::postNote(const char* api, const Json::Value& fields, bool toast,
                          CompletionBlock complete, FaildBlock faild) {
  Json::Value params = fields;
  UserMgr::sharedInstance().postApiName(
      api, &params, false,
      [complete, faild, toast](const Json::Value& answer) {
        if (reportutil::codeOf(answer) == 0) {
          // The toast belongs to the completion: without a complete callback, success shows
          // nothing. With one, the toast comes before the callback runs.
          if (complete) {
            if (toast) {
              plat::ui::Toast::tip(LangUtil::langForKey(reportutil::kSavedKey, reportutil::kKesraTable));
            }
            complete(answer);
          }
          return;
        }
        // A refusal by the server and a transport failure below both end in faild; only the source
        // of the message differs.
        if (faild) faild(ToolObject::getStringValueInDic(answer, reportutil::kMsgKey));
      },
      [faild](const std::string& failure) {
        if (faild) faild(failure);
      });
}

void ReportUtil::favorite(const NoteModel& note, CompletionBlock complete, FaildBlock faild) {
  Json::Value params = reportutil::noteFields(note);
  // Favourites also carry the note's user_id, and they are the only request here that asks for the
  // success toast.
  params["record_rel_uid"] = note.user_id;
  postNote(kFavoritesAddApi, params, true, std::move(complete), std::move(faild));
}

void ReportUtil::courseware(const NoteModel& note, CompletionBlock complete, FaildBlock faild) {
  plat::ConsoleLog::log(reportutil::uploadOf(note).toJson(plat::json::Style::kCompact));
  postNote(kCoursewareAddApi, reportutil::noteFields(note), false, std::move(complete),
           std::move(faild));
}

void ReportUtil::deleteRecord(const std::string& recordId, CompletionBlock complete, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  params["record_id"] = recordId;
  postNote(kFavoritesDeleteRecordApi, params, false, std::move(complete), std::move(faild));
}

void ReportUtil::deleteFavRecords(const std::string& ids, CompletionBlock complete, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  // The ids are sent as the caller joined them; nothing here splits or checks the string.
  params["ids"] = ids;
  postNote(kFavoritesDeleteApi, params, false, std::move(complete), std::move(faild));
}

// Returns the shared instance to its initial state, since it otherwise lives as long as the
// process.
void ReportUtil::resetForTesting() {
  isteacher_ = false;
  commentlist_.clear();
  thedic_ = std::make_shared<Json::Value>(Json::objectValue);
  completeblock_ = nullptr;
  failedblock_ = nullptr;
  sheet_.reset();
}
