/*
 * Puts every feature interface of the audio engine on one object, CEngine, and carries out nearly
 * every call by handing it to the topology, topo_. QueryInterface or Realise builds that topology,
 * and until it exists most operations answer KAVO_NULL_POINTER. StartEngine and the events
 * reaching OnEngineEvent together decide when the engine is ready; until then incoming packets are
 * dropped. The usual order is factory, kavo_config if wanted, another interface, InitEngine,
 * StartEngine, StopEngine, UninitEngine, release. The mode and the data observer are reached
 * through global functions, outside the topology.
 */
#include "avkit/comp/libKAVO/engine.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/CMethodTimer.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/AudioSession.h"
#include "platform/Clock.h"

namespace kavo_engine_detail {

// The numbers by which events reach OnEngineEvent. They are not the SPENG_NOTIFY values the
// receiver sees: 1003, 1004 and 1005 are folded into the single ready notification, the others map
// one to one.
constexpr int32_t kEventVoice = 1000;
constexpr int32_t kEventStarted = 1003;
constexpr int32_t kEventCaptureReady = 1004;
constexpr int32_t kEventRenderReady = 1005;
constexpr int32_t kEventRecordRefused = 1006;
constexpr int32_t kEvent1007 = 1007;
constexpr int32_t kEventEveryStart = 1008;
constexpr int32_t kEventStreamChange = 3000;
constexpr int32_t kEventChannelActivity = 3001;
// The size of a property record's five header fields.
constexpr int32_t kPropertyHeaderBytes = 532;
// The system version from which the recording permission is asked for.
constexpr int32_t kPermissionVersionCode = 4 * 10000000 + 7 * 10000;
const char* const kVersion = "2.33.5.11532";
const char* const kNoConfigurationWarning = "[WARNING] CEngine::MakeSureConfigurationDeterminedAndTopoCreated !!!\n";

// One row of the table that ResultText searches from the top; with two rows of the same code, the
// first would win.
struct ResultName {
  int32_t code;
  const char* text;
};

constexpr ResultName kResultNames[] = {
    {static_cast<int32_t>(0x80020000u), "Error QT xxx"},
    {0x00020000, "Warning QT ooo"},
    {static_cast<int32_t>(0x80010000u), "Error Creating Audio Capture"},
    {static_cast<int32_t>(0x80010001u), "Error Initializing Audio Capture"},
    {static_cast<int32_t>(0x80010002u), "Error Starting Audio Capture"},
    {static_cast<int32_t>(0x80010003u), "Error Creating Audio Renderer"},
    {static_cast<int32_t>(0x80010004u), "Error Initializing Audio Renderer"},
    {static_cast<int32_t>(0x80010005u), "Error Starting Audio Renderer"},
    {KAVO_OUT_OF_MEMORY, "Out of Memory"},
    {KAVO_NULL_POINTER, "Null Pointer"},
    {KAVO_INVALID_ARG, "Invalid Argument"},
    {KAVO_ERR_BUILD_TOPO, "Error Building Topo"},
    {KAVO_ERR_START_ENGINE, "Error Starting Engine"},
    {KAVO_ERR_STOP_ENGINE, "Error Stopping Engine"},
    {KAVO_ITEM_NOT_FOUND, "Item Not Found"},
    {0, "OK"},
    {1, "False"},
    {2, "More Item(s)"},
    {3, "No More Item"},
    {4, "Need Input Data"},
    {-1, "Generic Error"},
    {-2, "Generic Error -2"},
    {-3, "Generic Error -3"},
    {-4, "Generic Error -4"},
    {-5, "Generic Error -5"},
    {-6, "Generic Error -6"},
    {-7, "Generic Error -7"},
    {-8, "Generic Error -8"},
    {-9, "Generic Error -9"},
};

// Indexed directly by the mode number, so the order must follow eKavoVoiceChat = 0 to
// eKavoMediaPlayAndRecordHighQuality = 3. A new mode needs a row here and a wider range check in
// ModeName and in the factory.
const char* const kModeNames[4] = {"eKavoVoiceChat", "eKavoMediaPlayAndRecord", "eKavoMediaPlayback ",
                                   "eKavoMediaPlayAndRecordHighQuality "};

const char* YesNo(bool on) { return on ? "Y" : "N"; }

}  // namespace kavo_engine_detail

namespace ked = kavo_engine_detail;

// What a late completion (the recording permission's answer) needs to
// find the engine safely: the engine clears it when it goes.
struct CEngine::Alive {
  // Held while a late completion uses the engine and while the destructor clears the pointer. The
  // destructor therefore waits for a running completion, and a completion that comes later finds
  // null.
  std::mutex mutex;
  CEngine* engine = nullptr;
};

// A linear search is enough, since the shown callers need the text only when a result is being
// logged. The text is a literal, so nobody frees it.
const char* CEngine::ResultText(int32_t result) {
  for (const ked::ResultName& n : ked::kResultNames) {
    if (n.code == result) return n.text;
  }
  return "Unknown Error";
}

// The range check keeps the index inside the table; mode 4 or -1 gives "Unknown".
const char* CEngine::ModeName(int32_t mode) {
  return mode >= 0 && mode <= 3 ? ked::kModeNames[mode] : "Unknown";
}

// Passes the result through unchanged and logs it when it is not KAVO_OK, so it can wrap a return
// value. Positive codes such as 1 ("False") are logged as errors too. The call text serves only
// the log line.
int32_t CEngine::Checked(int32_t result, const char* call) {
  if (result != KAVO_OK) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[ERROR] Engine -- m_pTopo->%s return error [%s]\n", call,
                 ResultText(result));
  }
  return result;
}

// Keeps only the low 32 bits of the time, which is enough for differences: unsigned subtraction
// stays right across the wrap. A start at 0xFFFFFFF0 and a reading at 0x00000010 give 0x20, that
// is 32 ms.
uint32_t CEngine::NowMs() const { return static_cast<uint32_t>(plat::Clock::current().unixMillis()); }

