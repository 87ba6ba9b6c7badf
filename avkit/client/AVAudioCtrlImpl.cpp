/*
 * Controls the room's audio from the main thread and passes engine audio to application callbacks
 * on the engine's threads. Operations inside a room test the thread, then the room, then fetch the
 * audio logic or the device they act on. Output mode, tap registrations, formats and tap volumes
 * are also recorded in the control, because a pause takes the engine down and a resume sets it up
 * again from those records. Each tap has a slot with its own lock, where the two sides meet:
 * registering fills it, and the tap's trampoline leads to OnAudioData, which reads it. A slot is
 * filled before the engine is told of it and emptied before the engine is told to let go.
 */
#include "avkit/client/AVAudioCtrlImpl.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVDevice.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVTextUtil.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"

namespace corvane::av {

namespace avaudioctrl_detail {
constexpr const char* kSource = "client/av_audio_ctrl_impl";
constexpr const char* kModule = "Client";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr const char* kLogicMissing = "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.";
constexpr const char* kLogicMissingStarred = "******ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.";
constexpr const char* kDeviceMissingStarred = "******ERROR. AV_ERR_DEVICE_NOT_EXIST.";
constexpr size_t kEngineTextBytes = 1024;

bool IsMixIn(int32_t src) { return src == AUDIO_DATA_SOURCE_MIXTOSEND || src == AUDIO_DATA_SOURCE_MIXTOPLAY; }
// The taps whose callback result the engine reads.
bool AnswersEngine(int32_t src) { return IsMixIn(src) || src == AUDIO_DATA_SOURCE_VOICEDISPOSE; }
// Must pass before a caller's number indexes the per-tap arrays or the trampoline table; negative
// numbers fail as well.
bool ValidSource(int32_t src) { return src >= 0 && src < kAudioDataSourceCount; }

// One trampoline per tap: the engine tells registrations apart by their
// function, so each tap needs its own.
template <int32_t kSrc>
int32_t AudioDataTrampoline(int32_t, uint8_t* data, int32_t* length, CKAVODataInterface::audio_param* format,
                            void* context) {
  // The engine passes back its registration record, whose user_data must be the plain
  // AVAudioCtrlImpl pointer that RegisterTrampoline gave. The cast from void* cannot detect
  // anything else.
  auto* registration = static_cast<CKAVODataInterface::callback_context*>(context);
  auto* control = registration ? static_cast<AVAudioCtrlImpl*>(registration->user_data) : nullptr;
  // With no control to ask, taps 1, 3 and 6 answer -1 so that the engine does not take the frame
  // as good; tap 0, for example, answers 0 because its result is ignored.
  if (!control) return AnswersEngine(kSrc) ? -1 : 0;
  return control->OnAudioData(kSrc, data, length, format, registration->uin_high, registration->uin_low);
}

// Indexed by tap number, so the order must follow AudioDataSourceType. The same entry serves to
// register, unregister and set the volume of a tap; an entry out of place would address another
// tap's registration.
constexpr CKAVODataInterface::DataCallback kTrampolines[kAudioDataSourceCount] = {
    &AudioDataTrampoline<0>, &AudioDataTrampoline<1>, &AudioDataTrampoline<2>, &AudioDataTrampoline<3>,
    &AudioDataTrampoline<4>, &AudioDataTrampoline<5>, &AudioDataTrampoline<6>,
};

// A printf line cut at 1023 bytes.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0) return std::string();
  // vsnprintf returns the length the whole text would have had, not what it wrote. For a text of
  // 1500 bytes the minimum is 1023, which leaves out the terminator and keeps the copy inside the
  // buffer.
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof(buffer) - 1));
}
}  // namespace avaudioctrl_detail

namespace aac = avaudioctrl_detail;

// A macro, so that __LINE__ gives the line of the logging call. The first argument after the
// function name has to be the format string.
#define AVAUDIOCTRL_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, aac::kModule, aac::kSource, __LINE__, function, __VA_ARGS__)

// --- construction ----------------------------------------------------------------

AVAudioCtrlImpl::AVAudioCtrlImpl(AVContextImpl* context) : context_(context) {
  // The locks must exist before any tap is registered, since OnAudioData takes them on the
  // engine's threads.
  for (Slot& slot : slots_) xplock_init(&slot.lock);
  AVAUDIOCTRL_LOG(aac::kLogDetail, "AVAudioCtrlImpl", "AVAudioCtrlImpl::AVAudioCtrlImpl");
}

