/*
 * Stands between the callers' audio requests and the media engine: device choice, streams,
 * volumes, encoder parameters and the tracking of who is speaking. Requests that change streams or
 * devices record the wanted state under a lock and post a call to the work task, whose Asyn method
 * reads that state when it runs and drives the engine. Queries and simple switches use the engine
 * directly on the caller's thread. Outcomes go to the sink with no lock of this class held. Init
 * supplies engine and sink; without an engine, a call to it is skipped or answered with a fixed
 * value.
 */
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"

#include <utility>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AudioParamBlocks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosBlocks.h"

namespace avgaudiologic_detail {
constexpr uint32_t kCheckTimerId = 1;
// The engine's directions and current-device kinds.
constexpr int32_t kEngineMic = 0;
constexpr int32_t kEngineSpeaker = 1;
// The masks the client offers, and the prefix of its capability field.
constexpr uint32_t kStereoMask = 0x88AA;
constexpr uint32_t kMonoMask = 0xB000;
constexpr uint32_t kCapabilityPrefix = 0xB000B000;
constexpr uint8_t kAbilityByte = 3;

// A 0..100 volume as the engine's 0..65535.
int32_t EngineVolume(uint32_t volume) {
  // Multiplying first keeps the precision: 50 gives 50 * 65535 / 100 = 32767. From 100 upwards the
  // result is pinned to 65535, so the product stays below 6.5 million and fits 32 bits.
  return volume < 100 ? static_cast<int32_t>(volume * 65535 / 100) : 65535;
}

// Clears these eight fields alone; the others keep what AudioParam's default construction gives
// them.
AudioParam ZeroAudioParam() {
  AudioParam p;
  p.uiSampleRate = p.uiCodecType = p.uiChannels = p.uiBitRate = p.uiPacketMs = 0;
  p.bNS = p.bVAD = p.bFB = 0;
  return p;
}

// Builds old and new bytes in a separate vector and sets that as the whole content, so what
// earlier calls appended stays in front.
void AppendBytes(tag_bi_buf* buffer, const uint8_t* bytes, uint32_t length) {
  std::vector<uint8_t> joined(buffer->GetBuf(), buffer->GetBuf() + buffer->GetSize());
  joined.insert(joined.end(), bytes, bytes + length);
  buffer->SetBuf(joined.data(), static_cast<uint32_t>(joined.size()));
}

}  // namespace avgaudiologic_detail

namespace ald = avgaudiologic_detail;

// The function name is an argument, so a helper can log under the step it serves, as
// StartDirection does with "AsynStartStream".
#define AL_LOG(level, function, ...)                                                                \
  LogWriter::Print(LogWriter::Instance(), level, kAudioLogicLogModule, kAudioLogicLogSource, __LINE__, function, \
                   __VA_ARGS__)

// The audio fields of a QoS push, copied for the work thread.
struct CAVGAudioLogic::PushFields {
  // Owns the reference that creation gives and releases it in the destructor. Copying is deleted
  // because two owners would release the one reference twice.
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  PushFields() = default;
  PushFields(const PushFields&) = delete;
  PushFields& operator=(const PushFields&) = delete;
  ~PushFields() { option->Release(); }
};

// ---- The posted records ----

struct tag_ac_base_CAVGAudioLogic : tag_ac_base {};
// Makes one record type for each posted call, with the member function to run as a template
// argument. A new posted call needs a line here, and its arguments at the call site must fit that
// function's parameters.
#define AL_RECORD(name, body)                                                        \
  struct tag_ac_CAVGAudioLogic##name                                                 \
      : xp_call_record<tag_ac_base_CAVGAudioLogic, &CAVGAudioLogic::body> {          \
    using xp_call_record::xp_call_record;                                            \
  }
AL_RECORD(EnumDevice_AsyncFire, EnumDeviceBody);
AL_RECORD(EnumDevice_SafeCallback, EnumDeviceCallbackBody);
AL_RECORD(AsynEnableMicAGC, AsynEnableMicAGC);
AL_RECORD(AsynSelectDevice, AsynSelectDevice);
AL_RECORD(AsynStartStream, AsynStartStream);
AL_RECORD(AsynStopStream, AsynStopStream);
AL_RECORD(AsynSetVolumn, AsynSetVolumn);
AL_RECORD(AsynChangeSpeakerMode, AsynChangeSpeakerMode);
AL_RECORD(AsynUninitAudEngine, AsynUninitAudEngine);
AL_RECORD(AsynInitAudEngine, AsynInitAudEngine);
AL_RECORD(AsynStartCheckTimer, AsynStartCheckTimer);
AL_RECORD(AsynKillCheckTimer, AsynKillCheckTimer);
AL_RECORD(AsynBlacklistAdd, AsynBlacklistAdd);
AL_RECORD(AsynBlacklistRemove, AsynBlacklistRemove);
AL_RECORD(AsynHandle0x1BScPush, AsynHandle0x1BScPush);
#undef AL_RECORD

// ---- Construction, binding, teardown ----

CAVGAudioLogic::CAVGAudioLogic()
    : CXPTimer(1), workTask_(std::make_unique<CWorkTaskHelp>(kWorkTaskDefault)), lastApplied_(ald::ZeroAudioParam()) {
  // The timer base is given the same task that the posted calls use.
  SetTask(workTask_->GetTask());
}

// Each posted call carries a counted pointer to this object, so destruction cannot begin while one
// is still queued. The session reference is dropped here or when Init replaces it; Destroy leaves
// it in place.
CAVGAudioLogic::~CAVGAudioLogic() {
  KillTimer(kXPTimerAll);
  AL_LOG(4, "~CAVGAudioLogic", "CAVGAudioLogic::~CAVGAudioLogic");
  if (engine_) engine_->Release();
  if (session_) session_->Release();
}

CXPTaskBase* CAVGAudioLogic::GetWorkTask() const { return workTask_->GetTask(); }

// Adds references to the new objects before the old ones are released, so a repeated Init with the
// same engine cannot drop its count to zero in between. The releases come after the lock is gone.
// The sink is stored uncounted, so its owner must keep it alive while it is set here.
bool CAVGAudioLogic::Init(IMultiMediaEngine* engine, CRefCount* sessionHolder, IAudioSink* sink) {
  if (engine) engine->AddRef();
  if (sessionHolder) sessionHolder->AddRef();
  IMultiMediaEngine* oldEngine = nullptr;
  CRefCount* oldSession = nullptr;
  {
    std::lock_guard<std::mutex> lock(refLock_);
    oldEngine = std::exchange(engine_, engine);
    oldSession = std::exchange(session_, sessionHolder);
    sink_ = sink;
  }
  if (oldEngine) oldEngine->Release();
  if (oldSession) oldSession->Release();
  return true;
}