// Building an engine also sets the mode for the whole process. The methods below ask
// KavoEngineMode() rather than mode_, so a second engine made with another mode changes how the
// first one behaves.
CEngine::CEngine(int32_t mode) : mode_(mode), alive_(std::make_shared<Alive>()) {
  alive_->engine = this;
  CKAVODataObserver* observer = CKAVODataObserver::AddEngineInstance();
  // Whenever the observer's mix-to-send state changes, OnMixToSendChanged adjusts this engine's
  // microphone and voice detection. The destructor has to undo this connection.
  if (observer != nullptr) observer->SignalMixToSendChanged.connect(this, &CEngine::OnMixToSendChanged);
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][KAVO]!!!!!Current KavoMode = %s", ModeName(mode));
  SetKavoEngineMode(mode);
}

CEngine::~CEngine() {
  {
    // Comes first, before anything is torn down: once the pointer is cleared under the mutex, a
    // late permission answer can no longer reach an engine that is half gone.
    std::lock_guard<std::mutex> lock(alive_->mutex);
    alive_->engine = nullptr;
  }
  delete topo_;
  topo_ = nullptr;
  // The two control objects are members and still exist here, so they are told to drop their
  // pointer to the deleted topology.
  speakerControl_.SetTopo(nullptr);
  micControl_.SetTopo(nullptr);
  // The observer's signal forgets this engine before the observer may go.
  disconnect_all();
  CKAVODataObserver::RemoveEngineInstance();
}

// ---- Factory ----

CKAVOInstance* KavoCreateInstance() { return KavoCreateInstanceWithMode(nullptr, 0); }

CKAVOInstance* KavoCreateInstanceWithMode(void*, int32_t mode) {
  if (mode < 0 || mode > 3) return nullptr;
  // The engine has many base classes, so the cast picks the CKAVOInstance part, whose address may
  // differ from that of the object itself. KavoReleaseInstance makes the reverse step.
  return static_cast<CKAVOInstance*>(new CEngine(mode));
}

int32_t KavoReleaseInstance(CKAVOInstance* instance) {
  // The interface's destructor is protected and not virtual, so the pointer is cast back to the
  // full engine before the delete. This is valid only for a pointer that came from the factory
  // entries.
  if (instance != nullptr) delete static_cast<CEngine*>(instance);
  return KAVO_OK;
}

// ---- Interfaces and configuration ----

int32_t CEngine::QueryInterface(const char* name, void** out) {
  // The out pointer is checked first because it is set to null before the name is looked at; after
  // any later failure the caller finds null there.
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  if (name == nullptr) return KAVO_NULL_POINTER;
  const std::string wanted(name);
  // Answered before the topology is built, so a caller can still choose features. Asking for any
  // other name first, even an unknown one, builds the topology from the default configuration, and
  // choices made afterwards come too late for it.
  if (wanted == "kavo_config") {
    *out = static_cast<CKAVOConfiguration*>(this);
    return KAVO_OK;
  }
  // Reached when nobody called Realise: the configuration is reset and realised here, once. Later
  // queries find topo_ set and skip this.
  if (topo_ == nullptr) {
    KAVOLogPrint(2, __FILE__, __LINE__, "%s", ked::kNoConfigurationWarning);
    ResetConfiguration();
    Reserved1();
    Realise();
  }
  // Each cast must name the exact interface, because the bases sit at different addresses and
  // void* loses the type. The caller has to cast the result back to that same interface, not to
  // another one or to the engine.
  if (wanted == "kavo_qt") {
    *out = static_cast<CSpeechEngine*>(this);
  } else if (wanted == "kavo_ecm") {
    *out = static_cast<CKAVOECMobile*>(this);
  } else if (wanted == "kavo_aecmaec") {
    *out = static_cast<CKAVOAECMAEC*>(this);
  } else if (wanted == "kavo_SpeechBreakDetect") {
    *out = static_cast<CKAVOSpeechBreakDetect*>(this);
  } else if (wanted == "kavo_ModuleReport") {
    *out = static_cast<CKAVOModuleReport*>(this);
  } else if (wanted == "kavo_agcw") {
    *out = static_cast<CKAVOAgcW*>(this);
  } else if (wanted == "kavo_rsfec") {
    *out = static_cast<CKAVORsFEC*>(this);
  } else if (wanted == "kavo_ios_audio_route") {
    *out = static_cast<CKAVOiOSAudioRoute*>(this);
  } else if (wanted == "kavo_codec_config") {
    *out = static_cast<CKAVOCodecConfig*>(this);
  } else if (wanted == "kavo_JitterInfo") {
    *out = static_cast<CKAVOJitterCtrl*>(this);
  } else if (wanted == "kavo_fecconfig") {
    *out = static_cast<CKAVOFecConfig*>(this);
  } else if (wanted == "kavo_DSPctrl") {
    *out = static_cast<CKAVODSPCtrl*>(this);
  } else if (wanted == "kavo_do") {
    // The observer is not part of this engine and may be absent. The answer is then KAVO_OK with a
    // null pointer, so for this name the caller must check the pointer as well as the result.
    CSysAutoLock global(KavoGlobalEngineLock());
    CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
    *out = observer != nullptr ? static_cast<CKAVODataInterface*>(observer) : nullptr;
  } else if (wanted == "kavo_enable_speaker_by_id") {
    *out = static_cast<CKAVOEnableSpeakerByUid*>(this);
  } else if (wanted == "kavo_loopback") {
    *out = static_cast<CKAVOLoopback*>(this);
  } else if (wanted == "kavo_engine_stat_interface_id") {
    *out = static_cast<CKAVOEngieStatInterface*>(&KavoEngineStat());
  } else {
    // The out pointer was set to null above and stays so for an unknown name.
    return KAVO_ITEM_NOT_FOUND;
  }
  return KAVO_OK;
}

