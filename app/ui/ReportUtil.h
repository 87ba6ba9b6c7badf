// ReportUtil: where every report of a user, a post or a comment starts: the
// reasons in an action sheet, and for a chosen reason the complaint screen
// (BQComplaintViewController) over the key window's screen, sharing the
// complaint's parameters (thedic) with it. Also the requests of the notes
// and favourites feature: save a favourite or a piece of courseware, delete
// one favourite or several. Requests go through UserMgr. Process-wide;
// main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/ui/BQActionSheet.h"

struct NoteModel;

namespace plat::ui {
class View;
}

// Named without a leading "/": the request layer puts the name right after
// the API base, which ends with one.
inline constexpr const char* kFavoritesAddApi = "account/favorites/add";
inline constexpr const char* kCoursewareAddApi = "account/courseware/add";
inline constexpr const char* kFavoritesDeleteRecordApi = "account/favorites/deleteRecord";
inline constexpr const char* kFavoritesDeleteApi = "account/favorites/delete";
inline constexpr const char* kReportApi = "v2/base/report";
// A report of something the user has already reported.
inline constexpr int kReportRepeatedCode = 107;
inline constexpr int kReportRequestTag = 1000;

// Kinds of reported things.
inline constexpr int64_t kReportKindUser = 2;
inline constexpr int64_t kReportKindPost = 3;
inline constexpr int64_t kReportKindComment = 4;

class ReportUtil : public BQActionSheetDelegate, public std::enable_shared_from_this<ReportUtil> {
 public:
  using CompletionBlock = std::function<void(const Json::Value& answer)>;
  using FaildBlock = std::function<void(const std::string& msg)>;
  using ReportCompletionBlock = std::function<void(const Json::Value& object)>;

  static ReportUtil& sharedInstance();

  // ---- Reports ----
  void showalvwithtype(int64_t type, bool isteacher, const std::string& target_id,
                       const std::string& owner_uid, plat::ui::View* showview,
                       ReportCompletionBlock completionBlock, FaildBlock faildBlock);
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  // Sends thedic without pictures.
  void report();

  bool isteacher() const { return isteacher_; }
  const std::vector<std::string>& commentlist() const { return commentlist_; }
  const std::shared_ptr<Json::Value>& thedic() const { return thedic_; }
  // The reason texts for a teacher or anyone else, in sheet order.
  static std::vector<std::string> reasons(bool isteacher);

  // ---- Notes and favourites ----
  void favorite(const NoteModel& note, CompletionBlock complete, FaildBlock faild);
  void courseware(const NoteModel& note, CompletionBlock complete, FaildBlock faild);
  void deleteRecord(const std::string& recordId, CompletionBlock complete, FaildBlock faild);
  void deleteFavRecords(const std::string& ids, CompletionBlock complete, FaildBlock faild);

  void resetForTesting();

 private:
  void postNote(const char* api, const Json::Value& params, bool toast, CompletionBlock complete,
                FaildBlock faild);

  bool isteacher_ = false;
  std::vector<std::string> commentlist_;
  std::shared_ptr<Json::Value> thedic_ = std::make_shared<Json::Value>(Json::objectValue);
  ReportCompletionBlock completeblock_;
  FaildBlock failedblock_;
  std::shared_ptr<BQActionSheet> sheet_;
};