// Takes a counted reference while refLock_ is held, so the engine stays alive for the caller even
// when Init or StopAndReleaseEngine swaps it out a moment later. Empty when there is no engine,
// which callers must test.
CScopePtr<IMultiMediaEngine> CAVGAudioLogic::Engine() {
  std::lock_guard<std::mutex> lock(refLock_);
  return CScopePtr<IMultiMediaEngine>(engine_);
}

// Hands out a plain pointer: the lock protects the read, not the sink's lifetime afterwards.
IAudioSink* CAVGAudioLogic::Sink() {
  std::lock_guard<std::mutex> lock(refLock_);
  return sink_;
}

// Takes the pointer out under the lock first, so new callers of Engine() find none and a second
// call returns at once. The streams are stopped and the reference dropped outside the lock.
void CAVGAudioLogic::StopAndReleaseEngine() {
  IMultiMediaEngine* engine = nullptr;
  {
    std::lock_guard<std::mutex> lock(refLock_);
    engine = std::exchange(engine_, nullptr);
  }
  if (!engine) return;
  engine->StopStream(enMEStream_AudioEnc);
  engine->StopStream(enMEStream_AudioDec);
  engine->Release();
}

// Empties the speaking list and the blacklist without telling the sink, so KillCheckTimer, which
// reports the speakers as stopped, has to run before it. Chosen devices, volumes and audParam_
// survive. The two locks are taken one after the other, not nested.
void CAVGAudioLogic::ForgetRoom() {
  {
    std::lock_guard<std::mutex> lock(speakingLock_);
    speaking_.clear();
    blacklist_.clear();
  }
  std::lock_guard<std::mutex> lock(paramLock_);
  speciLimit_.reset();
}

void CAVGAudioLogic::Destroy() {
  // Comes first because it reports the remaining speakers as stopped, and that report needs the
  // sink that is cleared further down.
  KillCheckTimer();
  AL_LOG(5, "Destroy", "CAVGAudioLogic::Destroy()");
  StopAndReleaseEngine();
  {
    std::lock_guard<std::mutex> lock(refLock_);
    sink_ = nullptr;
  }
  ForgetRoom();
}

// Does the same teardown as Destroy but keeps the sink, so the object can go on after an Init with
// a new engine.
void CAVGAudioLogic::ResetState() {
  AL_LOG(4, "ResetState", "ResetState Start.");
  KillCheckTimer();
  StopAndReleaseEngine();
  ForgetRoom();
  AL_LOG(4, "ResetState", "ResetState end.");
}

// ---- Devices ----

void CAVGAudioLogic::EnumDevice(IAVGEnumDeviceCallback* callback) {
  xp_asyn_call<tag_ac_CAVGAudioLogicEnumDevice_AsyncFire>(GetWorkTask(), this, "EnumDevice_AsyncFire",
                                                          CScopePtr<CAVGAudioLogic>(this),
                                                          CScopePtr<IAVGEnumDeviceCallback>(callback));
}

// The unnamed first parameter, here and in the other posted bodies, is the reference that keeps
// this object alive while the call is queued. Without an engine both lists stay as they were, yet
// the callback is still called.
void CAVGAudioLogic::EnumDeviceBody(CScopePtr<CAVGAudioLogic>, CScopePtr<IAVGEnumDeviceCallback> callback) {
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) {
    ReadDeviceList(engine, false);
    ReadDeviceList(engine, true);
  }
  // Posted with a null task instead of the work task, so the answer is a separate call after this
  // one.
  xp_asyn_call<tag_ac_CAVGAudioLogicEnumDevice_SafeCallback>(nullptr, this, "EnumDevice_SafeCallback",
                                                             CScopePtr<CAVGAudioLogic>(this), callback);
}

void CAVGAudioLogic::EnumDeviceCallbackBody(CScopePtr<CAVGAudioLogic>, CScopePtr<IAVGEnumDeviceCallback> callback) {
  if (callback) callback->OnEnumDeviceCallback();
}

// Asks the engine without holding listLock and answers whether any device was found. When the
// count cannot be read, the new list is empty and replaces the old one all the same.
bool CAVGAudioLogic::ReadDeviceList(const CScopePtr<IMultiMediaEngine>& engine, bool speaker) {
  const int32_t direction = speaker ? ald::kEngineSpeaker : ald::kEngineMic;
  std::vector<CScopePtr<avgaudio::tagAVGDeviceInfo>> list;
  int32_t count = 0;
  if (engine->GetDeviceCount(direction, &count)) {
    for (int32_t i = 0; i < count; ++i) {
      auto* info = new avgaudio::tagAVGDeviceInfo();
      if (engine->GetDeviceName(direction, i, &info->strName, &info->strId)) {
        // Keeps the engine's own index, which can differ from the list position: when the second
        // of three devices gives no name, position 1 holds index 2.
        info->uiIndex = static_cast<uint32_t>(i);
        list.emplace_back(info);
      }
      // Drops the creator's reference; a device that went into the list lives on through the
      // list's own, one without a name is freed.
      info->Release();
    }
  }
  Direction& dir = Dir(speaker);
  std::lock_guard<std::mutex> lock(dir.listLock);
  // Readers see either the old list or the complete new one. The old entries are released when the
  // local list goes, after the lock.
  dir.list.swap(list);
  return !dir.list.empty();
}

uint32_t CAVGAudioLogic::DeviceCount(bool speaker) {
  Direction& dir = Dir(speaker);
  std::lock_guard<std::mutex> lock(dir.listLock);
  return static_cast<uint32_t>(dir.list.size());
}

// On success the caller gets a reference of its own and has to release it, so the entry outlives a
// later list refresh. On false the output is left untouched.
bool CAVGAudioLogic::DeviceAt(bool speaker, uint32_t index, avgaudio::tagAVGDeviceInfo** out) {
  Direction& dir = Dir(speaker);
  std::lock_guard<std::mutex> lock(dir.listLock);
  if (!out || index >= dir.list.size()) return false;
  *out = dir.list[index].get();
  (*out)->AddRef();
  return true;
}