// Builds the topology from the realised features and wires it to the observer, the two controls
// and this engine. That happens once per engine; a second call gets KAVO_GENERIC_ERROR and the
// existing topology stays in place.
int32_t CEngine::Realise() {
  CKAVOConfigImpl::Realise();
  if (topo_ != nullptr) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[ERROR]  CEngine::Realise -- Configuration Already Realised !!! \n");
    return KAVO_GENERIC_ERROR;
  }
  auto* topo = new CQTTopo(RealisedFeatures(), kStreams);
  CKAVODataObserver* observer = nullptr;
  {
    CSysAutoLock global(KavoGlobalEngineLock());
    observer = CKAVODataObserver::GetInstance();
  }
  topo->SetDataObserver(observer);
  topo_ = topo;
  speakerControl_.SetTopo(topo);
  micControl_.SetTopo(topo);
  // Done last, after topo_ is set: OnEngineEvent turns away the started, capture and render events
  // while topo_ is null.
  topo->SetEngineSink(this);
  return KAVO_OK;
}

// ---- Life cycle ----

int32_t CEngine::InitEngine() {
  // The engine lock puts Init, Uninit, Start, Stop, SetAudioRoute and IsGraphStarted in a row, so
  // none of them overlaps another. Most other forwarders do not take it.
  CSysAutoLock hold(engineLock_);
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  const LocalMachineInfo& machine = KavoDeviceMachineInfo();
  KAVOLogPrint(1, __FILE__, __LINE__, "Firmware: [%s][0x%08X]\n",
               machine.firmware.empty() ? "NULL" : machine.firmware.c_str(),
               static_cast<unsigned>(machine.cpuTypeCode));
  KAVOLogPrint(1, __FILE__, __LINE__, "KAVO Version: [%s]\n", ked::kVersion);
  KAVOLogPrint(1, __FILE__, __LINE__, "KAVO: InitEngine() [%p]\n", static_cast<void*>(this));
  CMethodTimer timer(__FILE__, __LINE__, "virtual int CEngine::InitEngine()", nullptr);
  return Checked(topo_->Init(), "Init()");
}

int32_t CEngine::UninitEngine() {
  CSysAutoLock hold(engineLock_);
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  KAVOLogPrint(1, __FILE__, __LINE__, "KAVO: UninitEngine() [%p]\n", static_cast<void*>(this));
  CMethodTimer timer(__FILE__, __LINE__, "virtual int CEngine::UninitEngine()", nullptr);
  return Checked(topo_->Uninit(), "Uninit()");
}

// Returns true to just one caller: the one that finds started, capture and render all set while
// the engine is not yet marked ready. StartEngine and OnEngineEvent can get here from different
// threads, and the lock around test and set stops both from reporting readiness.
bool CEngine::BecameReady() {
  CSysAutoLock ready(readyLock_);
  if (engineReady_.load() != 0 || started_.load() == 0 || capReady_.load() == 0 || rndReady_.load() == 0) {
    return false;
  }
  engineReady_.store(1, std::memory_order_relaxed);
  return true;
}

int32_t CEngine::StartEngine() {
  CSysAutoLock hold(engineLock_);
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  CMethodTimer timer(__FILE__, __LINE__, "virtual int CEngine::StartEngine()", nullptr);
  // Taken before the topology starts, because readiness may be reported from an event during
  // Start() and its value is the time elapsed since this moment.
  startTime_.store(NowMs());
  const int32_t result = Checked(topo_->Start(), "Start()");
  started_.store(1);
  KAVOLogPrint(1, __FILE__, __LINE__, "CALL isEngineReady:%s isJitterReady:%s isCapReady:%s isRndReady:%s\n",
               ked::YesNo(engineReady_.load() != 0), "Y", ked::YesNo(capReady_.load() != 0),
               ked::YesNo(rndReady_.load() != 0));
  // The order of the two tests matters. BecameReady must run even without a receiver, since it
  // sets the flag that lets packets through in Accepting. This branch reports when capture and
  // render were ready before started_ was set; otherwise the last event reports.
  if (BecameReady() && notify_ != nullptr) {
    notify_->SpeechNotify(SPENG_NOTIFY_ENGINE_READY, static_cast<int32_t>(NowMs() - startTime_.load()), 0);
  }
  // Sent through the common mapping on each call that gets this far, after the ready notification
  // if this same call produced one.
  OnEngineEvent(ked::kEventEveryStart, 0, 0);
  // Pure playback does not record, so no permission is asked for in that mode.
  if (KavoEngineMode() != eKavoMediaPlayback && KavoDeviceMachineInfo().osVersionCode >= ked::kPermissionVersionCode) {
    // A refusal is reported whenever it comes, also after this call returned.
    std::shared_ptr<Alive> alive = alive_;
    // The completion holds a share of the Alive record and not the engine pointer itself, because
    // the answer may come after the engine is gone. The receiver must not release the engine from
    // inside this notification: the destructor takes the same mutex, which cannot be locked twice
    // by one thread.
    plat::AudioSession::sharedInstance().requestRecordPermission([alive](bool granted) {
      if (granted) return;
      std::lock_guard<std::mutex> lock(alive->mutex);
      if (alive->engine != nullptr) alive->engine->OnEngineEvent(ked::kEventRecordRefused, 0, 0);
    });
  }
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][KAVO]!!!!!Current KavoMode = %s\n", ModeName(KavoEngineMode()));
  KavoEngineStat().Enable();
  return result;
}

int32_t CEngine::StopEngine() {
  CSysAutoLock hold(engineLock_);
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  // Statistics go off before the topology stops, the reverse of StartEngine, which turns them on
  // at the very end.
  KavoEngineStat().Disable();
  CMethodTimer timer(__FILE__, __LINE__, "virtual int CEngine::StopEngine()", nullptr);
  return Checked(topo_->Stop(), "Stop()");
}

