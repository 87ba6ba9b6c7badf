// CEngine: the audio engine object, the single entry point the media
// engine uses. The factory entries make one per media engine for a mode;
// its feature interfaces are handed out by name (QueryInterface); the
// first query of any but "kavo_config" realises the configuration, which
// builds the node graph CQTTopo that does all audio work. The engine
// serialises the life-cycle calls under its lock and traces them, names
// the graph's result codes in its log, keeps the readiness bookkeeping
// (started, capture ready, render ready) and turns the graph's events into
// notifications, and shares the process's data observer with every other
// live engine through an instance count. Everything else is one call to
// one graph operation.
//
// Lock order: the engine lock before the ready lock; the global engine
// lock is taken only briefly and never with the engine's own locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "avkit/comp/libKAVO/CMicCtrl.h"
#include "avkit/comp/libKAVO/CSpkCtrl.h"
#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/comp/libKAVO/kavo_config_impl.h"
#include "avkit/comp/libKAVO/sigslot.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CQTTopo;

class CEngine : public CSpeechEngine,
                public CEngineEventSink,
                public CKAVOInstance,
                public CKAVOConfigImpl,
                public CKAVOECMobile,
                public CKAVOAgcW,
                public CKAVORsFEC,
                public CKAVOiOSAudioRoute,
                public CKAVOAECMAEC,
                public CKAVOSpeechBreakDetect,
                public CKAVOCodecConfig,
                public CKAVOModuleReport,
                public CKAVOJitterCtrl,
                public CKAVOFecConfig,
                public CKAVODSPCtrl,
                public CKAVOEnableSpeakerByUid,
                public CKAVOLoopback,
                public sigslot::has_slots<sigslot::multi_threaded_local> {
 public:
  static constexpr int32_t kStreams = 10;

  // The name of a result code ("OK", "Null Pointer", "Generic Error -3",
  // ... "Unknown Error").
  static const char* ResultText(int32_t result);
  // The name of an engine mode, with the stored trailing blanks.
  static const char* ModeName(int32_t mode);

  // Prefer the factory entries (KavoCreateInstance...).
  explicit CEngine(int32_t mode);
  ~CEngine() override;

  // ---- CKAVOInstance ----
  int32_t QueryInterface(const char* name, void** out) override;
  // ---- CKAVOConfiguration ----
  int32_t Realise() override;

  // ---- CSpeechEngine ----
  int32_t InitEngine() override;
  int32_t UninitEngine() override;
  int32_t SetSpeechNotify(CSpeechNotify* notify) override;
  int32_t SetNetworkSink(CNetworkSink* sink) override;
  int32_t SetUserID(uint32_t uUIDLo, uint32_t uUIDHi) override;
  int32_t SetPacketSpan(int32_t ms) override;
  int32_t StartEngine() override;
  int32_t StopEngine() override;
  int32_t SetAudioFormat(int32_t sampleRate, int32_t channels) override;
  int32_t SetCodecType(int32_t streamType, int32_t reserved) override;
  int32_t SetBitRate(int32_t bitsPerSecond, int32_t reserved) override;
  int32_t SetFramesPerPacket(int32_t frames, int32_t flag) override;
  int32_t SetFECType(int32_t type, int32_t reserved) override;
  int32_t SetSpareParamB(int32_t value) override;
  int32_t SetNetSinkParams(int32_t ignored, int32_t a, int32_t b, int32_t c) override;
  int32_t SetFECParam(int32_t a, int32_t b, int32_t reserved) override;
  int32_t GetSpeakerControl(CSpeakerControl** out) override;
  int32_t GetMicControl(CMicControl** out) override;
  int32_t EnableMic(bool enable) override;
  bool IsMicEnabled() override;
  int32_t EnableSpeaker(bool enable) override;
  bool IsSpeakerEnabled() override;
  bool IsCaptureRunning() override;
  bool IsRenderRunning() override;
  int32_t GetMicState() override;
  int32_t GetSpeakerState() override;
  int32_t ReservedA(int32_t value) override;
  int32_t ReservedB(int32_t value) override;
  int32_t ReceiveNetPacket(const uint8_t* buf, int32_t nLen, uint32_t nUIDLo, uint32_t nUIDHi) override;
  int32_t ReceiveEOS(uint32_t nUIDLo, uint32_t nUIDHi) override;
  int32_t ReceiveNetPacket(const uint8_t* buf, int32_t nLen) override;
  int32_t ReceiveEOS(uint32_t nUID) override;
  int32_t EnableDTX(bool enable) override;
  int32_t IsDTXEnabled() override;
  int32_t EnableVAD(bool enable) override;
  bool IsVADEnabled() override;
  int32_t ReservedC(int32_t value) override;
  int32_t ReservedD() override;
  int32_t EnableAEC(bool enable) override;
  int32_t IsAECEnabled() override;
  int32_t EnableNS(bool enable) override;
  bool IsNSEnabled() override;
  int32_t EnableAGC(bool enable) override;
  bool IsAGCEnabled() override;
  int32_t ReservedE(int32_t value) override;
  int32_t ReservedF(int32_t which, int32_t value) override;
  int32_t GetCapabilityBlock(void* dst, int32_t len) override;
  int32_t GetCapabilityBlockSize(int32_t* out) override;
  int32_t GetCapabilityExtBlock(void* dst, int32_t len) override;
  int32_t GetCapabilityExtBlockSize(int32_t* out) override;
  int32_t GetStreamStatCount(int32_t* out) override;
  int32_t GetStreamStats(void* records, int32_t* inoutCount) override;
  int32_t EnableStreamStat(bool enable) override;
  bool IsStreamStatEnabled() override;
  int32_t SetSpareParamA(int32_t value) override;
  int32_t GetNetStatRecord(KavoNetStatRecord* out) override;
  int32_t ReservedG(int32_t which) override;
  int32_t SetProperty(tagParserProperty* property) override;
  int32_t ReservedH(void* p) override;
  int32_t ReservedI(void* p) override;
  int32_t EnableInputDump(bool enable) override;
  int32_t EnableOutputDump(bool enable) override;
  int32_t EnableDataDump(bool enable) override;
  int32_t SetDumpPath(const char* path) override;
  int32_t SetupOutputDump(const char* a, const char* b, const char* c) override;

  // ---- CEngineEventSink ----
  int32_t OnEngineEvent(int32_t event, int32_t value, int32_t extra) override;

  // ---- Feature interfaces ----
  int32_t EnableECMobile(bool enable) override;
  int32_t EnableAgcW(bool enable) override;
  int32_t GetFECStatCount(int32_t* out) override;
  int32_t GetFECStats(void* records, int32_t* inoutCount) override;
  int32_t GetFECStatOfUser(uint32_t idFirst, uint32_t idSecond, void* out, int32_t* inoutFound) override;
  int32_t SetAudioRoute(KavoiOSAudioRoute route) override;
  int32_t GetAudioRoute(char* out, int32_t len) override;
  int32_t EnableAECMAEC(bool enable) override;
  int32_t GetSpeechBreakInfo(KavoSpeechBreakSummary* out) override;
  int32_t GetSpeechBreakList(KavoSpeechBreakInfo* out, int32_t* inoutCount) override;
  int32_t GetModuleReport(void** out) override;
  int32_t SetInternalSampleRate(int32_t rate, int32_t reserved) override;
  int32_t SetComplexity(int32_t complexity, int32_t reserved) override;
  int32_t GetJitterStatCount(int32_t* out) override;
  int32_t GetJitterStats(JitterStatRecord* out, int32_t* inoutCount) override;
  int32_t SetJitterMinDelay(int32_t ms) override;
  int32_t SetJitterMaxDelayRange(int32_t lowerMs, int32_t upperMs, int32_t percent) override;
  int32_t SetFECConfig(int32_t value) override;
  int32_t SetDSPParam(const char* version, const char* name, int32_t level, float value) override;
  int32_t GetPESVinfo(char* header, uint64_t* tag, KavoPesvRecord* out) override;
  int32_t EnableSpeakerByUid(bool enable, uint32_t uidLow, uint32_t uidHigh) override;
  bool EnableLoopback(bool enable) override;
  bool IsLoopbackEnabled() override;

  // ---- The engine's own operations ----
  int32_t SetVADKind(int32_t kind);
  int32_t SetPrepGainParam(int32_t value);
  int32_t SetAGCDY(int32_t value);
  int32_t EnableHLS(bool enable);
  bool IsHLSEnabled();
  float SetMixWeight(int32_t percent);
  uint8_t IsGraphStarted();
  int32_t SetCaptureOption(int32_t option);
  bool IsAgcWEnabled();
  int32_t GetCodecType(int32_t* out);
  int32_t GetAudioFormat(int32_t* rate, int32_t* channels);
  int32_t GetBitRate(int32_t* out);
  int32_t GetFECType(int32_t* out);
  int32_t GetFECParam(int32_t* a, int32_t* b);
  bool IsAECMAECEnabled();

  // The graph (null before Realise), for the engine's owner and tests.
  CQTTopo* Topo() const { return topo_; }
  bool IsEngineReady() const { return engineReady_.load(std::memory_order_relaxed) != 0; }
  int32_t Mode() const { return mode_; }

  // Logs a non-zero graph result of `call` and hands it back (the engine's
  // and its device controls' error line).
  static int32_t Checked(int32_t result, const char* call);

 private:
  struct Alive;
  // Whether packets may go to the graph: started and ready.
  bool Accepting() const;
  // Under the ready lock: ready now for the first time.
  bool BecameReady();
  int32_t PropertyByte(const char* node, const char* name, bool value);
  void OnMixToSendChanged();
  uint32_t NowMs() const;

  const int32_t mode_;
  CQTTopo* topo_ = nullptr;
  CSpeechNotify* notify_ = nullptr;
  CSpkCtrl speakerControl_;
  CMicCtrl micControl_;
  CStatServ statServ_;
  CSysLock engineLock_;
  CSysLock readyLock_;
  std::atomic<uint8_t> engineReady_{0};
  std::atomic<uint8_t> started_{0};
  std::atomic<uint8_t> capReady_{0};
  std::atomic<uint8_t> rndReady_{0};
  std::atomic<uint32_t> startTime_{0};
  uint8_t vadWish_ = 0;
  std::shared_ptr<Alive> alive_;
};
