// SearchableIndex: the system's on-device search index. An application
// hands it items (a content type, a title, a description, thumbnail bytes,
// a unique identifier and a domain identifier) to index in one request, and
// deletes some of its items by unique identifier or all of them. Every
// completion runs on a background queue of the system (the global work
// queue), with an error text when the request failed. The index itself
// belongs to the system; the local implementation (LocalSearchableIndex)
// keeps the items in memory. Process-wide through shared() (defaultSearchableIndex()).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct SearchableItem {
  std::string contentType;  // the kind of content, e.g. "views"
  std::string title;
  std::string contentDescription;
  std::vector<uint8_t> thumbnailData;  // an encoded picture
  std::string uniqueIdentifier;
  std::string domainIdentifier;
};

class SearchableIndex {
 public:
  // Nothing on success, else the reason.
  using Completion = std::function<void(const std::optional<std::string>& error)>;

  virtual ~SearchableIndex() = default;

  static SearchableIndex& shared();
  static void setShared(std::shared_ptr<SearchableIndex> index);
  // The index applications write to (the shared one).
  static SearchableIndex& defaultSearchableIndex() { return shared(); }

  // Adds the items, replacing those with the same unique identifier.
  virtual void indexSearchableItems(const std::vector<SearchableItem>& items,
                                    Completion completion) = 0;
  virtual void deleteSearchableItemsWithIdentifiers(const std::vector<std::string>& identifiers,
                                                    Completion completion) = 0;
  // Removes every item of this application.
  virtual void deleteAllSearchableItems(Completion completion) = 0;
};

}  // namespace plat
