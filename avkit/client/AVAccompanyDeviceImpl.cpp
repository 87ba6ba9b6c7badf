/*
 * Keeps the description of an accompaniment source and turns down requests to play it or to set
 * its volume. Enable and the volume operations climb the same ladder: main thread, then device
 * ready, then audio logic present, and the first failure ends the call. SetSource skips that
 * ladder, and the source type it stores later decides which error a selecting Enable returns. The
 * audio logic is only tested for presence here; nothing is called on it.
 */
#include "avkit/client/AVAccompanyDeviceImpl.h"

#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"

namespace corvane::av {

namespace avaccompanydevice_detail {
constexpr const char* kSource = "client/av_accompany_device_impl";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;

// The checks of every operation but SetSource and the source getters.
bool Checked(AVContextImpl* context, const char* function, int logic_level) {
  // The && chain stops at the first failure, so the logic is looked up only after the thread and
  // the device have passed.
  return AVAudioDeviceInMainThread(context, kSource, function) && AVAudioDeviceReady(context, kSource, function) &&
         AVAudioDeviceLogic(context, kSource, function, logic_level) != nullptr;
}

// Picks the log text only: both callers return 0 whichever branch runs.
void LogNoVolume(AVContextImpl* context, const char* function) {
  if (context->GetRoomState() == ROOM_STATE_ENTERED) {
    AVAudioDeviceLog(kLogTrace, kSource, function, "ERROR. AV_ERR_NOT_IMPLEMENTED.");
  } else {
    AVAudioDeviceLog(kLogTrace, kSource, function, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  }
}
}  // namespace avaccompanydevice_detail

namespace aacd = avaccompanydevice_detail;

AVAccompanyDeviceImpl::AVAccompanyDeviceImpl(AVContextImpl* context, const AVDevice::Info& info)
    : AVAudioDeviceImpl<AVAccompanyDevice, false>(context, info) {
  type_ = kDeviceTypeAccompany;
}

int32_t AVAccompanyDeviceImpl::Enable(bool is_select) {
  AVAudioDeviceLog(aacd::kLogTrace, aacd::kSource, "Enable", "Enable. is_select = %d.", is_select ? 1 : 0);
  // Checked would fold these three failures into one false; here they stay apart because each has
  // its own return code.
  if (!AVAudioDeviceInMainThread(context, aacd::kSource, "Enable")) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!AVAudioDeviceReady(context, aacd::kSource, "Enable")) return AV_ERR_FAILED;
  if (!AVAudioDeviceLogic(context, aacd::kSource, "Enable", aacd::kLogTrace)) return AV_ERR_ROOM_NOT_EXIST;
  // Playing accompaniment is not supported here.
  int32_t result = AV_ERR_NOT_IMPLEMENTED;
  // With source type 0, the value before any SetSource, a selection answers AV_ERR_FAILED. With
  // type 1 or 2, or with is_select false, AV_ERR_NOT_IMPLEMENTED stands.
  if (is_select && source_type_ != 1 && source_type_ != 2) result = AV_ERR_FAILED;
  AVAudioDeviceLog(aacd::kLogTrace, aacd::kSource, "Enable", "ERROR. AVAccompany Enable failed. ret_code = %d.",
                   static_cast<int>(result));
  return result;
}

uint32_t AVAccompanyDeviceImpl::GetVolume() {
  if (!aacd::Checked(context, "GetVolume", aacd::kLogError)) return 0;
  aacd::LogNoVolume(context, "GetVolume");
  return 0;
}

uint32_t AVAccompanyDeviceImpl::GetDynamicVolume() {
  if (!aacd::Checked(context, "GetDynamicVolume", aacd::kLogTrace)) return 0;
  aacd::LogNoVolume(context, "GetDynamicVolume");
  return 0;
}

void AVAccompanyDeviceImpl::SetVolume(uint32_t volume) {
  AVAudioDeviceLog(aacd::kLogTrace, aacd::kSource, "SetVolume", "SetVolume. volume = %u. ", volume);
  if (!aacd::Checked(context, "SetVolume", aacd::kLogTrace)) return;
  AVAudioDeviceLog(aacd::kLogTrace, aacd::kSource, "SetVolume", "ERROR. AV_ERR_NOT_IMPLEMENTED.");
}

void AVAccompanyDeviceImpl::SetSource(const std::string& player_path, const std::string& media_file_path,
                                      int32_t source_type) {
  AVAudioDeviceLog(aacd::kLogTrace, aacd::kSource, "SetSource",
                   "SetSource. player path = %s, media file path = %s, source type = %d.", player_path.c_str(),
                   media_file_path.c_str(), static_cast<int>(source_type));
  // Stored as given, with no check of thread, room or type. A type other than 1 or 2 shows up only
  // at the next selecting Enable.
  player_path_ = player_path;
  media_file_path_ = media_file_path;
  source_type_ = source_type;
}

}  // namespace corvane::av
