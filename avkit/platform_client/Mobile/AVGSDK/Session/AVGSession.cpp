/*
 * Ties one call session together: it owns the room proxy, the media engine, the audio and video
 * logics and the small sink objects through which these report back. Request and Accept open a
 * room on the caller's thread and finish on the work task. Room stream packets go to the engine,
 * the logics or the session's sink by their type byte, and the engine's outgoing packets leave
 * through the proxy. Notifications for the sink mostly hop to the main thread through the
 * SafeNotify relays, while the periodic hello is filled in place and also feeds the quality
 * record. InitMediaEngine has to succeed before a request or accept can get through, and the
 * room's quit answer has to arrive before another room can be opened.
 */
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <memory>
#include <utility>

#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEncoderOverride.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxy.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicTypes.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushHandlers.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/CpuUsage.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

// Names this class as the group its call records belong to; it is the first template argument of
// the records below.
struct tag_ac_base_CAVGSession : tag_ac_base {};
// Makes one record type per method that can be posted to another thread. The type is bound to the
// member function at compile time and inherits the constructors of xp_call_record, so the posted
// arguments have to fit that method's parameters.
#define AVGSESSION_RECORD(record, method)                                              \
  struct tag_ac_CAVGSession##record : xp_call_record<tag_ac_base_CAVGSession, &CAVGSession::method> { \
    using xp_call_record::xp_call_record;                                              \
  };
// The suffix is pasted twice, once into the type name and once into the method name.
// RoomLogic_OnUserJoin thus gives tag_ac_CAVGSessionRoomLogic_OnUserJoin_SafeNotify, exactly the
// name AVGSESSION_ON_MAIN builds, so a new relay needs its line here to compile.
#define AVGSESSION_RELAY_RECORD(name) AVGSESSION_RECORD(name##_SafeNotify, name##_SafeNotify)

// The first three records are posted to the work task, the relay records to the main thread.
AVGSESSION_RECORD(AsynRequest, AsynRequest)
AVGSESSION_RECORD(AsynAccept, AsynAccept)
AVGSESSION_RECORD(AsynCheckUserAudio, AsynCheckUserAudio)
AVGSESSION_RELAY_RECORD(RoomLogic_OnStateChanged)
AVGSESSION_RELAY_RECORD(RoomLogic_OnUserDelete)
AVGSESSION_RELAY_RECORD(RoomLogic_OnUserInfoUpdate)
AVGSESSION_RELAY_RECORD(RoomLogic_OnUserJoin)
AVGSESSION_RELAY_RECORD(RoomLogic_OnUserPosChanged)
AVGSESSION_RELAY_RECORD(RoomLogic_OnUserVideoStateChanged)
AVGSESSION_RELAY_RECORD(RoomLogic_OnRecvOtherScPush)
AVGSESSION_RELAY_RECORD(RoomLogic_OnServerRefused)
AVGSESSION_RELAY_RECORD(RoomLogic_OnConnectBreakup)
AVGSESSION_RELAY_RECORD(RoomLogic_OnUserNetStateNotify)
AVGSESSION_RELAY_RECORD(RoomLogic_OnServerKickOut)
AVGSESSION_RELAY_RECORD(RoomLogic_OnSelfAudioBeSelected)
AVGSESSION_RELAY_RECORD(RoomLogic_OnGroupVideoSecuritySet)
AVGSESSION_RELAY_RECORD(RoomLogic_OnRecvIpRedirectScPush)
AVGSESSION_RELAY_RECORD(RoomLogic_OnIpRedirectStatus)
AVGSESSION_RELAY_RECORD(AudioLogic_OnDeviceStart)
AVGSESSION_RELAY_RECORD(AudioLogic_OnDeviceStop)
AVGSESSION_RELAY_RECORD(AudioLogic_OnUserSwitch)
AVGSESSION_RELAY_RECORD(AudioLogic_OnDetectAudioDataIssue)
AVGSESSION_RELAY_RECORD(VideoLogic_OnDeviceStart)