AVAudioCtrlImpl::~AVAudioCtrlImpl() {
  // The ordinary way out, which needs the main thread and an entered room. Where it is refused,
  // registered_ stays set and the loop below takes over.
  UnregistAudioDataCallbackAll();
  // Registrations the room checks refused (the room already gone) would
  // leave the engine calling into a control that no longer exists: they
  // come off the engine whatever the room's state.
  CAVGAudioLogic* logic = GetRoomAudioLogic(context_);
  for (int32_t src = 0; src < kAudioDataSourceCount; ++src) {
    // Taking the lock waits for a callback that is still running in this tap; once it is released,
    // a late call finds an empty slot.
    xplock_lock(&slots_[src].lock);
    slots_[src].callback = nullptr;
    slots_[src].custom_data = nullptr;
    xplock_unlock(&slots_[src].lock);
    // Reached only for taps the first pass could not take off. The slot's lock is already free
    // here, which keeps the lock order described in UnregisterSlot.
    if (registered_[src] && logic) logic->UnregistAudioDataCallback(src, aac::kTrampolines[src]);
    registered_[src] = false;
  }
  AVAUDIOCTRL_LOG(aac::kLogDetail, "~AVAudioCtrlImpl", "AVAudioCtrlImpl::~AVAudioCtrlImpl");
  // Last, because OnAudioData locks the slot before it can see that it is empty; the engine has to
  // be told to let go first.
  for (Slot& slot : slots_) xplock_destroy(&slot.lock);
}

// --- checks ------------------------------------------------------------------------

bool AVAudioCtrlImpl::InMainThread(const char* function) {
  // A null context fails here too and is logged as a wrong thread. Methods that start with this
  // test can therefore use context_ afterwards without testing it again.
  if (context_ && HVXBase::IsMainThread()) return true;
  AVAUDIOCTRL_LOG(aac::kLogError, function,
                  "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
                  static_cast<unsigned long long>(xpthread_selfid()),
                  static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
  return false;
}

bool AVAudioCtrlImpl::InRoom(const char* function) {
  // Dereferences context_, so InMainThread has to come first; callers chain the two with || or
  // return in between.
  if (context_->GetContextState() == CONTEXT_STATE_STARTED && context_->GetRoomState() == ROOM_STATE_ENTERED) {
    return true;
  }
  AVAUDIOCTRL_LOG(aac::kLogError, function, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  return false;
}

// Level and text come from the caller, so the same missing logic is logged differently by
// different operations. A null result has to end the caller's work.
CAVGAudioLogic* AVAudioCtrlImpl::Logic(const char* function, int level, const char* missing) {
  CAVGAudioLogic* logic = GetRoomAudioLogic(context_);
  if (!logic) AVAUDIOCTRL_LOG(level, function, "%s", missing);
  return logic;
}

// The range test comes first, so any number may be asked about; one outside the taps reads as not
// registered.
bool AVAudioCtrlImpl::IsRegistered(int32_t src_type) const {
  return aac::ValidSource(src_type) && registered_[src_type];
}

// --- quality text ------------------------------------------------------------------

std::string AVAudioCtrlImpl::GetQualityTips() {
  if (!InMainThread("GetQualityTips") || !InRoom("GetQualityTips")) return std::string();
  CAVGAudioLogic* logic = Logic("GetQualityTips", aac::kLogError, aac::kLogicMissing);
  if (!logic) return std::string();
  CAVGSession* session = context_->GetSession();
  if (!session) {
    AVAUDIOCTRL_LOG(aac::kLogError, "GetQualityTips", "ERROR. AV_ERR_ROOM_NOT_EXIST. session == NULL.");
    return std::string();
  }
  tagAudioStat stat;
  logic->GetAudioStat(&stat, 0);
  // 100.0 moves the calculation to floating point: 199 packets of 200 give 99.50, where integers
  // would give 99. With nothing expected yet the rate is 0 instead of a division by zero.
  const double rate = stat.uiRecvExpected == 0 ? 0.0 : stat.uiRecv * 100.0 / stat.uiRecvExpected;
  const std::string codec = aac::Line(
      "编解码[Qua=%u, QuaValid=%u, RealPkg=%u, TotalPkg=%u, PkgRate=%0.2f%%, LossCnt=%u, Flow=%u, Jitter=%u]\r\n",
      stat.uiQuality0, static_cast<unsigned>(stat.bQualityValid), stat.uiRecv, stat.uiRecvExpected, rate,
      stat.uiLossTime, stat.uiRecvKbps, stat.uiJitter);

  // All zero when the logic holds none.
  AudioParam p;
  if (!logic->GetAudParam(&p)) std::memset(static_cast<void*>(&p), 0, sizeof(p));
  // Only the last two decimal digits of uiDspWord are printed as DS: 1234 would show as 34.
  const std::string flow = aac::Line(
      "流控下发[CodecType=%u, SampleRate=%u, BR=%u, PackMS=%u, NM=%u+%u, MTU=%u, INFEC=%u, JC=%u[%u,%u], DS=%u]\r\n",
      p.uiCodecType, p.uiSampleRate, p.uiBitRate, p.uiPacketMs, p.uiFecArg1, p.uiFecArg2, p.uiFecArg3, p.uiArg4,
      p.uiJitterMaxPercent, p.uiJitterMaxLower, p.uiJitterMaxUpper, p.uiDspWord % 100);

  const std::string other =
      aac::Line("其他[AudioCategory=%u]\r\n", static_cast<unsigned>(session->GetAudioCategory()));

  char engine_text[aac::kEngineTextBytes] = {};
  // The engine is told 1023 bytes, one less than the buffer, so the last byte stays free for the
  // terminator. That byte is set again after the call, because the text is then read as a C string
  // up to its first zero.
  int32_t engine_length = static_cast<int32_t>(sizeof(engine_text)) - 1;
  logic->GetEngineStat(engine_text, &engine_length);
  engine_text[sizeof(engine_text) - 1] = '\0';
  AVAUDIOCTRL_LOG(aac::kLogDetail, "GetQualityTips", "audio ctrl succ");
  return "音频部分:\r\n" + codec + flow + std::string(engine_text) + other;
}

// --- pause and resume ----------------------------------------------------------------

bool AVAudioCtrlImpl::IsRecording() {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "IsRecording", "AVAudioCtrlImpl::IsRecording.");
  // A failed check reads as "not recording", so a caller cannot tell the two apart by the result.
  if (!InMainThread("IsRecording") || !InRoom("IsRecording")) return false;
  CAVGAudioLogic* logic = Logic("IsRecording", aac::kLogTrace, aac::kLogicMissing);
  return logic && logic->IsRecording();
}

bool AVAudioCtrlImpl::IsPlaying() {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "IsPlaying", "AVAudioCtrlImpl::IsPlaying.");
  if (!InMainThread("IsPlaying") || !InRoom("IsPlaying")) return false;
  CAVGAudioLogic* logic = Logic("IsPlaying", aac::kLogTrace, aac::kLogicMissing);
  return logic && logic->IsPlaying();
}

