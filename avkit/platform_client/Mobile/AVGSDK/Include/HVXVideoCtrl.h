// HVXVideoCtrl: the AV context's video control: switching the cameras.
// Owned by its context; main thread.
//
// Until the AV kit's native layer is built, a control has no native object
// behind it and every switch answers that at once.
#pragma once

#include <cstdint>
#include <functional>

#include "avkit/client/AVError.h"

class HVXVideoCtrl {
 public:
  using CompleteBlock = std::function<void(int result)>;

  // Starts switching the camera (0 is the default one) on or off; the
  // completion runs later on the main thread. Answers the native layer's
  // code at once, AV_ERR_ROOM_NOT_EXIST (and no completion) without a
  // native object.
  int enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete);
};
