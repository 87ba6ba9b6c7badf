// LocalSearchableIndex: the search index's local implementation. It keeps
// the indexed items in memory, in the order they were first indexed,
// records every request (KitRecorder) and answers on the global work queue.
// A test can make it refuse requests (setFailure). Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/KitRecorder.h"
#include "platform/SearchableIndex.h"

namespace plat {

class LocalSearchableIndex final : public SearchableIndex {
 public:
  void indexSearchableItems(const std::vector<SearchableItem>& items,
                            Completion completion) override;
  void deleteSearchableItemsWithIdentifiers(const std::vector<std::string>& identifiers,
                                            Completion completion) override;
  void deleteAllSearchableItems(Completion completion) override;

  // While set, every request changes nothing and completes with `error`.
  void setFailure(std::optional<std::string> error);
  std::vector<SearchableItem> items() const;
  const KitRecorder& recorder() const { return recorder_; }

 private:
  // Runs `change` unless a failure is set, then completes on the queue.
  template <class Change>
  void apply(Change change, Completion completion);

  mutable std::mutex mutex_;
  std::vector<SearchableItem> items_;
  std::optional<std::string> failure_;
  KitRecorder recorder_;
};

}  // namespace plat