void AVAudioCtrlImpl::PauseAudio() {
  if (!InMainThread("PauseAudio") || !InRoom("PauseAudio")) return;
  // Paused already: the engine is down and the first pause's state is the
  // one to bring back.
  if (!paused_) {
    saved_mic_ = IsRecording();
    saved_speaker_ = IsPlaying();
  }
  // Read for the log line only; the volume is not among the things a resume restores.
  const uint32_t mic_volume = GetVolume();
  AVAUDIOCTRL_LOG(aac::kLogDetail, "PauseAudio", "PauseAudio is_enable_mic = %d is_enable_speaker = %d mic_volume = %d",
                  saved_mic_ ? 1 : 0, saved_speaker_ ? 1 : 0, static_cast<int>(mic_volume));
  CAVGAudioLogic* logic = Logic("PauseAudio", aac::kLogDetail, aac::kLogicMissing);
  // Leaves paused_ false, so a later pause records the microphone and speaker state afresh.
  if (!logic) return;
  logic->UninitAudEngine();
  paused_ = true;
}

bool AVAudioCtrlImpl::ResumeAudio() {
  if (!InMainThread("ResumeAudio") || !InRoom("ResumeAudio")) return false;
  CAVGAudioLogic* logic = Logic("ResumeAudio", aac::kLogDetail, aac::kLogicMissing);
  if (!logic) return false;
  // A resume without a pause becomes a full restart: PauseAudio notes what is running and takes
  // the engine down, so InitAudEngine below does not meet an engine that is still up.
  if (!paused_) PauseAudio();
  AVAUDIOCTRL_LOG(aac::kLogDetail, "ResumeAudio", "resume audio!!");
  // Has to precede everything below: recording, playing, output mode and the tap settings are all
  // applied to the engine set up here.
  logic->InitAudEngine();
  paused_ = false;
  // Only what ran at the time of the pause is started. With the microphone on and the speaker off,
  // StartRecord is called and StartPlay is not.
  if (saved_mic_) {
    logic->StartRecord();
    AVAUDIOCTRL_LOG(aac::kLogDetail, "ResumeAudio", "start record.");
  }
  if (saved_speaker_) {
    AVAUDIOCTRL_LOG(aac::kLogDetail, "ResumeAudio", "start play.");
    logic->StartPlay();
  }
  // Hands the recorded mode to the new engine. The call repeats its own checks, and its result
  // does not affect the answer of the resume.
  SetAudioOutputMode(output_mode_);
  // The slots keep callback and custom_data through a pause, so the application need not register
  // again; only the engine's side is renewed. Formats and volumes are sent only for taps where one
  // was accepted before, which leaves the other taps at the engine's own values.
  for (int32_t src = 0; src < kAudioDataSourceCount; ++src) {
    if (registered_[src]) RegisterTrampoline(logic, src);
    if (format_set_[src]) {
      const CKAVODataInterface::audio_param format{static_cast<int32_t>(formats_[src].sample_rate),
                                                   static_cast<int32_t>(formats_[src].channel_num),
                                                   static_cast<int32_t>(formats_[src].bits)};
      logic->SetAudioDataFormat(src, &format);
    }
    if (volume_set_[src]) logic->SetAudioDataVolume(src, aac::kTrampolines[src], volumes_[src]);
  }
  logic->ReapplyAudParam();
  return true;
}