// Translates an internal event number into a notification type and calls the receiver on the
// calling thread. Value and extra pass through unchanged except for readiness, where value becomes
// the milliseconds since StartEngine.
int32_t CEngine::OnEngineEvent(int32_t event, int32_t value, int32_t extra) {
  int32_t type = 0;
  switch (event) {
    case ked::kEventVoice:
      type = SPENG_NOTIFY_VOICE_ACTIVITY;
      break;
    case ked::kEventStarted:
    case ked::kEventCaptureReady:
    case ked::kEventRenderReady: {
      KAVOLogPrint(1, __FILE__, __LINE__,
                   "CALL nEvent:%d m_pTopo:%p isEngineReady:%s isJitterReady:%s isCapReady:%s isRndReady:%s "
                   "started:%s\n",
                   event, static_cast<void*>(topo_), ked::YesNo(engineReady_.load() != 0), "Y",
                   ked::YesNo(capReady_.load() != 0), ked::YesNo(rndReady_.load() != 0),
                   ked::YesNo(topo_ != nullptr && topo_->IsGraphStarted() != 0));
      if (topo_ == nullptr) return KAVO_NULL_POINTER;
      if (event == ked::kEventStarted) started_.store(1);
      if (event == ked::kEventCaptureReady) capReady_.store(1);
      if (event == ked::kEventRenderReady) rndReady_.store(1);
      // The graph test comes first, so while the graph is not started BecameReady is not called
      // and its one-time answer is not used up; StartEngine asks again after Start(). The
      // KAVO_NULL_POINTER here also covers "not ready yet" and "already reported".
      if (topo_->IsGraphStarted() == 0 || !BecameReady()) return KAVO_NULL_POINTER;
      type = SPENG_NOTIFY_ENGINE_READY;
      value = static_cast<int32_t>(NowMs() - startTime_.load());
      break;
    }
    case ked::kEventRecordRefused:
      type = SPENG_NOTIFY_RECORD_REFUSED;
      break;
    case ked::kEvent1007:
      type = SPENG_NOTIFY_EVENT_1007;
      break;
    case ked::kEventEveryStart:
      type = SPENG_NOTIFY_ENGINE_STARTED;
      break;
    case ked::kEventStreamChange:
      type = SPENG_NOTIFY_STREAM_CHANGE;
      break;
    case ked::kEventChannelActivity:
      type = SPENG_NOTIFY_CHANNEL_ACTIVITY;
      break;
    default:
      // An unknown event is ignored and counts as success, so nothing reaches the receiver.
      return KAVO_OK;
  }
  // Checked after the switch, so readiness is recorded even when nobody listens.
  if (notify_ == nullptr) return KAVO_NULL_POINTER;
  return notify_->SpeechNotify(type, value, extra);
}

// ---- Forwarders ----

int32_t CEngine::SetSpeechNotify(CSpeechNotify* notify) {
  // Only the pointer is kept. The receiver must outlive its use here or be replaced first; null
  // turns notifications off. No topology is needed, so it can be set early.
  notify_ = notify;
  return KAVO_OK;
}

int32_t CEngine::SetNetworkSink(CNetworkSink* sink) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return Checked(topo_->SetNetworkSink(sink), "SetNetworkSink(pSink)");
}

int32_t CEngine::SetUserID(uint32_t uUIDLo, uint32_t uUIDHi) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return Checked(topo_->SetUserID(uUIDLo, uUIDHi), "SetUserID(uUIDLo,uUIDHi)");
}

// This and the following plain forwarders return the topology's answer without Checked, so a
// failure shows only in the return value and not in the log.
int32_t CEngine::SetPacketSpan(int32_t ms) { return topo_ != nullptr ? topo_->SetPacketSpan(ms) : KAVO_NULL_POINTER; }

