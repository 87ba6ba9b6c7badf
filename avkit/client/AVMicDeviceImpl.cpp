/*
 * Turns selection and volume calls on the microphone into requests on the room's audio logic. The
 * logic is looked up afresh on each call, so the device keeps neither a pointer to it nor a volume
 * of its own. The volume methods reach it after a main-thread check and a ready check, in that
 * order; Enable goes straight to the lookup. When a step fails, the getters return 0 and the
 * setter leaves the volume as it was.
 */
#include "avkit/client/AVMicDeviceImpl.h"

#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"

namespace corvane::av {

namespace avmicdevice_detail {
constexpr const char* kSource = "client/av_mic_device_impl";
constexpr int kLogTrace = 1;
}  // namespace avmicdevice_detail

namespace amd = avmicdevice_detail;

AVMicDeviceImpl::AVMicDeviceImpl(AVContextImpl* context, const AVDevice::Info& info)
    : AVAudioDeviceImpl<AVMicDevice, false>(context, info) {
  type_ = kDeviceTypeMic;
}

int32_t AVMicDeviceImpl::Enable(bool is_select) {
  // The time until the first audio packet goes out runs from here.
  if (is_select) AVTimePathStart(kAVTimePathSendFirstAudioPkg);
  AVAudioDeviceLog(amd::kLogTrace, amd::kSource, "Enable", "Enable. is_select = %d.", is_select ? 1 : 0);
  CAVGAudioLogic* logic = AVAudioDeviceLogic(context, amd::kSource, "Enable", amd::kLogTrace);
  if (!logic) return AV_ERR_ROOM_NOT_EXIST;
  if (is_select) {
    logic->StartRecord();
  } else {
    logic->StopRecord();
  }
  AVAudioDeviceLog(amd::kLogTrace, amd::kSource, "Enable", "Enableing...");
  // The outcome is not awaited: AV_OK means that the start or stop was requested, not that
  // recording has changed.
  return AV_OK;
}

uint32_t AVMicDeviceImpl::GetVolume() {
  if (!AVAudioDeviceInMainThread(context, amd::kSource, "GetVolume") ||
      !AVAudioDeviceReady(context, amd::kSource, "GetVolume")) {
    // A caller cannot tell this 0 from a microphone volume of 0; the same holds for the missing
    // logic below.
    return 0;
  }
  CAVGAudioLogic* logic = AVAudioDeviceLogic(context, amd::kSource, "GetVolume", amd::kLogTrace);
  if (!logic) return 0;
  uint32_t volume = 0;
  logic->GetMicVolume(&volume);
  AVAudioDeviceLog(amd::kLogTrace, amd::kSource, "GetVolume", "GetVolume. volume = %u.", volume);
  return volume;
}

void AVMicDeviceImpl::SetVolume(uint32_t volume) {
  AVAudioDeviceLog(amd::kLogTrace, amd::kSource, "SetVolume", "SetVolume. volume = %u.", volume);
  if (!AVAudioDeviceInMainThread(context, amd::kSource, "SetVolume") ||
      !AVAudioDeviceReady(context, amd::kSource, "SetVolume")) {
    return;
  }
  CAVGAudioLogic* logic = AVAudioDeviceLogic(context, amd::kSource, "SetVolume", amd::kLogTrace);
  if (!logic) return;
  logic->SetMicVolume(volume);
  AVAudioDeviceLog(amd::kLogTrace, amd::kSource, "SetVolume", "SetVolume OK.");
}

uint32_t AVMicDeviceImpl::GetDynamicVolume() {
  if (!AVAudioDeviceInMainThread(context, amd::kSource, "GetDynamicVolume") ||
      !AVAudioDeviceReady(context, amd::kSource, "GetDynamicVolume")) {
    return 0;
  }
  CAVGAudioLogic* logic = AVAudioDeviceLogic(context, amd::kSource, "GetDynamicVolume", amd::kLogTrace);
  if (!logic) return 0;
  // Preset so that the result is defined even if the logic writes nothing.
  uint32_t volume = 0;
  logic->GetMicDynamicVolume(&volume);
  return volume;
}

}  // namespace corvane::av
