#include "platform/ui/Pasteboard.h"

namespace plat::ui {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard board;
  return board;
}

std::optional<std::string> Pasteboard::string() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return string_;
}

void Pasteboard::setString(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  string_ = text;
}

void Pasteboard::resetForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  string_.reset();
}

}  // namespace plat::ui
