// CQTTopo: the audio engine's processing graph. It creates every stream
// node of the engine (network source and sink, redundancy decoders and
// encoder, packet decoders and framer, jitter buffers, decoders and
// encoder, mixer, tee, echo control, pre-processing, auxiliary mixer, the
// capture and render devices and the unlinked wide-band gain pair), links
// them into one send chain and ten receive chains on the generic graph,
// and carries out every operation the engine object forwards: life cycle,
// the receive entry for packets from the network, device control, codec
// and packet settings, processing switches, statistics and reports.
//
// Send chain: capture -> "CAecmAec" -> "prep" -> "AuxInMix" -> "AutoEnc"
// -> "QTEnc" -> "FEC Enc" -> "NetSink". Receive chain i: "NetSrc" ->
// "dmx" output i -> "FEC Dec" -> "QT Dec" -> "jitter" -> "AutoDec" ->
// "mix" input i; "mix" -> "tee", whose output 0 feeds the render device
// and output 1 the echo control's far end.
//
// The graph owns its nodes; its shape never changes after construction.
// Life-cycle and setting operations come from the engine's control thread
// under the engine lock; the receive entry comes from the network's
// thread under the network source's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/Topo.h"

class CAecmAec;
class CAgcFeedbackEvent;
class CAgcWAnalyze;
class CAgcWProcess;
class CAudCapBase;
class CAudRndBase;
class CAutoDec;
class CAutoEnc;
class CAuxInMix;
class CDmx;
class CFECDecParser;
class CFECEncParser;
class CJitter;
class CKAVODataObserver;
class CMix;
class CNetSink;
class CNetSrc;
class CPCMConv;
class CPrep;
class CQTDec;
class CQTEnc;
class CTee;
class CTopoNode;

class CEngineTopo : public CTopo, public CEngineStat, public CKAVOJitterCtrl {};

class CQTTopo : public CEngineTopo {
 public:
  static constexpr int32_t kStreamCount = 10;
  static constexpr int32_t kCapabilityBytes = 90;

  // Device factories: a process-wide chain per kind. The first use appends
  // the built-in factory (the audio unit nodes) at the end; the graph asks
  // the factories from the head and takes the first device made. A factory
  // registered ahead of the built-in one therefore replaces it.
  using CaptureFactory = CAudCapBase* (*)(CQTTopo* graph);
  using RenderFactory = CAudRndBase* (*)(CQTTopo* graph);
  static void RegisterCaptureFactory(CaptureFactory factory);
  static void UnregisterCaptureFactory(CaptureFactory factory);
  static void RegisterRenderFactory(RenderFactory factory);
  static void UnregisterRenderFactory(RenderFactory factory);
  // Tests: without the built-in factories the chains end with the
  // registered ones (and make nothing when none is registered).
  static void SetBuiltInDevicesForTesting(bool withBuiltIn);

  // The nodes for `streams` receive chains (at most 10) and the realised
  // feature set; the creation result (CreateNodes) is kept for Init.
  explicit CQTTopo(uint32_t features = 0, int32_t streams = kStreamCount);
  ~CQTTopo() override;

  // The engine's data observer (not owned) and event sink.
  void SetDataObserver(CKAVODataObserver* observer);
  int32_t SetEngineSink(CEngineEventSink* sink) override;

  // ---- Life cycle ----
  int32_t Init() override;
  int32_t Uninit() override;
  int32_t Start() override;
  int32_t Stop() override;
  int32_t BuildLinks();
  // Makes every node of the graph in its fixed order, each replacing the
  // node its role held (a graph linked from the old ones is taken down
  // first): 0, 0x80010000 without a capture device, 0x80010003 without a
  // render device (the nodes made until then stay). Kept for BuildLinks.
  int32_t CreateNodes();
  uint8_t IsGraphStarted() const { return started_.load(); }
  bool IsInitialised() const { return initialised_ != 0; }
  // The realised feature set the graph was built for.
  uint32_t Features() const { return features_; }
  int32_t BuildResult() const { return buildResult_; }

  // ---- Network ----
  int32_t SetNetworkSink(CNetworkSink* sink);
  int32_t ReceiveNetPacket(const uint8_t* buf, int32_t nLen);
  int32_t ReceiveNetPacket(const uint8_t* buf, int32_t nLen, uint32_t nUIDLo, uint32_t nUIDHi);
  int32_t ReceiveEOS(uint32_t nUID);
  int32_t ReceiveEOS(uint32_t nUIDLo, uint32_t nUIDHi);
  int32_t SetUserID(uint32_t uUIDLo, uint32_t uUIDHi);
  // The network sink's redundancy mode and its two parameters (the first
  // argument is not used).
  int32_t SetNetSinkParams(int32_t ignored, int32_t mode, int32_t first, int32_t second);

