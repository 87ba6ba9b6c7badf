/*
 * Keeps the map of first places in step with the row vector. An append adds its entry at once if
 * the map is current; erasing, removing and sorting shift places, so they only mark it stale. The
 * next find rebuilds it in one pass, so a run of changes costs one rebuild.
 */
#include "app/chat/RecentRows.h"

#include <algorithm>

#include "app/chat/BQChatModel.h"

void RecentRows::clear() {
  rows_.clear();
  firstOf_.clear();
  stale_ = false;
}

void RecentRows::push_back(const Row& row) {
  rows_.push_back(row);
  if (!stale_) indexLast();
}

void RecentRows::indexLast() {
  const Row& row = rows_.back();
  // A conversation that has a row keeps its first one.
  if (row && !row->user.empty()) firstOf_.emplace(row->user, rows_.size() - 1);
}

void RecentRows::erase(size_t index) {
  if (index >= rows_.size()) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  stale_ = true;
}

void RecentRows::remove(const Row& row) {
  const auto end = std::remove(rows_.begin(), rows_.end(), row);
  if (end == rows_.end()) return;
  rows_.erase(end, rows_.end());
  stale_ = true;
}

void RecentRows::stableSort(const std::function<bool(const Row&, const Row&)>& before) {
  std::stable_sort(rows_.begin(), rows_.end(), before);
  stale_ = true;
}

size_t RecentRows::find(const std::string& user) {
  if (user.empty()) return npos;
  if (stale_) {
    firstOf_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
      // emplace leaves a present key alone: for users a, b, a the place of a stays 0, not 2.
      if (rows_[i] && !rows_[i]->user.empty()) firstOf_.emplace(rows_[i]->user, i);
    }
    stale_ = false;
  }
  const auto it = firstOf_.find(user);
  return it == firstOf_.end() ? npos : it->second;
}