namespace avgsession {
using MediaEngineCreateFn = CAVGSession::MediaEngineCreate;
constexpr const char* kLogModule = "CmdCode";
constexpr const char* kLogSource = "platform_client/Mobile/AVGSDK/Session/AVGSession";
constexpr int kLogLevel = 4;
// Stream types: byte 4 of a stream body.
constexpr uint8_t kStreamAudio = 1;
// Types 2 to 4 are treated alike as main-stream video, so the two bounds are compared as a closed
// range.
constexpr uint8_t kStreamVideoFirst = 2;
constexpr uint8_t kStreamVideoLast = 4;
// Types 6 and 9 are not interpreted here: their bodies go to the session sink as they came.
constexpr uint8_t kStreamType6 = 6;
constexpr uint8_t kStreamSubVideo = 7;
constexpr uint8_t kStreamType9 = 9;
// Room_OnRecvStream reads a 32-bit counter from bytes 0 to 3 and the type from byte 4, so a body
// that passes this limit can be read without further checks.
constexpr uint32_t kStreamMinBody = 7;
// A packet shorter than this carries no media type.
constexpr uint32_t kSendMinData = 6;
// The asynchronous step's failure as the caller's callback hears it.
constexpr int32_t kAsynStepFailed = -2;
// Ability option presence bits.
constexpr uint32_t kFlagClientType = 1u << 0;
// Bit 12, that is 0x1000; it goes with general.cPeer, as bit 0 goes with general.cClientType.
constexpr uint32_t kFlagPeer = 1u << 12;

// One hello period: what each time measure adds per sample.
constexpr uint32_t kHelloPeriodMs = 2000;
// Session flags of the hello.
constexpr uint8_t kHelloHasVideo = 1u << 0;
// Set together with kHelloHasVideo when the video logic exists but its encoder is not running.
constexpr uint8_t kHelloCameraIdle = 1u << 1;
// Covers two cases: there is no audio logic, or there is one that is not recording.
constexpr uint8_t kHelloNoMic = 1u << 2;
// The mic status of the audio report state.
constexpr uint32_t kMicCapturing = 1;
constexpr uint32_t kMicIdle = 3;

// A received stream's channel record: the engine lays each stream entry out
// as the channel record, word for word.
tagAudioChannelInfo channelOf(const tagAudioStreamStat& s) {
  // The two records share positions, not names, so the mapping is by index. A change in the
  // engine's layout shows up here as wrong figures, not as a compile error.
  tagAudioChannelInfo c;
  c.dwValue1 = s.stream[0];
  c.dwValue2 = s.stream[1];
  c.nJitterms = static_cast<int32_t>(s.stream[2]);
  // The end of the range is exclusive: words 3, 4 and 5 are copied, and word 6 is the loss count
  // read next.
  std::copy(s.stream + 3, s.stream + 6, c.dwUnsent);
  c.ucLossCnt = static_cast<int32_t>(s.stream[6]);
  c.ucLossTimes = static_cast<int32_t>(s.stream[7]);
  c.audio_quality = s.quality[0];
  c.audio_qualityeva = s.quality[1];
  c.nEstJitterMs = s.jitter[0];
  c.nTgtJitterMs = s.jitter[1];
  c.nCurBufferMs = s.jitter[2];
  c.nAcceRate = s.jitter[3];
  c.nPreemRate = s.jitter[4];
  c.nPlcRate = s.jitter[5];
  c.nLossRate = s.jitter[6];
  c.nFECOkRate = static_cast<int32_t>(s.reserved[0]);
  c.nFECUseRate = static_cast<int32_t>(s.reserved[1]);
  c.nFECLossRate = static_cast<int32_t>(s.reserved[2]);
  // Takes reserved words 3 and 4; words 0 to 2 went into the FEC rates above.
  std::copy(s.reserved + 3, s.reserved + 5, c.dwUnsentTail);
  return c;
}

// The resolution bit of a main-stream size class (1 and 5 alike), and of a
// second-stream class (5 has none).
uint32_t mainClassBit(uint32_t sizeClass) {
  // The bits for the known classes all lie within 0x0000FF00. FillHelloVideo relies on that when
  // it wipes the main class with one mask, so a bit for a new class has to stay in that byte or
  // the mask has to change. An unknown class adds nothing.
  switch (sizeClass) {
    case 1:
    case 5: return 0x800;
    case 2: return 0x200;
    case 3: return 0x400;
    case 4: return 0x1000;
    default: return 0;
  }
}
// Classes 1 to 4 share the main stream's bits; the two streams stay apart because FillHelloVideo
// puts them into different stat words.
uint32_t subClassBit(uint32_t sizeClass) { return sizeClass == 5 ? 0 : mainClassBit(sizeClass); }
// The ConnectInfo field that counts time spent sending a size class.
int classTimeField(uint32_t sizeClass) {
  // The result is an index into connect.dwValue and does not rise with the class: 3 gives 20 but 4
  // gives 19. The answer -1 means the class has no field, so callers test for it before indexing.
  switch (sizeClass) {
    case 1:
    case 5: return 15;
    case 2: return 17;
    case 3: return 20;
    case 4: return 19;
    default: return -1;
  }
}

// Shared by the whole process and read by InitMediaEngine, so a replacement affects engines
// created after it and leaves a running one alone.
MediaEngineCreateFn g_createEngine = CreateMultiMediaEngine;

// The audio control's sample rate and bit rate (its first and fourth
// values).
constexpr int kAudioControlSampleRate = 0;
// An index into tagAudioControl::dwValue, like the one above, not a rate.
constexpr int kAudioControlBitRate = 3;
// Copies `in` into `out` and applies the override file to the copies of
// the first (main) and second (small) views. A view's values are one
// stream block of the flow-control push (Sc0x11B_0x11C::ViewValue): the
// file's "GopType" is the block's GOP, its "GOP" the GOP duration.
void ApplyEncoderOverride(const Sc0x11B_0x11C::tagVideoControl& in, Sc0x11B_0x11C::tagVideoControl* out) {
  // The views are held by unique pointers, so the records themselves are copied; editing the copy
  // cannot reach the push. A view missing in the push stays missing in the copy.
  for (int i = 0; i < Sc0x11B_0x11C::tagVideoControl::kViews; ++i) {
    if (in.pView[i]) out->pView[i] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>(*in.pView[i]);
  }
  // The set takes pointers to these two locals, so they have to stay in scope until the override
  // file has been applied.
  tagAVGMainEncParam main;
  tagAVGMiniEncParam mini;
  tagAVGEncParamSet set;
  // Loads the five values both views have in common. The push keeps them unsigned and the
  // parameter records signed; the casts here and in store bring an untouched value back unchanged.
  auto load = [](const Sc0x11B_0x11C::tagViewRecord& v, int32_t* width, int32_t* height, int32_t* br,
                 int32_t* fps, int32_t* gopType) {
    *width = static_cast<int32_t>(v.dwValue[Sc0x11B_0x11C::kViewWidth]);
    *height = static_cast<int32_t>(v.dwValue[Sc0x11B_0x11C::kViewHeight]);
    *br = static_cast<int32_t>(v.dwValue[Sc0x11B_0x11C::kViewBitRate]);
    *fps = static_cast<int32_t>(v.dwValue[Sc0x11B_0x11C::kViewFps]);
    *gopType = static_cast<int32_t>(v.dwValue[Sc0x11B_0x11C::kViewGop]);
  };
  // The mirror of load. The five numbers have the same type, so swapping two of them in a call
  // would still compile; keep the order width, height, bit rate, frame rate, GOP in both.
  auto store = [](Sc0x11B_0x11C::tagViewRecord* v, int32_t width, int32_t height, int32_t br, int32_t fps,
                  int32_t gopType) {
    v->dwValue[Sc0x11B_0x11C::kViewWidth] = static_cast<uint32_t>(width);
    v->dwValue[Sc0x11B_0x11C::kViewHeight] = static_cast<uint32_t>(height);
    v->dwValue[Sc0x11B_0x11C::kViewBitRate] = static_cast<uint32_t>(br);
    v->dwValue[Sc0x11B_0x11C::kViewFps] = static_cast<uint32_t>(fps);
    v->dwValue[Sc0x11B_0x11C::kViewGop] = static_cast<uint32_t>(gopType);
  };
  // The main view has seven values beyond the common five. Each one loaded here needs its
  // counterpart in the store block below, or the file's change to it would be lost.
  if (Sc0x11B_0x11C::tagViewRecord* v = out->pView[0].get()) {
    load(*v, &main.Width, &main.Height, &main.BR, &main.FPS, &main.GopType);
    main.Codec = static_cast<int32_t>(v->dwValue[Sc0x11B_0x11C::kViewCodec]);
    main.MINQP = static_cast<int32_t>(v->dwValue[Sc0x11B_0x11C::kViewMinQP]);
    main.MAXQP = static_cast<int32_t>(v->dwValue[Sc0x11B_0x11C::kViewMaxQP]);
    main.GOP = static_cast<int32_t>(v->dwValue[Sc0x11B_0x11C::kViewGopDuration]);
    main.Revuz = static_cast<int32_t>(v->dwValue[Sc0x11B_0x11C::kViewFeature]);
    main.HwEnc = static_cast<int32_t>(v->dwValue[Sc0x11B_0x11C::kViewHwAccel]);
    main.RcVbvRate = static_cast<int32_t>(v->dwValue[Sc0x11B_0x11C::kViewRcVbv]);
    set.pMain = &main;
  }
  // The small view takes just the common five and the hardware switch. Its codec, QP limits and
  // other values stay as copied from the push.
  if (Sc0x11B_0x11C::tagViewRecord* v = out->pView[1].get()) {
    load(*v, &mini.Width, &mini.Height, &mini.BR, &mini.FPS, &mini.GopType);
    mini.HwEnc = static_cast<int32_t>(v->dwValue[Sc0x11B_0x11C::kViewHwAccel]);
    set.pMini = &mini;
  }
  // Has to run between loading and storing: the parameters already hold the push's values, so
  // whatever the file leaves alone is written back as it was.
  ApplyEncoderOverrideFile(set);
  if (Sc0x11B_0x11C::tagViewRecord* v = out->pView[0].get()) {
    store(v, main.Width, main.Height, main.BR, main.FPS, main.GopType);
    v->dwValue[Sc0x11B_0x11C::kViewCodec] = static_cast<uint32_t>(main.Codec);
    v->dwValue[Sc0x11B_0x11C::kViewMinQP] = static_cast<uint32_t>(main.MINQP);
    v->dwValue[Sc0x11B_0x11C::kViewMaxQP] = static_cast<uint32_t>(main.MAXQP);
    v->dwValue[Sc0x11B_0x11C::kViewGopDuration] = static_cast<uint32_t>(main.GOP);
    v->dwValue[Sc0x11B_0x11C::kViewFeature] = static_cast<uint32_t>(main.Revuz);
    v->dwValue[Sc0x11B_0x11C::kViewHwAccel] = static_cast<uint32_t>(main.HwEnc);
    v->dwValue[Sc0x11B_0x11C::kViewRcVbv] = static_cast<uint32_t>(main.RcVbvRate);
  }
  if (Sc0x11B_0x11C::tagViewRecord* v = out->pView[1].get()) {
    store(v, mini.Width, mini.Height, mini.BR, mini.FPS, mini.GopType);
    v->dwValue[Sc0x11B_0x11C::kViewHwAccel] = static_cast<uint32_t>(mini.HwEnc);
  }
}

// Reads four bytes with the lowest first, whatever the processor's byte order or the pointer's
// alignment: 01 02 00 00 gives 1 + 2 * 256 = 513. The widening to unsigned comes before the shift,
// because a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller guarantees
// the four bytes.
uint32_t u32At(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace avgsession

// A macro rather than a function, so that __LINE__ gives the line of the call. At least a format
// string has to follow the function name.
#define AVGSESSION_LOG(function, ...)                                                                  \
  LogWriter::Print(LogWriter::Instance(), avgsession::kLogLevel, avgsession::kLogModule, avgsession::kLogSource, \
                   __LINE__, function, __VA_ARGS__)

// Runs the relay's body on the main thread: directly when called there,
// otherwise through its record.
#define AVGSESSION_ON_MAIN(name, ...)                                                              \
  if (!xpasyncall_detail::onOwnThread(nullptr)) {                                                 \
    xp_asyn_call<tag_ac_CAVGSession##name##_SafeNotify>(nullptr, this, #name "_SafeNotify", __VA_ARGS__); \
    return;                                                                                        \
  }

// The sinks get a plain pointer to the session and call its methods through the hooks set below;
// the destructor cuts these pointers before anything else is torn down. The lower objects are
// given m_pSessionHolder instead of the session, so it can be emptied while they still hold it.
CAVGSession::CAVGSession()
    : m_pQuitCallbackHolder(new CAVGRoomQuitCallback<CAVGSession>(this)),
      m_pRoomSink(new CAVGRoomSink<CAVGSession>(this)),
      m_pAudioSink(new CAudioSink<CAVGSession>(this)),
      m_pVideoSink(new CVideoSink<CAVGSession>(this)),
      m_pEnumDeviceCallback(new CAVGEnumDeviceCallback<CAVGSession>(this)),
      m_pSessionHolder(new CRefObjectProxy<ICoreSession>()),
      m_pTaskHelp(new CWorkTaskHelp(kWorkTaskDefault)) {
  m_pSessionHolder->SetRefObject(this);
  // The holder counts as a reference while it is set; the session's own
  // count stays the creator's alone.
  Release();
  using S = CAVGSession;
  // A handler is reached through its sink once it is hooked here, so a new event needs both the
  // method and its hook line.
  m_pQuitCallbackHolder->Hook_OnCallback(&S::OnCallback);
  CAVGRoomSink<S>* r = m_pRoomSink;
  r->Hook_OnStateChanged(&S::Room_OnStateChanged);
  r->Hook_OnUserDelete(&S::Room_OnUserDelete);
  r->Hook_OnUserInfoUpdate(&S::Room_OnUserInfoUpdate);
  r->Hook_OnUserJoin(&S::Room_OnUserJoin);
  r->Hook_OnUserPosChanged(&S::Room_OnUserPosChanged);
  r->Hook_OnUsertVideoStateChanged(&S::Room_OnUsertVideoStateChanged);
  r->Hook_OnChangeAbilityOption(&S::Room_OnChangeAbilityOption);
  r->Hook_OnHelloBegin(&S::Room_OnHelloBegin);
  r->Hook_OnHelloEnd(&S::Room_OnHelloEnd);
  r->Hook_OnRecv0x1BScPush(&S::Room_OnRecv0x1BScPush);
  r->Hook_OnRecvQosPush(&S::Room_OnRecvQosPush);
  r->Hook_OnUserNetStateNotify(&S::Room_OnUserNetStateNotify);
  r->Hook_OnSelfAudioBeSelected(&S::Room_OnSelfAudioBeSelected);
  r->Hook_OnRecvOtherScPush(&S::Room_OnRecvOtherScPush);
  r->Hook_OnRecvStream(&S::Room_OnRecvStream);
  r->Hook_OnServerRefused(&S::Room_OnServerRefused);
  r->Hook_OnConnectBreakup(&S::Room_OnConnectBreakup);
  r->Hook_OnServerKickOut(&S::Room_OnServerKickOut);
  r->Hook_OnRecvHwCodecFlag(&S::Room_OnRecvHwCodecFlag);
  r->Hook_OnGroupVideoSecuritySet(&S::Room_OnGroupVideoSecuritySet);
  r->Hook_OnRecvIpRedirectScPush(&S::Room_OnRecvIpRedirectScPush);
  r->Hook_OnIpRedirectStatus(&S::Room_OnIpRedirectStatus);
  m_pAudioSink->Hook_OnDeviceStart(&S::Audio_OnDeviceStart);
  m_pAudioSink->Hook_OnDeviceStop(&S::Audio_OnDeviceStop);
  m_pAudioSink->Hook_OnUserSwitch(&S::Audio_OnUserSwitch);
  m_pAudioSink->Hook_OnDetectAudioDataIssue(&S::Audio_OnDetectAudioDataIssue);
  m_pVideoSink->Hook_OnDeviceStart(&S::Video_OnDeviceStart);
  m_pVideoSink->Hook_OnSendSubVideoData(&S::Video_OnSendSubVideoData);
  m_pEnumDeviceCallback->Hook_OnEnumDeviceCallback(&S::OnEnumDeviceCallback);
}

CAVGSession::~CAVGSession() {
  // The count is lifted for the rest of the teardown: emptying the holder
  // box releases the reference the constructor handed back, and nothing
  // may bring the count to 0 a second time.
  AddRef();
  // Counted through: the two calls lift the count from 0 to 2, SetRefObject(nullptr) below takes
  // it back to 1, and the destructor is not entered again.
  AddRef();
  // Lower objects report while they are destroyed (the audio logic tells
  // its last speakers as stopped): nothing of that may reach a session
  // that is going.
  m_pEnumDeviceCallback->ClearHost();
  m_pVideoSink->ClearHost();
  m_pAudioSink->ClearHost();
  m_pRoomSink->ClearHost();
  m_pQuitCallbackHolder->ClearHost();
  // Comes while the holder still points to the session, so logics that go through it during their
  // own teardown find it filled.
  CloseAV();
  m_pSessionHolder->SetRefObject(nullptr);
  // A proxy is still here when no quit answer has retired it. It goes under the same lock and in
  // the same order as in OnCallback: Destroy first, then the session's reference.
  if (m_pProxy) {
    std::lock_guard<std::mutex> lock(m_roomLock);
    m_pProxy->Destroy();
    m_pProxy->Release();
    m_pProxy = nullptr;
  }
  if (m_pMediaEngine) {
    m_pMediaEngine->SetSink(nullptr);
    m_pMediaEngine->Release();
    m_pMediaEngine = nullptr;
  }
  delete m_pTaskHelp;
  if (m_pSessionSink) m_pSessionSink->Release();
  m_pSessionHolder->Release();
  m_pEnumDeviceCallback->Release();
  m_pVideoSink->Release();
  if (m_pVideoLogic) m_pVideoLogic->Release();
  m_pAudioSink->Release();
  if (m_pAudioLogic) m_pAudioLogic->Release();
  m_pRoomSink->Release();
  m_pQuitCallbackHolder->Release();
  // A quit callback still kept at this point is released without being called.
  if (m_pQuitCallback) m_pQuitCallback->Release();
  delete m_pUDTLimits;
}

// Null puts the regular factory back, so a test can undo its replacement.
void CAVGSession::SetMediaEngineFactoryForTesting(MediaEngineCreate create) {
  avgsession::g_createEngine = create ? create : CreateMultiMediaEngine;
}

CXPTaskBase* CAVGSession::GetWorkTask() const { return m_pTaskHelp->GetTask(); }

// --- creation and settings ------------------------------------------------------------

int32_t CAVGSession::Create(IAVGSessionSink* sink) {
  AVGSESSION_LOG("Create", "CreateSession");
  // The new sink is referenced before the old one is released. If both are the same object, the
  // other order could drop its last reference in between. Null is accepted and leaves the session
  // without a sink, which the relays check for.
  if (sink) sink->AddRef();
  IAVGSessionSink* old = m_pSessionSink;
  m_pSessionSink = sink;
  if (old) old->Release();
  return 1;
}

// Just stores the two values. They are combined in GetAudioCategory when InitMediaEngine creates
// the engine, so a later change does not reach an engine that already exists.
void CAVGSession::SetAudioCategory(int32_t category, int32_t flag) {
  AVGSESSION_LOG("SetAudioCategory", "SetAudioCategory %d SetAudioCategoryFlag %d", category, flag);
  m_nAudioCategory = category;
  m_nAudioCategoryFlag = flag;
}

// Category 1 with flag 1 is reported as 3; other pairs give the plain category, so 1 with flag 0
// stays 1 and 2 with flag 1 stays 2.
int32_t CAVGSession::GetAudioCategory() {
  if (m_nAudioCategory == 1 && m_nAudioCategoryFlag == 1) {
    AVGSESSION_LOG("GetAudioCategory", "GetAudioCategory return 3");
    return 3;
  }
  AVGSESSION_LOG("GetAudioCategory", "GetAudioCategory return m_nAudioCategory");
  return m_nAudioCategory;
}

// Does nothing when an engine exists, and leaves the field null on failure, so it can be called
// again. The caller gets no result and has to ask GetMediaEngine whether it worked.
void CAVGSession::InitMediaEngine() {
  if (m_pMediaEngine) return;
  const tag_bi_stru16 dataDir = AVGAPI_GetEnvDataDir();
  IMultiMediaEngine* engine = nullptr;
  if (!avgsession::g_createEngine(dataDir, &engine, GetAudioCategory()) || !engine) return;
  m_pMediaEngine = engine;
  // The sink and the own number are set before the logics are made, so the engine is already set
  // up when they are bound to it.
  engine->SetSink(this);
  engine->SetSelfUin(AVGAPI_GetEnvUin());
  CAVGAudioLogic* audio = nullptr;
  // Asks for the logics just to have them created now: the event handlers use the Query forms,
  // which do not make a missing one. The reference handed out is given back at once because the
  // session keeps its own. The video logic is made only if the audio logic could be.
  if (GetCoreAudioLogic(&audio)) {
    audio->Release();
    CAVGVideoLogic* video = nullptr;
    if (GetCoreVideoLogic(&video)) video->Release();
  }
}

// Keeps a private copy, so the caller's record may go away after the call; null removes the
// limits. An open room is told at once, and for a room opened later Request passes the kept limits
// on.
int32_t CAVGSession::SetUDTLimits(const tagAVGUDTLimits* limits) {
  if (limits) {
    if (!m_pUDTLimits) m_pUDTLimits = new tagAVGUDTLimits();
    *m_pUDTLimits = *limits;
  } else {
    delete m_pUDTLimits;
    m_pUDTLimits = nullptr;
  }
  ICoreRoomLogic* room = nullptr;
  if (m_pProxy && GetRoomLogic(&room)) {
    room->SetUDTLimits(m_pUDTLimits);
    room->Release();
  }
  return 1;
}

// Read when the request or accept runs on the work task, not when it is called, so the value at
// that moment counts.
void CAVGSession::SetUsePBProtocol(uint8_t value) { m_cUsePBProtocol = value; }
uint8_t CAVGSession::IsUsePBProtocol() { return m_cUsePBProtocol; }
// Gates the handing of main-stream video to the engine in Room_OnRecvStream. While it is 0 such
// packets still update the view list, the user's sequence value and the receive statistics.
void CAVGSession::SetVideoForwarding(uint8_t value) { m_cVideoForwarding = value; }

// --- room entry and exit ------------------------------------------------------------------

ICoreRoomLogic* CAVGSession::OpenRoom(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count,
                                      const tagAVGAbilityOption* ability, const uint8_t* key, uint32_t keyLength) {
  // One room at a time: while a proxy exists, a further request or accept gets null. On success
  // the returned room carries a reference that the caller has to release.
  if (m_pProxy) return nullptr;
  auto* proxy = new CAVGRoomLogicProxy();
  // A proxy that could not be created is not kept, so the next attempt starts afresh.
  if (!proxy->Create(roomId, servers, count, key, keyLength, m_pSessionHolder, m_pRoomSink)) {
    proxy->Destroy();
    proxy->Release();
    return nullptr;
  }
  // The proxy stays even when the rest fails: until it is retired a later
  // request or accept is refused.
  m_pProxy = proxy;
  ICoreRoomLogic* room = nullptr;
  if (!ability || !GetRoomLogic(&room)) return nullptr;
  return room;
}

// True means that the room was opened and the rest was handed on; whether the server let the
// client in is heard through the callback. False means the callback is not used.
bool CAVGSession::Request(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count,
                          tagAVGAbilityOption* ability, const uint8_t* key, uint32_t keyLength,
                          IAVGRoomRequestCallback* callback, uint32_t lastValue) {
  ICoreRoomLogic* room = OpenRoom(roomId, servers, count, ability, key, keyLength);
  if (!room) return false;
  m_pProxy->SaveAVGAbilityOption(ability, callback);
  room->SetUDTLimits(m_pUDTLimits);
  // Has to come before AsynRequest, which goes on only if it finds this state. If the room has
  // left it by the time the work task runs, the request is not sent.
  room->SetRoomState(kRoomStateRequesting);
  room->Release();
  AsynRequest(this, ability, callback, lastValue);
  return true;
}

// The counterpart of Request: it marks the room as accepting and leaves the sending to AsynAccept.
bool CAVGSession::Accept(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count,
                         tagAVGAbilityOption* ability, const uint8_t* key, uint32_t keyLength,
                         IAVGRoomAcceptCallback* callback) {
  ICoreRoomLogic* room = OpenRoom(roomId, servers, count, ability, key, keyLength);
  if (!room) return false;
  room->SetRoomState(kRoomStateAccepting);
  room->Release();
  AsynAccept(this, ability, callback);
  return true;
}

// Entered twice when called off the work task: the first pass posts a record of the same call and
// returns, the second runs the body there. The scoped pointers move into the record, so the
// ability, the callback and the session travel with the waiting call.
void CAVGSession::AsynRequest(CScopePtr<CAVGSession> self, CScopePtr<tagAVGAbilityOption> ability,
                              CScopePtr<IAVGRoomRequestCallback> callback, uint32_t lastValue) {
  if (!m_pTaskHelp->IsWorkThread()) {
    xp_asyn_call<tag_ac_CAVGSessionAsynRequest>(GetWorkTask(), this, "AsynRequest", std::move(self),
                                                std::move(ability), std::move(callback), lastValue);
    return;
  }
  ICoreRoomLogic* room = nullptr;
  // The proxy may have been retired while the record waited; then there is no room left to ask.
  if (!m_pProxy || !GetRoomLogic(&room)) return;
  if (room->GetRoomState() == kRoomStateRequesting) {
    // The ability has to be filled before it is sent. If either step fails, the callback hears
    // kAsynStepFailed through the room; if both succeed, the answer is left to the room.
    bool ok = FillAbilityOption(ability.get());
    if (ok) ok = room->Request(IsUsePBProtocol() != 0, ability.get(), callback.get(), lastValue);
    if (!ok && callback) {
      room->Request_AsynCallback(callback.get(), avgsession::kAsynStepFailed, nullptr, 0, false, lastValue,
                                 nullptr, {});
    }
  }
  room->Release();
}

// Works like AsynRequest, with its own state and its own callback form, which also names the room.
void CAVGSession::AsynAccept(CScopePtr<CAVGSession> self, CScopePtr<tagAVGAbilityOption> ability,
                             CScopePtr<IAVGRoomAcceptCallback> callback) {
  if (!m_pTaskHelp->IsWorkThread()) {
    xp_asyn_call<tag_ac_CAVGSessionAsynAccept>(GetWorkTask(), this, "AsynAccept", std::move(self),
                                               std::move(ability), std::move(callback));
    return;
  }
  ICoreRoomLogic* room = nullptr;
  if (!m_pProxy || !GetRoomLogic(&room)) return;
  // Guards against a room that has moved on, for example because Close came before this step ran.
  if (room->GetRoomState() == kRoomStateAccepting) {
    bool ok = FillAbilityOption(ability.get());
    if (ok) ok = room->Accept(IsUsePBProtocol() != 0, ability.get(), callback.get());
    if (!ok && callback) {
      room->Accept_AsynCallback(callback.get(), avgsession::kAsynStepFailed, nullptr, room->GetRoomID(), nullptr, 0,
                                nullptr);
    }
  }
  room->Release();
}

// Used for entering a room and again when the room asks for a changed ability. It fails before
// touching the option if there is no engine or the engine gives no device data. After that it
// returns true even when a logic or the room is missing; their part then stays as the caller left
// it.
bool CAVGSession::FillAbilityOption(tagAVGAbilityOption* ability) {
  if (!ability || !m_pMediaEngine) return false;
  tagMediaDeviceAbility device;
  if (!m_pMediaEngine->GetDeviceAbility(&device)) return false;
  tagAVGGeneralLimit& general = ability->general;
  general.cpu.dwMHz = device.uiCpuMhz;
  general.cpu.dwCount = device.uiCpuCount;
  // An empty machine name leaves the name already in the option alone.
  if (!device.strMachine.empty()) general.cpu.strName.SetStr(device.strMachine.c_str());
  // The receiver tells a filled field from a missing one by its presence bit, so the bit and the
  // field are set together. OR keeps the bits set by others.
  ability->dwFlag |= avgsession::kFlagPeer;
  general.cPeer = AVGConvertNetType(static_cast<uint32_t>(CNetTrafficStatistics::Instance()->GetApType()));
  ability->dwFlag |= avgsession::kFlagClientType;
  general.cClientType = AVGAPI_GetEnvType();
  const std::string os = "ios " + CTerminalInfo::Instance()->GetSecondText();
  general.strOS.SetStr(os.c_str());
  general.dwDevice = 1;
  // Uses the creating form, so a logic that is missing is made here if it can be. Each logic, and
  // then the room, writes its own limits into the same option.
  CAVGAudioLogic* audio = nullptr;
  if (GetCoreAudioLogic(&audio)) {
    audio->FillAudioLimit(&device, ability);
    audio->Release();
  }
  CAVGVideoLogic* video = nullptr;
  if (GetCoreVideoLogic(&video)) {
    video->FillVideoLimit(&device, ability);
    video->Release();
  }
  ICoreRoomLogic* room = nullptr;
  if (GetRoomLogic(&room)) {
    room->FillUDTLimit(ability);
    room->Release();
  }
  return true;
}

// Starts the exit and returns; the proxy stays until OnCallback brings the room's quit answer.
// Audio, video and the engine are closed right here, without waiting for it.
void CAVGSession::Close(uint32_t reason, IAVGRoomQuitCallback* callback) {
  AVGSESSION_LOG("Close", "CloseSession");
  // The two engine figures have to be taken before CloseAV lets go of the engine; afterwards both
  // calls would return without writing anything.
  FillEngineAudioQualityRate();
  FillEngineConnectStat();
  // This reference is kept to the end of the method, so the room object outlives the proxy should
  // that be retired meanwhile. Its report goes into the same process-wide quality record.
  ICoreRoomLogic* room = nullptr;
  if (GetRoomLogic(&room)) room->FillQualityReport(AVGQualityStatistics::GetInstance()->GetRecord());
  // Referenced before the old one is released, as in Create, so passing the same callback twice is
  // harmless. A replaced callback is released without being called.
  if (callback) callback->AddRef();
  IAVGRoomQuitCallback* old = m_pQuitCallback;
  m_pQuitCallback = callback;
  if (old) old->Release();
  if (m_pProxy) {
    // The session stays until the room's quit answer is handled, even when
    // the context lets go of it at once (the kit object's own hold ends
    // when the room turns idle, before that answer comes).
    if (!m_bQuitHold.exchange(true)) AddRef();
    m_pProxy->Close(reason, m_pQuitCallbackHolder);
  } else if (m_pQuitCallback) {
    // Nothing is left to quit: the caller hears at once, as from an idle
    // room, so that its own exit completes.
    IAVGRoomQuitCallback* quit = m_pQuitCallback;
    // The field is emptied before the call, so a callback that comes back into the session does
    // not find itself still registered.
    m_pQuitCallback = nullptr;
    quit->OnCallback(static_cast<int32_t>(reason), nullptr, 0);
    quit->Release();
  }
  // The limits belong to one stay in a room: they are removed here and have to be set again for
  // the next one.
  SetUDTLimits(nullptr);
  CloseAV();
  if (room) room->Release();
}

// Can run repeatedly: each part is taken out of its field first, and a second call finds nothing.
// Both Close and the destructor use it.
void CAVGSession::CloseAV() {
  AVGSESSION_LOG("CloseAV", "CloseAV.");
  CAVGAudioLogic* audio = nullptr;
  {
    // The lock covers just the swap. Destroying the logic under it could deadlock, because the
    // logic reports while it goes and a handler asking for it would take the same lock. With the
    // field already null such a handler simply finds no logic.
    std::lock_guard<std::mutex> lock(m_audioLock);
    std::swap(audio, m_pAudioLogic);
  }
  if (audio) {
    AVGSESSION_LOG("CloseAV", "Close Audio.");
    audio->Destroy();
    audio->Release();
  }
  CAVGVideoLogic* video = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_videoLock);
    std::swap(video, m_pVideoLogic);
  }
  if (video) {
    video->Destroy();
    video->Release();
  }
  // The engine goes after the logics, which were bound to it. Its sink is cut first, so an engine
  // that others still hold no longer calls this session.
  if (m_pMediaEngine) {
    m_pMediaEngine->SetSink(nullptr);
    m_pMediaEngine->Release();
    m_pMediaEngine = nullptr;
  }
}

