// What the two ability-change families share: the caller's callback and
// the base whose first operation is the start, so the room logic holds
// either family's job through one pointer.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

struct tagAVGAbilityOption;
struct tagCsCmdDataReply;

class IAVGChangeAVAbilityCallback : public CRefCountSafe {
 public:
  virtual void OnCallback(int32_t result, tagCsCmdDataReply* reply) = 0;
};

class CChangeAVAbilityHandler : public CRefCountSafe {
 public:
  // Tells the server the client's abilities have changed (outcome on the
  // main thread); false for a null option, while one is pending or when
  // nothing can be sent.
  virtual bool ChangeAVAbility(tagAVGAbilityOption* option, IAVGChangeAVAbilityCallback* callback) = 0;
};

// The flags word of a request's ability option, 0 without one.
uint32_t AVGAbilityFlags(const tagAVGAbilityOption* option);