  // ---- Switches ----
  int32_t EnableMic(bool on);
  bool IsMicEnabled();
  int32_t EnableSpeaker(bool on);
  int32_t EnableSpeakerByUid(bool enable, uint32_t uidLow, uint32_t uidHigh);
  bool IsSpeakerEnabled() const { return speakerEnabled_ != 0; }
  int32_t GetAudioRoute(char* out, int32_t len);
  int32_t SetAudioRoute(int32_t route);
  int32_t EnableVAD(bool on);
  int32_t SetVADKind(int32_t kind);
  bool IsVADEnabled();
  int32_t EnableAGC(bool on);
  int32_t SetPrepGainParam(int32_t value);
  int32_t SetAGCDY(int32_t value);
  bool IsAGCEnabled();
  int32_t EnableHLS(bool on);
  bool IsHLSEnabled();
  int32_t EnableNS(bool on);
  bool IsNSEnabled();
  float SetMixWeight(int32_t percent);
  int32_t EnableAEC(bool on);
  int32_t IsAECEnabled() { return 0; }
  int32_t EnableDTX(bool) { return 0; }
  int32_t IsDTXEnabled() { return 0; }
  int32_t SetCaptureOption(int32_t option);
  int32_t EnableECMobile(bool) { return 0; }
  int32_t EnableAgcW(bool on);
  bool IsAgcWEnabled();
  int32_t EnableAECMAEC(bool on);
  bool IsAECMAECEnabled();
  bool IsCaptureRunning();
  bool IsRenderRunning();
  int32_t SetCaptureGain(uint32_t level);

  // ---- Settings ----
  int32_t SetAudioFormat(int32_t rate, int32_t channels);
  int32_t SetPacketSpan(int32_t ms);
  int32_t SetSpareParamA(int32_t) { return 0; }
  int32_t SetSpareParamB(int32_t) { return 0; }
  int32_t SetCodecType(int32_t type, int32_t flag);
  int32_t SetBitRate(int32_t bps, int32_t flag);
  int32_t SetInternalSampleRate(int32_t rate, int32_t flag);
  int32_t SetComplexity(int32_t value, int32_t flag);
  int32_t SetFramesPerPacket(int32_t frames, int32_t flag);
  int32_t SetFECType(int32_t value, int32_t flag);
  int32_t SetFECParam(int32_t k, int32_t m, int32_t extra);
  int32_t SetFECConfig(int32_t value);
  int32_t GetCodecType(int32_t* out);
  int32_t GetAudioFormat(int32_t* rate, int32_t* channels);
  int32_t GetBitRate(int32_t* out);
  int32_t GetFECType(int32_t* out);
  int32_t GetFECParam(int32_t* k, int32_t* m);
  int32_t SetDSPParam(const char* version, const char* name, int32_t level, float value);
  int32_t SetDumpPath(const char* path);
  int32_t PacketSpan() const { return packetSpan_; }

  // ---- Reports ----
  int32_t GetCapabilityBlock(void* dst, int32_t len);
  int32_t GetCapabilityBlockSize(int32_t* out);
  int32_t GetCapabilityExtBlock(void* dst, int32_t len);
  int32_t GetCapabilityExtBlockSize(int32_t* out);
  int32_t GetPESVinfo(char* header, uint64_t* tag, KavoPesvRecord* out);
  int32_t GetModuleReport(void** out);
  int32_t GetNetStatRecord(KavoNetStatRecord* out);
  int32_t GetSpeechBreakInfo() { return 0; }
  int32_t GetSpeechBreakList(SpeechBreakRecord* out, int32_t* inoutCount);
  int32_t GetFECStatCount(int32_t* out);
  int32_t GetFECStats(int32_t* out, int32_t* inoutCount, int32_t* lossPercent);
  int32_t GetFECStatOfUser(uint32_t idLow, uint32_t idHigh, int32_t* out, int32_t* inoutCount);
  int32_t GetStreamStatCount(int32_t* out);
  int32_t GetStreamStats(int32_t* out, int32_t* inoutCount);
  int32_t EnableStreamStat(bool on);
  bool IsStreamStatEnabled() const;
  int32_t FillEngineStat(uint8_t* out) override;
  int32_t GetJitterStatCount(int32_t* out) override;
  int32_t GetJitterStats(JitterStatRecord* out, int32_t* inoutCount) override;
  int32_t SetJitterMinDelay(int32_t ms) override;
  int32_t SetJitterMaxDelayRange(int32_t lowerMs, int32_t upperMs, int32_t percent) override;