bool CAVGSession::RoomRedirect(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count,
                               tagAVGAbilityOption* request, const uint8_t* key, uint32_t keyLength) {
  if (!m_pProxy) return false;
  return m_pProxy->RoomRedirect(roomId, servers, count, request, key, keyLength);
}

// --- accessors ------------------------------------------------------------------------------

bool CAVGSession::GetRoomLogic(ICoreRoomLogic** out) {
  // On success the caller owns a reference and has to release it. Without a proxy the output is
  // not written, so callers start with a null pointer.
  if (!m_pProxy) return false;
  return m_pProxy->GetRoomLogic(out);
}

namespace avgsession {
// Binds a new logic to the session's engine, holder and sink.
inline bool BindLogic(CAVGAudioLogic* logic, IMultiMediaEngine* engine, CRefCount* holder, IAudioSink* sink) {
  // The two overloads hide that one logic is set up with Init and the other with Create, so
  // HandOutLogic can serve both.
  return logic->Init(engine, holder, sink);
}
inline bool BindLogic(CAVGVideoLogic* logic, IMultiMediaEngine* engine, CRefObjectProxy<ICoreSession>* holder,
                      IVideoSink* sink) {
  return logic->Create(engine, holder, sink);
}
// Hands out the logic kept in `field` (guarded by `lock`) with a reference
// for the caller; with `create`, a missing one is made and created with the
// session's engine, holder and sink first (a failed one is dropped).
template <class TLogic, class TSink>
bool HandOutLogic(std::mutex& lock, TLogic*& field, bool create, IMultiMediaEngine* engine,
                  CRefObjectProxy<ICoreSession>* holder, TSink* sink, TLogic** out) {
  if (!out) return false;
  // Held through creation and AddRef. Two threads asking at once therefore get the same logic, and
  // CloseAV cannot take the field's reference away between the test and the AddRef.
  std::lock_guard<std::mutex> guard(lock);
  if (!field) {
    if (!create) return false;
    // The setup runs under the lock, and std::mutex is not recursive: a logic must not ask the
    // session for itself while it is being initialised.
    auto* made = new TLogic();
    if (!BindLogic(made, engine, holder, sink)) {
      made->Release();
      return false;
    }
    // The field takes over the reference the new object was born with; the AddRef below is the
    // caller's own.
    field = made;
  }
  field->AddRef();
  *out = field;
  return true;
}
// The untyped form: `out` must be given and is written only on success.
template <class TLogic>
bool HandOutUntyped(bool handedOut, TLogic* logic, void** out) {
  if (!handedOut) return false;
  *out = logic;
  return true;
}
}  // namespace avgsession