uint32_t CAVGAudioLogic::GetMicCount() { return DeviceCount(false); }
bool CAVGAudioLogic::GetMicAt(uint32_t index, avgaudio::tagAVGDeviceInfo** out) { return DeviceAt(false, index, out); }
uint32_t CAVGAudioLogic::GetSpeakerCount() { return DeviceCount(true); }
bool CAVGAudioLogic::GetSpeakerAt(uint32_t index, avgaudio::tagAVGDeviceInfo** out) { return DeviceAt(true, index, out); }

// ---- Switches and pass-throughs ----

void CAVGAudioLogic::EnableMicAGC(bool on) {
  // A request made while the microphone stream is not running is dropped, not kept for the next
  // start.
  if (!IsRecording()) return;
  xp_asyn_call<tag_ac_CAVGAudioLogicAsynEnableMicAGC>(GetWorkTask(), this, "AsynEnableMicAGC",
                                                      CScopePtr<CAVGAudioLogic>(this), on);
}

void CAVGAudioLogic::AsynEnableMicAGC(CScopePtr<CAVGAudioLogic>, bool on) {
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->EnableMicAGC(on ? 1 : 0);
}

int32_t CAVGAudioLogic::EnableLoopback(bool on) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  // A missing engine answers 0, which a caller cannot tell from an engine that itself answers 0;
  // ReapplyAudParam differs and gives -1.
  return engine ? engine->EnableLoopback(on ? 1 : 0) : 0;
}

int32_t CAVGAudioLogic::ReapplyAudParam() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return -1;
  engine->ReapplyAudParam();
  return 1;
}

int32_t CAVGAudioLogic::IsMicAGCEnabled() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->IsAgcEnabled() : 0;
}

int32_t CAVGAudioLogic::EnableNS(bool on) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->EnableNS(on ? 1 : 0) : 0;
}

int32_t CAVGAudioLogic::IsNSEnabled() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->IsNSEnabled() : 0;
}

int32_t CAVGAudioLogic::EnableAEC(bool on) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->EnableAEC(on ? 1 : 0) : 0;
}

int32_t CAVGAudioLogic::IsAECEnabled() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->IsAECEnabled() : 0;
}

int32_t CAVGAudioLogic::SetEngineStringLists(int32_t firstCount, const xp::strutf16* first, int32_t secondCount,
                                             const xp::strutf16* second) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->SetDeviceNameLists(firstCount, first, secondCount, second) : 0;
}

bool CAVGAudioLogic::GetAudioStatFlag(int32_t* out) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine || !out) return false;
  *out = engine->IsAudioAlert();
  return true;
}

void CAVGAudioLogic::ChangeSpeakerMode(int32_t mode) {
  xp_asyn_call<tag_ac_CAVGAudioLogicAsynChangeSpeakerMode>(GetWorkTask(), this, "AsynChangeSpeakerMode",
                                                           CScopePtr<CAVGAudioLogic>(this), mode);
}

void CAVGAudioLogic::AsynChangeSpeakerMode(CScopePtr<CAVGAudioLogic>, int32_t mode) {
  // Looks the engine up when the call runs, so a mode that arrives after the engine was released
  // is dropped.
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->SetAudioRoute(mode);
}

int CAVGAudioLogic::GetAudioStat(tagAudioStat* out, int flag) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->GetAudioStat(out, flag) : 0;
}

int32_t CAVGAudioLogic::GetEngineStat(void* first, void* second) {
  AL_LOG(4, "GetEngineStat", "AVG start");
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) {
    AL_LOG(4, "GetEngineStat", "AVG false");
    return 0;
  }
  AL_LOG(4, "GetEngineStat", "AVG success");
  return engine->GetEngineStat(first, second);
}

// The 4 in the parameter is not enforced by the language: the caller must pass room for four
// values.
bool CAVGAudioLogic::GetAudioEngineInfo(int32_t out[4]) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->GetAudioAbility(out) != 0;
}

bool CAVGAudioLogic::GetAudioQualityWord(uint64_t* out) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->GetAudioQualityHistogram(out) != 0;
}

// Answers true even when there was no engine to take the flag.
bool CAVGAudioLogic::SetEngineFlag(uint8_t flag) {
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->SetOptionFlag(flag);
  return true;
}

void CAVGAudioLogic::SetEngineValuePair(uint32_t first, uint32_t second) {
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->SetAudioStatInfo(first, second);
}

void CAVGAudioLogic::OnHelloEnd(uint32_t first, uint32_t second) { SetEngineValuePair(first, second); }

void CAVGAudioLogic::DetectAudioDataIssue(int32_t kind) {
  if (IAudioSink* sink = Sink()) sink->OnDetectAudioDataIssue(kind);
}

// ---- Data taps ----

int32_t CAVGAudioLogic::RegistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback,
                                                void* context) {
  // The taps work on the caller's thread and answer -1 without an engine, except
  // IsAudioDataSourceOn, which answers 0 for off.
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->RegistAudioDataCallback(src, callback, context) : -1;
}

int32_t CAVGAudioLogic::UnregistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->UnregistAudioDataCallback(src, callback) : -1;
}

int32_t CAVGAudioLogic::UnregistAllAudioDataCallback(int32_t src) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->UnregistAllAudioDataCallback(src) : -1;
}

int32_t CAVGAudioLogic::SetAudioDataSource(int32_t src, int32_t on) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->SetAudioDataSource(src, on) : -1;
}

int32_t CAVGAudioLogic::IsAudioDataSourceOn(int32_t src) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->GetAudioDataSource(src) : 0;
}

int32_t CAVGAudioLogic::SetAudioDataFormat(int32_t src, const CKAVODataInterface::audio_param* format) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->SetAudioDataFormat(src, format) : -1;
}

int32_t CAVGAudioLogic::GetAudioDataFormat(int32_t src, CKAVODataInterface::audio_param* format) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->GetAudioDataFormat(src, format) : -1;
}

int32_t CAVGAudioLogic::SetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback,
                                           double volume) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->SetAudioDataVolume(src, callback, volume) : -1;
}

int32_t CAVGAudioLogic::GetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback,
                                           float* volume) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine ? engine->GetAudioDataVolume(src, callback, volume) : -1;
}

// ---- Device choice and streams ----

