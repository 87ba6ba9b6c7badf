// LiveGiftView: one animated gift row of a live room (240 by 55). Tasks
// {"gid", "num", "uid"} queue unless "uid" is missing or empty; the first
// task of an idle row goes on show (the row shows itself) and the others
// wait. The animation comes with the live rooms; until then a task stays
// on show until `finishShow`, which takes the next one or hides the row.
// Main thread.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include <json/value.h>

#include "platform/ui/View.h"

class LiveGiftView : public plat::ui::View {
 public:
  using plat::ui::View::View;

  void addTask(const Json::Value& task);
  // The "uid" of the task on show; none while idle.
  std::optional<std::string> getCurShowUid() const;
  // The tasks waiting behind the one on show.
  int getTaskCount() const { return static_cast<int>(waiting_.size()); }
  void finishShow();
  const std::optional<Json::Value>& showing() const { return showing_; }

 private:
  std::optional<Json::Value> showing_;
  std::deque<Json::Value> waiting_;
};