// --- volumes -----------------------------------------------------------------------

namespace {
// The first microphone of the context's audio device manager (null when
// none).
AVAudioDevice* AVAudioCtrlMic(AVContextImpl* context) {
  AVDeviceMgr* mgr = context->GetAudioDeviceMgr();
  if (!mgr) return nullptr;
  AVDevice** devices = nullptr;
  const int32_t count = mgr->GetDeviceByType(kDeviceTypeMic, &devices);
  // Only the first entry is used. The cast gives null for a device that is not an AVAudioDevice,
  // and callers treat that as no microphone.
  AVAudioDevice* mic = count > 0 && devices ? dynamic_cast<AVAudioDevice*>(devices[0]) : nullptr;
  // Frees only the array of pointers; the device itself is not deleted, so the pointer taken from
  // the array is still good to return.
  delete[] devices;
  return mic;
}
}  // namespace

uint32_t AVAudioCtrlImpl::GetVolume() {
  // 0 stands for a failed check or a missing microphone as well as for a volume of 0; only the log
  // tells them apart.
  if (!InMainThread("GetVolume") || !InRoom("GetVolume")) return 0;
  AVAudioDevice* mic = AVAudioCtrlMic(context_);
  if (!mic) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "GetVolume", "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return 0;
  }
  const uint32_t volume = mic->GetVolume();
  AVAUDIOCTRL_LOG(aac::kLogTrace, "GetVolume", "volume = %d.", static_cast<int>(volume));
  return volume;
}

void AVAudioCtrlImpl::SetVolume(uint32_t volume) {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "SetVolume", "SetVolume. volume = %d.", static_cast<int>(volume));
  if (!InMainThread("SetVolume") || !InRoom("SetVolume")) return;
  AVAudioDevice* mic = AVAudioCtrlMic(context_);
  if (!mic) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "SetVolume", "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return;
  }
  // The value goes to the microphone as given; no range is enforced here.
  mic->SetVolume(volume);
}

uint32_t AVAudioCtrlImpl::GetDynamicVolume() {
  if (!InMainThread("GetDynamicVolume") || !InRoom("GetDynamicVolume")) return 0;
  AVAudioDevice* mic = AVAudioCtrlMic(context_);
  if (!mic) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "GetDynamicVolume", "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return 0;
  }
  const uint32_t volume = mic->GetDynamicVolume();
  AVAUDIOCTRL_LOG(aac::kLogTrace, "GetDynamicVolume", "volume = %d.", static_cast<int>(volume));
  return volume;
}

// --- microphone, speaker, output mode -------------------------------------------------

// The finished selections the device manager reports (main thread): only
// logged.
void AVAudioCtrlOnDeviceOperation(AVDeviceMgr* manager, AVDevice::DeviceOperation operation,
                                  const std::string& device_id, int32_t result, void* custom_data);

bool AVAudioCtrlImpl::EnableMic(bool is_enable) {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableMic", "******EnableMic. isEnable = %d", is_enable ? 1 : 0);
  if (!InMainThread("EnableMic")) return false;
  // With the context started but no room entered, true means only that the wish was noted. A
  // context that is not started does not enter this branch and is refused by InRoom below.
  if (context_->GetContextState() == CONTEXT_STATE_STARTED && context_->GetRoomState() != ROOM_STATE_ENTERED) {
    // Kept for the room's entry, which applies it.
    pending_mic_ = is_enable;
    AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableMic", "******EnableMic, room not enter, is_enable = %d", is_enable ? 1 : 0);
    return true;
  }
  if (!InRoom("EnableMic")) return false;
  // Refused instead of noted: a resume goes by saved_mic_, which this call leaves alone, so a
  // change wanted during a pause has to be asked for again afterwards.
  if (paused_) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableMic", "******EnableMic, audio is paused");
    return false;
  }
  AVDeviceMgr* mgr = context_->GetAudioDeviceMgr();
  if (!mgr) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableMic", "%s", aac::kDeviceMissingStarred);
    return false;
  }
  // Set before the selection starts, so that a result reported early is not missed. The callback
  // ignores the pointer passed along with it.
  mgr->SetDeviceOperationCallback(&AVAudioCtrlOnDeviceOperation, this);
  // AV_OK means the manager took the request. The outcome of the operation comes through the
  // callback, so true from here does not yet mean that the microphone is on.
  if (mgr->SelectInputDevice(kDeviceTypeMic, is_enable) != AV_OK) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableMic", "******ERROR. EnableMic failed.");
    return false;
  }
  AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableMic", "******EnableMicing...");
  return true;
}

