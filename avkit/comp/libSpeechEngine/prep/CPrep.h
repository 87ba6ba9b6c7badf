// The pre-processing node of the send path: takes the echo-cancelled
// microphone frames, conditions them (gain, noise suppression), decides
// voice activity, hands every frame to the data observer's taps and lets
// frames on to the encoder only while there is voice or its hangover lasts.
// Reports voice-activity changes (engine event 1000) and gain feedback
// (1001). Owned by the graph builder; both processing operations run on
// the capture thread, the switches are bytes the graph writes.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"
#include "avkit/comp/libStreamFramework/CWavDump.h"

class CAgcFeedbackEvent;
class KavoGainStage;
class KavoNoiseSuppressor;
class KavoVoiceDetector;
class CVolumeMeter;

// Error bits of CPrep::GetErrorBits.
inline constexpr uint32_t kPrepErrFrameLength = 0x8;
inline constexpr uint32_t kPrepErrBits = 0x80;
inline constexpr uint32_t kPrepErrSamples = 0x100;

class CPrep : public CXFormParserBase, public KavoPrepStatSwitches {
 public:
  static constexpr int32_t kHangover = 50;
  static constexpr int32_t kObserverFrames = 12;
  static constexpr int32_t kQueueKeep = 4;

  CPrep();
  ~CPrep() override;

  int32_t SetProperty(const tagParserProperty* property) override;
  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override;
  int32_t Uninit() override;
  static int32_t GetGainStatus();
  static uint32_t GetErrorBits();

  // Switches (the graph writes them).
  void EnableVAD(bool on) { vadOn_ = on; }
  void SetVADKind(int32_t kind) { vadKind_ = kind; }
  void EnableNS(bool on) { nsOn_ = on; }
  void EnableAGC(bool on) { agcOn_ = on; }
  void SetAGCSettings(float first, float minimum, float maximum, int32_t dynamics);
  void EnableTransmit(bool on) { transmit_ = on; }
  bool TransmitEnabled() const { return transmit_; }
  void EnableHLS(bool on) { hls_ = on; }
  bool IsHLSEnabled() const { return hls_; }
  // The second gain-control integer the graph keeps here (no frame uses it).
  void SetGainParam2(int32_t value) { gainParam2_ = value; }
  int32_t GainParam2() const { return gainParam2_; }
  float AGCFirst() const { return vvolFirst_; }
  float AGCMinimum() const { return vvolMin_; }
  float AGCMaximum() const { return vvolMax_; }
  int32_t AGCDynamics() const { return agcDynamics_; }
  int32_t VADKind() const { return vadKind_; }
  // The level a DSP parameter's call must reach to change a gain setting
  // (kDspMinimum .. kDspDynamics); 0 after creation, and nothing raises it.
  enum DspSetting : int32_t { kDspMinimum = 0, kDspFirst = 1, kDspMaximum = 2, kDspDynamics = 3 };
  int32_t DspThreshold(int32_t setting) const {
    return setting >= 0 && setting < 4 ? dspThresholds_[setting] : 0;
  }
  // Clears the gain stage's state at the next frame (gain control off).
  void ResetGainState() { gainReset_.store(true); }
  // The speech level report: the 14 figures (input peak dB, peak, RMS dB,
  // RMS; the same of the output; minimum, first and maximum volume; dy;
  // 1.0, 1.0): 2 all filled, 1 the input ones only, 0 too little speech
  // (each logged).
  int32_t GetPESVinfo(float figures[14]);
  void SetAnalysisSignal(int32_t kind, float amplitude);
  void SetGainFeedback(CAgcFeedbackEvent* listener) { feedback_ = listener; }
  bool IsAGCEnabled() const override { return agcOn_; }
  bool IsVADEnabled() const override { return vadOn_; }
  bool InputDumpOn() const { return inputDump_; }
  bool DataDumpOn() const { return dataDump_; }
  bool InputDumpOpen() const { return wav_.IsActive(); }
  int32_t Queued() const { return queue_.Size(); }
  // The voice decision of the last analysed frame.
  bool LastFrameVoice() const { return lastVoice_; }
  int32_t ActiveTotalMs() const { return activeTotalMs_; }

  // The observer's voice-dispose tap: (source, data, length, description).
  CKAVODataObserver::VoiceSignal SignalVoice;

 private:
  void SetupFormat();
  void ApplyGainSettings(const char* reason);
  void OpenInputDump(const char* name);
  bool OwnDetector(const int16_t* samples, int32_t count, int32_t channels);
  void MakeAnalysisCopy(const int16_t* in, int32_t count);
  void SendEngineEvent(int32_t value);
  void ReportInactive();
  void SendFeedback(int32_t level, int32_t gain);
  std::string DumpPath(const char* name) const;

  CBufDeque queue_{64};
  CParStrmType* fmt_ = nullptr;
  int32_t rate_ = 0;
  int32_t channels_ = 1;
  int32_t samplesPer20ms_ = 0;
  int32_t lagMin_ = 0;
  int32_t lagMax_ = 0;

  // The switches are written by the graph's callers while the capture
  // thread reads them for each frame.
  std::atomic<bool> vadOn_{false};
  std::atomic<int32_t> vadKind_{1};
  std::atomic<bool> nsOn_{false};
  std::atomic<bool> agcOn_{false};
  int32_t agcDynamics_ = 3;
  std::atomic<bool> transmit_{true};
  std::atomic<bool> hls_{false};
  int32_t gainParam2_ = 0;
  int32_t dspThresholds_[4] = {};
  std::atomic<bool> gainReset_{false};
  int32_t analysisKind_ = 0;
  float analysisAmplitude_ = 2.0f;
  bool inputDump_ = false;
  bool dataDump_ = false;
  bool started_ = false;
  bool settingsChanged_ = false;

  float vvolFirst_ = 9.0f, vvolMin_ = 0.0f, vvolMax_ = 255.0f;
  float appliedFirst_ = 9.0f, appliedMin_ = 0.0f, appliedMax_ = 255.0f;

  bool transmitDecision_ = true;
  int32_t hangover_ = kHangover;
  int32_t reported_ = 0;
  int32_t countdown_ = 25;
  int64_t activeSince_ = 0;
  int32_t activeTotalMs_ = 0;
  int32_t observerFrames_ = 0;
  bool firstOut_ = true;
  bool lastVoice_ = false;

  float smoothEnergy_ = 0;
  float smoothPeriodicity_ = 0;
  float noiseFloor_ = 100.0f;
  float speechLevel_ = 1000000.0f;
  float history_[15] = {};
  int32_t historyAt_ = 0;
  int32_t ownHangover_ = 0;

  uint32_t noiseX_ = 1;
  uint32_t noiseY_ = 12345;
  float shaped_ = 0;
  float phase_ = 0;
  int16_t analysis_[3840] = {};

  CAgcFeedbackEvent* feedback_ = nullptr;
  int16_t lastLevelWord_ = 0;
  int32_t lastGainWord_ = 0;
  int64_t framesSeen_ = 0;
  int64_t zeroFrames_ = 0;
  bool nonZeroSeen_ = false;
  bool agcAlwaysOn_ = true;

  std::unique_ptr<KavoGainStage> gain_;
  std::unique_ptr<KavoNoiseSuppressor> ns_[2];
  std::unique_ptr<KavoVoiceDetector> vad_;
  std::unique_ptr<CVolumeMeter> meter_;

  CWavDump wav_;
  std::FILE* csv1_ = nullptr;
  std::FILE* csv2_ = nullptr;
};
