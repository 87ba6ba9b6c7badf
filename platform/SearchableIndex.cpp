/*
 * Keeps searchable items in memory, in the order they were first added, and records each index or
 * delete request before carrying it out. Those requests pass through one helper, which under the
 * mutex either makes the change or, when a failure is set, leaves the items untouched. It then
 * hands the outcome to the completion on the global work queue, so a request is recorded even when
 * it fails.
 */
#include "platform/SearchableIndex.h"

#include <algorithm>
#include <set>

#include <json/value.h>

#include "platform/KitSlot.h"
#include "platform/LocalSearchableIndex.h"
#include "platform/WorkQueue.h"

namespace plat {

PLAT_KIT_SLOT(SearchableIndex, LocalSearchableIndex)

template <class Change>
void LocalSearchableIndex::apply(Change change, Completion completion) {
  std::optional<std::string> error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The failure is read, not used up: it fails each later request until setFailure replaces it.
    error = failure_;
    // The change runs before apply returns, so the callers' lambdas may capture their parameters
    // by reference.
    if (!error) change();
  }
  if (!completion) return;
  WorkQueue::global().async([completion = std::move(completion), error] { completion(error); });
}

void LocalSearchableIndex::indexSearchableItems(const std::vector<SearchableItem>& items,
                                                Completion completion) {
  Json::Value args(Json::objectValue);
  Json::Value& ids = args["uniqueIdentifiers"] = Json::Value(Json::arrayValue);
  for (const SearchableItem& item : items) ids.append(item.uniqueIdentifier);
  recorder_.record("indexSearchableItems", args);
  apply(
      [this, &items] {
        for (const SearchableItem& item : items) {
          // A known identifier is overwritten in place, also within one batch: with a and b held,
          // indexing b2 (identifier b), c gives a, b2, c.
          auto same = std::find_if(items_.begin(), items_.end(), [&](const SearchableItem& kept) {
            return kept.uniqueIdentifier == item.uniqueIdentifier;
          });
          if (same != items_.end()) {
            *same = item;
          } else {
            items_.push_back(item);
          }
        }
      },
      std::move(completion));
}

void LocalSearchableIndex::deleteSearchableItemsWithIdentifiers(
    const std::vector<std::string>& identifiers, Completion completion) {
  Json::Value args(Json::objectValue);
  Json::Value& ids = args["uniqueIdentifiers"] = Json::Value(Json::arrayValue);
  for (const std::string& id : identifiers) ids.append(id);
  recorder_.record("deleteSearchableItemsWithIdentifiers", args);
  apply(
      [this, &identifiers] {
        // Repeated or unknown identifiers do no harm here.
        const std::set<std::string> gone(identifiers.begin(), identifiers.end());
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [&](const SearchableItem& item) {
                                      return gone.count(item.uniqueIdentifier) > 0;
                                    }),
                     items_.end());
      },
      std::move(completion));
}

void LocalSearchableIndex::deleteAllSearchableItems(Completion completion) {
  recorder_.record("deleteAllSearchableItems");
  apply([this] { items_.clear(); }, std::move(completion));
}

void LocalSearchableIndex::setFailure(std::optional<std::string> error) {
  std::lock_guard<std::mutex> lock(mutex_);
  failure_ = std::move(error);
}

std::vector<SearchableItem> LocalSearchableIndex::items() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_;
}

}  // namespace plat
