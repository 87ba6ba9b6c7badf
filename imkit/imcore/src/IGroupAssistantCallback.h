// IGroupAssistantCallback: the group cache's listener, implemented by the
// public layer and handed over in a user's GroupAssistantConfig. Its events
// come with the group cache's sync.
#pragma once

namespace imcore {

class IGroupAssistantCallback {
 public:
  virtual ~IGroupAssistantCallback() = default;
};

}  // namespace imcore
