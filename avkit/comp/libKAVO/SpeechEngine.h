// The faces of the audio engine as the media engine sees them: the factory
// entries and the instance interface through which the engine's feature
// interfaces are asked for by name ("kavo_qt", "kavo_do", ...), the speech
// engine itself, the network sink that receives every encoded packet, the
// notification sink, the speaker and microphone controls, and the small
// records these operations fill. Every operation answers the engine's
// 32-bit result codes (KavoResult.h). The engine object (CEngine) is the
// one implementation; callers hold only these interfaces.
#pragma once

#include <cstdint>

struct tagParserProperty;
struct SpeechBreakRecord;
struct JitterStatRecord;

// Notification types handed to CSpeechNotify.
inline constexpr int32_t SPENG_NOTIFY_STREAM_CHANGE = 1;
inline constexpr int32_t SPENG_NOTIFY_CHANNEL_ACTIVITY = 2;
inline constexpr int32_t SPENG_NOTIFY_VOICE_ACTIVITY = 3;
inline constexpr int32_t SPENG_NOTIFY_RECORD_REFUSED = 4;
inline constexpr int32_t SPENG_NOTIFY_EVENT_1007 = 5;
inline constexpr int32_t SPENG_NOTIFY_ENGINE_READY = 6;
inline constexpr int32_t SPENG_NOTIFY_ENGINE_STARTED = 7;

// The engine modes; the factory sets the process-wide one.
inline constexpr int32_t eKavoVoiceChat = 0;
inline constexpr int32_t eKavoMediaPlayAndRecord = 1;
inline constexpr int32_t eKavoMediaPlayback = 2;
inline constexpr int32_t eKavoMediaPlayAndRecordHighQuality = 3;

// The media engine's receiver of notifications (type, value, extra).
class CSpeechNotify {
 public:
  virtual int32_t SpeechNotify(int32_t type, int32_t value, int32_t extra) = 0;

 protected:
  ~CSpeechNotify() = default;
};

// The media engine's receiver of encoded audio packets: the network sink
// node's thread hands it every packet with its 32-bit sequence number.
class CNetworkSink {
 public:
  virtual int32_t SendAudioPacket(const uint8_t* data, int32_t length, uint32_t sequence) = 0;
  virtual int32_t Reserved() { return 0; }
  virtual ~CNetworkSink() = default;
};

inline constexpr int32_t SP_ENG_DEV_INFO_MAX_SIZE = 512;

struct DevInfo {
  char strDevNameUTF8[SP_ENG_DEV_INFO_MAX_SIZE];
  char strDevIdUTF8[SP_ENG_DEV_INFO_MAX_SIZE];
};

class CSpeakerControl {
 public:
  virtual int32_t GetOutDevCnt(int32_t* pnCnt) = 0;
  virtual int32_t GetOutDevName(int32_t nDevIdx, DevInfo* pInfo) = 0;
  virtual int32_t SelOutDev(int32_t nDevIdx) = 0;
  virtual int32_t GetSelOutDev(int32_t* pnDevIdx) = 0;
  virtual int32_t GetOutDevVol(int32_t* pnVol) = 0;
  virtual int32_t SetOutDevVol(int32_t nVol) = 0;
  virtual int32_t GetOutDevLvl(int32_t* pnLvl) = 0;
  virtual int32_t GetRndMuteState(bool* bMute) = 0;
  virtual int32_t ReservedRnd(int32_t value) = 0;
  virtual int32_t GetCurrentRndDeviceInfo(DevInfo* pInfo) = 0;

 protected:
  ~CSpeakerControl() = default;
};

class CMicControl {
 public:
  virtual int32_t GetCapDevCnt(int32_t* pnCnt) = 0;
  virtual int32_t GetCapDevName(int32_t nDevIdx, DevInfo* pInfo) = 0;
  virtual int32_t SelCapDev(int32_t nDevIdx) = 0;
  virtual int32_t GetSelCapDev(int32_t* pnDevIdx) = 0;
  virtual int32_t GetCapDevVol(int32_t* pnVol) = 0;
  virtual int32_t SetCapDevVol(int32_t nVol) = 0;
  virtual int32_t GetCapMicBoost(bool* pEnabled) = 0;
  virtual int32_t SetCapMicBoost(bool bEnabled) = 0;
  virtual int32_t GetCapDevLvl(int32_t* pnLvl) = 0;
  virtual int32_t GetCapMuteState(bool* bMute) = 0;
  virtual int32_t ReservedCap(int32_t value) = 0;
  virtual int32_t GetCurrentCapDeviceInfo(DevInfo* pInfo) = 0;

 protected:
  ~CMicControl() = default;
};

// The engine's own record of a speech-break report: seven words and one
// half-word (32 bytes with padding).
struct KavoSpeechBreakInfo {
  uint32_t words[7];
  uint16_t last;
  uint16_t padding;
};
static_assert(sizeof(KavoSpeechBreakInfo) == 32);