void CAVGAudioLogic::Select(bool speaker, bool byId, int32_t index, const xp::strutf16& id) {
  {
    // The choice is stored before the call is posted, and the posted call reads it afresh. Of two
    // quick selections, both calls may therefore apply the second one, which is harmless.
    std::lock_guard<std::mutex> lock(stateLock_);
    Direction& dir = Dir(speaker);
    dir.byId = byId;
    // Only the chosen kind is overwritten; the other keeps its former value, and byId decides
    // which one counts.
    if (byId) {
      dir.id = id;
    } else {
      dir.index = index;
    }
    // Makes the next start of this direction read the device list again.
    dir.stale = true;
  }
  xp_asyn_call<tag_ac_CAVGAudioLogicAsynSelectDevice>(GetWorkTask(), this, "AsynSelectDevice",
                                                      CScopePtr<CAVGAudioLogic>(this),
                                                      speaker ? kAudioDirSpeaker : kAudioDirMic);
}

void CAVGAudioLogic::SelectMic(int32_t index) { Select(false, false, index, xp::strutf16()); }
void CAVGAudioLogic::SelectMicById(const xp::strutf16& id) { Select(false, true, 0, id); }
void CAVGAudioLogic::SelectSpeaker(int32_t index) { Select(true, false, index, xp::strutf16()); }
void CAVGAudioLogic::SelectSpeakerById(const xp::strutf16& id) { Select(true, true, 0, id); }

// Hands the stored choice of each flagged direction to the engine, then posts a start for the
// directions that got a device and a stop for those set to no device. The streams themselves
// change in those later calls.
void CAVGAudioLogic::AsynSelectDevice(CScopePtr<CAVGAudioLogic>, uint32_t flags) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return;
  bool selected[2] = {false, false};
  bool stop[2] = {false, false};
  for (bool speaker : {false, true}) {
    if (!(flags & (speaker ? kAudioDirSpeaker : kAudioDirMic))) continue;
    bool byId = false;
    int32_t index = 0;
    xp::strutf16 id;
    {
      // Copies the choice out so that the engine is not called with stateLock_ held.
      std::lock_guard<std::mutex> lock(stateLock_);
      const Direction& dir = Dir(speaker);
      byId = dir.byId;
      index = dir.index;
      id = dir.id;
    }
    const int32_t direction = speaker ? ald::kEngineSpeaker : ald::kEngineMic;
    if (byId) {
      engine->SelectDevice(direction, id);
    } else if (index == kAudioDeviceNone) {
      // Leaves the wanted flag alone, so choosing a real device later starts the stream again
      // without another StartRecord or StartPlay.
      stop[speaker] = true;
      continue;
    } else {
      engine->SelectDevice(direction, index);
    }
    selected[speaker] = true;
    std::lock_guard<std::mutex> lock(stateLock_);
    // Must be set before the start is posted: StartDirection returns without doing anything for a
    // direction that is not pending.
    Dir(speaker).pending = true;
  }
  if (selected[1]) {
    // Both directions go into one call when both were selected, so they share one set of device
    // arguments.
    StartStream(kAudioDirSpeaker | (selected[0] ? kAudioDirMic : 0));
  } else if (selected[0]) {
    StartStream(kAudioDirMic);
  }
  const uint32_t stops = (stop[0] ? kAudioDirMic : 0) | (stop[1] ? kAudioDirSpeaker : 0);
  if (stops) StopStream(stops);
}

void CAVGAudioLogic::StartStream(uint32_t flags) {
  xp_asyn_call<tag_ac_CAVGAudioLogicAsynStartStream>(GetWorkTask(), this, "AsynStartStream",
                                                     CScopePtr<CAVGAudioLogic>(this), flags);
}

void CAVGAudioLogic::StopStream(uint32_t flags) {
  xp_asyn_call<tag_ac_CAVGAudioLogicAsynStopStream>(GetWorkTask(), this, "AsynStopStream",
                                                    CScopePtr<CAVGAudioLogic>(this), flags);
}

void CAVGAudioLogic::AsynStartStream(CScopePtr<CAVGAudioLogic>, uint32_t flags) {
  AL_LOG(4, "AsynStartStream", "AsynStartStream dwDeviceFlags(%d)", static_cast<int>(flags));
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return;
  tagAudioDeviceArg arg;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // The argument describes both directions even when one is started. The index is passed in
    // either case, the id only when the device was chosen by id.
    arg.nRecDevId = static_cast<uint32_t>(mic_.index);
    if (mic_.byId) arg.strRecDevId = mic_.id;
    arg.nPlayDevId = static_cast<uint32_t>(speaker_.index);
    if (speaker_.byId) arg.strPlayDevId = speaker_.id;
  }
  if (flags & kAudioDirMic) StartDirection(engine, false, arg);
  if (flags & kAudioDirSpeaker) StartDirection(engine, true, arg);
}

void CAVGAudioLogic::StartDirection(const CScopePtr<IMultiMediaEngine>& engine, bool speaker,
                                    const tagAudioDeviceArg& arg) {
  uint32_t volume = kAudioVolumeUnset;
  bool stale = false;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    Direction& dir = Dir(speaker);
    const bool chosen = dir.byId || dir.index != kAudioDeviceNone;
    // Starts only what the user asked for, on a chosen device, and once per request. A selection
    // made before StartPlay stops here because wanted is still false. After two quick StartRecord
    // calls the first posted start clears pending, and the second returns here.
    if (!dir.wanted || !chosen || !dir.pending) return;
    dir.pending = false;
    volume = dir.volume;
    stale = dir.stale;
    dir.stale = false;
  }
  if (!speaker) AL_LOG(4, "AsynStartStream", "Start Record");
  if (speaker) AL_LOG(4, "AsynStartStream", "Start Play");
  // Called with stateLock_ released, on the values copied above; a change made meanwhile posts a
  // call of its own.
  engine->StartStream(speaker ? enMEStream_AudioDec : enMEStream_AudioEnc, &arg);
  const int32_t direction = speaker ? ald::kEngineSpeaker : ald::kEngineMic;
  // Applies a volume set while the stream was not running, which SetVolume could only store.
  if (volume != kAudioVolumeUnset) engine->SetDeviceVolume(direction, ald::EngineVolume(volume));
  int32_t result = 0;
  // The code for the sink is 1 when the list was read again and came back empty, otherwise 0.
  if (stale) result = ReadDeviceList(engine, speaker) ? 0 : 1;
  const char* deviceId = speaker ? kAudioPlayerDeviceId : kAudioMicDeviceId;
  AL_LOG(4, "AsynStartStream", "OnDeviceStart. device id = %s, ret code = %d.", deviceId, static_cast<int>(result));
  if (IAudioSink* sink = Sink()) sink->OnDeviceStart(deviceId, result);
  // What follows concerns the encoder, which only the microphone direction feeds.
  if (speaker) return;
  std::unique_ptr<AudioParam> param;
  {
    std::lock_guard<std::mutex> lock(paramLock_);
    // Copied so that SetAudParam runs without paramLock_. Parameters pushed before recording began
    // reach the engine this way.
    if (audParam_) param = std::make_unique<AudioParam>(*audParam_);
  }
  if (param) engine->SetAudParam(param.get());
}