int32_t CEngine::SetAudioFormat(int32_t sampleRate, int32_t channels) {
  return topo_ != nullptr ? topo_->SetAudioFormat(sampleRate, channels) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetCodecType(int32_t streamType, int32_t reserved) {
  return topo_ != nullptr ? topo_->SetCodecType(streamType, reserved) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetBitRate(int32_t bitsPerSecond, int32_t reserved) {
  return topo_ != nullptr ? topo_->SetBitRate(bitsPerSecond, reserved) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetFramesPerPacket(int32_t frames, int32_t flag) {
  return topo_ != nullptr ? topo_->SetFramesPerPacket(frames, flag) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetFECType(int32_t type, int32_t reserved) {
  return topo_ != nullptr ? topo_->SetFECType(type, reserved) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetSpareParamB(int32_t value) {
  return topo_ != nullptr ? topo_->SetSpareParamB(value) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetNetSinkParams(int32_t ignored, int32_t a, int32_t b, int32_t c) {
  return topo_ != nullptr ? topo_->SetNetSinkParams(ignored, a, b, c) : KAVO_NULL_POINTER;
}

// In the high-quality mode the caller's figures are replaced: a call with (10, 2) reaches the
// topology as (4, 4), with the FEC configuration set to 1 first. The other modes pass the values
// on as given.
int32_t CEngine::SetFECParam(int32_t a, int32_t b, int32_t reserved) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  if (KavoEngineMode() == eKavoMediaPlayAndRecordHighQuality) {
    topo_->SetFECConfig(1);
    a = 4;
    b = 4;
  }
  return topo_->SetFECParam(a, b, reserved);
}

// Hands out a member of the engine, so the caller must not free it and must not use it after the
// engine is released. It works without a topology.
int32_t CEngine::GetSpeakerControl(CSpeakerControl** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = &speakerControl_;
  return KAVO_OK;
}

int32_t CEngine::GetMicControl(CMicControl** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = &micControl_;
  return KAVO_OK;
}

int32_t CEngine::EnableMic(bool enable) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return Checked(topo_->EnableMic(enable), "EnableMic(bEnable)");
}

bool CEngine::IsMicEnabled() { return topo_ != nullptr && topo_->IsMicEnabled(); }

int32_t CEngine::EnableSpeaker(bool enable) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return Checked(topo_->EnableSpeaker(enable), "EnableSpeaker(bEnable)");
}

bool CEngine::IsSpeakerEnabled() { return topo_ != nullptr && topo_->IsSpeakerEnabled(); }

bool CEngine::IsCaptureRunning() { return topo_ != nullptr && topo_->IsCaptureRunning(); }

bool CEngine::IsRenderRunning() { return topo_ != nullptr && topo_->IsRenderRunning(); }

// The tests run from the outermost condition inwards: 3 when there is no started graph, 2 when
// capture is not running, 1 when it runs with the microphone off, 0 when it runs with the
// microphone on. GetSpeakerState uses the same scale.
int32_t CEngine::GetMicState() {
  if (topo_ == nullptr || topo_->IsGraphStarted() == 0) return 3;
  if (!topo_->IsCaptureRunning()) return 2;
  return topo_->IsMicEnabled() ? 0 : 1;
}

int32_t CEngine::GetSpeakerState() {
  if (topo_ == nullptr || topo_->IsGraphStarted() == 0) return 3;
  if (!topo_->IsRenderRunning()) return 2;
  return topo_->IsSpeakerEnabled() ? 0 : 1;
}

// The reserved operations do no work; they answer a fixed code that depends on whether the
// topology exists and, for H and I, on the pointer not being null.
int32_t CEngine::ReservedA(int32_t) { return topo_ != nullptr ? KAVO_GENERIC_ERROR : KAVO_NULL_POINTER; }
int32_t CEngine::ReservedB(int32_t) { return topo_ != nullptr ? KAVO_GENERIC_ERROR : KAVO_NULL_POINTER; }
int32_t CEngine::ReservedC(int32_t) { return topo_ != nullptr ? KAVO_GENERIC_ERROR : KAVO_NULL_POINTER; }
int32_t CEngine::ReservedD() { return topo_ != nullptr ? KAVO_OK : KAVO_FALSE; }
int32_t CEngine::ReservedE(int32_t) { return topo_ != nullptr ? KAVO_GENERIC_ERROR : KAVO_NULL_POINTER; }
int32_t CEngine::ReservedF(int32_t, int32_t) { return topo_ != nullptr ? KAVO_GENERIC_ERROR : KAVO_NULL_POINTER; }
int32_t CEngine::ReservedG(int32_t) { return topo_ != nullptr ? KAVO_OK : KAVO_NULL_POINTER; }
int32_t CEngine::ReservedH(void* p) { return topo_ != nullptr && p != nullptr ? KAVO_OK : KAVO_NULL_POINTER; }
int32_t CEngine::ReservedI(void* p) { return topo_ != nullptr && p != nullptr ? KAVO_OK : KAVO_NULL_POINTER; }

bool CEngine::Accepting() const {
  // Two flags on the packet path, no lock and no log text.
  return topo_ != nullptr && topo_->IsGraphStarted() != 0 && engineReady_.load(std::memory_order_relaxed) != 0;
}

// A packet that comes before the engine is ready is dropped and still answered with KAVO_OK, so
// the sender cannot tell from the result whether it was used. The other three receive operations
// follow the same rule.
int32_t CEngine::ReceiveNetPacket(const uint8_t* buf, int32_t nLen, uint32_t nUIDLo, uint32_t nUIDHi) {
  if (!Accepting()) return KAVO_OK;
  return Checked(topo_->ReceiveNetPacket(buf, nLen, nUIDLo, nUIDHi), "ReceiveNetPacket(buf, nLen, nUIDLo, nUIDHi)");
}

int32_t CEngine::ReceiveEOS(uint32_t nUIDLo, uint32_t nUIDHi) {
  if (!Accepting()) return KAVO_OK;
  return Checked(topo_->ReceiveEOS(nUIDLo, nUIDHi), "ReceiveEOS(nUIDLo, nUIDHi)");
}

int32_t CEngine::ReceiveNetPacket(const uint8_t* buf, int32_t nLen) {
  if (!Accepting()) return KAVO_OK;
  return Checked(topo_->ReceiveNetPacket(buf, nLen), "ReceiveNetPacket(buf, nLen)");
}

int32_t CEngine::ReceiveEOS(uint32_t nUID) {
  if (!Accepting()) return KAVO_OK;
  return Checked(topo_->ReceiveEOS(nUID), "ReceiveEOS(nUID)");
}

int32_t CEngine::EnableDTX(bool enable) { return topo_ != nullptr ? topo_->EnableDTX(enable) : KAVO_NULL_POINTER; }
int32_t CEngine::IsDTXEnabled() { return 0; }

int32_t CEngine::EnableVAD(bool enable) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  // The wish is kept apart from the topology's state because OnMixToSendChanged may switch
  // detection off for a while and needs to know what to restore.
  vadWish_ = enable ? 1 : 0;
  return topo_->EnableVAD(enable);
}

bool CEngine::IsVADEnabled() { return topo_ != nullptr && topo_->IsVADEnabled(); }
int32_t CEngine::EnableAEC(bool enable) { return topo_ != nullptr ? topo_->EnableAEC(enable) : KAVO_NULL_POINTER; }
int32_t CEngine::IsAECEnabled() { return 0; }
int32_t CEngine::EnableNS(bool enable) { return topo_ != nullptr ? topo_->EnableNS(enable) : KAVO_NULL_POINTER; }
bool CEngine::IsNSEnabled() { return topo_ != nullptr && topo_->IsNSEnabled(); }
int32_t CEngine::EnableAGC(bool enable) { return topo_ != nullptr ? topo_->EnableAGC(enable) : KAVO_NULL_POINTER; }
bool CEngine::IsAGCEnabled() { return topo_ != nullptr && topo_->IsAGCEnabled(); }

int32_t CEngine::GetCapabilityBlock(void* dst, int32_t len) {
  return topo_ != nullptr ? topo_->GetCapabilityBlock(dst, len) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetCapabilityBlockSize(int32_t* out) {
  return topo_ != nullptr ? topo_->GetCapabilityBlockSize(out) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetCapabilityExtBlock(void* dst, int32_t len) {
  return topo_ != nullptr ? topo_->GetCapabilityExtBlock(dst, len) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetCapabilityExtBlockSize(int32_t* out) {
  return topo_ != nullptr ? topo_->GetCapabilityExtBlockSize(out) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetStreamStatCount(int32_t* out) {
  return topo_ != nullptr ? topo_->GetStreamStatCount(out) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetStreamStats(void* records, int32_t* inoutCount) {
  // The untyped buffer is handed on as 32-bit words, so the caller's memory must be aligned for
  // int32_t.
  return topo_ != nullptr ? topo_->GetStreamStats(static_cast<int32_t*>(records), inoutCount) : KAVO_NULL_POINTER;
}

int32_t CEngine::EnableStreamStat(bool enable) {
  return topo_ != nullptr ? topo_->EnableStreamStat(enable) : KAVO_NULL_POINTER;
}

bool CEngine::IsStreamStatEnabled() { return topo_ != nullptr && topo_->IsStreamStatEnabled(); }

int32_t CEngine::SetSpareParamA(int32_t value) {
  return topo_ != nullptr ? topo_->SetSpareParamA(value) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetNetStatRecord(KavoNetStatRecord* out) {
  if (out == nullptr || topo_ == nullptr) return KAVO_NULL_POINTER;
  KavoNetStatRecord record;
  const int32_t r = topo_->GetNetStatRecord(&record);
  *out = record;
  return r;
}

// Delivers a property record to each registered node whose name matches and, unless targetId is
// -1, whose id matches too. The nodes' own answers are not collected, so KAVO_OK also comes back
// when no node matched.
int32_t CEngine::SetProperty(tagParserProperty* property) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  if (property == nullptr) return Checked(KAVO_NULL_POINTER, "GetCtx()->SetProperty(p)");
  // The header fields are read below, so a record that claims to be shorter than the header is
  // refused. There is no upper limit, because records may carry a longer value, as in
  // SetupOutputDump.
  if (property->size < ked::kPropertyHeaderBytes) return Checked(KAVO_INVALID_ARG, "GetCtx()->SetProperty(p)");
  for (const CParserRegistry::Entry& entry : topo_->Registry().Entries()) {
    if (entry.node == nullptr) continue;
    // The comparison is bounded by the field size, so it does not run past a name that fills its
    // field. Only equal names match, not prefixes.
    if (std::strncmp(entry.name, property->targetName, kParserNameSize) != 0) continue;
    if (property->targetId != -1 && entry.id != property->targetId) continue;
    entry.node->SetProperty(property);
  }
  return KAVO_OK;
}

// Builds a fixed-size record with a one-or-zero value for all nodes of the given name. A missing
// topology is caught in SetProperty.
int32_t CEngine::PropertyByte(const char* node, const char* name, bool value) {
  tagParserProperty record{};
  record.size = static_cast<int32_t>(sizeof(record));
  // Copying one character less than the field holds leaves the last byte zero from the record's
  // initialisation, so even a name that is too long stays terminated.
  std::strncpy(record.targetName, node, kParserNameSize - 1);
  record.targetId = -1;
  std::strncpy(record.propertyName, name, kParserNameSize - 1);
  record.value = value ? 1 : 0;
  return SetProperty(&record);
}

int32_t CEngine::EnableInputDump(bool enable) { return PropertyByte("prep", "EnableInputDump", enable); }
int32_t CEngine::EnableOutputDump(bool enable) { return PropertyByte("mix", "EnableOutputDump", enable); }
int32_t CEngine::EnableDataDump(bool enable) { return PropertyByte("prep", "EnableDataDump", enable); }

int32_t CEngine::SetDumpPath(const char* path) {
  return topo_ != nullptr ? topo_->SetDumpPath(path) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetupOutputDump(const char* a, const char* b, const char* c) {
  // The record carries the three texts, in order, where a property's value
  // begins.
  const std::string texts[3] = {a != nullptr ? a : "", b != nullptr ? b : "", c != nullptr ? c : ""};
  size_t textBytes = 0;
  // One byte more per text for its terminator, which is how a reader finds where the next text
  // begins. "a", "bc" and an empty text need 2 + 3 + 1 = 6 bytes.
  for (const std::string& t : texts) textBytes += t.size() + 1;
  // Never smaller than the plain structure, so its declared fields all lie inside the storage even
  // when the texts are short.
  const size_t bytes = std::max(sizeof(tagParserProperty), offsetof(tagParserProperty, value) + textBytes);
  // Storage in 64-bit words gives the record a suitable alignment, which a char buffer would not
  // promise. The size is rounded up: 541 bytes become 68 words, or 544 bytes, all zero at first.
  // The vector frees it on return.
  std::vector<uint64_t> storage((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  auto* record = reinterpret_cast<tagParserProperty*>(storage.data());
  record->size = static_cast<int32_t>(bytes);
  std::strncpy(record->targetName, "mix", kParserNameSize - 1);
  record->targetId = -1;
  std::strncpy(record->propertyName, "SetupOutputDump", kParserNameSize - 1);
  char* at = reinterpret_cast<char*>(record) + offsetof(tagParserProperty, value);
  for (const std::string& t : texts) {
    // The copy includes the terminator, and the position then moves past it. The three texts thus
    // fill exactly the textBytes counted above.
    std::memcpy(at, t.c_str(), t.size() + 1);
    at += t.size() + 1;
  }
  return SetProperty(record);
}

// ---- Feature interfaces ----

int32_t CEngine::EnableECMobile(bool enable) {
  return topo_ != nullptr ? topo_->EnableECMobile(enable) : KAVO_NULL_POINTER;
}

int32_t CEngine::EnableAgcW(bool enable) { return topo_ != nullptr ? topo_->EnableAgcW(enable) : KAVO_NULL_POINTER; }

int32_t CEngine::GetFECStatCount(int32_t* out) {
  return topo_ != nullptr ? topo_->GetFECStatCount(out) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetFECStats(void* records, int32_t* inoutCount) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  // The topology's call also yields a loss figure that this interface has no parameter for, so it
  // goes into a local and is dropped.
  int32_t lossPercent = 0;
  return topo_->GetFECStats(static_cast<int32_t*>(records), inoutCount, &lossPercent);
}

int32_t CEngine::GetFECStatOfUser(uint32_t idFirst, uint32_t idSecond, void* out, int32_t* inoutFound) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return topo_->GetFECStatOfUser(idFirst, idSecond, static_cast<int32_t*>(out), inoutFound);
}

int32_t CEngine::SetAudioRoute(KavoiOSAudioRoute route) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock hold(engineLock_);
  CMethodTimer timer(__FILE__, __LINE__, "virtual int CEngine::SetAudioRoute(KavoiOSAudioRoute)", nullptr);
  return topo_->SetAudioRoute(static_cast<int32_t>(route));
}

int32_t CEngine::GetAudioRoute(char* out, int32_t len) {
  return topo_ != nullptr ? topo_->GetAudioRoute(out, len) : KAVO_NULL_POINTER;
}

int32_t CEngine::EnableAECMAEC(bool enable) {
  return topo_ != nullptr ? topo_->EnableAECMAEC(enable) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetSpeechBreakInfo(KavoSpeechBreakSummary* out) {
  if (topo_ == nullptr || out == nullptr) return KAVO_NULL_POINTER;
  *out = KavoSpeechBreakSummary{};
  return topo_->GetSpeechBreakInfo();
}

// Copies the topology's records into the packed public form. When the count on entry is zero or
// negative no limit applies, so the caller's array must then hold kReportRecords entries. There
// must be room for at least one record in every case.
int32_t CEngine::GetSpeechBreakList(KavoSpeechBreakInfo* out, int32_t* inoutCount) {
  if (topo_ == nullptr || out == nullptr || inoutCount == nullptr) return KAVO_NULL_POINTER;
  // A positive count on entry is the room the caller has.
  const int32_t room = *inoutCount;
  // The topology writes into a local array of full size, so its output never depends on the
  // caller's room; the count is cut down only afterwards.
  SpeechBreakRecord records[CKavoRecvStat::kReportRecords];
  int32_t count = CKavoRecvStat::kReportRecords;
  topo_->GetSpeechBreakList(records, &count);
  if (room > 0) count = std::min(count, room);
  *inoutCount = count;
  for (int32_t i = 0; i < count; ++i) {
    const SpeechBreakRecord& r = records[i];
    KavoSpeechBreakInfo& o = out[i];
    o = KavoSpeechBreakInfo{};
    // Two 16-bit halves share a word. Casting the low half to 16 bits keeps the sign bits of a
    // negative value out of the upper half: 1 and -1 give 0x0001FFFF.
    o.words[0] = static_cast<uint32_t>(r.reserved1) << 16 | static_cast<uint16_t>(r.reserved2);
    // Here the higher-numbered field takes the upper half, the opposite of the word before; a
    // reader must unpack the two words differently.
    o.words[1] = static_cast<uint32_t>(r.reserved4) << 16 | static_cast<uint16_t>(r.reserved3);
    // Three bytes in one word, from bit 16 down: bad 2, minor 3 and reserved5 4 give 0x00020304.
    // The byte casts keep a negative value from spilling into its neighbours.
    o.words[2] = static_cast<uint32_t>(static_cast<uint8_t>(r.bad)) << 16 |
                 static_cast<uint32_t>(static_cast<uint8_t>(r.minor)) << 8 | static_cast<uint8_t>(r.reserved5);
    o.words[3] = static_cast<uint32_t>(r.peak);
    o.words[4] = static_cast<uint32_t>(r.ticks);
    o.words[5] = r.senderIdLow;
    o.words[6] = r.senderIdHigh;
    o.last = r.decoderRate;
  }
  // With nothing to report the caller still gets one record. It is all zero except this word,
  // which in the packing above reads as 20 in the place of bad and zero in the two lower bytes.
  if (count == 0) {
    *inoutCount = 1;
    out[0] = KavoSpeechBreakInfo{};
    out[0].words[2] = 0x140000;
  }
  return KAVO_OK;
}

// Answers KAVO_OK even without a topology, so the caller must look at the pointer to know whether
// there is a report.
int32_t CEngine::GetModuleReport(void** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  if (topo_ != nullptr) topo_->GetModuleReport(out);
  return KAVO_OK;
}

int32_t CEngine::SetInternalSampleRate(int32_t rate, int32_t reserved) {
  return topo_ != nullptr ? topo_->SetInternalSampleRate(rate, reserved) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetComplexity(int32_t complexity, int32_t reserved) {
  return topo_ != nullptr ? topo_->SetComplexity(complexity, reserved) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetJitterStatCount(int32_t* out) {
  return topo_ != nullptr ? topo_->GetJitterStatCount(out) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetJitterStats(JitterStatRecord* out, int32_t* inoutCount) {
  return topo_ != nullptr ? topo_->GetJitterStats(out, inoutCount) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetJitterMinDelay(int32_t ms) {
  return topo_ != nullptr ? topo_->SetJitterMinDelay(ms) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetJitterMaxDelayRange(int32_t lowerMs, int32_t upperMs, int32_t percent) {
  return topo_ != nullptr ? topo_->SetJitterMaxDelayRange(lowerMs, upperMs, percent) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetFECConfig(int32_t value) {
  // In the high-quality mode the value is fixed by SetFECParam, which goes to the topology
  // directly, so a caller's choice is ignored here. KAVO_OK therefore means accepted, not
  // necessarily applied.
  if (KavoEngineMode() == eKavoMediaPlayAndRecordHighQuality) return KAVO_OK;
  return topo_ != nullptr ? topo_->SetFECConfig(value) : KAVO_OK;
}

int32_t CEngine::SetDSPParam(const char* version, const char* name, int32_t level, float value) {
  return topo_ != nullptr ? topo_->SetDSPParam(version, name, level, value) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetPESVinfo(char* header, uint64_t* tag, KavoPesvRecord* out) {
  return topo_ != nullptr ? topo_->GetPESVinfo(header, tag, out) : KAVO_NULL_POINTER;
}

int32_t CEngine::EnableSpeakerByUid(bool enable, uint32_t uidLow, uint32_t uidHigh) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return Checked(topo_->EnableSpeakerByUid(enable, uidLow, uidHigh), "EnableSpeakerByUid(bEnable, uUIDLo, uUIDHi)");
}

// The result says only whether the mode allows loopback: false in every mode but
// eKavoMediaPlayAndRecord, true otherwise, even when there is no observer to switch. The setting
// lives in the observer, so no topology is needed.
bool CEngine::EnableLoopback(bool enable) {
  if (KavoEngineMode() != eKavoMediaPlayAndRecord) return false;
  CSysAutoLock global(KavoGlobalEngineLock());
  if (CKAVODataObserver* observer = CKAVODataObserver::GetInstance()) observer->SetDataSrc(eSrcLoopback, enable ? 1 : 0);
  return true;
}

bool CEngine::IsLoopbackEnabled() {
  // The observer is looked up and asked under one hold of the global lock, as in EnableLoopback.
  CSysAutoLock global(KavoGlobalEngineLock());
  CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
  return observer != nullptr && observer->IsDataSrcEnabled(eSrcLoopback) != 0;
}

// ---- The engine's own operations ----

int32_t CEngine::SetVADKind(int32_t kind) { return topo_ != nullptr ? topo_->SetVADKind(kind) : KAVO_NULL_POINTER; }

int32_t CEngine::SetPrepGainParam(int32_t value) {
  return topo_ != nullptr ? topo_->SetPrepGainParam(value) : KAVO_NULL_POINTER;
}

int32_t CEngine::SetAGCDY(int32_t value) { return topo_ != nullptr ? topo_->SetAGCDY(value) : KAVO_NULL_POINTER; }

int32_t CEngine::EnableHLS(bool enable) { return topo_ != nullptr ? topo_->EnableHLS(enable) : KAVO_NULL_POINTER; }

bool CEngine::IsHLSEnabled() { return topo_ != nullptr && topo_->IsHLSEnabled(); }

// Without a topology the answer is 0.0, since a float result leaves no place for an error code.
float CEngine::SetMixWeight(int32_t percent) { return topo_ != nullptr ? topo_->SetMixWeight(percent) : 0.0f; }

// Takes the engine lock, so it waits for a running start or stop to finish. Accepting and
// OnEngineEvent ask the topology directly instead and so do not wait for the lock that StartEngine
// holds throughout.
uint8_t CEngine::IsGraphStarted() {
  CSysAutoLock hold(engineLock_);
  return topo_ != nullptr ? topo_->IsGraphStarted() : 0;
}

int32_t CEngine::SetCaptureOption(int32_t option) {
  return topo_ != nullptr ? topo_->SetCaptureOption(option) : KAVO_NULL_POINTER;
}

bool CEngine::IsAgcWEnabled() { return topo_ != nullptr && topo_->IsAgcWEnabled(); }

int32_t CEngine::GetCodecType(int32_t* out) {
  return topo_ != nullptr ? topo_->GetCodecType(out) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetAudioFormat(int32_t* rate, int32_t* channels) {
  return topo_ != nullptr ? topo_->GetAudioFormat(rate, channels) : KAVO_NULL_POINTER;
}

int32_t CEngine::GetBitRate(int32_t* out) { return topo_ != nullptr ? topo_->GetBitRate(out) : KAVO_NULL_POINTER; }

int32_t CEngine::GetFECType(int32_t* out) { return topo_ != nullptr ? topo_->GetFECType(out) : KAVO_NULL_POINTER; }

int32_t CEngine::GetFECParam(int32_t* a, int32_t* b) {
  return topo_ != nullptr ? topo_->GetFECParam(a, b) : KAVO_NULL_POINTER;
}

bool CEngine::IsAECMAECEnabled() { return topo_ != nullptr && topo_->IsAECMAECEnabled(); }

// Called through the observer's signal, which the constructor connected; it may come before the
// topology exists and then does nothing.
void CEngine::OnMixToSendChanged() {
  if (topo_ == nullptr) return;
  // The microphone switch is written back with the value it already has; the state does not
  // change, only the topology's EnableMic runs again.
  topo_->EnableMic(topo_->IsMicEnabled());
  bool active = false;
  {
    // The global lock covers only the reading of the observer and is released before the topology
    // is called.
    CSysAutoLock global(KavoGlobalEngineLock());
    CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
    active = observer != nullptr && observer->IsMixToSendActive();
  }
  // Detection is off while the mix is being sent and returns to the caller's wish afterwards: with
  // vadWish_ at 1, active gives false and inactive gives true. It calls the topology and not
  // CEngine::EnableVAD, which would overwrite the stored wish.
  topo_->EnableVAD(active ? false : vadWish_ != 0);
}