struct KavoSpeechBreakSummary {
  uint32_t words[3];
};

// The network statistics record: two u64, one u32, a count, the values.
struct KavoNetStatRecord {
  uint64_t first;
  uint64_t second;
  uint32_t third;
  uint32_t count;
  uint32_t values[20];
};
static_assert(sizeof(KavoNetStatRecord) == 104);

// The speech-level figures of the pre-processing node: input peak dB,
// peak level, RMS dB, RMS level; the same of the output; the three
// pre-gain volumes (minimum, fast, maximum); dy; then 1.0 and 1.0.
struct KavoPesvRecord {
  float figures[14];
};

enum KavoiOSAudioRoute : int32_t {};

class CKAVOInstance {
 public:
  virtual int32_t QueryInterface(const char* name, void** out) = 0;

 protected:
  ~CKAVOInstance() = default;
};

class CKAVOECMobile {
 public:
  virtual int32_t EnableECMobile(bool enable) = 0;

 protected:
  ~CKAVOECMobile() = default;
};

class CKAVOAgcW {
 public:
  virtual int32_t EnableAgcW(bool enable) = 0;

 protected:
  ~CKAVOAgcW() = default;
};

class CKAVORsFEC {
 public:
  virtual int32_t GetFECStatCount(int32_t* out) = 0;
  virtual int32_t GetFECStats(void* records, int32_t* inoutCount) = 0;
  virtual int32_t GetFECStatOfUser(uint32_t idFirst, uint32_t idSecond, void* out, int32_t* inoutFound) = 0;

 protected:
  ~CKAVORsFEC() = default;
};

class CKAVOiOSAudioRoute {
 public:
  virtual int32_t SetAudioRoute(KavoiOSAudioRoute route) = 0;
  virtual int32_t GetAudioRoute(char* out, int32_t len) = 0;
  virtual ~CKAVOiOSAudioRoute() {}
};

class CKAVOAECMAEC {
 public:
  virtual int32_t EnableAECMAEC(bool enable) = 0;

 protected:
  ~CKAVOAECMAEC() = default;
};

class CKAVOSpeechBreakDetect {
 public:
  virtual int32_t GetSpeechBreakInfo(KavoSpeechBreakSummary* out) = 0;
  virtual int32_t GetSpeechBreakList(KavoSpeechBreakInfo* out, int32_t* inoutCount) = 0;

 protected:
  ~CKAVOSpeechBreakDetect() = default;
};

class CKAVOModuleReport {
 public:
  virtual int32_t GetModuleReport(void** out) = 0;

 protected:
  ~CKAVOModuleReport() = default;
};

class CKAVOCodecConfig {
 public:
  virtual int32_t SetInternalSampleRate(int32_t rate, int32_t reserved) = 0;
  virtual int32_t SetComplexity(int32_t complexity, int32_t reserved) = 0;
  virtual ~CKAVOCodecConfig() {}
};

class CKAVOJitterCtrl {
 public:
  virtual int32_t GetJitterStatCount(int32_t* out) = 0;
  virtual int32_t GetJitterStats(JitterStatRecord* out, int32_t* inoutCount) = 0;
  virtual int32_t SetJitterMinDelay(int32_t ms) = 0;
  virtual int32_t SetJitterMaxDelayRange(int32_t lowerMs, int32_t upperMs, int32_t percent) = 0;

 protected:
  ~CKAVOJitterCtrl() = default;
};

class CKAVOFecConfig {
 public:
  virtual int32_t SetFECConfig(int32_t value) = 0;

 protected:
  ~CKAVOFecConfig() = default;
};

class CKAVODSPCtrl {
 public:
  virtual int32_t SetDSPParam(const char* version, const char* name, int32_t level, float value) = 0;
  virtual int32_t GetPESVinfo(char* header, uint64_t* tag, KavoPesvRecord* out) = 0;

 protected:
  ~CKAVODSPCtrl() = default;
};

class CKAVOEnableSpeakerByUid {
 public:
  virtual int32_t EnableSpeakerByUid(bool enable, uint32_t uidLow, uint32_t uidHigh) = 0;

 protected:
  ~CKAVOEnableSpeakerByUid() = default;
};

class CKAVOLoopback {
 public:
  virtual bool EnableLoopback(bool enable) = 0;
  virtual bool IsLoopbackEnabled() = 0;

 protected:
  ~CKAVOLoopback() = default;
};