// Stops the flagged directions without looking at wanted or pending, and tells the sink for each
// one with code 0, whether or not the stream was running. Without an engine the sink hears
// nothing.
void CAVGAudioLogic::AsynStopStream(CScopePtr<CAVGAudioLogic>, uint32_t flags) {
  AL_LOG(4, "AsynStopStream", "AsynStopStream dwDeviceFlags(%d)", static_cast<int>(flags));
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) {
    AL_LOG(4, "AsynStopStream", "AsynStopStream m_pMMEngine is null");
    return;
  }
  IAudioSink* sink = Sink();
  if (flags & kAudioDirMic) {
    AL_LOG(4, "AsynStopStream", "Stop Record");
    engine->StopStream(enMEStream_AudioEnc);
    if (sink) sink->OnDeviceStop(kAudioMicDeviceId, 0);
  }
  if (flags & kAudioDirSpeaker) {
    AL_LOG(4, "AsynStopStream", "Stop Play");
    engine->StopStream(enMEStream_AudioDec);
    if (sink) sink->OnDeviceStop(kAudioPlayerDeviceId, 0);
  }
}

void CAVGAudioLogic::StartRecord() {
  AL_LOG(4, "StartRecord", "StartRecord");
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // Both flags are set before the start is posted, since the work task may run it at once.
    mic_.wanted = true;
    mic_.pending = true;
  }
  StartStream(kAudioDirMic);
}

void CAVGAudioLogic::StopRecord() {
  AL_LOG(4, "StopRecord", "StopRecord");
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // A start still waiting in the queue finds wanted false and does nothing, so StartRecord
    // followed at once by StopRecord does not leave the microphone running.
    mic_.wanted = false;
    mic_.pending = true;
  }
  StopStream(kAudioDirMic);
}

void CAVGAudioLogic::StartPlay() {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    speaker_.wanted = true;
    speaker_.pending = true;
  }
  StartStream(kAudioDirSpeaker);
}

void CAVGAudioLogic::StopPlay() {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    speaker_.wanted = false;
    speaker_.pending = true;
  }
  StopStream(kAudioDirSpeaker);
}

// Asks the engine, not the wanted flag, so it can still be false just after StartRecord, until the
// posted start has run.
bool CAVGAudioLogic::IsRecording() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->IsStreamStarted(enMEStream_AudioEnc) != 0;
}

bool CAVGAudioLogic::IsPlaying() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->IsStreamStarted(enMEStream_AudioDec) != 0;
}

bool CAVGAudioLogic::GetCurrentMicId(xp::strutf16* out) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->GetCurrentDevice(MEDevice_Mic, out) != 0;
}

bool CAVGAudioLogic::GetCurrentSpeakerId(xp::strutf16* out) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->GetCurrentDevice(MEDevice_Speaker, out) != 0;
}

// ---- Volumes ----

bool CAVGAudioLogic::GetVolume(bool speaker, uint32_t* out) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  int32_t value = 0;
  if (!engine || !out || !engine->GetDeviceVolume(speaker ? ald::kEngineSpeaker : ald::kEngineMic, &value))
    return false;
  // Rounds up to undo the rounding down in EngineVolume: a volume of 50 was set as 32767, and
  // (3276700 + 65534) / 65535 gives 50 again, where plain division would give 49. The 64-bit type
  // keeps the product from overflowing.
  const uint64_t v = static_cast<uint32_t>(value);
  *out = static_cast<uint32_t>((v * 100 + 65534) / 65535);
  return true;
}

bool CAVGAudioLogic::GetDynamicVolume(bool speaker, uint32_t* out) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  int32_t value = 0;
  if (!engine || !out || !engine->GetDeviceLevel(speaker ? ald::kEngineSpeaker : ald::kEngineMic, &value))
    return false;
  // A measured level is rounded down, so anything below 656 reads as 0 and 65535 as 100.
  const uint64_t v = static_cast<uint32_t>(value);
  *out = static_cast<uint32_t>(v * 100 / 65535);
  return true;
}

void CAVGAudioLogic::SetVolume(bool speaker, uint32_t volume) {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // Stored in every case; when the stream is not running, the method ends below and
    // StartDirection applies the value at the next start.
    Dir(speaker).volume = volume;
  }
  if (speaker ? !IsPlaying() : !IsRecording()) return;
  // The other direction gets the unset mark, which AsynSetVolumn takes as leave alone.
  xp_asyn_call<tag_ac_CAVGAudioLogicAsynSetVolumn>(GetWorkTask(), this, "AsynSetVolumn",
                                                   CScopePtr<CAVGAudioLogic>(this),
                                                   speaker ? kAudioVolumeUnset : volume,
                                                   speaker ? volume : kAudioVolumeUnset);
}

void CAVGAudioLogic::AsynSetVolumn(CScopePtr<CAVGAudioLogic>, uint32_t micVolume, uint32_t speakerVolume) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return;
  if (micVolume != kAudioVolumeUnset) engine->SetDeviceVolume(ald::kEngineMic, ald::EngineVolume(micVolume));
  if (speakerVolume != kAudioVolumeUnset)
    engine->SetDeviceVolume(ald::kEngineSpeaker, ald::EngineVolume(speakerVolume));
}

bool CAVGAudioLogic::GetMicVolume(uint32_t* out) { return GetVolume(false, out); }
void CAVGAudioLogic::SetMicVolume(uint32_t volume) { SetVolume(false, volume); }
bool CAVGAudioLogic::GetMicDynamicVolume(uint32_t* out) { return GetDynamicVolume(false, out); }
bool CAVGAudioLogic::GetSpeakerVolume(uint32_t* out) { return GetVolume(true, out); }
void CAVGAudioLogic::SetSpeakerVolume(uint32_t volume) { SetVolume(true, volume); }
bool CAVGAudioLogic::GetSpeakerDynamicVolume(uint32_t* out) { return GetDynamicVolume(true, out); }

