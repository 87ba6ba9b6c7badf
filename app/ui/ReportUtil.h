// ReportUtil: saves the user's notes and favourites on the application
// server ("account/favorites/add"). A success is confirmed to the user in a
// toast before the completion block runs; a refusal hands the server's
// "msg" to the failure block. Process-wide; main thread.
#pragma once

#include <functional>
#include <string>

#include <json/value.h>

#include "app/core/BaseMgr.h"

struct NoteModel;

inline constexpr const char* kFavoritesAddApi = "account/favorites/add";

class ReportUtil : public BaseMgr {
 public:
  using CompletionBlock = std::function<void(const Json::Value& answer)>;
  using FaildBlock = std::function<void(const std::string& msg)>;

  static ReportUtil& sharedInstance();

  void favorite(const NoteModel& note, CompletionBlock complete, FaildBlock faild);
};
