/*
 * Passes the player's selection and volume calls on to the speaker side of the room's audio logic.
 * Selection and volume calls run the same chain: main-thread check, ready check, lookup of the
 * logic, then a single request to it. The device holds no playing state or volume, so a value read
 * here is whatever the logic reports at that moment.
 */
#include "avkit/client/AVPlayerDeviceImpl.h"

#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"

namespace corvane::av {

namespace avplayerdevice_detail {
constexpr const char* kSource = "client/av_player_device_impl";
constexpr int kLogTrace = 1;
}  // namespace avplayerdevice_detail

namespace apd = avplayerdevice_detail;

AVPlayerDeviceImpl::AVPlayerDeviceImpl(AVContextImpl* context, const AVDevice::Info& info)
    : AVAudioDeviceImpl<AVPlayerDevice, false>(context, info) {
  type_ = kDeviceTypePlayer;
}

int32_t AVPlayerDeviceImpl::Enable(bool is_select) {
  AVAudioDeviceLog(apd::kLogTrace, apd::kSource, "Enable", "Enable. is_select = %d.", is_select ? 1 : 0);
  // The order of the checks decides which error a caller sees: off the main thread and without a
  // room the result is AV_ERR_NOT_IN_MAIN_THREAD (1007), not AV_ERR_ROOM_NOT_EXIST (1201).
  if (!AVAudioDeviceInMainThread(context, apd::kSource, "Enable")) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!AVAudioDeviceReady(context, apd::kSource, "Enable")) return AV_ERR_FAILED;
  CAVGAudioLogic* logic = AVAudioDeviceLogic(context, apd::kSource, "Enable", apd::kLogTrace);
  if (!logic) return AV_ERR_ROOM_NOT_EXIST;
  if (is_select) {
    logic->StartPlay();
  } else {
    logic->StopPlay();
  }
  AVAudioDeviceLog(apd::kLogTrace, apd::kSource, "Enable", "Enableing...");
  return AV_OK;
}

uint32_t AVPlayerDeviceImpl::GetVolume() {
  if (!AVAudioDeviceInMainThread(context, apd::kSource, "GetVolume") ||
      !AVAudioDeviceReady(context, apd::kSource, "GetVolume")) {
    return 0;
  }
  CAVGAudioLogic* logic = AVAudioDeviceLogic(context, apd::kSource, "GetVolume", apd::kLogTrace);
  if (!logic) return 0;
  uint32_t volume = 0;
  logic->GetSpeakerVolume(&volume);
  AVAudioDeviceLog(apd::kLogTrace, apd::kSource, "GetVolume", "GetVolume. volume = %u.", volume);
  return volume;
}

void AVPlayerDeviceImpl::SetVolume(uint32_t volume) {
  AVAudioDeviceLog(apd::kLogTrace, apd::kSource, "SetVolume", "SetVolume. volume = %u.", volume);
  // No error code reaches the caller, so a refused volume shows only in the log: the line above is
  // written, the closing OK line is not.
  if (!AVAudioDeviceInMainThread(context, apd::kSource, "SetVolume") ||
      !AVAudioDeviceReady(context, apd::kSource, "SetVolume")) {
    return;
  }
  CAVGAudioLogic* logic = AVAudioDeviceLogic(context, apd::kSource, "SetVolume", apd::kLogTrace);
  if (!logic) return;
  logic->SetSpeakerVolume(volume);
  AVAudioDeviceLog(apd::kLogTrace, apd::kSource, "SetVolume", "SetVolume OK.");
}

uint32_t AVPlayerDeviceImpl::GetDynamicVolume() {
  if (!AVAudioDeviceInMainThread(context, apd::kSource, "GetDynamicVolume") ||
      !AVAudioDeviceReady(context, apd::kSource, "GetDynamicVolume")) {
    return 0;
  }
  CAVGAudioLogic* logic = AVAudioDeviceLogic(context, apd::kSource, "GetDynamicVolume", apd::kLogTrace);
  if (!logic) return 0;
  // Stays 0 unless the logic fills it in; unlike in GetVolume, the value is not logged.
  uint32_t volume = 0;
  logic->GetSpeakerDynamicVolume(&volume);
  return volume;
}

}  // namespace corvane::av
