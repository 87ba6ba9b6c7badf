// The AV session's face toward the objects it owns: the room logic (and
// the proxy in front of it) asks it through a CRefObjectProxy<ICoreSession>
// holder, which the session clears when it goes. Only what the room logic
// asks is declared so far; the session brings the rest of its operations.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

class IAVGSession : public CRefCountSafe {};

class ICoreSession : public IAVGSession {
 public:
  // Non-zero when the room uses the protobuf command set.
  virtual uint8_t IsUsePBProtocol() = 0;
};