  // ---- Render device ----
  int32_t GetOutDevCnt(int32_t* count);
  int32_t GetOutDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize);
  int32_t SelOutDev(int32_t index);
  int32_t GetSelOutDev(int32_t* index);
  int32_t GetOutDevVol(int32_t* volume);
  int32_t SetOutDevVol(int32_t volume);
  int32_t GetOutDevLvl(int32_t* level);
  int32_t GetRndMuteState(bool* mute);
  int32_t GetCurrentRndDeviceInfo(char* name, int32_t nameSize, char* id, int32_t idSize);
  // ---- Capture device ----
  int32_t GetCapDevCnt(int32_t* count);
  int32_t GetCapDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize);
  int32_t SelCapDev(int32_t index);
  int32_t GetSelCapDev(int32_t* index);
  int32_t GetCapDevVol(int32_t* volume);
  int32_t SetCapDevVol(int32_t volume);
  int32_t GetCapMicBoost(bool* enabled);
  int32_t SetCapMicBoost(bool enabled);
  int32_t GetCapDevLvl(int32_t* level);
  int32_t GetCapMuteState(bool* mute);
  int32_t GetCurrentCapDeviceInfo(char* name, int32_t nameSize, char* id, int32_t idSize);

  CAudCapBase* CreateCaptureDevice();
  CAudRndBase* CreateRenderDevice();

  // ---- The nodes (null when they could not be made) ----
  struct StreamChain {
    CFECDecParser* fecDec = nullptr;
    CQTDec* qtDec = nullptr;
    CJitter* jitter = nullptr;
    CAutoDec* autoDec = nullptr;
    CPCMConv* pcmConv = nullptr;  // made with the chain, kept outside the graph
  };
  int32_t StreamCount() const { return streamCount_; }
  const StreamChain& Chain(int32_t i) const { return streams_[static_cast<size_t>(i)]; }
  CNetSrc* NetSrc() const { return netSrc_; }
  CNetSink* NetSink() const { return netSink_; }
  CDmx* Dmx() const { return dmx_; }
  CMix* Mix() const { return mix_; }
  CTee* Tee() const { return tee_; }
  CAudCapBase* CaptureDevice() const { return capture_; }
  CAudRndBase* RenderDevice() const { return render_; }
  CAecmAec* Echo() const { return echo_; }
  CPrep* Prep() const { return prep_; }
  CPCMConv* SendConverter() const { return sendConv_; }
  CAuxInMix* AuxInMix() const { return auxInMix_; }
  CAutoEnc* Encoder() const { return autoEnc_; }
  CQTEnc* Framer() const { return qtEnc_; }
  CFECEncParser* FecEncoder() const { return fecEnc_; }
  CAgcWAnalyze* AgcWAnalyze() const { return agcWAnalyze_; }
  CAgcWProcess* AgcWProcess() const { return agcWProcess_; }
  // The pre-processing node's gain feedback listener (made by Init).
  CAgcFeedbackEvent* GainFeedback() const { return feedback_; }
  CKavoRecvStat& RecvStat() { return recvStat_; }

 private:
  void DeleteChains();
  void BuildCapabilityBlock();
  // The frames rule for the stored packet span and codec type.
  void ApplyFramesRule();
  bool MixToSendActive();
  int32_t ReceiveInput(const uint8_t* buf, int32_t nLen, bool endOfStream, bool twoIds, uint32_t first,
                       uint32_t second);
  static void CaptureGainFromFeedback(void* owner, uint32_t level);
  CTopoNode* Add(CParserBase* node);
  int32_t Link(CTopoNode* up, int32_t upPin, CTopoNode* down, int32_t downPin, const CParStrmType* type);

  const uint32_t features_;
  const int32_t streamCount_;
  int32_t buildResult_ = 0;
  uint8_t initialised_ = 0;
  std::atomic<uint8_t> started_{0};
  uint8_t speakerEnabled_ = 1;
  uint8_t micEnabled_ = 1;
  uint8_t streamStatEnabled_ = 1;
  uint8_t agcWEnabled_ = 0;
  int32_t sampleRate_ = 16000;
  int32_t channels_ = 1;
  int32_t packetSpan_ = 20;
  int32_t codecType_ = 0;
  int32_t bitRate_ = 0;
  int32_t internalSampleRate_ = 0;
  int32_t complexity_ = 0;
  int32_t fecType_ = 0;
  int32_t fecK_ = 0;
  int32_t fecM_ = 0;
  uint8_t capability_[kCapabilityBytes] = {};
  uint8_t capabilityExt_[1] = {};
  uint32_t moduleReport_[3] = {};
  CSysLock moduleReportLock_;
  CKavoRecvStat recvStat_;
  CKAVODataObserver* observer_ = nullptr;
  CEngineEventSink* engineSink_ = nullptr;

  CNetSrc* netSrc_ = nullptr;
  CNetSink* netSink_ = nullptr;
  CMix* mix_ = nullptr;
  std::vector<StreamChain> streams_;
  CAudCapBase* capture_ = nullptr;
  CAudRndBase* render_ = nullptr;
  CPrep* prep_ = nullptr;
  CAuxInMix* auxInMix_ = nullptr;
  CAutoEnc* autoEnc_ = nullptr;
  CDmx* dmx_ = nullptr;
  CTee* tee_ = nullptr;
  CQTEnc* qtEnc_ = nullptr;
  CFECEncParser* fecEnc_ = nullptr;
  CPCMConv* sendConv_ = nullptr;
  CAgcWAnalyze* agcWAnalyze_ = nullptr;
  CAgcWProcess* agcWProcess_ = nullptr;
  CAecmAec* echo_ = nullptr;
  CAgcFeedbackEvent* feedback_ = nullptr;
  bool linkFailed_ = false;
};