// ---- Pause and resume ----

void CAVGAudioLogic::UninitAudEngine() {
  // The two stops also clear the wanted flags, so InitAudEngine alone brings no stream back; that
  // takes StartPlay and StartRecord.
  StopPlay();
  StopRecord();
  // Behind the two stops on the work thread, so the streams are marked
  // stopped before the audio engine goes.
  xp_asyn_call<tag_ac_CAVGAudioLogicAsynUninitAudEngine>(GetWorkTask(), this, "AsynUninitAudEngine",
                                                         CScopePtr<CAVGAudioLogic>(this));
}

void CAVGAudioLogic::AsynUninitAudEngine(CScopePtr<CAVGAudioLogic>) {
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->UnInitAudEngine();
}

// Waits for the work task's answer, which lets the caller learn whether the engine came up and
// keeps the call behind an uninit posted earlier.
bool CAVGAudioLogic::InitAudEngine() {
  return xp_asyn_call_wait<tag_ac_CAVGAudioLogicAsynInitAudEngine>(GetWorkTask(), this, "AsynInitAudEngine",
                                                                   CScopePtr<CAVGAudioLogic>(this)) == 1;
}

bool CAVGAudioLogic::AsynInitAudEngine(CScopePtr<CAVGAudioLogic>) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine || !engine->InitAudEngine()) return false;
  std::unique_ptr<AudioParam> param;
  {
    std::lock_guard<std::mutex> lock(paramLock_);
    if (audParam_) param = std::make_unique<AudioParam>(*audParam_);
  }
  // Hands over the parameters kept from the last push; when none has arrived yet, the engine stays
  // with its own.
  if (param) {
    AL_LOG(4, "InitAudEngine", "InitAudEngine set param");
    engine->SetAudParam(param.get());
  }
  return true;
}

// ---- Speaking detection ----

void CAVGAudioLogic::ReportUserSwitch(const std::vector<uint64_t>& started, const std::vector<uint64_t>& stopped,
                                      const std::vector<uint64_t>& blacklisted,
                                      const std::vector<uint64_t>& unblacklisted) {
  // The four lists are, in order, started, stopped, blacklisted and unblacklisted. Callers must
  // have released speakingLock_: a sink that asks for the speaking list from inside the report
  // would otherwise lock the same mutex twice.
  if (IAudioSink* sink = Sink()) sink->OnUserSwitch(started, stopped, blacklisted, unblacklisted);
}

void CAVGAudioLogic::SetSpeakingCheck(uint32_t periodMs, uint32_t limit) {
  // Stored before the timer starts, so the first tick already compares with the new limit. A limit
  // of 0 also makes CheckUserAudio ignore incoming audio.
  speakingLimit_ = limit;
  if (periodMs != 0 && limit != 0) {
    StartCheckTimer(periodMs);
  } else {
    KillCheckTimer();
  }
}

void CAVGAudioLogic::StartCheckTimer(uint32_t periodMs) {
  xp_asyn_call_wait<tag_ac_CAVGAudioLogicAsynStartCheckTimer>(GetWorkTask(), this, "AsynStartCheckTimer",
                                                              CScopePtr<CAVGAudioLogic>(this), periodMs);
}

void CAVGAudioLogic::AsynStartCheckTimer(CScopePtr<CAVGAudioLogic>, uint32_t periodMs) {
  SetTimer(periodMs, ald::kCheckTimerId, false);
}

bool CAVGAudioLogic::IsCheckTimerRunning() { return IsTimerRunning(ald::kCheckTimerId); }

// Waits for the work task, so the timer is gone and the last stop reports have been made when it
// returns. Destroy and ResetState rely on that before they release the engine.
void CAVGAudioLogic::KillCheckTimer() {
  xp_asyn_call_wait<tag_ac_CAVGAudioLogicAsynKillCheckTimer>(GetWorkTask(), this, "AsynKillCheckTimer",
                                                             CScopePtr<CAVGAudioLogic>(this));
}

void CAVGAudioLogic::AsynKillCheckTimer(CScopePtr<CAVGAudioLogic>) {
  KillTimer(kXPTimerAll);
  std::vector<uint64_t> stopped;
  {
    std::lock_guard<std::mutex> lock(speakingLock_);
    // With the timer gone nobody would time out any more, so everyone still listed is reported as
    // stopped and removed.
    for (const auto& member : speaking_) stopped.push_back(member.first);
    speaking_.clear();
  }
  if (!stopped.empty()) ReportUserSwitch({}, stopped, {}, {});
}