bool AVAudioCtrlImpl::EnableSpeaker(bool is_enable) {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableSpeaker", "******EnableSpeaker. isEnable = %d", is_enable ? 1 : 0);
  if (!InMainThread("EnableSpeaker")) return false;
  // Works as in EnableMic, with a flag of its own, so wishes for microphone and speaker made
  // before entry do not overwrite each other.
  if (context_->GetContextState() == CONTEXT_STATE_STARTED && context_->GetRoomState() != ROOM_STATE_ENTERED) {
    pending_speaker_ = is_enable;
    AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableSpeaker", "******EnableSpeaker, room not enter, is_enable = %d",
                    is_enable ? 1 : 0);
    return true;
  }
  if (!InRoom("EnableSpeaker")) return false;
  // As with the microphone, a paused engine refuses the change, and saved_speaker_ keeps deciding
  // what a resume starts.
  if (paused_) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableSpeaker", "******EnableSpeaker, audio is paused");
    return false;
  }
  AVDeviceMgr* mgr = context_->GetAudioDeviceMgr();
  if (!mgr) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableSpeaker", "%s", aac::kDeviceMissingStarred);
    return false;
  }
  mgr->SetDeviceOperationCallback(&AVAudioCtrlOnDeviceOperation, this);
  if (mgr->SelectOutputDevice(kDeviceTypePlayer, is_enable) != AV_OK) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableSpeaker", "******ERROR. EnableSpeaker failed.");
    return false;
  }
  AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableSpeaker", "******EnableSpeakering...");
  // Sends the recorded output mode again after the player has been selected. A failure here is
  // only logged and does not turn the answer into false.
  SetAudioOutputMode(output_mode_);
  return true;
}

void AVAudioCtrlOnDeviceOperation(AVDeviceMgr* manager, AVDevice::DeviceOperation operation,
                                  const std::string& device_id, int32_t result, void*) {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "OnAudioDeviceOperationCallback", "******oper = %d, deviceId = %s, retCode = %d.",
                  static_cast<int>(operation), device_id.c_str(), static_cast<int>(result));
  // The device is looked up again by its id; when the manager no longer knows it, the result is
  // not logged as success or failure. No state of the control changes on any path.
  if (!manager || !manager->GetDeviceById(device_id)) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "OnAudioDeviceOperationCallback", "%s", aac::kDeviceMissingStarred);
    return;
  }
  if (result == AV_OK) {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "OnAudioDeviceOperationCallback", "******DeviceOperation OK. retCode = %d.",
                    static_cast<int>(result));
  } else {
    AVAUDIOCTRL_LOG(aac::kLogTrace, "OnAudioDeviceOperationCallback",
                    "******ERROR. DeviceOperation failed. retCode = %d.", static_cast<int>(result));
  }
}

bool AVAudioCtrlImpl::SetAudioOutputMode(int32_t output_mode) {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "SetAudioOutputMode", "******SetAudioOutputMode. outputMode = %d",
                  static_cast<int>(output_mode));
  if (!InMainThread("SetAudioOutputMode") || !InRoom("SetAudioOutputMode")) return false;
  CAVGAudioLogic* logic = Logic("SetAudioOutputMode", aac::kLogTrace, aac::kLogicMissingStarred);
  if (!logic) return false;
  logic->ChangeSpeakerMode(output_mode);
  AVAUDIOCTRL_LOG(aac::kLogTrace, "SetAudioOutputMode", "******SetAudioOutputModeing...");
  // Recorded only after the logic was given the mode. A call refused by the checks leaves the
  // former mode in place, and that is what EnableSpeaker and ResumeAudio send again.
  output_mode_ = output_mode;
  return true;
}

bool AVAudioCtrlImpl::enableHighQuality(bool high_quality) {
  if (!InMainThread("enableHighQuality")) return false;
  // The test is the reverse of the other operations: being in the room is what refuses the call,
  // because the flag belongs to the information used for entering.
  if (context_->GetContextState() == CONTEXT_STATE_STARTED && context_->GetRoomState() == ROOM_STATE_ENTERED) {
    return false;
  }
  context_->MutableInfoForEnterRoom().high_quality = high_quality ? 1 : 0;
  return true;
}

