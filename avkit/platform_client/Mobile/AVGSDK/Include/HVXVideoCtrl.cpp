#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"

int HVXVideoCtrl::enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete) {
  (void)cameraId;
  (void)isEnable;
  (void)complete;
  return AV_ERR_ROOM_NOT_EXIST;
}
