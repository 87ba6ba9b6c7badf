// ZELGroupAssistant: the public, read-only view of the signed-in user's
// local group cache. The IM manager makes a new one per call, bound to its
// current identifier. Reads answer at once from memory on the caller's
// thread and send no request; a cache that is not enabled (or an
// identifier that is not signed in) answers nothing (nullopt).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELCodingModel.h"

class ZELGroupInfo;

class ZELGroupAssistant {
 public:
  using Groups = std::optional<std::vector<std::shared_ptr<ZELGroupInfo>>>;

  void setIdentifier(const std::string& identifier) { identifier_ = identifier; }
  const std::string& identifier() const { return identifier_; }

  // The cached groups among `groupIds`, in their order (an id the cache
  // does not hold is left out), each with its `selfInfo`; every cached
  // group for an empty list; nothing for an absent list.
  Groups GetGroupInfo(const ZELTextArray& groupIds) const;
  // Every cached group, in group id order.
  Groups GetGroupList() const;

 private:
  std::string identifier_;
};