bool AVAudioCtrlImpl::EnableLoopback(bool is_enable) {
  // Asking for the state already recorded succeeds at once, without a thread or room check and
  // without restarting the engine.
  if (is_enable == loopback_) return true;
  AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableLoopback", "******EnableLoopback. is_enable = %d", is_enable ? 1 : 0);
  if (!InMainThread("EnableLoopback") || !InRoom("EnableLoopback")) return false;
  CAVGAudioLogic* logic = Logic("EnableLoopback", aac::kLogTrace, aac::kLogicMissingStarred);
  if (!logic) return false;
  // The switch is made while the engine is down. ResumeAudio then brings back microphone, speaker
  // and tap settings, and it runs whether or not the logic accepted the change.
  PauseAudio();
  // Here a result other than 0 is success, unlike the tap calls of the same logic, where 0 is.
  const int32_t result = logic->EnableLoopback(is_enable);
  ResumeAudio();
  AVAUDIOCTRL_LOG(aac::kLogDetail, "EnableLoopback", "restart KAVO");
  // Recorded once the engine has taken it: a refused call is tried again.
  if (result != 0) loopback_ = is_enable;
  return result != 0;
}

// --- the data callbacks ------------------------------------------------------------------

int32_t AVAudioCtrlImpl::RegisterTrampoline(CAVGAudioLogic* logic, int32_t src_type) {
  // The caller must have checked the range of src_type. `this` comes back to the trampoline as
  // user_data, so the control has to outlive the registration; the destructor sees to that.
  return logic->RegistAudioDataCallback(src_type, aac::kTrampolines[src_type], this);
}

int32_t AVAudioCtrlImpl::RegistAudioDataCallback(int32_t src_type, AudioDataCallback callback, void* custom_data) {
  AVAUDIOCTRL_LOG(aac::kLogDetail, "RegistAudioDataCallback",
                  "******RegistAudioDataCallback. src_type = %d callback = %p custom_data = %p",
                  static_cast<int>(src_type), reinterpret_cast<void*>(callback), custom_data);
  if (!InMainThread("RegistAudioDataCallback")) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom("RegistAudioDataCallback")) return AV_ERR_ROOM_NOT_EXIST;
  CAVGAudioLogic* logic = Logic("RegistAudioDataCallback", aac::kLogTrace, aac::kLogicMissingStarred);
  if (!logic) return AV_ERR_FAILED;
  // A tap is never registered twice.
  UnregistAudioDataCallback(src_type);
  // The unregistering above does its own range check and gives up without touching the arrays, so
  // a bad number gets this far unharmed and is refused before slots_ is indexed.
  if (!aac::ValidSource(src_type)) return AV_ERR_FAILED;
  Slot& slot = slots_[src_type];
  // The slot is filled before the engine learns of the tap: its first call may come at once on
  // another thread and would otherwise find no callback. The lock makes the callback and its
  // custom_data change together.
  xplock_lock(&slot.lock);
  slot.custom_data = custom_data;
  slot.callback = callback;
  xplock_unlock(&slot.lock);
  if (RegisterTrampoline(logic, src_type) != 0) return AV_ERR_FAILED;
  registered_[src_type] = true;
  return AV_OK;
}

int32_t AVAudioCtrlImpl::UnregisterSlot(CAVGAudioLogic* logic, int32_t src_type) {
  Slot& slot = slots_[src_type];
  // A callback under way finishes first; no later call finds it. The
  // engine's own lock is taken only after this one is let go: the engine's
  // threads take them in the other order.
  xplock_lock(&slot.lock);
  slot.custom_data = nullptr;
  slot.callback = nullptr;
  xplock_unlock(&slot.lock);
  // When the engine refuses, registered_ stays set and the destructor tries once more. Calls
  // arriving until then find the empty slot and do not reach the application.
  if (logic->UnregistAudioDataCallback(src_type, aac::kTrampolines[src_type]) != 0) return AV_ERR_FAILED;
  registered_[src_type] = false;
  return AV_OK;
}

int32_t AVAudioCtrlImpl::UnregistAudioDataCallback(int32_t src_type) {
  AVAUDIOCTRL_LOG(aac::kLogDetail, "UnregistAudioDataCallback", "******UnregistAudioDataCallback. src_type = %d ",
                  static_cast<int>(src_type));
  if (!InMainThread("UnregistAudioDataCallback")) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom("UnregistAudioDataCallback")) return AV_ERR_ROOM_NOT_EXIST;
  CAVGAudioLogic* logic = Logic("UnregistAudioDataCallback", aac::kLogTrace, aac::kLogicMissingStarred);
  if (!logic) return AV_ERR_FAILED;
  if (!aac::ValidSource(src_type)) return AV_ERR_FAILED;
  return UnregisterSlot(logic, src_type);
}

int32_t AVAudioCtrlImpl::UnregistAudioDataCallbackAll() {
  // Each tap goes through its own checks and its result is dropped, so one refusal does not stop
  // the rest, and the answer is AV_OK even when no tap was registered.
  for (int32_t src = 0; src < kAudioDataSourceCount; ++src) UnregistAudioDataCallback(src);
  return AV_OK;
}

