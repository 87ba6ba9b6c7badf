// RecentRows: the recent-conversation screen's rows in display order, with
// the place of each conversation's first row kept beside them, so that a
// row is found by its conversation (its `user`) without a walk along the
// list. An append keeps the places; any other change has them taken again
// from the rows at the next lookup. Main thread, under the screen's lock.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BQChatModel;

class RecentRows {
 public:
  using Row = std::shared_ptr<BQChatModel>;
  using Rows = std::vector<Row>;
  static constexpr size_t npos = static_cast<size_t>(-1);

  const Rows& rows() const { return rows_; }
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const Row& operator[](size_t index) const { return rows_[index]; }
  Rows::const_iterator begin() const { return rows_.begin(); }
  Rows::const_iterator end() const { return rows_.end(); }

  void clear();
  void push_back(const Row& row);
  void erase(size_t index);
  // Removes every occurrence of the row itself.
  void remove(const Row& row);
  // Orders the rows, keeping the order of those `before` does not part.
  void stableSort(const std::function<bool(const Row&, const Row&)>& before);

  // The place of the first row of the conversation `user` (a non-empty
  // text), npos when there is none.
  size_t find(const std::string& user);

 private:
  void indexLast();

  Rows rows_;
  std::unordered_map<std::string, size_t> firstOf_;
  bool stale_ = false;
};
