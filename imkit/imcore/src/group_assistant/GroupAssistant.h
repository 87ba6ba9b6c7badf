// GroupAssistant: the signed-in user's cache of joined groups, owned by the
// user object. The message side asks it whether a pushed group is known,
// hands it groups it meets for the first time, the group reports of
// system messages and the group events of online pushes; the sign-in gives
// it its settings.
//
// Only these parts stand here: with no group cache loaded it holds no
// group, and added groups, reports and group events are not kept.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "imkit/imcore/src/GroupAssistantConfig.h"

namespace imcore {

struct GroupTipsElem;

class GroupAssistant {
 public:
  explicit GroupAssistant(std::string identifier) : identifier_(std::move(identifier)) {}
  virtual ~GroupAssistant() = default;

  // The settings; `enable` is the local group storage switch.
  GroupAssistantConfig GetConfig();
  void SetConfig(const GroupAssistantConfig& config);
  // Whether the local group cache holds the group.
  virtual bool HasGroup(const std::string& groupId);
  // A group the user was found in that the cache does not hold yet.
  virtual void OnGroupAdd(const std::string& groupId);
  // A group report (element of a system message) of the given type.
  virtual void OnGroupReport(const std::string& groupId, uint32_t reportType);
  // A group event of an online push (members joined, left or changed, the
  // group's data changed).
  virtual void OnGroupTips(const std::string& groupId, const GroupTipsElem& tips);

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
  std::mutex mutex_;
  GroupAssistantConfig config_;
};

}  // namespace imcore