// Makes the logic if there is none. Setup and the ability option use this form; the event handlers
// use the Query form, so a late packet or hello does not bring back a logic that CloseAV has
// removed.
bool CAVGSession::GetCoreAudioLogic(CAVGAudioLogic** out) {
  return avgsession::HandOutLogic(m_audioLock, m_pAudioLogic, true, m_pMediaEngine, m_pSessionHolder, m_pAudioSink,
                                  out);
}
// Passes false for create: a missing logic gives false and leaves the output untouched. The engine
// and sink arguments are then not used.
bool CAVGSession::QueryCoreAudioLogic(CAVGAudioLogic** out) {
  return avgsession::HandOutLogic(m_audioLock, m_pAudioLogic, false, m_pMediaEngine, m_pSessionHolder, m_pAudioSink,
                                  out);
}
bool CAVGSession::GetCoreVideoLogic(CAVGVideoLogic** out) {
  return avgsession::HandOutLogic(m_videoLock, m_pVideoLogic, true, m_pMediaEngine, m_pSessionHolder, m_pVideoSink,
                                  out);
}
bool CAVGSession::QueryCoreVideoLogic(CAVGVideoLogic** out) {
  return avgsession::HandOutLogic(m_videoLock, m_pVideoLogic, false, m_pMediaEngine, m_pSessionHolder, m_pVideoSink,
                                  out);
}

// The output pointer is tested first. With null the right side is not evaluated, so no reference
// is taken that nobody could release.
bool CAVGSession::GetAudioLogic(void** out) {
  CAVGAudioLogic* audio = nullptr;
  return out && avgsession::HandOutUntyped(GetCoreAudioLogic(&audio), audio, out);
}
bool CAVGSession::QueryAudioLogic(void** out) {
  CAVGAudioLogic* audio = nullptr;
  return out && avgsession::HandOutUntyped(QueryCoreAudioLogic(&audio), audio, out);
}
bool CAVGSession::GetVideoLogic(void** out) {
  CAVGVideoLogic* video = nullptr;
  return out && avgsession::HandOutUntyped(GetCoreVideoLogic(&video), video, out);
}
bool CAVGSession::QueryVideoLogic(void** out) {
  CAVGVideoLogic* video = nullptr;
  return out && avgsession::HandOutUntyped(QueryCoreVideoLogic(&video), video, out);
}

bool CAVGSession::GetMediaEngine(IMultiMediaEngine** out) {
  // Leaves the output untouched when there is no engine; otherwise the caller gets a reference of
  // its own to release.
  if (!out || !m_pMediaEngine) return false;
  std::lock_guard<std::mutex> lock(m_engineLock);
  m_pMediaEngine->AddRef();
  *out = m_pMediaEngine;
  return true;
}

