// The AV session's face toward the objects it owns: the room logic and the
// proxy in front of it ask it through a CRefObjectProxy<ICoreSession>
// holder, which the session clears when it goes. Only what they ask is
// declared so far; the session brings the rest of its operations. Until
// then the getters answer as a session that holds nothing.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

class CAVGAudioLogic;
class CAVGVideoLogic;
class IMultiMediaEngine;

class IAVGSession : public CRefCountSafe {};

class ICoreSession : public IAVGSession {
 public:
  // Non-zero when the room uses the protobuf command set.
  virtual uint8_t IsUsePBProtocol() = 0;
  // The audio category the session's engines are made with.
  virtual int32_t GetAudioCategory() { return 0; }
  // While 0, received camera pictures are not handed to the engine.
  virtual void SetVideoForwarding(uint8_t value) { (void)value; }
  // The room's audio and video logic and the media engine, each with a
  // reference for the caller; false when the session has none.
  virtual bool GetAudioLogic(CAVGAudioLogic** out) {
    (void)out;
    return false;
  }
  virtual bool GetVideoLogic(CAVGVideoLogic** out) {
    (void)out;
    return false;
  }
  virtual bool GetMediaEngine(IMultiMediaEngine** out) {
    (void)out;
    return false;
  }
};
