/*
 * Joins the network, the camera and the audio devices to the codecs. Received packets go from
 * ReceiveNetData to the speech engine or to a decode session kept per user index, captured frames
 * go from SendFrameToEnc through a converter to one encode session, and SetVidParam turns
 * parameter changes into commands for that same session. The encode lock covers the encode session
 * and its converter, the session lock the decode map and the per-user decode parameters, while the
 * audio category, the owner's sink and the audio engine factory are shared by the whole process. A
 * video stream has to be started before its packets, frames or commands are accepted, and the
 * encode session exists only after a create or reset command.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/comp/libKAVO/CExtLog.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/NetWorkSinkImp.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/SpeechNotifyImp.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/RecvQosStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoAbility.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H265Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hw264Encoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VidConvertProc.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"
#include "platform/Device.h"

namespace mediaengine_detail {
constexpr const char* kModule = "CMultiMediaEngine";
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine";

// Packet header: bytes 0-3 the timestamp, byte 4 the packet type, byte 5 the subtype. A packet of
// exactly six bytes still passes the length check.
constexpr int32_t kHeaderBytes = 6;
// Upper limit for a whole packet, header included; 1500 bytes are accepted, 1501 are refused.
constexpr int32_t kMaxPacketBytes = 1500;
constexpr uint8_t kPacketAudio = 1;
constexpr uint8_t kPacketVideo = 2;
constexpr uint8_t kPacketVideoSmall = 3;
constexpr uint8_t kPacketSubVideo = 7;
// Fluency keys: 0 for captured frames, the user index above this for
// received video.
constexpr int32_t kRecvFluencyKeyBase = 16384;
// SetUserDecodeParams ignores entries beyond this number.
constexpr size_t kMaxUserDecodeParams = 10;
// Valid audio tap sources are 0 to 6; the tap methods refuse other values before they touch the
// engine.
constexpr int32_t kDataSourceCount = 7;
// The device part of the quality record for a device missing from the
// capability table.
constexpr uint32_t kUnknownCpuMHz = 800;
constexpr uint32_t kUnknownCpuCores = 1;

// The audio format by audio category.
struct AudioFormat {
  int32_t sampleRate;
  int32_t channels;
  int32_t bitrate;
  int32_t codec;
  int32_t spanMs;
};
// Used for audio categories below 1. At 8000 samples per second a 20 ms packet spans 160 samples.
constexpr AudioFormat kVoiceFormat{8000, 1, 15000, 4102, 20};
// Used for categories from 1 up. At 48000 samples per second a 40 ms packet spans 1920 samples per
// channel.
constexpr AudioFormat kMediaFormat{48000, 2, 25000, 4106, 40};

// The processing switches a new audio engine starts with.
struct AudioSwitches {
  bool aec;
  bool agc;
  bool ns;
  bool dtx;
  bool vad;
  bool fb;
};
// The values follow the member order: echo cancelling, gain control and noise suppression on, dtx
// and vad off, fb on. The fb switch is the one handed to EnableStreamStat.
constexpr AudioSwitches kDefaultSwitches{true, true, true, false, false, true};

CKAVOInstance* DefaultCreate(int32_t category) { return KavoCreateInstanceWithMode(nullptr, category); }
void DefaultRelease(CKAVOInstance* instance) { KavoReleaseInstance(instance); }

// Guards the two factory pointers below. The mutex is allocated once and never deleted, so an
// engine destroyed while the process exits can still lock it.
std::mutex& FactoryLock() {
  static std::mutex* const lock = new std::mutex();
  return *lock;
}
CMultiMediaEngine::AudioEngineCreate g_create = DefaultCreate;
CMultiMediaEngine::AudioEngineRelease g_release = DefaultRelease;
// One value for the process: the category of the latest CreateMultiMediaEngine call applies to
// whichever engine next creates its audio instance or sets its audio format.
std::atomic<int32_t> g_audioCategory{0};
std::atomic<IMediaEngineSink*> g_sink{nullptr};

// Cut to 32 bits, the clock wraps after 2^32 ms, about 49.7 days; times from it should be compared
// by unsigned difference, which stays right across one wrap.
uint32_t NowMs() { return static_cast<uint32_t>(xp_gettickcount()); }

// Null text becomes an empty string, so callers need no check of their own.
xp::strutf16 FromUtf8(const char* text) { return xp::strutf16(text ? text : ""); }

// Compares code units, not characters, with no case folding. Two empty strings are equal without
// memcmp being called, so their pointers don't matter.
bool SameText(const xp::strutf16& a, const xp::strutf16& b) {
  return a.length() == b.length() &&
         (a.length() == 0 || memcmp(a.c_str(), b.c_str(), a.length() * sizeof(char16_t)) == 0);
}

// The device list of one direction, speaker or microphone.
struct Devices {
  // At most one of the two pointers is set, and the speaker wins if both are. Exists() has to be
  // true before any other method is called, since they fall through to the microphone pointer
  // unchecked.
  CSpeakerControl* speaker;
  CMicControl* mic;
  bool Exists() const { return speaker || mic; }
  int32_t Count(int32_t* out) const {
    return speaker ? speaker->GetOutDevCnt(out) : mic->GetCapDevCnt(out);
  }
  int32_t Name(int32_t index, DevInfo* out) const {
    return speaker ? speaker->GetOutDevName(index, out) : mic->GetCapDevName(index, out);
  }
  int32_t Select(int32_t index) const { return speaker ? speaker->SelOutDev(index) : mic->SelCapDev(index); }
  int32_t Level(int32_t* out) const { return speaker ? speaker->GetOutDevLvl(out) : mic->GetCapDevLvl(out); }
  int32_t Volume(int32_t* out) const { return speaker ? speaker->GetOutDevVol(out) : mic->GetCapDevVol(out); }
  int32_t SetVolume(int32_t v) const { return speaker ? speaker->SetOutDevVol(v) : mic->SetCapDevVol(v); }
  int32_t Current(DevInfo* out) const {
    return speaker ? speaker->GetCurrentRndDeviceInfo(out) : mic->GetCurrentCapDeviceInfo(out);
  }
};
}  // namespace mediaengine_detail

namespace med = mediaengine_detail;

// A macro and not a function, so that __LINE__ gives the line of the caller.
#define ME_LOG(level, function, ...)                                                                 \
  LogWriter::Print(LogWriter::Instance(), level, med::kModule, med::kSource, __LINE__, function, \
                   __VA_ARGS__)

// ---- Creation and the process-wide values ----

int32_t CreateMultiMediaEngine(const tag_bi_stru16& text, IMultiMediaEngine** out, int32_t audioCategory) {
  ME_LOG(4, "CreateMultiMediaEngine", "CreateMultiMediaEngine audioCategory[%d]", audioCategory);
  if (!out) return 0;
  // Stored before the engine is constructed: the constructor fetches the capability blocks, which
  // creates the audio instance with this category.
  med::g_audioCategory = audioCategory;
  *out = new CMultiMediaEngine(text);
  return 1;
}

// Null restores the default for that half. The creator is looked up when an engine first needs its
// audio instance and the release function when the engine is destroyed, so both must still belong
// together at that later time.
void CMultiMediaEngine::SetAudioEngineFactoryForTesting(AudioEngineCreate create, AudioEngineRelease release) {
  std::lock_guard<std::mutex> lock(med::FactoryLock());
  med::g_create = create ? create : med::DefaultCreate;
  med::g_release = release ? release : med::DefaultRelease;
}

int32_t CMultiMediaEngine::AudioCategory() { return med::g_audioCategory.load(); }
IMediaEngineSink* CMultiMediaEngine::ProcessSink() { return med::g_sink.load(); }

// Handed to the speech library as its log callback by InitAudEngine; a null line is ignored.
void CMultiMediaEngine::MultiSpeechEngineLog(const char* line) {
  if (line) ME_LOG(3, "MultiSpeechEngineLog", "AudioEngineLog %s", line);
}

// ---- Construction and destruction ----

CMultiMediaEngine::CMultiMediaEngine(const tag_bi_stru16& text) : m_text(text) {
  {
    // The receive figures are kept in a shared holder that ReceiveNetData updates under the same
    // mutex, so a new engine starts them afresh. The inner block frees the mutex before the slower
    // device and codec detection.
    CRecvQosStatHolder& holder = RecvQosStat();
    std::lock_guard<std::mutex> lock(holder.mutex);
    ResetRecvQosStat(&holder.stat);
  }
  CDeviceModel::tagDeviceRow row{};
  if (CDeviceModel::GetTableRow(CDeviceModel().Code(), &row)) {
    m_quality.uiCpuMHz = static_cast<uint32_t>(row.nCpuMHz);
    m_quality.uiCpuCores = static_cast<uint32_t>(row.nCpuCores);
    // Keeps bit 3 of the flag word alone: flags 12 (binary 1100) give 1, flags 7 (binary 0111)
    // give 0.
    m_quality.uiCpuFlag = (static_cast<uint32_t>(row.nCpuFlags) >> 3) & 1;
  } else {
    // A device without a table row counts as a single core at 800 MHz; the flag keeps its initial
    // value.
    m_quality.uiCpuMHz = med::kUnknownCpuMHz;
    m_quality.uiCpuCores = med::kUnknownCpuCores;
  }
  DetectAbility();
  // This already creates the audio instance, though the speech engine in it is not initialised
  // until InitAudEngine runs.
  FetchEngineBlobs();
  ME_LOG(4, "CMultiMediaEngine", "CMultiMediaEngine");
}

// Tears down from the users to the owner: the streams first, as they use the speech engine and the
// decode sessions hold a pointer to this object, then the speech engine, and last the audio
// instance that all audio interfaces were queried from.
CMultiMediaEngine::~CMultiMediaEngine() {
  ME_LOG(4, "~CMultiMediaEngine", "~CMultiMediaEngine");
  for (int32_t type : {enMEStream_VideoEnc, enMEStream_VideoDec, enMEStream_AudioEnc, enMEStream_AudioDec}) {
    StopStream(type);
  }
  UnInitAudEngine();
  FreeEngineBlobs();
  if (m_pAudioEngine) {
    // The function pointer is copied under the factory lock and called after the lock is freed, so
    // a release that takes long or sets the factory itself cannot block on it.
    AudioEngineRelease release;
    {
      std::lock_guard<std::mutex> lock(med::FactoryLock());
      release = med::g_release;
    }
    release(m_pAudioEngine);
    m_pAudioEngine = nullptr;
  }
  // The tap interface came from the instance just released, so the pointer is dropped without a
  // release of its own.
  m_pDataObserver = nullptr;
}

void CMultiMediaEngine::DetectAbility() {
  // The codecs live for the detection only.
  H264Enc swEnc;
  H264Dec swDec;
  H265Dec hevcDec;
  Hd264Dec hwDec;
  Hd264Enc hwEnc;
  const int32_t model = CDeviceModel().Code();
  m_quality.strVendor = xp::strutf16("apple");
  m_quality.strOs = xp::strutf16("ios");
  m_quality.strOsType = xp::strutf16("ios");
  m_quality.strMachine = xp::strutf16(CTerminalInfo::GetMachine().c_str());
  m_quality.strOsVersion = xp::strutf16(plat::Device::current().systemVersion().c_str());
  int32_t major = 0;
  HwSystemVersion(&major, nullptr);
  tagVideoAbilityCodecs codecs;
  // These pointers refer to locals of this method, so they are valid only until it returns.
  codecs.pSwEnc = &swEnc;
  codecs.pSwDec = &swDec;
  codecs.pHevcDec = &hevcDec;
  codecs.pHwDec = &hwDec;
  codecs.pHwEnc = &hwEnc;
  FillVideoAbility(codecs, model, major, m_quality.stVideoAbility);
}

// Creates the audio instance on first use, then queries it. The result 1 says that the instance
// exists, not that the interface was found, so callers test the pointer as well.
int32_t CMultiMediaEngine::GetEngineInterface(const char* name, void** out) {
  if (!m_pAudioEngine) {
    // The creator is copied under the lock and run outside it, as the destructor does with the
    // release function.
    AudioEngineCreate create;
    {
      std::lock_guard<std::mutex> lock(med::FactoryLock());
      create = med::g_create;
    }
    m_pAudioEngine = create(AudioCategory());
    if (!m_pAudioEngine) return 0;
  }
  // Cleared first, so a query that writes nothing leaves null and not the caller's old value. If
  // the instance could not be created the method has returned before this, and the caller's
  // pointer is untouched.
  if (out) *out = nullptr;
  m_pAudioEngine->QueryInterface(name, out);
  return 1;
}

// Pairs free with the calloc in FetchEngineBlobs. Pointers and lengths go back to null and 0, so a
// repeated call does nothing.
void CMultiMediaEngine::FreeEngineBlobs() {
  free(m_quality.pAudioCaps);
  free(m_quality.pAudioCapsExt);
  m_quality.pAudioCaps = nullptr;
  m_quality.pAudioCapsExt = nullptr;
  m_quality.nAudioCapsLen = 0;
  m_quality.nAudioCapsExtLen = 0;
}

void CMultiMediaEngine::FetchEngineBlobs() {
  void* found = nullptr;
  GetEngineInterface("kavo_qt", &found);
  auto* speech = static_cast<CSpeechEngine*>(found);
  // The old blocks go before the check below, so without a speech interface the record ends up
  // with no blocks and not with outdated ones.
  FreeEngineBlobs();
  if (!speech) return;
  // Starts at 0, so a size query that writes nothing leads to no allocation.
  int32_t size = 0;
  speech->GetCapabilityBlockSize(&size);
  if (size > 0) {
    m_quality.pAudioCaps = static_cast<uint8_t*>(calloc(static_cast<size_t>(size), 1));
    if (m_quality.pAudioCaps) {
      speech->GetCapabilityBlock(m_quality.pAudioCaps, size);
      // The length is set only once the allocation has succeeded, so a length above 0 means that
      // the pointer is valid. GetDeviceAbility reads the two together.
      m_quality.nAudioCapsLen = size;
    }
  }
  // Without this reset a second size query that writes nothing would reuse the size of the first
  // block.
  size = 0;
  speech->GetCapabilityExtBlockSize(&size);
  if (size > 0) {
    m_quality.pAudioCapsExt = static_cast<uint8_t*>(calloc(static_cast<size_t>(size), 1));
    if (m_quality.pAudioCapsExt) {
      speech->GetCapabilityExtBlock(m_quality.pAudioCapsExt, size);
      m_quality.nAudioCapsExtLen = size;
    }
  }
}

// ---- Owner, streams ----

int32_t CMultiMediaEngine::SetSink(IMediaEngineSink* sink) {
  m_pSink = sink;
  // The sink is also published for the whole process; ProcessSink returns the one set last,
  // whichever engine it was set on.
  med::g_sink = sink;
  // The audio adapters made before follow the owner, so a cleared sink
  // receives no further packet or event.
  if (m_pNetSink) m_pNetSink->SetMediaEngineSink(sink);
  if (m_pNotify) m_pNotify->SetMediaEngineSink(sink);
  return 1;
}

int32_t CMultiMediaEngine::SetSelfUin(uint64_t uin) {
  // InitAudEngine passes this id to the speech engine, so it has to be set before the audio comes
  // up.
  m_uSelfUin = uin;
  return 1;
}

// The range check lets callers ask about any number; one outside the stream types counts as not
// started.
bool CMultiMediaEngine::Started(int32_t type) const {
  return type >= 0 && type < enMEStream_Count && m_streams[type].load() != 0;
}

// Does no range check: StartStream and StopStream have checked the type before they call it.
void CMultiMediaEngine::SetStarted(int32_t type, bool on) { m_streams[type] = on ? 1 : 0; }

int32_t CMultiMediaEngine::IsStreamStarted(int32_t type) { return Started(type) ? 1 : 0; }

int32_t CMultiMediaEngine::StartStream(int32_t type, const tagAudioDeviceArg* device) {
  if (type < 0 || type >= enMEStream_Count) return 0;
  // Starting a running stream succeeds without any effect; a device argument given with it is
  // ignored.
  if (Started(type)) return 1;
  const bool audio = type == enMEStream_AudioEnc || type == enMEStream_AudioDec;
  // Only the audio streams take a device choice, and without an argument the previous choice
  // stays. InitAudEngine reads it when it brings the engine up.
  if (audio && device) {
    m_argAudio.nRecDevId = device->nRecDevId;
    m_argAudio.strRecDevId = device->strRecDevId;
    m_argAudio.nPlayDevId = device->nPlayDevId;
    m_argAudio.strPlayDevId = device->strPlayDevId;
    ME_LOG(5, "StartStream", "StartStream(%d, %p) nRecDevId[%u] nPlayDevId[%u]", type,
           static_cast<const void*>(device), device->nRecDevId, device->nPlayDevId);
  }
  if (type == enMEStream_AudioEnc) {
    // Either audio direction brings up the whole speech engine with both directions off, and only
    // the wanted one is enabled here. When the other direction runs already, InitAudEngine clears
    // the histograms and returns early.
    InitAudEngine();
    if (m_pSpeechEngine) m_pSpeechEngine->EnableMic(true);
  } else if (type == enMEStream_AudioDec) {
    InitAudEngine();
    if (m_pSpeechEngine) m_pSpeechEngine->EnableSpeaker(true);
  }
  // For video this flag is all that happens here: decode sessions appear with the first packet of
  // a user, the encode session with the first create or reset command.
  SetStarted(type, true);
  return 1;
}

int32_t CMultiMediaEngine::StopStream(int32_t type) {
  if (type < 0 || type >= enMEStream_Count) return 0;
  // Stopping a stream that isn't running succeeds, which lets the destructor go through all four
  // types.
  if (!Started(type)) return 1;
  switch (type) {
    case enMEStream_VideoEnc: {
      ME_LOG(4, "StopStream", "StopStream(GVStream_VideoEnc)");
      // Keeps SendFrameToEnc and the encoder commands away from the session and the converter
      // while they are taken down.
      std::lock_guard<std::mutex> lock(m_encLock);
      if (m_pVideoEncSess) m_pVideoEncSess->UnInit();
      m_pVideoEncSess.reset();
      m_pEncConvert.reset();
      // Marks both pictures as closed, so that the next SetVidParam sends create commands for the
      // new session even if its values match those of the old one.
      ResetVideoCaches();
      break;
    }
    case enMEStream_VideoDec: {
      ME_LOG(4, "StopStream", "StopStream(GVStream_VideoDec)");
      // The flag has to fall before the map is emptied. ReceiveNetData checks it again under the
      // session lock before it inserts, so no session can enter the map after the swap below.
      SetStarted(type, false);
      std::map<int32_t, std::shared_ptr<CVideoSession>> sessions;
      {
        std::lock_guard<std::mutex> lock(m_sessionLock);
        // The sessions are moved out under the lock and shut down after it is freed, so lookups by
        // other threads don't wait for the shutdown. A thread still using one of them holds its
        // own shared pointer.
        sessions.swap(m_sessions);
      }
      for (auto& entry : sessions) {
        ME_LOG(4, "StopStream", "CODEC_CONTROL. Video Decoder. Stop. pSession = %p.",
               static_cast<void*>(entry.second.get()));
        entry.second->UnInit();
      }
      break;
    }
    case enMEStream_AudioEnc:
      ME_LOG(4, "StopStream", "StopStream(GVStream_AudioEnc)");
      // Only the microphone goes off. The speech engine keeps running for the other direction
      // until UnInitAudEngine.
      if (m_pSpeechEngine) m_pSpeechEngine->EnableMic(false);
      break;
    case enMEStream_AudioDec:
      ME_LOG(4, "StopStream", "StopStream(GVStream_AudioDec)");
      if (m_pSpeechEngine) m_pSpeechEngine->EnableSpeaker(false);
      break;
    default:
      break;
  }
  // Second time for the decode stream, which cleared its flag earlier; for the others this is
  // where the flag falls.
  SetStarted(type, false);
  return 1;
}

// ---- The audio engine ----

int32_t CMultiMediaEngine::InitAudEngine() {
  // Runs even if the engine is up already, so the statistics start afresh with each audio stream
  // start.
  ClearHistograms();
  ME_LOG(5, "InitAudEngine", "InitAudEngine() m_argAudio{nPlayDevId[%d] nRecDevId[%d]}",
         static_cast<int>(m_argAudio.nPlayDevId), static_cast<int>(m_argAudio.nRecDevId));
  // Returns 0 for an engine that is already up, so the result doesn't tell that case from a
  // failure; StartStream checks the pointer instead.
  if (m_pSpeechEngine) return 0;
  // Set before InitEngine, so that the lines logged during initialisation are received too.
  SetLogCallback(&CMultiMediaEngine::MultiSpeechEngineLog);

  void* found = nullptr;
  // Both tests are needed: GetEngineInterface returns 1 with a null pointer when the instance
  // doesn't know the name.
  if (!GetEngineInterface("kavo_qt", &found) || !found) return 0;
  m_pSpeechEngine = static_cast<CSpeechEngine*>(found);
  found = nullptr;
  if (!GetEngineInterface("kavo_ios_audio_route", &found) || !found) return 0;
  m_pAudioRoute = static_cast<CKAVOiOSAudioRoute*>(found);
  found = nullptr;
  if (!GetEngineInterface("kavo_aecmaec", &found) || !found) return 0;
  m_pAecmAec = static_cast<CKAVOAECMAEC*>(found);

  m_nInitResult = m_pSpeechEngine->InitEngine();
  const uint64_t uin = m_uSelfUin;
  // The 64-bit id goes in two halves, low word first: id 4294967298 (2^32 + 2) is passed as 2 and
  // 1.
  m_pSpeechEngine->SetUserID(static_cast<uint32_t>(uin), static_cast<uint32_t>(uin >> 32));

  const med::AudioFormat& format = AudioCategory() < 1 ? med::kVoiceFormat : med::kMediaFormat;
  m_pSpeechEngine->SetAudioFormat(format.sampleRate, format.channels);
  m_pSpeechEngine->SetCodecType(format.codec, 0);
  m_pSpeechEngine->SetBitRate(format.bitrate, 0);
  m_pSpeechEngine->SetPacketSpan(format.spanMs);

  // The network and notification sinks are attached before StartEngine, so packets and events from
  // the first moment have a receiver. The engine gets raw pointers while this object owns the
  // sinks, hence UnInitAudEngine detaches them before it destroys them.
  m_pNetSink = std::make_unique<CNetWorkSinkImp>(m_pSpeechEngine, 1);
  m_pNetSink->SetMediaEngineSink(m_pSink);
  m_pSpeechEngine->SetNetworkSink(m_pNetSink.get());
  m_pNotify = std::make_unique<CSpeechNotifyImp>(m_pSink);
  m_pSpeechEngine->SetSpeechNotify(m_pNotify.get());

  // The control has to be fetched before SelectDevice, which returns 0 without one.
  m_pSpeechEngine->GetSpeakerControl(&m_pSpeakerCtrl);
  // A device id given as text takes precedence over the device number; the same holds for the
  // microphone below.
  if (!m_argAudio.strPlayDevId.empty()) {
    SelectDevice(1, m_argAudio.strPlayDevId);
  } else {
    SelectDevice(1, static_cast<int32_t>(m_argAudio.nPlayDevId));
  }
  m_pSpeechEngine->GetMicControl(&m_pMicCtrl);
  if (!m_argAudio.strRecDevId.empty()) {
    SelectDevice(0, m_argAudio.strRecDevId);
  } else {
    SelectDevice(0, static_cast<int32_t>(m_argAudio.nRecDevId));
  }

  m_pSpeechEngine->StartEngine();
  // ReceiveNetData reads this separate pointer, which is published only after the engine has
  // started. Audio packets arriving earlier are counted but not delivered.
  m_pRecvSpeech = m_pSpeechEngine;
  // Both directions start off; StartStream switches on the one it was called for.
  m_pSpeechEngine->EnableMic(false);
  m_pSpeechEngine->EnableSpeaker(false);

  // The default processing switches.
  m_pAecmAec->EnableAECMAEC(med::kDefaultSwitches.aec);
  // These defaults hold until an audio parameter record is applied. Echo cancelling is switched
  // through its own interface above, the other functions through the speech engine.
  m_pSpeechEngine->EnableAGC(med::kDefaultSwitches.agc);
  m_pSpeechEngine->EnableNS(med::kDefaultSwitches.ns);
  m_pSpeechEngine->EnableDTX(med::kDefaultSwitches.dtx);
  m_pSpeechEngine->EnableVAD(med::kDefaultSwitches.vad);
  m_pSpeechEngine->EnableStreamStat(med::kDefaultSwitches.fb);
  return 1;
}

int32_t CMultiMediaEngine::UnInitAudEngine() {
  ClearHistograms();
  ME_LOG(5, "UnInitAudEngine", "UnInitAudEngine() m_pAudioEngine[%p]", static_cast<void*>(m_pAudioEngine));
  // Goes first, so that packets arriving from now on find no engine to be handed to.
  m_pRecvSpeech = nullptr;
  if (m_pSpeechEngine) {
    m_pSpeechEngine->StopEngine();
    // The engine lets go of the packet sink here, before m_pNetSink is destroyed further down.
    m_pSpeechEngine->SetNetworkSink(nullptr);
    // The notification sink goes with the network sink: the engine must not
    // call it once it is destroyed.
    m_pSpeechEngine->SetSpeechNotify(nullptr);
    m_pSpeechEngine->UninitEngine();
    m_pSpeechEngine = nullptr;
  }
  m_pNetSink.reset();
  m_pNotify.reset();
  // A new audio engine starts from its own defaults: the next record is
  // applied whole.
  m_bAudParamCached = false;
  // These interfaces belong to the audio instance, which lives on; they are only forgotten here,
  // and the next InitAudEngine queries them again.
  m_pAudioRoute = nullptr;
  m_pAecmAec = nullptr;
  m_pSpeakerCtrl = nullptr;
  m_pMicCtrl = nullptr;
  return 1;
}

CKAVOInstance* CMultiMediaEngine::GetAudioEngine() { return m_pAudioEngine; }

// ---- Packets and frames ----

int32_t CMultiMediaEngine::ReceiveNetData(int32_t index, uint64_t uin, uint32_t arrival, const uint8_t* data,
                                          int32_t length) {
  // Handles one received packet in this order: size check, receive figures, skip filter, then
  // delivery by type. It returns 1 for a packet that was taken or deliberately skipped and 0 for
  // one that was refused.
  if (!data || length < med::kHeaderBytes) return 0;
  if (length > med::kMaxPacketBytes) {
    ME_LOG(4, "ReceiveNetData", "nDataLen:not right %d ", length);
    return 0;
  }
  uint32_t timestamp = 0;
  // Copied because the data need not be aligned for a 32-bit read; the bytes are taken in the
  // order of the host.
  memcpy(&timestamp, data, sizeof timestamp);
  const uint8_t type = data[4];
  const uint8_t subType = data[5];
  {
    CRecvQosStatHolder& holder = RecvQosStat();
    std::lock_guard<std::mutex> lock(holder.mutex);
    // Counts every packet of acceptable size, including those that are skipped or refused further
    // on.
    CalQosParam(&holder.stat, arrival, timestamp);
  }
  const bool video = type == med::kPacketVideo || type == med::kPacketVideoSmall;
  // With the skip option on, video packets of subtype 1 or 2 are dropped but reported as handled.
  // Other subtypes still pass, and so do packets of type 7, which isn't part of this test.
  if (video && (subType == 1 || subType == 2) && m_uSkipFrame.load() != 0) return 1;

  if (type == med::kPacketAudio) {
    // The full length counts, header included, so the figure is slightly above the pure audio
    // payload.
    m_recvAudioBytes.Add(static_cast<uint32_t>(length));
    // The pointer is read once, so the test and the call see the same value.
    if (CSpeechEngine* speech = m_pRecvSpeech.load()) {
      // The speech engine gets the payload without the six header bytes, unlike a video session,
      // which receives the whole packet.
      speech->ReceiveNetPacket(data + med::kHeaderBytes, length - med::kHeaderBytes,
                                        static_cast<uint32_t>(uin), static_cast<uint32_t>(uin >> 32));
    }
    return 1;
  }
  if (!video && type != med::kPacketSubVideo) return 0;
  if (!Started(enMEStream_VideoDec)) return 0;
  // User indexes start at 1. Index 0 would share the bare base key 16384 and become -1 in the
  // session's Init call.
  if (index <= 0) {
    ME_LOG(5, "ReceiveNetData", "nIndex:not right %d ", index);
    return 0;
  }
  // Index 3 is timed under key 16387. If the time cannot be recorded this is only logged, and the
  // packet is still decoded.
  if (AddFrameTime(index + med::kRecvFluencyKeyBase, med::NowMs()) == 0) {
    ME_LOG(5, "ReceiveNetData",
           "!!!!!CMultiMediaEngine::ReceiveNetData: fail to set vid flu eva time, cpIdx %d.\n",
           index + med::kRecvFluencyKeyBase);
  }

  std::shared_ptr<CVideoSession> session;
  // Both values default to 1 for users without an entry in the decode parameter list.
  uint32_t userValue = 1;
  uint8_t userFlag = 1;
  {
    std::lock_guard<std::mutex> lock(m_sessionLock);
    auto found = m_sessions.find(index);
    if (found != m_sessions.end()) session = found->second;
    // The loop doesn't stop at a match, so the last of several entries for the same user decides.
    for (const tagUserDecodeParam& entry : m_userDecode) {
      if (entry.uUin != uin) continue;
      userValue = entry.uValue;
      userFlag = entry.bFlag;
    }
  }
  const uint32_t hwDec = m_uHwDecAllowed.load();
  if (!session) {
    // Created and initialised without the session lock, so other users' packets aren't held up.
    // Two threads may therefore build a session for the same index; the insertion below decides
    // which one is used.
    session = std::make_shared<CVideoSession>(1, m_uOptionBlock.load(), 0);
    ME_LOG(4, "ReceiveNetData", "[Tamo multi hardware dec] init dec session. m_bHwDec: %d\n",
           static_cast<int>(hwDec));
    session->SetHwDecFlag(hwDec, 0);
    session->Init(index - 1, 0, m_pSink.load(), this);
    ME_LOG(4, "ReceiveNetData",
           "CODEC_CONTROL. Video Decoder. Start. pSession = %p, tiny id = %llu, index = %d.",
           static_cast<void*>(session.get()), static_cast<unsigned long long>(uin), index);
    session->SetEngine(this);
    std::lock_guard<std::mutex> lock(m_sessionLock);
    // The decode stream may have stopped meanwhile; its sessions are gone
    // and this one must not outlive it in the map.
    if (!Started(enMEStream_VideoDec)) {
      // Init has already run on the new session, so it has to be shut down before it is dropped.
      session->UnInit();
      return 0;
    }
    auto inserted = m_sessions.emplace(index, session);
    // If another thread has inserted a session for this index meanwhile, that one is kept and used
    // for this packet.
    if (!inserted.second) session = inserted.first->second;
  }
  // The settings are passed again with every packet, so a change of the decode option, the
  // hardware permission or the user's parameters takes effect with the user's next packet without
  // recreating the session.
  session->SetStreamKind(type == med::kPacketSubVideo ? 2 : 1);
  session->SetDecodeOption(m_uDecodeOption.load());
  session->SetHwDecFlag(hwDec, 0);
  session->SetUserValue(userValue);
  session->SetUserFlag(userFlag);
  // Called without the session lock; the shared pointer keeps the session alive even if StopStream
  // empties the map at this moment.
  session->Receive(data, length);
  return 1;
}

int32_t CMultiMediaEngine::SendFrameToEnc(int32_t format, uint8_t* data, int32_t width, int32_t height,
                                          int32_t rotation) {
  // Takes one captured frame to the encoder. A result of 0 means that the frame was not accepted;
  // otherwise the value is what the session's WriteData returns.
  if (width == 0 || height == 0) {
    ME_LOG(4, "SendFrameToEnc", "SendFrameToEnc ERROR. nWidth %d nHeight%d \n", width, height);
    return 0;
  }
  if (!data) {
    ME_LOG(4, "SendFrameToEnc", "SendFrameToEnc ERROR. NULL == pFrameData \n");
    return 0;
  }
  if (!Started(enMEStream_VideoEnc)) {
    ME_LOG(4, "SendFrameToEnc", "SendFrameToEnc ERROR. !m_arStreams[enMEStream_VideoEnc] \n");
    return 0;
  }
  if (width < 0 || height < 0) return 0;
  if (AddFrameTime(0, med::NowMs()) == 0) {
    ME_LOG(5, "SendFrameToEnc", "SendFrameToEnc ERROR. fail to set vid flu eva time, cpIdx %d.\n", 0);
  }
  // Counted before the conversion, so a frame that is dropped further down still belongs to the
  // capture rate.
  m_capturedFrames.Add(1);

  // Held from the conversion to the write, as StopStream destroys the converter and the session
  // under the same lock.
  std::lock_guard<std::mutex> lock(m_encLock);
  if (!m_pEncConvert) m_pEncConvert = std::make_unique<VidConvertProc>();
  uint8_t* converted = m_pEncConvert->DoColorConvert(format, data, width, height, 0, 0);
  if (!converted) {
    ME_LOG(4, "SendFrameToEnc", "SendFrameToEnc ERROR. !pcOut");
    return 0;
  }
  // No session is created here: a frame that arrives before the first create or reset command is
  // refused, because the encoder's size and bitrate aren't known yet.
  if (!m_pVideoEncSess) {
    ME_LOG(4, "SendFrameToEnc", "SendFrameToEnc ERROR. NULL == m_pVideoEncSess");
    return 0;
  }
  m_pVideoEncSess->SetSourceFormat(format);
  // Width in the upper and height in the lower 16 bits: 640 x 480 gives 0x028001E0.
  const uint32_t sizeWord = (static_cast<uint32_t>(width) << 16) | (static_cast<uint32_t>(height) & 0xFFFF);
  // The length is that of a 4:2:0 picture, one brightness byte and half a colour byte per pixel:
  // 640 x 480 gives 460800 bytes.
  return m_pVideoEncSess->WriteData(converted, width * height * 3 / 2, sizeWord, rotation, med::NowMs());
}

size_t CMultiMediaEngine::SessionCount() {
  std::lock_guard<std::mutex> lock(m_sessionLock);
  return m_sessions.size();
}

// Returns a shared pointer, so the session stays valid for the caller after it has left the map;
// null for an unknown index.
std::shared_ptr<CVideoSession> CMultiMediaEngine::SessionOf(int32_t index) {
  std::lock_guard<std::mutex> lock(m_sessionLock);
  auto found = m_sessions.find(index);
  return found == m_sessions.end() ? nullptr : found->second;
}

// ---- Devices ----

int32_t CMultiMediaEngine::GetDeviceCount(int32_t playback, int32_t* count) {
  // Picks the control of one direction and leaves the other null. Both are null while the speech
  // engine is down, so the device methods then report no control.
  const med::Devices devices{playback ? m_pSpeakerCtrl : nullptr, playback ? nullptr : m_pMicCtrl};
  if (!devices.Exists() || !count) return 0;
  // The control reports success as 0, this interface as 1; the other device queries convert it the
  // same way.
  return devices.Count(count) == 0 ? 1 : 0;
}

int32_t CMultiMediaEngine::GetDeviceName(int32_t playback, int32_t index, xp::strutf16* name, xp::strutf16* id) {
  const med::Devices devices{playback ? m_pSpeakerCtrl : nullptr, playback ? nullptr : m_pMicCtrl};
  if (!devices.Exists()) return 0;
  DevInfo info{};
  if (devices.Name(index, &info) != 0) return 0;
  // The last byte of both buffers is forced to zero, so a name or id that fills its buffer still
  // ends inside it.
  info.strDevNameUTF8[SP_ENG_DEV_INFO_MAX_SIZE - 1] = '\0';
  info.strDevIdUTF8[SP_ENG_DEV_INFO_MAX_SIZE - 1] = '\0';
  if (name) *name = med::FromUtf8(info.strDevNameUTF8);
  if (id) *id = med::FromUtf8(info.strDevIdUTF8);
  return 1;
}

int32_t CMultiMediaEngine::GetDeviceLevel(int32_t playback, int32_t* level) {
  const med::Devices devices{playback ? m_pSpeakerCtrl : nullptr, playback ? nullptr : m_pMicCtrl};
  if (!devices.Exists() || !level) return 0;
  return devices.Level(level) == 0 ? 1 : 0;
}

int32_t CMultiMediaEngine::GetDeviceVolume(int32_t playback, int32_t* volume) {
  const med::Devices devices{playback ? m_pSpeakerCtrl : nullptr, playback ? nullptr : m_pMicCtrl};
  if (!devices.Exists() || !volume) return 0;
  return devices.Volume(volume) == 0 ? 1 : 0;
}

// Returns 1 whether or not a control exists or took the volume, so the result cannot be used as a
// check.
int32_t CMultiMediaEngine::SetDeviceVolume(int32_t playback, int32_t volume) {
  const med::Devices devices{playback ? m_pSpeakerCtrl : nullptr, playback ? nullptr : m_pMicCtrl};
  if (devices.Exists()) devices.SetVolume(volume);
  return 1;
}

int32_t CMultiMediaEngine::GetCurrentDevice(int32_t kind, xp::strutf16* id) {
  // Kinds other than speaker and microphone are refused here, as the choice below would treat them
  // as the microphone.
  if (kind != MEDevice_Speaker && kind != MEDevice_Mic) return 0;
  const bool playback = kind == MEDevice_Speaker;
  const med::Devices devices{playback ? m_pSpeakerCtrl : nullptr, playback ? nullptr : m_pMicCtrl};
  if (!devices.Exists() || !id) return 0;
  DevInfo info{};
  if (devices.Current(&info) != 0) return 0;
  info.strDevIdUTF8[SP_ENG_DEV_INFO_MAX_SIZE - 1] = '\0';
  *id = med::FromUtf8(info.strDevIdUTF8);
  return 1;
}

int32_t CMultiMediaEngine::SelectDevice(int32_t playback, int32_t index) {
  ME_LOG(5, "SelectDevice", "bPlayback= %d devId:%d", playback, index);
  if (playback) {
    ME_LOG(5, "SelectDevice", "m_pSpeakerCtrl %p", static_cast<void*>(m_pSpeakerCtrl));
  } else {
    ME_LOG(5, "SelectDevice", "m_pMicCtrl %p", static_cast<void*>(m_pMicCtrl));
  }
  const med::Devices devices{playback ? m_pSpeakerCtrl : nullptr, playback ? nullptr : m_pMicCtrl};
  if (!devices.Exists()) return 0;
  // The control's answer is not passed on: 1 means that a control was there to receive the index,
  // not that the device was switched.
  devices.Select(index);
  return 1;
}

int32_t CMultiMediaEngine::SelectDevice(int32_t playback, const xp::strutf16& id) {
  // An empty id is passed on as index -1, and the call reports 1 even without a control.
  if (id.empty()) {
    SelectDevice(playback, -1);
    return 1;
  }
  const med::Devices devices{playback ? m_pSpeakerCtrl : nullptr, playback ? nullptr : m_pMicCtrl};
  if (!devices.Exists()) return 0;
  // Stays 0 if the count query fails; the loop then doesn't run and the id counts as not found.
  int32_t count = 0;
  devices.Count(&count);
  ME_LOG(5, "SelectDevice", "SelectDevice devcount %d", count);
  for (int32_t i = 0; i < count; ++i) {
    xp::strutf16 name;
    xp::strutf16 deviceId;
    // A device whose name cannot be read is passed over, and the search goes on with the next one.
    // The first matching id wins.
    if (!GetDeviceName(playback, i, &name, &deviceId) || !med::SameText(deviceId, id)) continue;
    ME_LOG(5, "SelectDevice", "SelectDevice index: %d %d", playback, i);
    SelectDevice(playback, i);
    return 1;
  }
  return 0;
}

int32_t CMultiMediaEngine::ReselectAudioDevice(int32_t playback) {
  // Remains empty if there is no current device, in which case SelectDevice falls back to index
  // -1.
  xp::strutf16 id;
  GetCurrentDevice(playback ? MEDevice_Speaker : MEDevice_Mic, &id);
  SelectDevice(playback, id);
  if (Started(enMEStream_AudioEnc) && m_bAudParamCached) InternalSetAudParam(&m_audParamCache);
  return 1;
}

int32_t CMultiMediaEngine::SetAudioRoute(int32_t route) {
  // Both pointers are needed: the route interface is only used while the speech engine is up.
  if (!m_pSpeechEngine || !m_pAudioRoute) return 0;
  return m_pAudioRoute->SetAudioRoute(static_cast<KavoiOSAudioRoute>(route)) == 0 ? 1 : 0;
}

int32_t CMultiMediaEngine::SetDeviceNameLists(int32_t firstCount, const xp::strutf16* first, int32_t secondCount,
                                              const xp::strutf16* second) {
  // Both lists are replaced in full; a null array or a count of 0 leaves its list empty.
  m_firstNames.clear();
  m_secondNames.clear();
  for (int32_t i = 0; first && i < firstCount; ++i) m_firstNames.emplace_back(first[i]);
  for (int32_t i = 0; second && i < secondCount; ++i) m_secondNames.emplace_back(second[i]);
  return 1;
}

// ---- Processing switches ----

int32_t CMultiMediaEngine::IsAgcEnabled() { return m_pSpeechEngine && m_pSpeechEngine->IsAGCEnabled() ? 1 : 0; }

// Any value other than 0 switches it on. The speech engine's result 0 becomes 1 for the caller, as
// in EnableNS and EnableAEC.
int32_t CMultiMediaEngine::EnableMicAGC(uint32_t on) {
  if (!m_pSpeechEngine) {
    ME_LOG(4, "EnableMicAGC", "EnableMicAGC(%u) pAudioEngine=NULL", on);
    return 0;
  }
  const int32_t result = m_pSpeechEngine->EnableAGC(on != 0);
  ME_LOG(5, "EnableMicAGC", "EnableMicAGC(%u) nRet[%d]", on, result);
  return result == 0 ? 1 : 0;
}

int32_t CMultiMediaEngine::EnableNS(uint32_t on) {
  if (!m_pSpeechEngine) {
    ME_LOG(4, "EnableNS", "EnableNS(%u) pAudioEngine=NULL", on);
    return 0;
  }
  const int32_t result = m_pSpeechEngine->EnableNS(on != 0);
  ME_LOG(5, "EnableNS", "EnableNS(%u) nRet[%d]", on, result);
  return result == 0 ? 1 : 0;
}

int32_t CMultiMediaEngine::IsNSEnabled() { return m_pSpeechEngine && m_pSpeechEngine->IsNSEnabled() ? 1 : 0; }

// Uses the speech engine's own echo switch, while InitAudEngine and InternalSetAudParam go through
// the separate m_pAecmAec interface.
int32_t CMultiMediaEngine::EnableAEC(uint32_t on) {
  if (!m_pSpeechEngine) {
    ME_LOG(4, "EnableAEC", "EnableAEC(%u) pAudioEngine=NULL", on);
    return 0;
  }
  const int32_t result = m_pSpeechEngine->EnableAEC(on != 0);
  ME_LOG(5, "EnableAEC", "EnableAEC(%u) nRet[%d]", on, result);
  return result == 0 ? 1 : 0;
}

int32_t CMultiMediaEngine::IsAECEnabled() { return m_pSpeechEngine && m_pSpeechEngine->IsAECEnabled() ? 1 : 0; }

int32_t CMultiMediaEngine::EnableLoopback(int32_t on) {
  const uint8_t wanted = on ? 1 : 0;
  // The state already wanted succeeds without asking the engine.
  if (wanted == m_uLoopback) return 1;
  m_uLoopback = wanted;
  void* found = nullptr;
  // Asks only an existing audio instance, because GetEngineInterface would otherwise create one
  // just for this switch.
  if (m_pAudioEngine) GetEngineInterface("kavo_loopback", &found);
  if (!found) {
    ME_LOG(4, "EnableLoopback", "GetEngineInterface failed ");
    return 0;
  }
  return static_cast<CKAVOLoopback*>(found)->EnableLoopback(wanted != 0) ? 1 : 0;
}

// ---- Options ----

int32_t CMultiMediaEngine::SetOption(int32_t kind, int32_t value) {
  // InitAudio brings the speech engine up whatever the value is. Option kinds not handled here are
  // accepted with 1 and have no effect.
  if (kind == MEOption_InitAudio) InitAudEngine();
  if (kind == MEOption_OptionFlag) SetOptionFlag(value != 0 ? 1 : 0);
  return 1;
}

// Unlike SetOption, this answers 0 for an unknown command, and the probe command does nothing but
// return 1.
int32_t CMultiMediaEngine::CallMethod(int32_t command, unsigned long value) {
  if (command == MECmd_Probe) return 1;
  if (command == MECmd_SkipFrame) {
    ME_LOG(5, "CallMethod", "MECmd_SkipFrame[%lu]", value);
    // Any value other than 0 makes ReceiveNetData drop video packets of subtypes 1 and 2.
    m_uSkipFrame = static_cast<uint32_t>(value);
    return 1;
  }
  return 0;
}

int32_t CMultiMediaEngine::SetOptionFlag(uint8_t flag) {
  m_uOptionFlag = flag;
  return 1;
}
uint8_t CMultiMediaEngine::GetOptionFlag() { return m_uOptionFlag; }

int32_t CMultiMediaEngine::SetOptionValue(uint32_t value) {
  m_uOptionValue = value;
  return 1;
}

int32_t CMultiMediaEngine::SetEncFitInside(uint8_t on) {
  std::lock_guard<std::mutex> lock(m_encLock);
  // Remembered as well as applied: SendEncCommand passes it to the session with each create or
  // reset command of the big picture, so it can be set before a session exists.
  m_uEncFitInside = on;
  if (m_pVideoEncSess) m_pVideoEncSess->SetFitInside(on);
  return 1;
}

int32_t CMultiMediaEngine::EnableOptionBlock() {
  std::lock_guard<std::mutex> lock(m_encLock);
  // This method can only switch the option on. The value goes to the running encode session, to
  // later encode sessions and to decode sessions created from now on.
  m_uOptionBlock = 1;
  if (m_pVideoEncSess) m_pVideoEncSess->SetOptionBlock(1);
  return 1;
}

int32_t CMultiMediaEngine::SetSmoothSend(bool on) {
  std::lock_guard<std::mutex> lock(m_encLock);
  // Kept for EnsureEncSessionLocked, which hands it to the next session; SetEncRateValue works the
  // same way.
  m_uSmoothSend = on ? 1 : 0;
  if (m_pVideoEncSess) m_pVideoEncSess->SetSmoothSend(m_uSmoothSend);
  return 1;
}

int32_t CMultiMediaEngine::SetEncRateValue(uint32_t value) {
  std::lock_guard<std::mutex> lock(m_encLock);
  m_uEncRateValue = value;
  if (m_pVideoEncSess) m_pVideoEncSess->SetEncRateValue(value);
  return 1;
}

int32_t CMultiMediaEngine::SetEncMode(int32_t mode) {
  std::lock_guard<std::mutex> lock(m_encLock);
  // The mode is not stored, so without a session the call fails and has to be repeated once one
  // exists.
  if (!m_pVideoEncSess) return 0;
  m_pVideoEncSess->SetEncMode(mode);
  return 1;
}

int32_t CMultiMediaEngine::SetDecodeOption(uint16_t option) {
  // Reaches each decode session with its next packet, through ReceiveNetData.
  m_uDecodeOption = option;
  return 1;
}

int32_t CMultiMediaEngine::SetUserDecodeParams(const tagUserDecodeParam* entries, int32_t count) {
  std::lock_guard<std::mutex> lock(m_sessionLock);
  // The new list replaces the old one, so a null array or a count of 0 removes all entries. Of a
  // longer list the first ten are kept.
  m_userDecode.clear();
  for (int32_t i = 0; entries && i < count && m_userDecode.size() < med::kMaxUserDecodeParams; ++i) {
    m_userDecode.push_back(entries[i]);
  }
  return 1;
}

// Only logs its arguments; the hardware decoding permission is set by SetHwCodecFlag.
int32_t CMultiMediaEngine::SetVidDecHwFlag(int32_t hwDec, long outMode) {
  ME_LOG(4, "SetVidDecHwFlag",
         "[Tamo multi hardware] PC CMultiMediaEngine::SetVidDecHwFlag() - bHwDec=%d, nOutMode=%ld", hwDec,
         outMode);
  return 1;
}

int32_t CMultiMediaEngine::SetAudioStatInfo(uint32_t a, uint32_t b) {
  // The first value is reported as the audio delay, the second as the loss time (see
  // tagAudioStat).
  m_uAudioStatA = a;
  m_uAudioStatB = b;
  return 1;
}

int32_t CMultiMediaEngine::GetQualityStat(tagQualityStat* out) {
  if (!out) return 0;
  *out = m_quality;
  return 1;
}

bool CMultiMediaEngine::GetDeviceAbility(tagMediaDeviceAbility* out) {
  if (!out) return false;
  out->uiCpuCount = m_quality.uiCpuCores;
  out->uiCpuMhz = m_quality.uiCpuMHz;
  out->strMachine = CTerminalInfo::GetMachine();
  // Emptied first, so a caller that reuses its record doesn't keep old bytes when there is no
  // capability block. The block is copied, so the result doesn't depend on this engine's lifetime.
  out->audioCaps.clear();
  if (m_quality.pAudioCaps && m_quality.nAudioCapsLen > 0)
    out->audioCaps.assign(m_quality.pAudioCaps, m_quality.pAudioCaps + m_quality.nAudioCapsLen);
  return true;
}

// ---- Video session callbacks ----

int32_t CMultiMediaEngine::OnRemoteKeyFrame(int32_t, uint32_t captureTime) {
  // The encode lock keeps StopStream from destroying the session during the call. Without a
  // session the notice is dropped and still answered with 1.
  std::lock_guard<std::mutex> lock(m_encLock);
  if (m_pVideoEncSess) m_pVideoEncSess->OnRemoteKeyFrame(captureTime);
  return 1;
}
int32_t CMultiMediaEngine::OnDecodedKeyFrame(int32_t, uint32_t) { return 1; }
int32_t CMultiMediaEngine::OnKeyFrameNeeded(int32_t, uint32_t) { return 1; }

// ---- Audio data taps ----

CKAVODataInterface* CMultiMediaEngine::DataObserver() {
  // Looked up once and then kept. After a failed lookup the next call tries again, and the lookup
  // creates the audio instance if there is none.
  if (!m_pDataObserver) {
    void* found = nullptr;
    if (GetEngineInterface("kavo_do", &found)) m_pDataObserver = static_cast<CKAVODataInterface*>(found);
  }
  return m_pDataObserver;
}

int32_t CMultiMediaEngine::RegistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback,
                                                   void* context) {
  // The tap methods return -1 for a bad argument or a missing interface; otherwise the interface's
  // own result is passed on.
  if (src < 0 || src >= med::kDataSourceCount || !callback) return -1;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->RegisterCallback(src, callback, context) : -1;
}

int32_t CMultiMediaEngine::UnregistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback) {
  if (src < 0 || src >= med::kDataSourceCount || !callback) return -1;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->UnregisterCallback(src, callback) : -1;
}

int32_t CMultiMediaEngine::UnregistAllAudioDataCallback(int32_t src) {
  if (src < 0 || src >= med::kDataSourceCount) return -1;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->UnregisterAllCallbacks(src) : -1;
}

int32_t CMultiMediaEngine::SetAudioDataSource(int32_t src, int32_t on) {
  if (src < 0 || src >= med::kDataSourceCount) return -1;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->SetDataSrc(src, on) : -1;
}

int32_t CMultiMediaEngine::GetAudioDataSource(int32_t src) {
  // This one answers 0 instead of -1, because the result is read as on or off.
  if (src < 0 || src >= med::kDataSourceCount) return 0;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->IsDataSrcEnabled(src) : 0;
}

int32_t CMultiMediaEngine::SetAudioDataFormat(int32_t src, const CKAVODataInterface::audio_param* format) {
  if (src < 0 || src >= med::kDataSourceCount) return -1;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->SetAudioParam(src, format) : -1;
}

int32_t CMultiMediaEngine::GetAudioDataFormat(int32_t src, CKAVODataInterface::audio_param* format) {
  if (src < 0 || src >= med::kDataSourceCount) return -1;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->GetAudioParam(src, format) : -1;
}

int32_t CMultiMediaEngine::SetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback,
                                              double volume) {
  if (src < 0 || src >= med::kDataSourceCount) return -1;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->SetCallbackVolume(src, callback, static_cast<float>(volume)) : -1;
}

int32_t CMultiMediaEngine::GetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback,
                                              float* volume) {
  if (src < 0 || src >= med::kDataSourceCount || !volume) return -1;
  CKAVODataInterface* observer = DataObserver();
  return observer ? observer->GetCallbackVolume(src, callback, volume) : -1;
}

// ---- Audio parameters ----

int32_t CMultiMediaEngine::InternalSetAudParam(const AudioParam* param) {
  if (!m_pSpeechEngine || !param) return 0;
  // A copy: the record may be the cache itself (a re-apply).
  const AudioParam p = *param;
  // An unchanged record is not applied again, which spares the engine a needless reconfiguration.
  // The force flag bypasses this test, and after UnInitAudEngine the cache no longer counts.
  if (!m_uForceAudParam && m_bAudParamCached && p == m_audParamCache) return 1;
  ME_LOG(4, "InternalSetAudParam",
         "[INFO] codetype:%d %d %d %d  FEC arg:%d,%d,%d Arg: %d %d %d DTX:%d VAD:%d AEC:%d NS:%d AGC:%d FB:%d",
         static_cast<int>(p.uiCodecType), static_cast<int>(p.uiSampleRate), static_cast<int>(p.uiChannels),
         static_cast<int>(p.uiBitRate), static_cast<int>(p.uiFecArg1), static_cast<int>(p.uiFecArg2),
         static_cast<int>(p.uiFecArg3), static_cast<int>(p.uiArg5), static_cast<int>(p.uiPacketMs),
         static_cast<int>(p.uiArg4), p.bDTX, p.bVAD, p.bAEC, p.bNS, p.bAGC, p.bFB);
  SetAudCodec(static_cast<int32_t>(p.uiCodecType), static_cast<int32_t>(p.uiSampleRate),
              static_cast<int32_t>(p.uiChannels), static_cast<int32_t>(p.uiBitRate));
  SetAudFecArg(static_cast<int32_t>(p.uiFecArg1), static_cast<int32_t>(p.uiFecArg2),
               static_cast<int32_t>(p.uiFecArg3));
  // The two spare values go crosswise by name: uiArg5 to parameter B, uiArg4 to parameter A.
  m_pSpeechEngine->SetSpareParamB(static_cast<int32_t>(p.uiArg5));
  m_pSpeechEngine->SetPacketSpan(static_cast<int32_t>(p.uiPacketMs));
  m_pSpeechEngine->SetSpareParamA(static_cast<int32_t>(p.uiArg4));

  auto yn = [](bool on) { return on ? "Y" : "N"; };
  // In this line baecm and bagcw print the start-up defaults, while the remaining five show the
  // record being applied.
  ME_LOG(5, "InternalSetAudParam",
         "CMultiMediaEngine::SetAudParam android platform skip the setting,baecm:%s bagcw:%s aec:%s agc:%s ns:%s "
         "dtx:%s vad:%s",
         yn(med::kDefaultSwitches.aec), yn(med::kDefaultSwitches.agc), yn(p.bAEC == 1), yn(p.bAGC == 1),
         yn(p.bNS == 1), yn(p.bDTX == 1), yn(p.bVAD == 1));
  // Only the exact value 1 switches a function on; any other value, not just 0, switches it off.
  if (m_pAecmAec) m_pAecmAec->EnableAECMAEC(p.bAEC == 1);
  m_pSpeechEngine->EnableAGC(p.bAGC == 1);
  m_pSpeechEngine->EnableNS(p.bNS == 1);
  m_pSpeechEngine->EnableDTX(p.bDTX == 1);
  m_pSpeechEngine->EnableVAD(p.bVAD == 1);
  m_pSpeechEngine->EnableStreamStat(p.bFB == 1);

  void* found = nullptr;
  // A word of 0 leaves the DSP parameters as they are.
  if (p.uiDspWord != 0 && GetEngineInterface("kavo_DSPctrl", &found) && found) {
    auto* dsp = static_cast<CKAVODSPCtrl*>(found);
    // The word holds the dynamics in bits 24-31, the VAD kind in bits 16-23 and the maximum volume
    // in thousandths in bits 0-15. For example 0x030203E8 gives 3, 2 and 1000 / 1000 = 1.0.
    const float dynamics = static_cast<float>(p.uiDspWord >> 24);
    const float vadKind = static_cast<float>((p.uiDspWord >> 16) & 0xFF);
    const float maxVolume = static_cast<float>(p.uiDspWord & 0xFFFF) / 1000.0f;
    dsp->SetDSPParam("DSP1.0", "preAGCdy", 2, dynamics);
    dsp->SetDSPParam("DSP1.0", "preVADkind", 2, vadKind);
    dsp->SetDSPParam("DSP1.0", "preAGCvvolmax", 2, maxVolume);
    ME_LOG(5, "InternalSetAudParam",
           "[DSP]CMultiMediaEngine:DSPparameter has been set by server:dy[%f]vadkind[%f]fbmax[%f]",
           static_cast<double>(dynamics), static_cast<double>(vadKind), static_cast<double>(maxVolume));
  }
  // The pointer may still hold the DSP interface, so it is cleared before the next lookup.
  found = nullptr;
  if (GetEngineInterface("kavo_JitterInfo", &found) && found) {
    auto* jitter = static_cast<CKAVOJitterCtrl*>(found);
    jitter->SetJitterMinDelay(static_cast<int32_t>(p.uiJitterMinDelay));
    jitter->SetJitterMaxDelayRange(static_cast<int32_t>(p.uiJitterMaxLower), static_cast<int32_t>(p.uiJitterMaxUpper),
                                   static_cast<int32_t>(p.uiJitterMaxPercent));
  }

  // Stored last, after the whole record has been handed on; the early returns above leave the
  // cache as it was.
  m_audParamCache = p;
  m_bAudParamCached = true;
  return 1;
}

bool CMultiMediaEngine::CachedAudParam(AudioParam* out) const {
  // Without a cached record the caller's structure stays untouched.
  if (!m_bAudParamCached || !out) return false;
  *out = m_audParamCache;
  return true;
}

int32_t CMultiMediaEngine::SetAudParam(const AudioParam* param) { return InternalSetAudParam(param); }

int32_t CMultiMediaEngine::ReapplyAudParam() {
  // The flag gets the unchanged cache past the equality test in InternalSetAudParam. The result is
  // 0 if no record has been applied since the engine came up.
  m_uForceAudParam = 1;
  return m_bAudParamCached ? InternalSetAudParam(&m_audParamCache) : 0;
}

int32_t CMultiMediaEngine::SetAudCodec(int32_t codec, int32_t sampleRate, int32_t channels, int32_t bitrate) {
  // Without a speech engine the values are dropped and the result is still 1.
  if (m_pSpeechEngine) {
    m_pSpeechEngine->SetAudioFormat(sampleRate, channels);
    m_pSpeechEngine->SetBitRate(bitrate, 0);
    m_pSpeechEngine->SetCodecType(codec, 0);
  }
  return 1;
}

// The in-band FEC percentage, then the redundancy code's data and parity
// packet counts.
int32_t CMultiMediaEngine::SetAudFecArg(int32_t a, int32_t b, int32_t c) {
  if (m_pSpeechEngine) {
    m_pSpeechEngine->SetFECType(a, 0);
    m_pSpeechEngine->SetFECParam(b, c, 0);
  }
  return 1;
}

// ---- Other parameters and statistics ----
//
// The video parameters drive the encode session; the statistics are in
// MediaEngineStat.cpp.


// ---- Video parameters and encoder commands ----

namespace mediaengine_detail {

// The process-wide hardware codec permissions: on (for good) once a
// system above major version 7 is seen.
std::atomic<uint8_t> g_hwEncPermission{0};
std::atomic<uint8_t> g_hwDecPermission{0};

// Expects the word order that WordsOf writes: codec, width, height, frame rate, bitrate, GOP type,
// minimum QP, maximum QP. Word 5 is not read, as the GOP type comes in as its own argument.
void EncArgOf(const uint32_t words[8], const tagVideoQosParam& p, uint32_t gopType, tagVidEncArg* arg) {
  arg->uCodecType = words[0];
  arg->uWidth = words[1];
  arg->uHeight = words[2];
  arg->uFps = words[3];
  arg->uBitrate = words[4];
  arg->uGopDuration = p.uiGop;
  arg->uGopType = gopType;
  arg->uMinQp = words[6];
  arg->uMaxQp = words[7];
  arg->uEncMode = p.uiEncMode;
  arg->uHardware = p.uiUseHWAccelerate;
  arg->uRcVbvRate = p.uiRcVbvRate;
  arg->uFecOutBand = p.uiFecOutBand;
}

// One fixed layout serves both for the comparison with the cache and as input to EncArgOf, so a
// change of order has to be made in both functions.
void WordsOf(const tagVideoQosParam::Picture& pic, uint32_t words[8]) {
  const uint32_t w[8] = {pic.uiCodec, pic.uiWidth, pic.uiHeight, pic.uiFps,
                         pic.uiBitRate, pic.uiGopType, pic.uiMinQP, pic.uiMaxQP};
  std::memcpy(words, w, sizeof(w));
}

}  // namespace mediaengine_detail

void CMultiMediaEngine::ResetVideoCaches() {
  // The closed state is the codec word kCodecNone with the rest 0. An all-zero record would not
  // do, because SetVidParam reads codec 0 as no value given and compares with kCodecNone to see
  // whether a picture is closed.
  const uint32_t closed[8] = {tagVideoQosParam::kCodecNone, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(m_bigCache, closed, sizeof(closed));
  std::memcpy(m_smallCache, closed, sizeof(closed));
  std::memset(m_fecCache, 0, sizeof(m_fecCache));
}

// The caller has to hold the encode lock. A new session is given the values that the setters
// stored while there was none; the fit-inside flag is missing here because SendEncCommand sets it.
void CMultiMediaEngine::EnsureEncSessionLocked() {
  if (m_pVideoEncSess) return;
  m_pVideoEncSess = std::make_unique<CVideoEncSession>(true, m_pSink.load());
  m_pVideoEncSess->Init(false);
  m_pVideoEncSess->SetOptionBlock(m_uOptionBlock.load());
  m_pVideoEncSess->SetSmoothSend(m_uSmoothSend);
  m_pVideoEncSess->SetEncRateValue(m_uEncRateValue);
  m_pVideoEncSess->SetMediaEngine(this);
}

void BuildVidEncCmd(uint32_t command, const tagVidEncArg* arg, const tagVidFecArg* fec, tagVidEncCmd* out) {
  tagVidEncCmd& cmd = *out;
  // Clears the whole record, as it is written out as raw bytes and a close command fills in
  // nothing but its number.
  std::memset(&cmd, 0, sizeof(cmd));
  cmd.uCmd = command;
  if (arg != nullptr) {
    cmd.uCodecType = arg->uCodecType;
    cmd.uWidth = arg->uWidth;
    cmd.uHeight = arg->uHeight;
    cmd.uFps = arg->uFps;
    cmd.uBitrate = arg->uBitrate;
    cmd.uGopDuration = arg->uGopDuration;
    cmd.uMaxQp = arg->uMaxQp;
    cmd.uMinQp = arg->uMinQp;
    cmd.uTemporalMode = arg->uGopType;
    cmd.uHardware = arg->uHardware;
    cmd.uAdaptive = 0;
    cmd.uRcVbvRate = arg->uRcVbvRate;
    cmd.uFecOutBand = arg->uFecOutBand;
  }
  if (fec != nullptr) {
    // Overwrites the GOP duration taken from the encode argument if both are given; the methods
    // below pass one or neither.
    cmd.uGopDuration = fec->uGopDuration;
    std::memcpy(cmd.uPkgSize, fec->uPkgSize, sizeof(cmd.uPkgSize));
    std::memcpy(cmd.uFec, fec->uFec, sizeof(cmd.uFec));
  }
}

int32_t CMultiMediaEngine::SendEncCommand(uint32_t command, const tagVidEncArg* arg, const tagVidFecArg* fec) {
  // Commands are refused until the encode stream has been started. SetVidParam then leaves its
  // picture caches alone and sends the same values again at its next call.
  if (!Started(enMEStream_VideoEnc)) return 0;
  tagVidEncCmd cmd;
  BuildVidEncCmd(command, arg, fec, &cmd);
  std::lock_guard<std::mutex> lock(m_encLock);
  // Relies on the order of the command numbers: the create and reset commands lie at or below this
  // one and may create the session, while the close and FEC commands need one that exists. New
  // command numbers have to respect that.
  if (command <= enCmdReSetSmallVidEncArg) {
    EnsureEncSessionLocked();
    // The fit-inside flag is passed on only with the commands of the big picture.
    if (command == enCmdCreatVidEncArg || command == enCmdReSetVidEncArg) {
      m_pVideoEncSess->SetFitInside(m_uEncFitInside);
    }
  } else if (!m_pVideoEncSess) {
    if (command == enCmdSetVidFecArg) ME_LOG(5, "SetVidFecArg", "SetVidFecArg() encode thread no start");
    return 0;
  }
  // Commands enter the session through the same WriteData as the frames, with the size word,
  // rotation and time all 0.
  return m_pVideoEncSess->WriteData(reinterpret_cast<const uint8_t*>(&cmd), sizeof(cmd), 0, 0, 0);
}

// Null is refused here, since BuildVidEncCmd would otherwise send a command with all values 0. The
// three methods that follow and SetVidFecArg do the same.
int32_t CMultiMediaEngine::CreateVidEncArg(const tagVidEncArg* arg) {
  return arg ? SendEncCommand(enCmdCreatVidEncArg, arg, nullptr) : 0;
}
int32_t CMultiMediaEngine::CreateVidSmallEncArg(const tagVidEncArg* arg) {
  return arg ? SendEncCommand(enCmdCreatSmallVidEncArg, arg, nullptr) : 0;
}
int32_t CMultiMediaEngine::ReSetVidEncArg(const tagVidEncArg* arg) {
  return arg ? SendEncCommand(enCmdReSetVidEncArg, arg, nullptr) : 0;
}
int32_t CMultiMediaEngine::ReSetVidSmallEncArg(const tagVidEncArg* arg) {
  return arg ? SendEncCommand(enCmdReSetSmallVidEncArg, arg, nullptr) : 0;
}
int32_t CMultiMediaEngine::CloseVidEnc() { return SendEncCommand(enCmdCloseVidEnc, nullptr, nullptr); }
int32_t CMultiMediaEngine::CloseVidSmallEnc() { return SendEncCommand(enCmdCloseSmallVidEnc, nullptr, nullptr); }
int32_t CMultiMediaEngine::SetVidFecArg(const tagVidFecArg* arg) {
  return arg ? SendEncCommand(enCmdSetVidFecArg, nullptr, arg) : 0;
}

// Compares the big and the small picture with what the encoder last accepted and sends only the
// differences, then sends the FEC values. The result 1 says that a record was given, not that the
// commands succeeded.
int32_t CMultiMediaEngine::SetVidParam(const tagVideoQosParam* param) {
  if (param == nullptr) return 0;
  const tagVideoQosParam& p = *param;
  ME_LOG(4, "SetVidParam", "stMajorVideo(enCodeType=%lu, %lux%lu, uiFPS=%lu, uiBitrate=%lu, emGopType=%lu)",
         static_cast<unsigned long>(p.big.uiCodec), static_cast<unsigned long>(p.big.uiWidth),
         static_cast<unsigned long>(p.big.uiHeight), static_cast<unsigned long>(p.big.uiFps),
         static_cast<unsigned long>(p.big.uiBitRate), static_cast<unsigned long>(p.big.uiGopType));
  ME_LOG(4, "SetVidParam", "stMiniVideo(enCodeType=%lu, %lux%lu, uiFPS=%lu, uiBitrate=%lu, emGopType=%lu)",
         static_cast<unsigned long>(p.small.uiCodec), static_cast<unsigned long>(p.small.uiWidth),
         static_cast<unsigned long>(p.small.uiHeight), static_cast<unsigned long>(p.small.uiFps),
         static_cast<unsigned long>(p.small.uiBitRate), static_cast<unsigned long>(p.small.uiGopType));
  ME_LOG(4, "SetVidParam",
         "uiGop=%lu, uiMinQP=%lu, uiMaxQP=%lu, uiUseHWAccelerate=%lu uiUsePelko=%lu.uiEncMode =%d,uiRcVbvRate=%d, "
         "uiFecOutBand=%1u",
         static_cast<unsigned long>(p.uiGop), static_cast<unsigned long>(p.uiMinQP),
         static_cast<unsigned long>(p.uiMaxQP), static_cast<unsigned long>(p.uiUseHWAccelerate),
         static_cast<unsigned long>(p.uiUseRevuz), static_cast<int>(p.uiEncMode), static_cast<int>(p.uiRcVbvRate),
         static_cast<unsigned>(p.uiFecOutBand));
  m_uVidQosValue = p.uiFms;

  // Ties each picture to its cache, its three commands and their log lines, so one loop treats
  // both the same way.
  struct Stream {
    const tagVideoQosParam::Picture& pic;
    uint32_t* cache;
    int32_t (CMultiMediaEngine::*create)(const tagVidEncArg*);
    int32_t (CMultiMediaEngine::*reset)(const tagVidEncArg*);
    int32_t (CMultiMediaEngine::*close)();
    const char* createLine;
    const char* resetLine;
    const char* closeLine;
  };
  const Stream streams[2] = {
      {p.big, m_bigCache, &CMultiMediaEngine::CreateVidEncArg, &CMultiMediaEngine::ReSetVidEncArg,
       &CMultiMediaEngine::CloseVidEnc, "CODEC_CONTROL. Video Encoder. CreateVidEncArg. bRet = %d.",
       "CODEC_CONTROL. Video Encoder. ReSetVidEncArg. bRet = %d.",
       "CODEC_CONTROL. Video Encoder. CloseVidEnc. bRet = %d."},
      {p.small, m_smallCache, &CMultiMediaEngine::CreateVidSmallEncArg, &CMultiMediaEngine::ReSetVidSmallEncArg,
       &CMultiMediaEngine::CloseVidSmallEnc, "CODEC_CONTROL. Video Encoder. CreateVidSmallEncArg. bRet = %d.",
       "CODEC_CONTROL. Video Encoder. ReSetVidSmallEncArg. bRet = %d.",
       "CODEC_CONTROL. Video Encoder. CloseVidSmallEnc. bRet = %d."},
  };
  for (const Stream& s : streams) {
    uint32_t words[8];
    med::WordsOf(s.pic, words);
    // Codec 0 means that the record says nothing about this picture, so the encoder keeps its
    // settings. A picture equal to the cached one needs no command.
    if (words[0] == 0 || std::memcmp(words, s.cache, sizeof(words)) == 0) continue;
    const bool wasClosed = s.cache[0] == tagVideoQosParam::kCodecNone;
    const bool closed = words[0] == tagVideoQosParam::kCodecNone;
    // Two closed records can still differ in size or bitrate; there is no encoder to tell, so
    // nothing is sent.
    if (wasClosed && closed) continue;
    tagVidEncArg arg;
    // Both streams take the big stream's GOP type as their temporal mode.
    med::EncArgOf(words, p, p.big.uiGopType, &arg);
    int32_t ok;
    // A picture at 640 x 480 after a closed state is created, a later change of its frame rate
    // from 15 to 20 resets it, and the codec kCodecNone closes it.
    if (wasClosed) {
      ok = (this->*s.create)(&arg);
      ME_LOG(4, "SetVidParam", s.createLine, ok);
    } else if (closed) {
      ok = (this->*s.close)();
      ME_LOG(4, "SetVidParam", s.closeLine, ok);
    } else {
      ok = (this->*s.reset)(&arg);
      ME_LOG(4, "SetVidParam", s.resetLine, ok);
    }
    // The cache follows only an accepted command. After a failure it still differs from the wanted
    // values, so the next call with the same record tries again.
    if (ok != 0) std::memcpy(s.cache, words, sizeof(words));
  }

  // Unlike the pictures, the FEC values are sent on every call without a comparison.
  tagVidFecArg fec;
  fec.uGopDuration = p.uiGop;
  // The order matters, as the list is split by position: the first three words, the packet sizes
  // for I, SP and P, go to uPkgSize, and the nine from word 3 on go to uFec in groups of three.
  const uint32_t fecWords[12] = {p.uiIMtu,       p.uiSPMtu,       p.uiPMtu,        p.uiIFecPrecent,
                                 p.uiSPFecPercent, p.uiPFecPercent, p.uiIFecMinPkg,  p.uiSPFecMinPkg,
                                 p.uiPFecMinPkg,  p.uiIMinPkgSize, p.uiSPMinPkgSize, p.uiPMinPkgSize};
  std::memcpy(fec.uPkgSize, fecWords, sizeof(fec.uPkgSize));
  std::memcpy(fec.uFec, fecWords + 3, sizeof(fec.uFec));
  // Copies a run of neighbouring fields starting at uiFecType, so the order of the fields in
  // tagVideoQosParam and the size of m_fecCache have to match.
  if (SetVidFecArg(&fec) != 0) std::memcpy(m_fecCache, &p.uiFecType, sizeof(m_fecCache));
  return 1;
}

// Bit 0 of the mask asks for hardware encoding, bit 1 for decoding; each also needs the
// process-wide permission. The result is the system's major version, not a success code.
int32_t CMultiMediaEngine::SetHwCodecFlag(uint32_t mask) {
  int32_t major = 0;
  HwSystemVersion(&major, nullptr);
  // The permissions are only ever raised here, from version 8 on.
  if (major > 7) {
    med::g_hwEncPermission.store(1);
    med::g_hwDecPermission.store(1);
  }
  // On version 9 a mask of 3 allows both and a mask of 2 decoding alone; if no version above 7 has
  // been seen, any mask gives 0.
  const uint8_t dec = (med::g_hwDecPermission.load() != 0 && (mask & 2u) != 0) ? 1 : 0;
  m_uHwEnc.store((med::g_hwEncPermission.load() != 0 && (mask & 1u) != 0) ? 1 : 0);
  // Stored before the running sessions are updated, so a session created meanwhile gets the new
  // value from ReceiveNetData, at the latest with its next packet.
  m_uHwDecAllowed.store(dec);
  std::lock_guard<std::mutex> lock(m_sessionLock);
  for (auto& entry : m_sessions) entry.second->SetHwDecFlag(dec, 0);
  return major;
}