// The engine has no status record of its packet framing, resend state
// and speech-break values yet: the three answer as without an engine.
uint32_t CAVGSession::GetEngineQTVersion() { return 0; }
// Both outputs stay as the caller set them.
void CAVGSession::GetSpeechBreakState(uint32_t*, uint32_t*) {}
uint32_t CAVGSession::GetEngineRsFecState() { return 0; }

void CAVGSession::FillEngineConnectStat() {
  if (!m_pMediaEngine) return;
  // The engine fills both arrays in one call; the second one goes into the record.
  uint8_t first[7] = {};
  uint8_t second[7] = {};
  m_pMediaEngine->GetLossHistograms(first, second);
  tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord();
  // Writes fields 27 to 33, right below the running sums that AddConnectionSample keeps in 34 and
  // 35. The values are assigned, not added, so a repeated call replaces them.
  for (int i = 0; i < 7; ++i) record->connect.dwValue[27 + i] = second[i];
}

void CAVGSession::FillEngineAudioQualityRate() {
  if (!m_pMediaEngine) return;
  uint64_t word = 0;
  m_pMediaEngine->GetAudioQualityHistogram(&word);
  tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord();
  // Seven counters are packed into one word, one byte each, with the first one highest. The shift
  // runs from 48 down to 0 and the top byte is ignored: 0x0001020304050607 gives 1, 2, 3, 4, 5, 6,
  // 7.
  for (int i = 0; i < 7; ++i) record->audio.dwQualityRate[i] = static_cast<uint32_t>((word >> (48 - 8 * i)) & 0xFF);
}

// --- media engine sink ------------------------------------------------------------------------

int32_t CAVGSession::SendPacket(const uint8_t* data, int32_t length) {
  // The engine's way out to the network. Byte 4 of the packet is its media type, the same position
  // Room_OnRecvStream reads on the way in, and is passed on as the stream type. The answer is 1 if
  // the proxy took the packet, otherwise 0.
  CAVGRoomLogicProxy* proxy = m_pProxy;
  // The limit is cast to signed for the comparison, so a negative length is refused; compared as
  // unsigned, -1 would pass as a huge length. Six bytes also guarantee that data[4] exists.
  if (!data || length < static_cast<int32_t>(avgsession::kSendMinData) || !proxy) return 0;
  return proxy->SendStreamData(data, static_cast<uint32_t>(length), data[4]) ? 1 : 0;
}

// Answers 1 for unknown events too, and for a channel event without its parameter.
int32_t CAVGSession::OnEvent(int32_t, int32_t eventId, int32_t, void* param) {
  switch (eventId) {
    case kMediaEventChannelActivity: {
      if (!param) break;
      // The number is copied out of the engine's memory here, because the check may run later on
      // the work task, when the pointer may no longer hold.
      const uint64_t tinyId = *static_cast<const uint64_t*>(param);
      AVGSESSION_LOG("OnMEEvent", "MediaEngine MEEvt_MemberSpeeking. uin = %llu.",
                     static_cast<unsigned long long>(tinyId));
      AsynCheckUserAudio(this, tinyId);
      break;
    }
    case kMediaEventVoiceActivity: {
      // The event brings no number for the own voice, so the own account number stands in and both
      // kinds of speaking share one check.
      const uint64_t self = AVGAPI_GetEnvUin();
      AVGSESSION_LOG("OnMEEvent", "MediaEngine MEEvt_SelfSpeeking. uin = %llu.", static_cast<unsigned long long>(self));
      AsynCheckUserAudio(this, self);
      break;
    }
    // Handled on the calling thread, unlike the two speaking events. State off is passed on as
    // kind 0, state on as kind 1.
    case kMediaEventAudioStateOff:
    case kMediaEventAudioStateOn: {
      const bool none = eventId == kMediaEventAudioStateOff;
      AVGSESSION_LOG("OnMEEvent", none ? "MEEvt_AudioDataNull" : "MEEvt_AudioDataLess");
      CAVGAudioLogic* audio = nullptr;
      if (QueryCoreAudioLogic(&audio)) {
        audio->DetectAudioDataIssue(none ? 0 : 1);
        audio->Release();
      }
      break;
    }
    default:
      break;
  }
  return 1;
}

// Posts itself to the work task in the same way as AsynRequest. If the audio logic has been closed
// by the time the record runs, the check is dropped.
void CAVGSession::AsynCheckUserAudio(CScopePtr<CAVGSession> self, uint64_t tinyId) {
  if (!m_pTaskHelp->IsWorkThread()) {
    xp_asyn_call<tag_ac_CAVGSessionAsynCheckUserAudio>(GetWorkTask(), this, "AsynCheckUserAudio", std::move(self),
                                                       tinyId);
    return;
  }
  CAVGAudioLogic* audio = nullptr;
  if (!QueryCoreAudioLogic(&audio)) return;
  audio->CheckUserAudio(tinyId);
  audio->Release();
}

int32_t CAVGSession::OnDecodedPicture(int32_t index, int32_t format, uint8_t* picture, int32_t width, int32_t height,
                                      int32_t rotation) {
  // Tested before the casts below, which would turn -1 into 4294967295. The picture pointer itself
  // is passed on unchecked.
  if (index < 0 || format < 0 || width < 0 || height < 0) return 0;
  CAVGVideoLogic* video = nullptr;
  if (!QueryCoreVideoLogic(&video)) return 0;
  // The result of the video logic becomes the engine's answer, so a picture without a video logic
  // counts as not taken.
  const bool ok = video->OnRecvVideoFrame(static_cast<uint32_t>(index), static_cast<uint32_t>(format), picture,
                                          static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                          static_cast<uint8_t>(rotation));
  video->Release();
  return ok ? 1 : 0;
}

// The session asks for no particular picture format: format 0, the size
// as the engine proposes it.
int32_t CAVGSession::GetRenderFormat(int32_t* format, int32_t*, int32_t*, int32_t) {
  if (!format) return 0;
  *format = 0;
  return 1;
}

// The video logic takes no engine notifications yet.
int32_t CAVGSession::OnVideoLogicNotify(int32_t, void*) { return 0; }

// --- room events ------------------------------------------------------------------------------

void CAVGSession::Room_OnStateChanged(ICoreRoomLogic*, uint32_t oldState, uint32_t newState) {
  // On entering the room the hello is started and the receive counter updated, so that its figures
  // start from here. This happens on the reporting thread, before the sink hears of the new state
  // on the main thread.
  if (newState == kRoomStateInRoom && m_pProxy) {
    m_pProxy->StartHello();
    m_recvStat.Update();
  }
  RoomLogic_OnStateChanged_SafeNotify(this, oldState, newState);
}
// The list goes into a scoped pointer, because the relay may deliver it after this call has
// returned. The handlers below with a list or record do the same.
void CAVGSession::Room_OnUserDelete(ICoreRoomLogic*, bi_array* users) { RoomLogic_OnUserDelete_SafeNotify(this, users); }
void CAVGSession::Room_OnUserInfoUpdate(ICoreRoomLogic*, bi_array* users) {
  RoomLogic_OnUserInfoUpdate_SafeNotify(this, users);
}
void CAVGSession::Room_OnUserJoin(ICoreRoomLogic*, bi_array* users) { RoomLogic_OnUserJoin_SafeNotify(this, users); }
void CAVGSession::Room_OnUserPosChanged(ICoreRoomLogic*, bi_array* users) {
  RoomLogic_OnUserPosChanged_SafeNotify(this, users);
}
void CAVGSession::Room_OnUsertVideoStateChanged(ICoreRoomLogic*, Sc0x4F_0x50::tagDataRecv* states) {
  RoomLogic_OnUserVideoStateChanged_SafeNotify(this, states);
}
bool CAVGSession::Room_OnChangeAbilityOption(ICoreRoomLogic*, tagAVGAbilityOption* option) {
  return FillAbilityOption(option);
}

// Called only when a video logic exists, which is why the first flag is set without a test.
void CAVGSession::FillHelloVideo(const tagHelloVideoState& state, tagHelloSend* hello) {
  using namespace avgsession;
  hello->cSessionFlags |= kHelloHasVideo;
  if (!state.sending) hello->cSessionFlags |= kHelloCameraIdle;
  // The class bit goes in first and the mask after it, so an idle camera shows no main size: class
  // 2 sets 0x200 and the mask clears it again with the rest of bits 8 to 15.
  hello->dwStat[0] |= mainClassBit(state.mainClass);
  if (!state.sending) hello->dwStat[0] &= 0xFFFF00FFu;
  // Goes into the last stat word after the masking, so the second stream's class is reported even
  // while the encoder is idle.
  hello->dwStat[kHelloStatWords - 1] |= subClassBit(state.subClass);
}

// Called once per hello, so each call stands for 2000 ms. With main class 2 and second class 3,
// fields 17 and 20 both grow by 2000; with class 2 for both, field 17 grows once. Nothing is
// counted while the encoder is stopped.
void CAVGSession::AddVideoClassTimes(const tagHelloVideoState& state, tagAVGQualityStatisticsRecord* record) {
  using namespace avgsession;
  if (!state.sending) return;
  const int mainField = classTimeField(state.mainClass);
  if (mainField >= 0) record->connect.dwValue[mainField] += kHelloPeriodMs;
  const int subField = classTimeField(state.subClass);
  if (state.subClass != state.mainClass && subField >= 0) record->connect.dwValue[subField] += kHelloPeriodMs;
}

void CAVGSession::FillAudioReportState(const tagAudioStat& stat, bool capturing, tagAudioReportState* out) {
  using namespace avgsession;
  // Reported as 1 while recording and 3 otherwise.
  out->dwMicStatus = capturing ? kMicCapturing : kMicIdle;
  out->dwRecvExpect = stat.uiRecvExpected;
  out->dwRecved = stat.uiRecv;
  out->dwLossTime = stat.uiLossTime;
  // The engine keeps no loss model of its own: the field stays 0.
  out->dwBytes = stat.uiRecvKbps;
  out->dwJitter = stat.uiJitter;
  out->dwDelay = stat.uiDelay;
  out->dwQuality0 = stat.uiQuality0;
  out->dwQuality1 = stat.uiQuality1;
  out->dwEncBr = stat.uiEncBitrate;
  out->dwEncPktBr = stat.uiEncPacketBitrate;
  // The count is set before the entries are written, since it prepares pChannels. The loop then
  // goes by the record's own count, so if that is smaller than the engine's list, the rest is left
  // out.
  out->SetChannelCount(static_cast<uint32_t>(stat.channels.size()));
  for (uint32_t i = 0; i < out->dwChannelCount; ++i) out->pChannels[i] = channelOf(stat.channels[i]);
}

