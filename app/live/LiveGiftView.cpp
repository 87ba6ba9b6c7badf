#include "app/live/LiveGiftView.h"

#include "platform/Json.h"

namespace livegiftview {
constexpr const char* kUidKey = "uid";
}  // namespace livegiftview

void LiveGiftView::addTask(const Json::Value& task) {
  const Json::Value* uid = task.isObject() ? plat::json::find(task, livegiftview::kUidKey) : nullptr;
  if (!uid || plat::json::textForm(*uid).empty()) return;
  if (showing_) {
    waiting_.push_back(task);
    return;
  }
  showing_ = task;
  setHidden(false);
}

std::optional<std::string> LiveGiftView::getCurShowUid() const {
  if (!showing_) return std::nullopt;
  return plat::json::textForm((*showing_)[livegiftview::kUidKey]);
}

void LiveGiftView::finishShow() {
  if (waiting_.empty()) {
    showing_.reset();
    setHidden(true);
    return;
  }
  showing_ = waiting_.front();
  waiting_.pop_front();
}
