// HVXVideoCtrl: the AV context's video control: switching the cameras and
// pausing decoding and encoding while the application is inactive. Made by
// its context when a start completes; main thread.
//
// Until the public video control is built, a control has no native object
// behind it: a camera switch answers that at once, and the decode and
// encode switches are kept in the order made (`switches`).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "avkit/client/AVError.h"

class HVXVideoCtrl {
 public:
  using CompleteBlock = std::function<void(int result)>;
  virtual ~HVXVideoCtrl() = default;

  // Starts switching the camera (0 is the default one) on or off; the
  // completion runs later on the main thread. Answers the native layer's
  // code at once, AV_ERR_ROOM_NOT_EXIST (and no completion) without a
  // native object.
  int enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete);
  // Decoding of remote video on or off.
  void switchDecode(bool on) { switches.push_back(on ? "decode:1" : "decode:0"); }
  // Encoding of the local video on or off.
  void switchEncode(bool on) { switches.push_back(on ? "encode:1" : "encode:0"); }
  // The delegates of local, remote and screen frames dropped.
  void clearDelegates() { switches.push_back("clearDelegates"); }

  std::vector<std::string> switches;
};