// Adds one sample per hello to the running distributions; nothing is replaced. The figures come
// from the caller, so this method touches neither the engine nor the logics.
void CAVGSession::SampleVideoStat(bool sending, const tagVideoSendStat& send, const tagVideoRecvStat& recv,
                                  const tagSubVideoSendStat& subSend, const tagVideoRecvStat& subRecv,
                                  tagAVGQualityStatisticsRecord* record) {
  tagAVGQualityVideo& v = record->video;
  // While nothing is sent, the bit rates are noted as absent instead of as 0, so idle periods can
  // be told from a stream that sent nothing.
  auto present = [sending](tagAVGQualityDist8& d, uint32_t value) {
    if (sending) {
      d.AddSample(value);
    } else {
      d.AddAbsent();
    }
  };
  present(v.sendMainBigBitRate, send.uiBigBitRate);
  present(v.sendMainSmallBitRate, send.uiSmallBitRate);
  // The encoder rates are recorded in tenths, 15 frames as 150; the capture and decode rates go in
  // as they come.
  v.sendBigEncodeFps.AddSample(send.uiBigEncFps * 10);
  v.sendSmallEncodeFps.AddSample(send.uiSmallEncFps * 10);
  v.captureFps.AddSample(send.uiCaptureFps);
  v.sendLossRate.AddSample(send.uiSendLoss);
  const bool big = send.uiBigWidth != 0;
  const bool small = send.uiSmallWidth != 0;
  // The slot tells which main streams ran, judged by their width: 0 none, 1 small only, 2 big
  // only, 3 both.
  v.sendMainViewCount.dwCount[big ? (small ? 3 : 2) : (small ? 1 : 0)] += 1;
  v.sendMainViewCount.dwTotal += 1;
  // The big stream's width wins; with neither stream running the sample is 0.
  v.encodeResolution.AddSample(big ? send.uiBigWidth : send.uiSmallWidth);
  // Counters for 0, 1-10, ... 41-50; a larger value only adds to the sum.
  tagAVGQualityCounters<7>& q = v.audioQualityInAV;
  // Adding 9 rounds up to the next ten: 1 gives 10 / 10 = 1, 10 gives 19 / 10 = 1, 11 gives 2 and
  // 50 gives 5. Slot 6 is no counter but the sum of the values, so dividing it by dwTotal gives
  // the mean.
  if (send.uiQuality <= 50) q.dwCount[send.uiQuality == 0 ? 0 : (send.uiQuality + 9) / 10] += 1;
  q.dwCount[6] += send.uiQuality;
  q.dwTotal += 1;

  v.recvMainBitRate.AddSample(recv.uiBitRate);
  v.recvMainDecodeBitRate.AddSample(recv.uiDecodeBitRate);
  v.recvMainDecodeFps.AddSample(recv.uiDecodeFps);
  // A negative float must not be cast to unsigned, so it is recorded as 0. A fraction is cut off:
  // 3.7 counts as 3.
  v.recvLossRate.AddSample(recv.fLoss > 0 ? static_cast<uint32_t>(recv.fLoss) : 0);
  v.jitter.AddSample(recv.uiJitter);

  present(v.sendSubBitRate, subSend.uiBitRate);
  v.recvSubBitRate.AddSample(subRecv.uiBitRate);
  v.recvSubDecodeBitRate.AddSample(subRecv.uiDecodeBitRate);
  v.sendSubEncodeFps.AddSample(subSend.uiEncFps * 10);
  v.recvSubDecodeFps.AddSample(subRecv.uiDecodeFps);
}

// Does two jobs in one pass: it fills the outgoing hello and adds one sample to the quality
// record. It runs directly on the calling thread, because the hello has to be complete when it
// returns. Without a hello record neither job is done.
void CAVGSession::Room_OnHelloBegin(ICoreRoomLogic* room, tagHelloSend* hello) {
  using namespace avgsession;
  if (!hello) return;
  tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord();
  uint32_t clock = 0;
  uint16_t processCpu = 0;
  uint16_t totalCpu = 0;
  // Asked directly, without a relay, because the answers are needed now. Without a sink the three
  // values stay 0.
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnHelloBegin(&clock, &processCpu, &totalCpu);
  hello->dwClientClock = clock;
  // Only the newer hello carries the CPU frequency, the share value and the
  // two report states.
  auto* newer = dynamic_cast<Cs0x115_0x116::tagDataSend*>(hello);
  if (newer)
    newer->dwCpuFrequency =
        static_cast<uint32_t>(std::strtoul(CTerminalInfo::GetCpuFrequency().c_str(), nullptr, 10));
  // These CPU figures come from the sink; the ones recorded near the end are measured here.
  hello->wCpuUsage = processCpu;
  hello->wTotalCpuUsage = totalCpu;

  CAVGVideoLogic* video = nullptr;
  const bool hasVideo = QueryCoreVideoLogic(&video);
  tagHelloVideoState videoState;
  // The state is read once, so the flags, the size bits and the class times added further down
  // describe the same moment.
  if (hasVideo) {
    videoState.sending = video->IsVideoEncRunning();
    videoState.mainClass = video->GetMainSizeClass();
    videoState.subClass = video->GetSubSizeClass();
    FillHelloVideo(videoState, hello);
    ICoreRoomLogic* current = nullptr;
    if (GetRoomLogic(&current)) {
      // The screen-share state goes out only while this client holds the
      // share right.
      uint32_t share = 0;
      // Without the right the value stays 0, and this 0 is what the newer hello carries.
      if (current->GetShareRightFlag()) video->FillShareValue(&share);
      if (newer) newer->dwScreenShareStat = share;
      current->Release();
    }
    if (newer) video->FillVideoReportState(&newer->oVideoReportState);
    video->GetAvgRecvStat(&hello->dwWord9, &hello->dwWord10);
  }

  CAVGAudioLogic* audio = nullptr;
  const bool hasAudio = QueryCoreAudioLogic(&audio);
  // A missing audio logic is reported like a microphone that is off; the audio report state is
  // then left as it was.
  if (!hasAudio) {
    hello->cSessionFlags |= kHelloNoMic;
  } else {
    const bool capturing = audio->IsRecording();
    if (!capturing) hello->cSessionFlags |= kHelloNoMic;
    // Each hello closes the engine's audio interval: the figures are
    // rebuilt, not the last ones copied.
    tagAudioStat stat;
    audio->GetAudioStat(&stat, 1);
    if (newer) FillAudioReportState(stat, capturing, &newer->oAudioReportState);
    record->audio.dwBasicCount += 1;
    record->audio.linkDelay.AddSample(stat.uiDelay);
    record->audio.jitter.AddSample(stat.uiJitter);
    ICoreRoomLogic* current = nullptr;
    // The combined figures are sampled only when both logics exist, so a session with just audio
    // does not enter them.
    if (hasVideo && GetRoomLogic(&current)) {
      // The counter is fed by Room_OnRecvStream and has to be brought up to date before its rate
      // is read. The division cuts off: 1999 is sampled as 1.
      m_recvStat.Update();
      record->audioVideo.recvBitRate.AddSample(m_recvStat.GetByteRate(8) / 1000);
      tagAVGRoomQualityParam quality;
      if (current->GetQualityParam(&quality)) {
        // Figures of the reliable-UDP layer take precedence when it has some; otherwise the link's
        // own values stand in. Sending and receiving are decided separately, so one sample may mix
        // the two sources.
        if (quality.cUDTSendPresent) {
          record->audioVideo.sendLossRate.AddSample(quality.wUDTSendLossRate);
          record->audioVideo.sendLossMode.AddSample(quality.wUDTSendLossMode);
        } else {
          record->audioVideo.sendLossRate.AddSample(quality.wUplinkLoss);
          record->audioVideo.sendLossMode.AddSample(quality.wReplyValue);
        }
        if (quality.cUDTRecvPresent) {
          record->audioVideo.recvLossRate.AddSample(quality.wUDTRecvLossRate);
          record->audioVideo.recvLossMode.AddSample(quality.wUDTRecvLossMode);
        } else {
          record->audioVideo.recvLossRate.AddSample(quality.wDownlinkLoss);
          record->audioVideo.recvLossMode.AddSample(quality.wGapFigure);
        }
      }
      current->Release();
    }
  }

  // Taken from the room that raised the event; without one the member sample is 0.
  const uint32_t members = room ? room->GetUserCount() : 0;
  if (hasAudio) {
    // Fields 13 and 14 add up the time spent recording and playing, in steps of one hello period.
    if (audio->IsRecording()) record->connect.dwValue[13] += kHelloPeriodMs;
    if (audio->IsPlaying()) record->connect.dwValue[14] += kHelloPeriodMs;
  }
  if (hasVideo) {
    AddVideoClassTimes(videoState, record);
    tagVideoSendStat send;
    tagVideoRecvStat recv;
    tagSubVideoSendStat subSend;
    tagVideoRecvStat subRecv;
    video->GetSendVideoStat(&send);
    video->GetRecvVideoStat(&recv);
    video->GetSubVideoStat(&subSend, &subRecv);
    // The encoder state is asked afresh here, so it may differ from videoState if the encoder was
    // switched in between.
    SampleVideoStat(video->IsVideoEncRunning(), send, recv, subSend, subRecv, record);
  } else {
    AVGSESSION_LOG("AVGQuality_UpdateVideoStat", "failed to get videoLogic");
  }

  CCpuUsage cpu;
  const float busy = cpu.GetCpuUsage();
  const float system = cpu.GetSysCpuUsage();
  // Negative readings count as 0 and fractions are cut off. The process value is capped by the
  // system's: readings of 45 and 40 are recorded as 40 and 40.
  const uint32_t p = busy > 0 ? static_cast<uint32_t>(busy) : 0;
  const uint32_t sys = system > 0 ? static_cast<uint32_t>(system) : 0;
  record->processCpuUsage.AddSample(p < sys ? p : sys);
  record->sysCpuUsage.AddSample(sys);
  record->roomMemberCount.AddSample(members);
  ICoreRoomLogic* current = nullptr;
  // Fetched on its own, outside the audio and video branches, so the connection is sampled even
  // when both logics are missing.
  if (GetRoomLogic(&current)) {
    tagAVGRoomQualityParam quality;
    if (current->GetQualityParam(&quality)) {
      record->intServerDelay.AddSample(quality.dwRtt);
      AddConnectionSample(quality, record);
    }
    current->Release();
  }
  // Both logics are used down to this point and released here in one place. A return added further
  // up would have to release them itself.
  if (audio) audio->Release();
  if (video) video->Release();
}