int32_t AVAudioCtrlImpl::SetAudioDataFormat(int32_t src_type, const AudioFrameDesc& format) {
  AVAUDIOCTRL_LOG(aac::kLogDetail, "SetAudioDataFormat", "******SetAudioDataFormat. src_type = %d ",
                  static_cast<int>(src_type));
  if (!InMainThread("SetAudioDataFormat")) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom("SetAudioDataFormat")) return AV_ERR_ROOM_NOT_EXIST;
  CAVGAudioLogic* logic = Logic("SetAudioDataFormat", aac::kLogTrace, aac::kLogicMissingStarred);
  if (!logic) return AV_ERR_FAILED;
  // src_type of the description is not passed on; the tap is named by the argument.
  const CKAVODataInterface::audio_param wanted{static_cast<int32_t>(format.sample_rate),
                                               static_cast<int32_t>(format.channel_num),
                                               static_cast<int32_t>(format.bits)};
  // No range check comes before this call; the engine's refusal is what keeps a bad number away
  // from the arrays below. They must not be written before it has accepted.
  if (logic->SetAudioDataFormat(src_type, &wanted) != 0) return AV_ERR_FAILED;
  // The engine refuses taps outside 0 to 6, so the index is good here.
  format_set_[src_type] = true;
  // Kept for ResumeAudio, which sends the format again to the newly set up engine.
  formats_[src_type] = Format{format.sample_rate, format.channel_num, format.bits};
  return AV_OK;
}

int32_t AVAudioCtrlImpl::GetAudioDataFormat(int32_t src_type, AudioFrameDesc* format) {
  AVAUDIOCTRL_LOG(aac::kLogDetail, "GetAudioDataFormat", "******GetAudioDataFormat. src_type = %d ",
                  static_cast<int>(src_type));
  if (!InMainThread("GetAudioDataFormat")) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom("GetAudioDataFormat")) return AV_ERR_ROOM_NOT_EXIST;
  CAVGAudioLogic* logic = Logic("GetAudioDataFormat", aac::kLogTrace, aac::kLogicMissingStarred);
  if (!logic) return AV_OK;
  CKAVODataInterface::audio_param current{};
  // A null target is refused before the engine is asked. On failure the caller's record is left as
  // it was, since it is filled only below.
  if (!format || logic->GetAudioDataFormat(src_type, &current) != 0) return AV_ERR_FAILED;
  format->sample_rate = static_cast<uint32_t>(current.sample_rate);
  format->channel_num = static_cast<uint32_t>(current.channels);
  format->bits = static_cast<uint32_t>(current.bits);
  return AV_OK;
}

int32_t AVAudioCtrlImpl::SetAudioDataVolume(int32_t src_type, float volume) {
  AVAUDIOCTRL_LOG(aac::kLogDetail, "SetAudioDataVolume", "******SetAudioDataVolume. src_type = %d ",
                  static_cast<int>(src_type));
  if (!InMainThread("SetAudioDataVolume")) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom("SetAudioDataVolume")) return AV_ERR_ROOM_NOT_EXIST;
  CAVGAudioLogic* logic = Logic("SetAudioDataVolume", aac::kLogTrace, aac::kLogicMissingStarred);
  if (!logic) return AV_ERR_FAILED;
  // Must come before kTrampolines is indexed. A bad tap number answers AV_ERR_NOT_IMPLEMENTED
  // here, whereas registering one answers AV_ERR_FAILED.
  if (!aac::ValidSource(src_type)) return AV_ERR_NOT_IMPLEMENTED;
  if (logic->SetAudioDataVolume(src_type, aac::kTrampolines[src_type], volume) != 0) return AV_ERR_FAILED;
  // Recorded only after the engine accepted it, so a resume does not send a refused value. This
  // does not depend on registered_.
  volume_set_[src_type] = true;
  volumes_[src_type] = volume;
  return AV_OK;
}

int32_t AVAudioCtrlImpl::GetAudioDataVolume(int32_t src_type, float* volume) {
  AVAUDIOCTRL_LOG(aac::kLogDetail, "GetAudioDataVolume", "******GetAudioDataVolume. src_type = %d ",
                  static_cast<int>(src_type));
  if (!InMainThread("GetAudioDataVolume")) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom("GetAudioDataVolume")) return AV_ERR_ROOM_NOT_EXIST;
  CAVGAudioLogic* logic = Logic("GetAudioDataVolume", aac::kLogTrace, aac::kLogicMissingStarred);
  if (!logic) return AV_ERR_FAILED;
  if (!aac::ValidSource(src_type)) return AV_ERR_NOT_IMPLEMENTED;
  // The value is the engine's own; volumes_ is not consulted and serves only ResumeAudio.
  return logic->GetAudioDataVolume(src_type, aac::kTrampolines[src_type], volume) == 0 ? AV_OK : AV_ERR_FAILED;
}

