// StatusMgr: the user's status manager; its only state is the identifier.
// No operation of it is used yet.
#pragma once

#include <string>

namespace imcore {

class StatusMgr {
 public:
  explicit StatusMgr(std::string identifier) : identifier_(std::move(identifier)) {}
  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

}  // namespace imcore