// Adds one sample to running sums; field 34 or 35 divided by dwSampleCount gives the average loss
// or round trip.
void CAVGSession::AddConnectionSample(const tagAVGRoomQualityParam& quality, tagAVGQualityStatisticsRecord* record) {
  const uint64_t rates = uint64_t{quality.dwSendPacketRate} + quality.dwRecvPacketRate;
  // The two losses are weighted by their packet rates: loss 10 at 30 packets and loss 2 at 10
  // packets give (300 + 20) / 40 = 8. The products are formed in 64 bits so they cannot overflow.
  // With no packets at all the loss counts as 0, but the sample still counts.
  const uint64_t weighted = uint64_t{quality.wUplinkLoss} * quality.dwSendPacketRate +
                            uint64_t{quality.wDownlinkLoss} * quality.dwRecvPacketRate;
  record->connect.dwValue[34] += rates ? static_cast<uint32_t>(weighted / rates) : 0;
  record->connect.dwValue[35] += quality.dwRtt;
  record->connect.dwSampleCount += 1;
}

// Passes the two values on unchanged to whichever logics exist.
void CAVGSession::Room_OnHelloEnd(ICoreRoomLogic*, uint32_t a, uint32_t b) {
  CAVGVideoLogic* video = nullptr;
  if (QueryCoreVideoLogic(&video)) {
    video->OnHelloEnd(a, b);
    video->Release();
  }
  CAVGAudioLogic* audio = nullptr;
  if (QueryCoreAudioLogic(&audio)) {
    audio->OnHelloEnd(a, b);
    audio->Release();
  }
}

// The push goes to both logics in turn, each of which takes what concerns it from the same record.
void CAVGSession::Room_OnRecv0x1BScPush(ICoreRoomLogic*, tagAVGAbilityOption* push) {
  CAVGAudioLogic* audio = nullptr;
  if (QueryCoreAudioLogic(&audio)) {
    audio->OnRecv0x1BScPush(push);
    audio->Release();
  }
  CAVGVideoLogic* video = nullptr;
  if (QueryCoreVideoLogic(&video)) {
    video->OnRecv0x1BScPush(push);
    video->Release();
  }
}

void CAVGSession::Room_OnRecvQosPush(ICoreRoomLogic* room, const Sc0x11B_0x11C::tagAudioControl* audio,
                                     const Sc0x11B_0x11C::tagVideoControl* video) {
  // The push is applied as a whole or not at all: both halves and both logics have to be there,
  // otherwise the sink is not told either.
  if (!audio || !video) return;
  CAVGAudioLogic* audioLogic = nullptr;
  CAVGVideoLogic* videoLogic = nullptr;
  if (!QueryCoreAudioLogic(&audioLogic)) return;
  if (!QueryCoreVideoLogic(&videoLogic)) {
    // The audio logic is already referenced at this point, so this early exit has to give it back.
    audioLogic->Release();
    return;
  }
  // The developer's override file may replace the encoder values of the
  // two views; the push itself stays as it came.
  Sc0x11B_0x11C::tagVideoControl overridden;
  // Points either to the push or to the local copy above, so whoever receives it may use it only
  // during the call.
  const Sc0x11B_0x11C::tagVideoControl* applied = video;
  if (video->pView[0] || video->pView[1]) {
    avgsession::ApplyEncoderOverride(*video, &overridden);
    applied = &overridden;
  }
  // The sink hears first, on the calling thread, and sees the same video values that the video
  // logic is about to get.
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnRecvQosPush(room, audio, applied);
  // The audio controls are the record's ten values and six switches.
  tagAudioQosParam param;
  // The ten values are matched by position, so their order has to stay that of the push. The
  // override file has no part in them.
  const uint32_t* v = audio->dwValue;
  param.uiSampleRate = v[avgsession::kAudioControlSampleRate];
  param.uiCodecType = v[1];
  param.uiChannels = v[2];
  param.uiBitRate = v[avgsession::kAudioControlBitRate];
  param.uiPacketMs = v[4];
  param.uiFecWord1 = v[5];
  param.uiFecWord2 = v[6];
  param.uiFecWord3 = v[7];
  param.uiArg4 = v[8];
  param.uiArg5 = v[9];
  const uint8_t* on = audio->cSwitch;
  param.bAEC = on[0];
  param.bAGC = on[1];
  param.bNS = on[2];
  param.bDTX = on[3];
  param.bVAD = on[4];
  param.bFB = on[5];
  audioLogic->OnRecvQosPush(param);
  videoLogic->OnRecvVidQosPush(applied);
  audioLogic->Release();
  videoLogic->Release();
}

void CAVGSession::Room_OnUserNetStateNotify(ICoreRoomLogic*, bi_array* states) {
  RoomLogic_OnUserNetStateNotify_SafeNotify(this, states);
}

void CAVGSession::Room_OnSelfAudioBeSelected(ICoreRoomLogic*, bool selected) {
  RoomLogic_OnSelfAudioBeSelected_SafeNotify(this, selected);
}

void CAVGSession::Room_OnRecvOtherScPush(ICoreRoomLogic*, tagScPushPacketRecv* push) {
  RoomLogic_OnRecvOtherScPush_SafeNotify(this, push);
}

// Sorts an incoming stream packet by its type byte. It runs on the calling thread without a relay,
// and the body belongs to the packet, so the receivers get a pointer that is good only for the
// call.
void CAVGSession::Room_OnRecvStream(ICoreRoomLogic*, tagStreamPacket* packet) {
  if (!packet) return;
  const unsigned char* body = packet->bufBody.GetBuf();
  const uint32_t length = packet->bufBody.GetSize();
  if (!body || length < avgsession::kStreamMinBody) return;
  const uint8_t type = body[4];
  // Leaves types 1 to 9; of these, 5 and 8 are dropped in the last branch.
  if (type < avgsession::kStreamAudio || type > avgsession::kStreamType9) return;
  const uint64_t sender = packet->u64Uin;
  const uint32_t seq = packet->dwSeq;
  // The sender's own counter from the start of the body, kept apart from the packet's sequence
  // number, which goes to the engine.
  const uint32_t counter = avgsession::u32At(body);
  if (type == avgsession::kStreamAudio) {
    CAVGAudioLogic* audio = nullptr;
    bool blacklisted = false;
    if (QueryCoreAudioLogic(&audio)) {
      // A blocked sender's counter is still recorded and the bytes still count as received; only
      // the engine does not get the packet. Without an audio logic nobody counts as blocked.
      blacklisted = audio->IsInBlacklist(sender);
      audio->SetUserValue(sender, counter);
      audio->Release();
    }
    // Audio goes in under index 0, which is free because a video view with index 0 means that no
    // view is assigned.
    if (!blacklisted && m_pMediaEngine) m_pMediaEngine->ReceiveNetData(0, sender, seq, body, static_cast<int32_t>(length));
  } else if (type >= avgsession::kStreamVideoFirst && type <= avgsession::kStreamVideoLast) {
    CAVGVideoLogic* video = nullptr;
    if (QueryCoreVideoLogic(&video)) {
      uint32_t index = video->GetViewIndex(sender);
      // The first packet of an unknown sender assigns a view. The index is asked again afterwards,
      // since it can still be 0, and then the packet is not passed on.
      if (index == 0) {
        video->AddViewIndex(sender);
        index = video->GetViewIndex(sender);
      }
      video->SetUserVideoSeq(sender, counter);
      video->Release();
      // The index is needed after the video logic has been released, which is why it was copied to
      // a local first.
      if (index != 0 && m_cVideoForwarding && m_pMediaEngine) {
        m_pMediaEngine->ReceiveNetData(index, sender, seq, body, static_cast<int32_t>(length));
      }
    }
  } else if (type == avgsession::kStreamType6 || type == avgsession::kStreamType9) {
    if (IAVGSessionSink* sink = Sink()) {
      if (type == avgsession::kStreamType6) sink->RoomLogic_OnRecvStream6(sender, seq, body, length);
      else sink->RoomLogic_OnRecvStream9(sender, seq, body, length);
    }
  } else if (type == avgsession::kStreamSubVideo) {
    CAVGVideoLogic* video = nullptr;
    if (QueryCoreVideoLogic(&video)) {
      // The second stream does not go to the engine from here: the video logic takes it, and it is
      // not subject to m_cVideoForwarding.
      video->RecvSubVideoData(sender, seq, body, length);
      video->SetUserVideoSeq(sender, counter);
      video->Release();
    }
  } else {
    // Types 5 and 8 carry nothing for this client.
    return;
  }
  // Reached by the handled types even if nobody took the packet, so the rate sampled at the next
  // hello reflects what arrived, not what was played.
  m_recvStat.Add(length);
}

void CAVGSession::Room_OnServerRefused(ICoreRoomLogic*, uint16_t subCmd, int32_t code) {
  RoomLogic_OnServerRefused_SafeNotify(this, subCmd, code);
}
void CAVGSession::Room_OnConnectBreakup(ICoreRoomLogic*) {
  AVGSESSION_LOG("RoomLogic_OnConnectBreakup", "Connect Breakup.");
  RoomLogic_OnConnectBreakup_SafeNotify(this);
}
void CAVGSession::Room_OnServerKickOut(ICoreRoomLogic*, uint8_t clientType) {
  RoomLogic_OnServerKickOut_SafeNotify(this, clientType);
}
// Goes straight to the video logic on the calling thread; the sink is not told.
void CAVGSession::Room_OnRecvHwCodecFlag(uint32_t flag) {
  CAVGVideoLogic* video = nullptr;
  if (!QueryCoreVideoLogic(&video)) return;
  video->OnRecvHwCodecFlag(flag);
  video->Release();
}
void CAVGSession::Room_OnGroupVideoSecuritySet(ICoreRoomLogic*, uint8_t value) {
  RoomLogic_OnGroupVideoSecuritySet_SafeNotify(this, value);
}
void CAVGSession::Room_OnRecvIpRedirectScPush(ICoreRoomLogic*, const tag_bi_buf* data, uint32_t value,
                                              uint32_t reserved) {
  // The buffer is passed by value, so the relay does not depend on the caller's pointer. Null
  // becomes an empty buffer, and the sink therefore gets a valid pointer either way.
  RoomLogic_OnRecvIpRedirectScPush_SafeNotify(this, data ? *data : tag_bi_buf(), value, reserved);
}
void CAVGSession::Room_OnIpRedirectStatus(uint32_t error, uint32_t status) {
  RoomLogic_OnIpRedirectStatus_SafeNotify(this, error, status);
}

