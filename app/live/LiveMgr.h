// LiveMgr: the live-class subsystem's requests to the application server.
// Other screens use its course search by a key word ("multilive/course/
// search"); the lists, rooms and course requests come with the live-class
// subsystem. Process-wide; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseMgr.h"

class LiveModel;

inline constexpr const char* kLiveCourseSearchApi = "multilive/course/search";

class LiveMgr : public BaseMgr {
 public:
  using Courses = std::vector<std::shared_ptr<LiveModel>>;
  using CoursesBlock = std::function<void(const Courses& courses)>;

  static LiveMgr& sharedInstance();

  // GET with "key" and the stored login fields, never from the cache. An
  // answer of code 0 hands `succ` one record per element of "content", in
  // order (none when "content" is not a list); another code shows the
  // answer's "msg" as a toast and calls no block; a failed request reaches
  // `faild` with its text.
  void searchWithKey(const std::string& key, CoursesBlock succ, FaildBlock faild);

 private:
  LiveMgr() = default;
};