int32_t AVAudioCtrlImpl::OnAudioData(int32_t src_type, uint8_t* data, int32_t* length, void* format_record,
                                     uint32_t high_id, uint32_t low_id) {
  const bool answers = aac::AnswersEngine(src_type);
  if (!aac::ValidSource(src_type)) return answers ? -1 : 0;
  auto* format = static_cast<CKAVODataInterface::audio_param*>(format_record);
  Slot& slot = slots_[src_type];
  // Held until the callback has returned and its changes are copied back. Unregistering on the
  // main thread waits for this lock, so once it has emptied the slot, custom_data is no longer in
  // use by this tap; a slow callback delays that thread for as long.
  xplock_lock(&slot.lock);
  // An ordinary case, not only an error: UnregisterSlot empties the slot before it tells the
  // engine, so calls can still arrive in between.
  if (!slot.callback) {
    xplock_unlock(&slot.lock);
    return answers ? -1 : 0;
  }
  AudioFrame frame;
  if (src_type == AUDIO_DATA_SOURCE_NETSTREM || src_type == AUDIO_DATA_SOURCE_VOICEDISPOSE) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 4294967298.
    const uint64_t tiny_id = (static_cast<uint64_t>(high_id) << 32) | low_id;
    frame.identifier = CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(tiny_id);
  }
  if (format) {
    frame.desc.sample_rate = static_cast<uint32_t>(format->sample_rate);
    frame.desc.channel_num = static_cast<uint32_t>(format->channels);
    frame.desc.bits = static_cast<uint32_t>(format->bits);
  }
  frame.desc.src_type = 0;
  // A missing, zero or negative length becomes 0; converted directly, -1 would turn into
  // 4294967295 bytes.
  frame.data_size = length && *length > 0 ? static_cast<uint32_t>(*length) : 0;
  frame.data = data;
  AudioDataCallback callback = slot.callback;
  const int32_t result = callback ? callback(&frame, src_type, slot.custom_data) : AV_ERR_INVALID_ARGUMENT;
  // Only taps 1 and 3 hand changes back, and they do so whatever the callback returned. A callback
  // that supplies 20 ms at 48000 Hz, 2 channels and 16 bits sets data_size to 960 * 2 * 2 = 3840.
  // Samples must be written into the memory given: a changed frame.data pointer is not passed
  // back.
  if (aac::IsMixIn(src_type)) {
    if (length) *length = static_cast<int32_t>(frame.data_size);
    if (format) {
      format->sample_rate = static_cast<int32_t>(frame.desc.sample_rate);
      format->channels = static_cast<int32_t>(frame.desc.channel_num);
      format->bits = static_cast<int32_t>(frame.desc.bits);
    }
  }
  xplock_unlock(&slot.lock);
  // The callback's own codes do not reach the engine: a result of 5 becomes -1 for tap 1 and 0 for
  // tap 0.
  if (!answers) return 0;
  return result == 0 ? 0 : -1;
}

// --- not on this platform ------------------------------------------------------------------

#define AVAUDIOCTRL_STUB(name, ...)                                                      \
  do {                                                                                   \
    if (!InMainThread(name) || !InRoom(name)) return false;                              \
    if (!Logic(name, aac::kLogTrace, aac::kLogicMissing)) return false;                  \
    AVAUDIOCTRL_LOG(aac::kLogTrace, name, "ERROR. AV_ERR_NOT_IMPLEMENTED.");             \
    return false;                                                                        \
  } while (0)

bool AVAudioCtrlImpl::EnableBoost(bool is_enable) {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableBoost", "EnableBoost. is enable = %d.", is_enable ? 1 : 0);
  // The macro returns on each of its paths, which is why no return follows it. The checks still
  // run, so the log tells a wrong thread or a missing room from an operation that is not
  // implemented.
  AVAUDIOCTRL_STUB("EnableBoost");
}
// False is a fixed answer and is not read from the engine.
bool AVAudioCtrlImpl::IsBoostEnable() { AVAUDIOCTRL_STUB("IsBoostEnable"); }
bool AVAudioCtrlImpl::EnableNS(bool is_enable) {
  // is_enable goes into this log line and nowhere else; nothing is stored for a later query.
  AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableNS", "EnableNS. is enable = %d.", is_enable ? 1 : 0);
  AVAUDIOCTRL_STUB("EnableNS");
}
bool AVAudioCtrlImpl::IsNSEnable() { AVAUDIOCTRL_STUB("IsNSEnable"); }
bool AVAudioCtrlImpl::EnableAEC(bool is_enable) {
  AVAUDIOCTRL_LOG(aac::kLogTrace, "EnableAEC", "EnableAEC. is enable = %d.", is_enable ? 1 : 0);
  AVAUDIOCTRL_STUB("EnableAEC");
}
bool AVAudioCtrlImpl::IsAECEnable() { AVAUDIOCTRL_STUB("IsAECEnable"); }

#undef AVAUDIOCTRL_STUB
#undef AVAUDIOCTRL_LOG

}  // namespace corvane::av