void CAVGSession::Audio_OnDeviceStart(const char* deviceId, int32_t retCode) {
  // The relay takes a std::string, which must not be built from a null pointer, so a missing id
  // becomes an empty one.
  AudioLogic_OnDeviceStart_SafeNotify(this, deviceId ? deviceId : "", retCode);
}
void CAVGSession::Audio_OnDeviceStop(const char* deviceId, int32_t retCode) {
  AudioLogic_OnDeviceStop_SafeNotify(this, deviceId ? deviceId : "", retCode);
}
void CAVGSession::Audio_OnUserSwitch(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b,
                                     const std::vector<uint64_t>& c, const std::vector<uint64_t>& d) {
  // The relay takes the four lists by value, so the audio logic may change its own as soon as this
  // returns.
  AudioLogic_OnUserSwitch_SafeNotify(this, a, b, c, d);
}
void CAVGSession::Audio_OnDetectAudioDataIssue(int32_t kind) { AudioLogic_OnDetectAudioDataIssue_SafeNotify(this, kind); }
void CAVGSession::Video_OnDeviceStart(uint32_t value) { VideoLogic_OnDeviceStart_SafeNotify(this, value); }

// Sends the second video stream that the video logic produces, under the same conditions as
// SendPacket; here the result is not reported back.
void CAVGSession::Video_OnSendSubVideoData(const unsigned char* data, uint32_t length) {
  CAVGRoomLogicProxy* proxy = m_pProxy;
  if (!data || length < avgsession::kSendMinData || !proxy) return;
  proxy->SendStreamData(data, length, data[4]);
}

void CAVGSession::OnEnumDeviceCallback() {
  // The list may arrive after the room has been retired, hence the test.
  if (m_pProxy) m_pProxy->StartHello();
}

// Handles the room's quit answer. The order matters: the proxy is retired first, so the caller's
// callback can already open the next room; then the callback hears; the hold taken in Close goes
// last.
void CAVGSession::OnCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t roomId) {
  if (m_pProxy) {
    std::lock_guard<std::mutex> lock(m_roomLock);
    m_pProxy->Destroy();
    m_pProxy->Release();
    m_pProxy = nullptr;
  }
  if (IAVGRoomQuitCallback* quit = m_pQuitCallback) {
    // Emptied before the call, so a new Close from inside the callback can store its own callback
    // without it being cleared here.
    m_pQuitCallback = nullptr;
    quit->OnCallback(result, reply, roomId);
    quit->Release();
  }
  // Last: this may let the session go.
  if (m_bQuitHold.exchange(false)) Release();
}

// --- relays -----------------------------------------------------------------------------------

void CAVGSession::RoomLogic_OnStateChanged_SafeNotify(Self self, uint32_t oldState, uint32_t newState) {
  // The pattern of the relays: off the main thread the macro moves the arguments into a record and
  // returns; on the main thread it falls through. The moved arguments are therefore not used
  // afterwards. The sink is fetched at delivery, so a notification that waited goes to the sink
  // set by then, or to nobody.
  AVGSESSION_ON_MAIN(RoomLogic_OnStateChanged, std::move(self), oldState, newState)
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnStateChanged(oldState, newState);
}
void CAVGSession::RoomLogic_OnUserDelete_SafeNotify(Self self, CScopePtr<bi_array> users) {
  // The scoped pointer moves into the record with the list, and on delivery the sink gets a plain
  // pointer for the duration of the call.
  AVGSESSION_ON_MAIN(RoomLogic_OnUserDelete, std::move(self), std::move(users))
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnUserDelete(users.get());
}
void CAVGSession::RoomLogic_OnUserInfoUpdate_SafeNotify(Self self, CScopePtr<bi_array> users) {
  AVGSESSION_ON_MAIN(RoomLogic_OnUserInfoUpdate, std::move(self), std::move(users))
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnUserInfoUpdate(users.get());
}
void CAVGSession::RoomLogic_OnUserJoin_SafeNotify(Self self, CScopePtr<bi_array> users) {
  AVGSESSION_ON_MAIN(RoomLogic_OnUserJoin, std::move(self), std::move(users))
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnUserJoin(users.get());
}
void CAVGSession::RoomLogic_OnUserPosChanged_SafeNotify(Self self, CScopePtr<bi_array> users) {
  AVGSESSION_ON_MAIN(RoomLogic_OnUserPosChanged, std::move(self), std::move(users))
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnUserPosChanged(users.get());
}
void CAVGSession::RoomLogic_OnUserVideoStateChanged_SafeNotify(Self self,
                                                               CScopePtr<Sc0x4F_0x50::tagDataRecv> states) {
  AVGSESSION_ON_MAIN(RoomLogic_OnUserVideoStateChanged, std::move(self), std::move(states))
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnUserVideoStateChanged(states.get());
}
void CAVGSession::RoomLogic_OnRecvOtherScPush_SafeNotify(Self self, CScopePtr<tagScPushPacketRecv> push) {
  AVGSESSION_ON_MAIN(RoomLogic_OnRecvOtherScPush, std::move(self), std::move(push))
  if (!m_pProxy || m_pProxy->GetRoomState() != kRoomStateInRoom || !push) return;
  // The checks on the room are made here on the main thread, since it may have been left while the
  // push waited.
  IAVGSessionSink* sink = Sink();
  if (!sink) return;
  // The sink may hand back a reply. It then belongs to this method, which sends it as the answer
  // to this push and releases it; if it stays null, no answer goes out.
  tagScPushDataReply* reply = nullptr;
  sink->RoomLogic_OnRecvOtherScPush(push->wSubCmd, push->cChannelMark, push->bufBody.GetBuf(),
                                    push->bufBody.GetSize(), &reply);
  if (reply) {
    m_pProxy->SendScPushReply(push.get(), reply);
    reply->Release();
  }
}
void CAVGSession::RoomLogic_OnServerRefused_SafeNotify(Self self, uint16_t subCmd, int32_t code) {
  AVGSESSION_ON_MAIN(RoomLogic_OnServerRefused, std::move(self), subCmd, code)
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnServerRefused(subCmd, code);
}
void CAVGSession::RoomLogic_OnConnectBreakup_SafeNotify(Self self) {
  AVGSESSION_ON_MAIN(RoomLogic_OnConnectBreakup, std::move(self))
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnConnectBreakup();
}
void CAVGSession::RoomLogic_OnUserNetStateNotify_SafeNotify(Self self, CScopePtr<bi_array> states) {
  AVGSESSION_ON_MAIN(RoomLogic_OnUserNetStateNotify, std::move(self), std::move(states))
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnUserNetStateNotify(states.get());
}
void CAVGSession::RoomLogic_OnServerKickOut_SafeNotify(Self self, uint8_t clientType) {
  AVGSESSION_ON_MAIN(RoomLogic_OnServerKickOut, std::move(self), clientType)
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnServerKickOut(clientType);
}
void CAVGSession::RoomLogic_OnSelfAudioBeSelected_SafeNotify(Self self, bool selected) {
  AVGSESSION_ON_MAIN(RoomLogic_OnSelfAudioBeSelected, std::move(self), selected)
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnSelfAudioBeSelected(selected);
}
void CAVGSession::RoomLogic_OnGroupVideoSecuritySet_SafeNotify(Self self, uint8_t value) {
  AVGSESSION_ON_MAIN(RoomLogic_OnGroupVideoSecuritySet, std::move(self), value)
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnGroupVideoSecuritySet(value);
}
void CAVGSession::RoomLogic_OnRecvIpRedirectScPush_SafeNotify(Self self, tag_bi_buf data, uint32_t value,
                                                              uint32_t reserved) {
  // The sink gets the address of this method's own copy, so the buffer ends with the call.
  AVGSESSION_ON_MAIN(RoomLogic_OnRecvIpRedirectScPush, std::move(self), std::move(data), value, reserved)
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnIpRedirect(&data, value, reserved);
}
void CAVGSession::RoomLogic_OnIpRedirectStatus_SafeNotify(Self self, uint32_t error, uint32_t status) {
  AVGSESSION_ON_MAIN(RoomLogic_OnIpRedirectStatus, std::move(self), error, status)
  if (IAVGSessionSink* sink = Sink()) sink->RoomLogic_OnIpRedirectStatus(error, status);
}
void CAVGSession::AudioLogic_OnDeviceStart_SafeNotify(Self self, std::string deviceId, int32_t retCode) {
  // The text handed to the sink lives in the local string and is good only until the sink returns.
  AVGSESSION_ON_MAIN(AudioLogic_OnDeviceStart, std::move(self), std::move(deviceId), retCode)
  if (IAVGSessionSink* sink = Sink()) sink->AudioLogic_OnDeviceStart(deviceId.c_str(), retCode);
}
void CAVGSession::AudioLogic_OnDeviceStop_SafeNotify(Self self, std::string deviceId, int32_t retCode) {
  AVGSESSION_ON_MAIN(AudioLogic_OnDeviceStop, std::move(self), std::move(deviceId), retCode)
  if (IAVGSessionSink* sink = Sink()) sink->AudioLogic_OnDeviceStop(deviceId.c_str(), retCode);
}
void CAVGSession::AudioLogic_OnUserSwitch_SafeNotify(Self self, std::vector<uint64_t> a, std::vector<uint64_t> b,
                                                     std::vector<uint64_t> c, std::vector<uint64_t> d) {
  // Four moves, so the hop to the main thread does not copy the lists again.
  AVGSESSION_ON_MAIN(AudioLogic_OnUserSwitch, std::move(self), std::move(a), std::move(b), std::move(c), std::move(d))
  if (IAVGSessionSink* sink = Sink()) sink->AudioLogic_OnUserSwitch(a, b, c, d);
}
void CAVGSession::AudioLogic_OnDetectAudioDataIssue_SafeNotify(Self self, int32_t kind) {
  AVGSESSION_ON_MAIN(AudioLogic_OnDetectAudioDataIssue, std::move(self), kind)
  if (IAVGSessionSink* sink = Sink()) sink->AudioLogic_OnDetectAudioDataIssue(kind);
}
void CAVGSession::VideoLogic_OnDeviceStart_SafeNotify(Self self, uint32_t value) {
  AVGSESSION_ON_MAIN(VideoLogic_OnDeviceStart, std::move(self), value)
  if (IAVGSessionSink* sink = Sink()) sink->VideoLogic_OnDeviceStart(value);
}

// --- the kit object's factory -------------------------------------------------------------------

int CAVGSDK::CreateSession(const tagAVGSessionParam*, CAVGSession** out) {
  // The caller receives the session with one reference, which is its own to release. The session
  // has no engine yet: without InitMediaEngine a request or accept would end in kAsynStepFailed,
  // because FillAbilityOption needs the engine. The parameter record is not read.
  if (!out) return 0;
  *out = new CAVGSession();
  return 1;
}