void CAVGAudioLogic::OnTimer(uint32_t) {
  const uint64_t limit = speakingLimit_.load();
  std::vector<uint64_t> stopped;
  {
    std::lock_guard<std::mutex> lock(speakingLock_);
    for (auto it = speaking_.begin(); it != speaking_.end();) {
      // Counts ticks since the member was last heard and removes the member on tick limit + 1.
      // With a period of 200 ms and a limit of 3, the counts 1, 2 and 3 pass and the fourth tick
      // reports the stop, 600 to 800 ms after the last audio.
      if (++it->second > limit) {
        AL_LOG(4, "OnTimer", "OnTimer noSpeaking uin = %llu", static_cast<unsigned long long>(it->first));
        stopped.push_back(it->first);
        it = speaking_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // One report carries everyone who fell silent on this tick, made after the lock is released.
  if (!stopped.empty()) ReportUserSwitch({}, stopped, {}, {});
}

void CAVGAudioLogic::CheckUserAudio(uint64_t member) {
  // Speaking detection is off while the limit is 0, so nobody is added.
  if (speakingLimit_.load() == 0) return;
  bool added = false;
  {
    std::lock_guard<std::mutex> lock(speakingLock_);
    // Audio from a blacklisted member neither adds the member nor causes a report.
    if (blacklist_.count(member)) return;
    // Has to be looked up before the next line, whose operator[] inserts a missing member.
    added = speaking_.find(member) == speaking_.end();
    // Sets the silence count back to 0 each time audio is heard; only a member who was not listed
    // is reported as started.
    speaking_[member] = 0;
  }
  if (added) ReportUserSwitch({member}, {}, {}, {});
}

std::vector<uint64_t> CAVGAudioLogic::GetSpeakingList() {
  std::lock_guard<std::mutex> lock(speakingLock_);
  std::vector<uint64_t> members;
  for (const auto& member : speaking_) members.push_back(member.first);
  return members;
}

bool CAVGAudioLogic::IsSpeaking(uint64_t member) {
  std::lock_guard<std::mutex> lock(speakingLock_);
  return speaking_.count(member) != 0;
}

void CAVGAudioLogic::Blacklist_Add(uint64_t member) {
  xp_asyn_call_wait<tag_ac_CAVGAudioLogicAsynBlacklistAdd>(GetWorkTask(), this, "AsynBlacklistAdd",
                                                           CScopePtr<CAVGAudioLogic>(this), member);
}

void CAVGAudioLogic::AsynBlacklistAdd(CScopePtr<CAVGAudioLogic>, uint64_t member) {
  // Without a sink the blacklist itself stays unchanged, not just the report.
  if (!Sink()) return;
  bool wasSpeaking = false;
  {
    std::lock_guard<std::mutex> lock(speakingLock_);
    blacklist_.insert(member);
    // Taking the member off the speaking list in the same locked step keeps the timer from
    // reporting the stop a second time. A member who was speaking appears in one report as both
    // stopped and blacklisted.
    wasSpeaking = speaking_.erase(member) != 0;
  }
  if (wasSpeaking) {
    ReportUserSwitch({}, {member}, {member}, {});
  } else {
    ReportUserSwitch({}, {}, {member}, {});
  }
}

void CAVGAudioLogic::Blacklist_Remove(uint64_t member) {
  xp_asyn_call_wait<tag_ac_CAVGAudioLogicAsynBlacklistRemove>(GetWorkTask(), this, "AsynBlacklistRemove",
                                                              CScopePtr<CAVGAudioLogic>(this), member);
}

// Does not put the member back on the speaking list; the next audio does that through
// CheckUserAudio. The report is made even for a member who was not blacklisted.
void CAVGAudioLogic::AsynBlacklistRemove(CScopePtr<CAVGAudioLogic>, uint64_t member) {
  if (!Sink()) return;
  {
    std::lock_guard<std::mutex> lock(speakingLock_);
    blacklist_.erase(member);
  }
  ReportUserSwitch({}, {}, {}, {member});
}

bool CAVGAudioLogic::IsInBlacklist(uint64_t member) {
  std::lock_guard<std::mutex> lock(speakingLock_);
  return blacklist_.count(member) != 0;
}

std::vector<uint64_t> CAVGAudioLogic::GetBlacklist() {
  std::lock_guard<std::mutex> lock(speakingLock_);
  return std::vector<uint64_t>(blacklist_.begin(), blacklist_.end());
}

void CAVGAudioLogic::SetUserValue(uint64_t key, uint64_t value) {
  std::lock_guard<std::mutex> lock(valueLock_);
  userValues_[key] = value;
}

bool CAVGAudioLogic::GetUserValue(uint64_t key, uint64_t* out, bool fromMap) {
  if (!out) return false;
  // Without the map the key is ignored and the answer is the low 32 bits of the present tick
  // count.
  if (!fromMap) {
    *out = static_cast<uint32_t>(xp_gettickcount());
    return true;
  }
  std::lock_guard<std::mutex> lock(valueLock_);
  auto found = userValues_.find(key);
  if (found == userValues_.end()) return false;
  *out = found->second;
  return true;
}

// ---- Parameters ----

bool CAVGAudioLogic::GetAudParam(AudioParam* out) {
  // False until the first push has created the parameters; the caller gets a copy, so later pushes
  // do not change it.
  std::lock_guard<std::mutex> lock(paramLock_);
  if (!out || !audParam_) return false;
  *out = *audParam_;
  return true;
}

// Keeps the limit for the next FillAudioLimit, which copies it into the ability option. It does
// not touch the running encoder, and ForgetRoom discards it.
void CAVGAudioLogic::SetAudioSpeciLimit(const AudioSpeciLimit& limit) {
  std::lock_guard<std::mutex> lock(paramLock_);
  if (!speciLimit_) speciLimit_ = std::make_unique<AudioSpeciLimit>();
  *speciLimit_ = limit;
}

void CAVGAudioLogic::OnRecv0x1BScPush(const tagAVGAbilityOption* push) {
  AL_LOG(5, "OnRecv0x1BScPush", "CAVGAudioLogic::OnRecv0x1BScPush()");
  if (!push) return;
  // The posted call runs after this method may have returned, so it gets its own copy of the
  // fields instead of the caller's pointer. The shared pointer frees that copy with the last
  // holder.
  auto fields = std::make_shared<PushFields>();
  tagAVGAbilityOption& copy = *fields->option;
  copy.dwFlag = push->dwFlag;
  // The codec buffers are indexed by tag less 2. Only the stereo and mono encoder entries are
  // carried over.
  copy.bufCodec[kTagStereoEnc - 2] = push->bufCodec[kTagStereoEnc - 2];
  copy.bufCodec[kTagMonoEnc - 2] = push->bufCodec[kTagMonoEnc - 2];
  copy.bufTag13 = push->bufTag13;
  copy.dwTag14 = push->dwTag14;
  copy.cByte15 = push->cByte15;
  // Affects the log alone; the push is posted from either thread.
  if (!workTask_->IsWorkThread())
    AL_LOG(5, "OnRecv0x1BScPush", "UI Thread : CAVGAudioLogic::AsynHandle0x1BScPush()");
  xp_asyn_call<tag_ac_CAVGAudioLogicAsynHandle0x1BScPush>(GetWorkTask(), this, "AsynHandle0x1BScPush",
                                                          CScopePtr<CAVGAudioLogic>(this), fields);
}

void CAVGAudioLogic::AsynHandle0x1BScPush(CScopePtr<CAVGAudioLogic>, std::shared_ptr<PushFields> push) {
  AL_LOG(5, "AsynHandle0x1BScPush", "Work Thread : CAVGAudioLogic::AsynHandle0x1BScPush()");
  AudioParam param;
  {
    std::lock_guard<std::mutex> lock(paramLock_);
    // The first push starts from default parameters, later ones from the result of the push
    // before.
    if (!audParam_) audParam_ = std::make_unique<AudioParam>();
    param = *audParam_;
  }
  bool stereoError = false;
  bool monoError = false;
  // Works on the local copy with no lock held. An error in the stereo or mono part is logged, and
  // the resulting parameters are stored all the same.
  ApplyAudioQosPush(*push->option, &param, &stereoError, &monoError);
  if (stereoError) AL_LOG(4, "AsynHandle0x1BScPush", "CAVGAudioLogic::OnRecv0x1BScPush() - StereoEnc Error!");
  if (monoError) AL_LOG(4, "AsynHandle0x1BScPush", "CAVGAudioLogic::OnRecv0x1BScPush() - MonoEnc Error!");
  {
    std::lock_guard<std::mutex> lock(paramLock_);
    *audParam_ = param;
  }
  CScopePtr<IMultiMediaEngine> engine = Engine();
  // With no recording under way the engine is left alone, and StartDirection hands over the stored
  // parameters when the microphone starts.
  if (engine && engine->IsStreamStarted(enMEStream_AudioEnc)) engine->SetAudParam(&param);
  std::lock_guard<std::mutex> lock(paramLock_);
  lastApplied_ = param;
}

// Handles the push at once on the caller's thread, and without an engine nothing is stored. Unlike
// AsynHandle0x1BScPush it gives the parameters to the engine whether or not recording runs.
int32_t CAVGAudioLogic::OnRecvQosPush(const tagAudioQosParam& record) {
  AL_LOG(4, "OnRecvQosPush", "SelfSampleRate:%d, SelfBitRate:%d\n", static_cast<int>(record.uiSampleRate),
         static_cast<int>(record.uiBitRate));
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return 0;
  AL_LOG(4, "OnRecvQosPush", "audio qos uiSampleRate = %u", record.uiSampleRate);
  // Builds a fresh set instead of changing the present one, so nothing from an earlier push
  // carries over.
  AudioParam param = ald::ZeroAudioParam();
  param.uiSampleRate = record.uiSampleRate;
  param.uiCodecType = record.uiCodecType;
  param.uiChannels = record.uiChannels;
  param.uiBitRate = record.uiBitRate;
  param.uiPacketMs = record.uiPacketMs;
  param.uiFecArg1 = record.uiFecWord1;
  // The record's second and third FEC words stand the other way round.
  param.uiFecArg2 = record.uiFecWord3;
  param.uiFecArg3 = record.uiFecWord2;
  param.uiArg4 = record.uiArg4;
  param.uiArg5 = record.uiArg5;
  param.bAEC = record.bAEC;
  param.bAGC = record.bAGC;
  param.bNS = record.bNS;
  param.bDTX = record.bDTX;
  param.bVAD = record.bVAD;
  param.bFB = record.bFB;
  {
    std::lock_guard<std::mutex> lock(paramLock_);
    if (!audParam_) audParam_ = std::make_unique<AudioParam>();
    *audParam_ = param;
  }
  return engine->SetAudParam(&param);
}

// ---- Abilities ----

bool CAVGAudioLogic::FillAudioLimit(const tagMediaDeviceAbility* ability, tagAVGAbilityOption* option) {
  // The engine is only tested for presence; the abilities come from the caller's record.
  if (!ability || !option || !Engine()) return false;
  tagAudioCapList list;
  const std::vector<uint8_t>& blob = ability->audioCaps;
  // Decoding comes before the first write to the option, so a failure leaves it as it was.
  if (!AudioCapabilityDec(blob.data(), static_cast<int32_t>(blob.size()), &list)) {
    AL_LOG(4, "FillAudioLimit", " AudioCapabilityDec audio enc err");
    return false;
  }
  option->audio.dwCheckInfo = list.uiWord0;
  option->audio.dwVersion = list.uiValid;
  option->audio.dwChannel = list.uiWord2;
  if (!blob.empty()) {
    uint8_t prefix[4];
    // Writes the low byte first whatever the machine's byte order, giving 00 B0 00 B0.
    for (int i = 0; i < 4; ++i) prefix[i] = static_cast<uint8_t>(ald::kCapabilityPrefix >> (8 * i));
    ald::AppendBytes(&option->audio.bufEncode, prefix, sizeof prefix);
    ald::AppendBytes(&option->audio.bufDecode, blob.data(), static_cast<uint32_t>(blob.size()));
    ald::AppendBytes(&option->audio.bufDecode, blob.data(), static_cast<uint32_t>(blob.size()));
  }
  AL_LOG(5, "FillAudioLimit", "CAVGAudioLogic::FillAudioLimit");
  SetAbilityMask(option, kTagStereoEnc, ald::kStereoMask, 2);
  SetAbilityMask(option, kTagStereoEnc2, ald::kStereoMask, 2);
  SetAbilityMask(option, kTagMonoEnc, ald::kMonoMask, 2);
  SetAbilityMask(option, kTagMonoEnc2, ald::kMonoMask, 2);
  option->cByte10 = ald::kAbilityByte;
  // Added with OR so that the bits already set in the flag word stay.
  option->dwFlag |= kAudioAbilityByteFlag;
  std::lock_guard<std::mutex> lock(paramLock_);
  if (speciLimit_) {
    // A block that is already there is reused and all ten of its fields are overwritten; with no
    // limit set, the option's block is left as it is.
    if (!option->pAudParam) option->pAudParam = std::make_unique<tagAVGSpeciAudParam>();
    tagAVGSpeciAudParam& p = *option->pAudParam;
    const AudioSpeciLimit& l = *speciLimit_;
    p.dwCodec = l.Codec;
    p.dwFs = l.Fs;
    p.dwCh = l.Ch;
    p.dwDuration = l.Duration;
    p.dwBitrate = l.Bitrate;
    p.dwAecFlag = l.Aec;
    p.dwAgcFlag = l.Agc;
    p.dwAnsFlag = l.Ans;
    p.dwVadFlag = l.Vad;
    p.dwFecFlag = l.Fec;
    AL_LOG(4, "FillSpeciLimit",
           "FillAudioSpeciLimit Codec:%d Fs:%d Ch:%d Duration:%d Bitrate:%d Aec:%d Agc:%d Ans:%d Vad:%d Fec:%d",
           static_cast<int>(l.Codec), static_cast<int>(l.Fs), static_cast<int>(l.Ch), static_cast<int>(l.Duration),
           static_cast<int>(l.Bitrate), static_cast<int>(l.Aec), static_cast<int>(l.Agc), static_cast<int>(l.Ans),
           static_cast<int>(l.Vad), static_cast<int>(l.Fec));
  }
  return true;
}