// The primary interface ("kavo_qt").
class CSpeechEngine {
 public:
  virtual int32_t InitEngine() = 0;
  virtual int32_t UninitEngine() = 0;
  virtual int32_t SetSpeechNotify(CSpeechNotify* notify) = 0;
  virtual int32_t SetNetworkSink(CNetworkSink* sink) = 0;
  virtual int32_t SetUserID(uint32_t uUIDLo, uint32_t uUIDHi) = 0;
  virtual int32_t SetPacketSpan(int32_t ms) = 0;
  virtual int32_t StartEngine() = 0;
  virtual int32_t StopEngine() = 0;
  virtual int32_t SetAudioFormat(int32_t sampleRate, int32_t channels) = 0;
  virtual int32_t SetCodecType(int32_t streamType, int32_t reserved) = 0;
  virtual int32_t SetBitRate(int32_t bitsPerSecond, int32_t reserved) = 0;
  virtual int32_t SetFramesPerPacket(int32_t frames, int32_t flag) = 0;
  virtual int32_t SetFECType(int32_t type, int32_t reserved) = 0;
  virtual int32_t SetSpareParamB(int32_t value) = 0;
  virtual int32_t SetNetSinkParams(int32_t ignored, int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t SetFECParam(int32_t a, int32_t b, int32_t reserved) = 0;
  virtual int32_t GetSpeakerControl(CSpeakerControl** out) = 0;
  virtual int32_t GetMicControl(CMicControl** out) = 0;
  virtual int32_t EnableMic(bool enable) = 0;
  virtual bool IsMicEnabled() = 0;
  virtual int32_t EnableSpeaker(bool enable) = 0;
  virtual bool IsSpeakerEnabled() = 0;
  virtual bool IsCaptureRunning() = 0;
  virtual bool IsRenderRunning() = 0;
  virtual int32_t GetMicState() = 0;
  virtual int32_t GetSpeakerState() = 0;
  virtual int32_t ReservedA(int32_t value) = 0;
  virtual int32_t ReservedB(int32_t value) = 0;
  virtual int32_t ReceiveNetPacket(const uint8_t* buf, int32_t nLen, uint32_t nUIDLo, uint32_t nUIDHi) = 0;
  virtual int32_t ReceiveEOS(uint32_t nUIDLo, uint32_t nUIDHi) = 0;
  virtual int32_t ReceiveNetPacket(const uint8_t* buf, int32_t nLen) = 0;
  virtual int32_t ReceiveEOS(uint32_t nUID) = 0;
  virtual int32_t EnableDTX(bool enable) = 0;
  virtual int32_t IsDTXEnabled() = 0;
  virtual int32_t EnableVAD(bool enable) = 0;
  virtual bool IsVADEnabled() = 0;
  virtual int32_t ReservedC(int32_t value) = 0;
  virtual int32_t ReservedD() = 0;
  virtual int32_t EnableAEC(bool enable) = 0;
  virtual int32_t IsAECEnabled() = 0;
  virtual int32_t EnableNS(bool enable) = 0;
  virtual bool IsNSEnabled() = 0;
  virtual int32_t EnableAGC(bool enable) = 0;
  virtual bool IsAGCEnabled() = 0;
  virtual int32_t ReservedE(int32_t value) = 0;
  // Eight reserved operations; `which` is 0..7.
  virtual int32_t ReservedF(int32_t which, int32_t value) = 0;
  virtual int32_t GetCapabilityBlock(void* dst, int32_t len) = 0;
  virtual int32_t GetCapabilityBlockSize(int32_t* out) = 0;
  virtual int32_t GetCapabilityExtBlock(void* dst, int32_t len) = 0;
  virtual int32_t GetCapabilityExtBlockSize(int32_t* out) = 0;
  virtual int32_t GetStreamStatCount(int32_t* out) = 0;
  virtual int32_t GetStreamStats(void* records, int32_t* inoutCount) = 0;
  virtual int32_t EnableStreamStat(bool enable) = 0;
  virtual bool IsStreamStatEnabled() = 0;
  virtual int32_t SetSpareParamA(int32_t value) = 0;
  virtual int32_t GetNetStatRecord(KavoNetStatRecord* out) = 0;
  // Six reserved operations; `which` is 0..5.
  virtual int32_t ReservedG(int32_t which) = 0;
  virtual int32_t SetProperty(tagParserProperty* property) = 0;
  virtual int32_t ReservedH(void* p) = 0;
  virtual int32_t ReservedI(void* p) = 0;
  virtual int32_t EnableInputDump(bool enable) = 0;
  virtual int32_t EnableOutputDump(bool enable) = 0;
  virtual int32_t EnableDataDump(bool enable) = 0;
  virtual int32_t SetDumpPath(const char* path) = 0;
  virtual int32_t SetupOutputDump(const char* a, const char* b, const char* c) = 0;
  virtual ~CSpeechEngine() = default;
};

// The factory entries: an engine for mode 0, one for a mode (the first
// argument is not used; null above mode 3), and the release of an engine
// (0; a null instance is ignored).
CKAVOInstance* KavoCreateInstance();
CKAVOInstance* KavoCreateInstanceWithMode(void* unused, int32_t mode);
int32_t KavoReleaseInstance(CKAVOInstance* instance);
