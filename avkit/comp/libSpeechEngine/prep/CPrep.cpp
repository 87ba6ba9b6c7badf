/*
 * Prepares captured 16-bit PCM for sending: each frame gets gain control, voice detection and
 * noise suppression, and silent stretches are held back. ProcessInput queues a buffer, works on
 * its samples in place and updates the transmit decision; ProcessOutput pops the oldest frame,
 * shows it to the data observer and turns the decision into a result code and voice events. Init
 * must run before the stream and picks up the gain settings, while a format change sets every
 * processing stage up again. The requested gain settings are kept apart from the applied ones, so
 * a change made while running takes effect at the next input frame.
 */
#include "avkit/comp/libSpeechEngine/prep/CPrep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libSpeechEngine/CAgcFeedbackEvent.h"
#include "avkit/comp/libSpeechEngine/KavoSpeechKernels.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace {
constexpr int32_t kPrepVoiceEvent = 1000;
constexpr int32_t kPrepGainEvent = 1001;
constexpr int32_t kPrepVoiceInactive = 0;
constexpr int32_t kPrepVoiceActive = 1;
constexpr int32_t kPrepVoiceStill = 2;
constexpr int32_t kPrepResetLevel = -20;
// At 20 ms a frame this is 3 s, the span named in the all-zero log text.
constexpr int32_t kPrepMaxZeroFrames = 150;
// Counted in frames inside OwnDetector, in addition to the hangover that ProcessInput applies to
// the transmit decision.
constexpr int32_t kPrepOwnHangover = 15;
const char* const kPrepInputDumpName = "MerivoxInputDump.wav";
const char* const kPrepVadDumpName = "VAD_Dump.wav";
const char* const kPrepCsv1Name = "VAD_DUMP1.csv";
const char* const kPrepCsv2Name = "VAD_DUMP2.csv";
const char* const kPrepShortSpeech = "[Info][CPrep][AGC]failed:speech time is too short to get pesv!";
const char* const kPrepAllZero = "And from starttime 0 to min(endtime,3s) input is all zero!";
const char* const kPrepNotAlwaysOn = "And m_bAGCOn is not always On...(Maybe it has never been On.)";

// One set of bits for the whole process: all instances add to it and nothing here clears it, so a
// bit tells that the error has occurred at some time, not that it persists.
std::atomic<uint32_t>& PrepErrorBits() {
  static std::atomic<uint32_t> bits{0};
  return bits;
}

std::atomic<int32_t>& PrepGainStatus() {
  static std::atomic<int32_t> status{0};
  return status;
}

int16_t Clip16(float v) { return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f)); }
}  // namespace

CPrep::CPrep() : CXFormParserBase("prep") {
  gain_ = std::make_unique<KavoGainStage>();
  ns_[0] = std::make_unique<KavoNoiseSuppressor>();
  ns_[1] = std::make_unique<KavoNoiseSuppressor>();
  vad_ = std::make_unique<KavoVoiceDetector>();
  meter_ = std::make_unique<CVolumeMeter>();
}

// Writes the closing level report before the stages and the format are given up. Input and output
// figures appear together only when gain control was on for every frame and both statistics hold
// enough frames; otherwise just the input figures, or the reason why there are none.
CPrep::~CPrep() {
  wav_.Close();
  if (csv1_ != nullptr) std::fclose(csv1_);
  if (csv2_ != nullptr) std::fclose(csv2_);
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] ~Prep -- AGC %s\n", agcOn_ ? "[ON ]" : "[OFF]");
  const KavoLevelStat& in = gain_->InputStat();
  const KavoLevelStat& out = gain_->OutputStat();
  const bool enough = in.frames >= KavoGainStage::kMinStatFrames && out.frames >= KavoGainStage::kMinStatFrames;
  const bool allZero = !nonZeroSeen_;
  if (agcOn_ && agcAlwaysOn_) {
    if (!enough) {
      KAVOLogPrint(1, __FILE__, __LINE__, "%s%s\n", kPrepShortSpeech, allZero ? kPrepAllZero : "");
    } else {
      KAVOLogPrint(1, __FILE__, __LINE__, "dsp[%d] pesv[%d]\n", 1, 1);
      KAVOLogPrint(1, __FILE__, __LINE__, "PESV_AGC:RMS_DB   PEAK_DB    RMS_SV   PEAK_SV\n");
      KAVOLogPrint(1, __FILE__, __LINE__, "PESV_in :%7.3f   %7.3f    %5.3f    %5.3f\n", in.RmsDb(), in.PeakDb(),
                   in.RmsValue(), static_cast<double>(in.peak));
      KAVOLogPrint(1, __FILE__, __LINE__, "PESV_out:%7.3f   %7.3f    %5.3f    %5.3f\n", out.RmsDb(), out.PeakDb(),
                   out.RmsValue(), static_cast<double>(out.peak));
      KAVOLogPrint(1, __FILE__, __LINE__, "PESV_agcsettings:AGCOn[%d],vvol[%7.3f,%7.3f,%5.3f],dy[%d]\n", 1,
                   static_cast<double>(appliedMin_), static_cast<double>(appliedFirst_),
                   static_cast<double>(appliedMax_), agcDynamics_);
    }
  } else if (in.frames < KavoGainStage::kMinStatFrames) {
    KAVOLogPrint(1, __FILE__, __LINE__, "%s%s%s\n", kPrepShortSpeech, kPrepNotAlwaysOn, allZero ? kPrepAllZero : "");
  } else {
    KAVOLogPrint(1, __FILE__, __LINE__, "PESV_AGC:RMS_DB   PEAK_DB    RMS_SV   PEAK_SV\n");
    KAVOLogPrint(1, __FILE__, __LINE__, "PESV_in :%7.3f   %7.3f    %5.3f    %5.3f\n", in.RmsDb(), in.PeakDb(),
                 in.RmsValue(), static_cast<double>(in.peak));
  }
  queue_.Clear();
  KavoSafeRelease(fmt_);
}

int32_t CPrep::GetGainStatus() { return PrepGainStatus().load(); }
uint32_t CPrep::GetErrorBits() { return PrepErrorBits().load(); }

// Without a registry or a dump directory the bare name is returned, which opens the file in the
// working directory.
std::string CPrep::DumpPath(const char* name) const {
  std::string dir = Registry() != nullptr ? Registry()->DumpDirectory() : std::string();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}

void CPrep::OpenInputDump(const char* name) {
  wav_.Close();
  // The dump may be switched on before any format has arrived; 16000 stands in for the rate then.
  wav_.Open(DumpPath(name).c_str(), channels_, rate_ > 0 ? rate_ : 16000);
}

int32_t CPrep::SetProperty(const tagParserProperty* property) {
  // The size field is checked before the value is read, so a record of another layout goes to the
  // base class untouched.
  if (property == nullptr || property->size != static_cast<int32_t>(sizeof(tagParserProperty))) {
    return CParserBase::SetProperty(property);
  }
  const bool on = (property->value & 0xFF) != 0;
  if (IsPropertyFor(property, "EnableInputDump")) {
    inputDump_ = on;
    if (on) OpenInputDump(kPrepInputDumpName);
    return KAVO_OK;
  }
  if (IsPropertyFor(property, "EnableDataDump")) {
    dataDump_ = on;
    return KAVO_OK;
  }
  return CParserBase::SetProperty(property);
}

int32_t CPrep::EnumInputType(int32_t, CParStrmType**) { return KAVO_NO_MORE_ITEM; }

// Accepts any type and keeps a private copy, so later changes to the caller's object don't reach
// the stages. A null type leaves no format, and ProcessInput then passes frames on unprocessed
// with an error bit set.
int32_t CPrep::CheckInputType(const CParStrmType* type) {
  KavoSafeRelease(fmt_);
  if (type != nullptr) {
    auto* copy = new CPCMStrmType;
    copy->AddRef();
    copy->CopyFrom(type);
    fmt_ = copy;
    SetupFormat();
  }
  return KAVO_OK;
}

int32_t CPrep::EnumOutputType(int32_t index, CParStrmType** out) {
  if (index != 0 || inType_ == nullptr || out == nullptr) return KAVO_NO_MORE_ITEM;
  return inType_->Clone(out);
}

int32_t CPrep::CheckOutputType(const CParStrmType*) { return KAVO_OK; }

void CPrep::SetAGCSettings(float first, float minimum, float maximum, int32_t dynamics) {
  vvolFirst_ = first;
  vvolMin_ = minimum;
  vvolMax_ = maximum;
  agcDynamics_ = dynamics;
  // Before the start SetupFormat compares and applies the values by itself; only a running node
  // needs the flag, which ProcessInput takes up on the next frame.
  settingsChanged_ = started_;
}

void CPrep::SetAnalysisSignal(int32_t kind, float amplitude) {
  analysisKind_ = std::clamp(kind, 0, 8);
  analysisAmplitude_ = amplitude;
}

// Logs each value as old -> new, so the applied copies may only be overwritten after the log
// lines. It doesn't touch the gain stage: the caller must call gain_->Init afterwards for the
// values to have an effect.
void CPrep::ApplyGainSettings(const char* reason) {
  KAVOLogPrint(1, __FILE__, __LINE__, "%s", reason);
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CPrep]: fst:%f->%f\n", static_cast<double>(appliedFirst_),
               static_cast<double>(vvolFirst_));
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CPrep]: min:%f->%f\n", static_cast<double>(appliedMin_),
               static_cast<double>(vvolMin_));
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CPrep]: max:%f->%f\n", static_cast<double>(appliedMax_),
               static_cast<double>(vvolMax_));
  appliedFirst_ = vvolFirst_;
  appliedMin_ = vvolMin_;
  appliedMax_ = vvolMax_;
}

// Derives the sizes from the format and starts every stage afresh, which discards the gain, noise
// and voice state gathered so far.
void CPrep::SetupFormat() {
  if (fmt_ == nullptr) return;
  const tagAudioInfo* a = fmt_->AudioInfo();
  rate_ = a->sampleRate;
  // At least one channel, because sample counts are divided by this value later on.
  channels_ = std::max(1, a->channels);
  samplesPer20ms_ = static_cast<int32_t>(rate_ * 0.02);
  // Lag range of OwnDetector, 0.375 to 3.75 ms: 6 to 60 samples at 16 kHz.
  lagMin_ = static_cast<int32_t>(rate_ * 0.000375);
  lagMax_ = static_cast<int32_t>(rate_ * 0.00375);
  // Only recorded; the setup carries on as if the samples had 16 bits.
  if (a->bitsPerSample != 16) PrepErrorBits() |= kPrepErrBits;
  if (appliedFirst_ != vvolFirst_ || appliedMin_ != vvolMin_ || appliedMax_ != vvolMax_) {
    ApplyGainSettings("[Info][CPrep]: The settings is set before start.\n");
  }
  gain_->Init(appliedFirst_, appliedMin_, appliedMax_, agcDynamics_, rate_);
  meter_->Reset(rate_);
  ns_[0]->Init(rate_);
  ns_[1]->Init(rate_);
  vad_->Init(rate_);
}

int32_t CPrep::Init() {
  queue_.Clear();
  transmitDecision_ = true;
  // The stream starts as if voice had just been heard, so its first frames are sent even when they
  // are silent.
  hangover_ = kHangover;
  // Neither active (1) nor inactive (2), so the first decision is reported whichever way it falls.
  reported_ = 0;
  // With these start values the ratio in OwnDetector is 10000 and its factor is held at 10, so a
  // frame must exceed a mean square of 1000, an RMS of about 32, to count as more than noise.
  noiseFloor_ = 100.0f;
  speechLevel_ = 1000000.0f;
  smoothEnergy_ = 0;
  smoothPeriodicity_ = 0;
  std::fill(std::begin(history_), std::end(history_), 0.0f);
  ownHangover_ = 0;
  activeTotalMs_ = 0;
  observerFrames_ = 0;
  firstOut_ = true;
  if (inputDump_) OpenInputDump(kPrepVadDumpName);
  if (dataDump_) {
    // The files stay open across a stop and a new start; a restart adds another header line to the
    // same file.
    if (csv1_ == nullptr) csv1_ = std::fopen(DumpPath(kPrepCsv1Name).c_str(), "w");
    if (csv2_ == nullptr) csv2_ = std::fopen(DumpPath(kPrepCsv2Name).c_str(), "w");
    if (csv1_ != nullptr) std::fputs("Vol, Peak AC, Bin Start, Bin Stop, Bin Start(*), Bin Stop(*)\n", csv1_);
    if (csv2_ != nullptr) std::fputs("Vol, AvgNoise, NoiseFloor, AvgSpeech, SNR, FrameType, P\n", csv2_);
    if (csv1_ != nullptr) std::fflush(csv1_);
    if (csv2_ != nullptr) std::fflush(csv2_);
  }
  if (feedback_ != nullptr && Registry() != nullptr) {
    // The listener is registered first, so that it can receive the reset event sent next.
    Registry()->AddEventNotify(kPrepGainEvent, feedback_);
    SendFeedback(kPrepResetLevel, lastGainWord_);
    lastLevelWord_ = 0;
    // Settings the listener carries (-1 when unset) replace the node's own.
    if (feedback_->settings[0] != -1.0f) vvolFirst_ = feedback_->settings[0];
    if (feedback_->settings[1] != -1.0f) vvolMin_ = feedback_->settings[1];
    if (feedback_->settings[2] != -1.0f) vvolMax_ = feedback_->settings[2];
  }
  if (fmt_ == nullptr && inType_ != nullptr) CheckInputType(inType_);
  // Needed even when a format was already held, since only this call brings settings taken from
  // the listener to the gain stage.
  SetupFormat();
  started_ = true;
  settingsChanged_ = false;
  return KAVO_OK;
}

int32_t CPrep::Uninit() {
  // Closes a running voice period, so its duration is added to the total and the sink isn't left
  // with voice marked as active.
  ReportInactive();
  queue_.Clear();
  started_ = false;
  return KAVO_OK;
}

void CPrep::SendEngineEvent(int32_t value) {
  if (Registry() != nullptr && Registry()->EventSink() != nullptr) {
    Registry()->EventSink()->OnEngineEvent(kPrepVoiceEvent, value, 0);
  }
}

void CPrep::SendFeedback(int32_t level, int32_t gain) {
  if (Registry() != nullptr) Registry()->NotifyEvent(kPrepGainEvent, level, gain);
}

// Ends the voice period. The duration is added only when voice had been reported, because
// activeSince_ has no meaning otherwise. Times are held in units of 100 ns, hence the factor 10000
// to and from milliseconds.
void CPrep::ReportInactive() {
  if (reported_ == 1) {
    activeTotalMs_ += static_cast<int32_t>((plat::Clock::current().unixMillis() * 10000 - activeSince_) / 10000);
  }
  reported_ = 2;
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Prep -- VAD Voice [%s] Detected\n", "Inactive");
  SendEngineEvent(kPrepVoiceInactive);
}

// Fills analysis_ with the input plus a test signal: noise for the kinds 0 to 7, a sine for 8.
// Only the detectors read this copy, so the sent samples never contain the addition; with
// amplitude 0 it equals the input. The generator, phase and filter states are members so that the
// signal runs on smoothly from frame to frame.
void CPrep::MakeAnalysisCopy(const int16_t* in, int32_t count) {
  const float amp = analysisAmplitude_;
  for (int32_t i = 0; i < count; ++i) {
    float add = 0;
    switch (analysisKind_) {
      case 1:
      case 3:
      case 5:
      case 7:
        // The mask keeps 20 bits, and dividing by 524288 (half that range) and subtracting 1 maps
        // the value to -1 up to just under 1.
        noiseX_ = (noiseX_ * 2045 + 1) & 0xFFFFF;
        add = (static_cast<float>(noiseX_) / 524288.0f - 1.0f) * amp;
        break;
      case 8:
        phase_ += 0.05f;
        add = amp * std::sin(phase_);
        break;
      default:
        noiseY_ = noiseY_ * 1103515245u + 12345u;
        add = (static_cast<float>((noiseY_ >> 16) & 0x7FFF) / 16384.0f - 1.0f) * amp;
        break;
    }
    if (analysisKind_ >= 2 && analysisKind_ <= 7) {
      // Averaging with the previous output damps the fast changes, which leaves a softer, low-pass
      // noise for the kinds 2 to 7.
      shaped_ = 0.5f * shaped_ + 0.5f * add;  // the shaping filter
      add = shaped_;
    }
    analysis_[i] = Clip16(static_cast<float>(in[i]) + add);
  }
}

// Judges the first channel by energy and periodicity. A frame counts as voiced when its energy
// exceeds a multiple of the noise floor and its best normalised autocorrelation is above 0.5; the
// hangover bridges the unvoiced frames that follow.
bool CPrep::OwnDetector(const int16_t* samples, int32_t count, int32_t channels) {
  const int32_t n = count / channels;
  // Too short a frame, or lags that were never set, can't be judged; answering voice means that
  // nothing is cut off by mistake.
  if (n <= lagMax_ || lagMin_ <= 0) return true;
  double energy = 0;
  for (int32_t i = 0; i < n; ++i) energy += static_cast<double>(samples[i * channels]) * samples[i * channels];
  const auto e = static_cast<float>(energy / n);
  float best = 0;
  // Each lag gets its own two energies over the overlapping part, so the result stays within -1 to
  // 1 and lags with fewer sample pairs compare fairly. Lags with a silent side are skipped.
  for (int32_t lag = lagMin_; lag <= lagMax_; ++lag) {
    double c = 0;
    double a = 0;
    double b = 0;
    for (int32_t i = lag; i < n; ++i) {
      const double x = samples[i * channels];
      const double y = samples[(i - lag) * channels];
      c += x * y;
      a += x * x;
      b += y * y;
    }
    if (a > 0 && b > 0) best = std::max(best, static_cast<float>(c / std::sqrt(a * b)));
  }
  smoothEnergy_ = 0.7f * smoothEnergy_ + 0.3f * e;
  smoothPeriodicity_ = 0.7f * smoothPeriodicity_ + 0.3f * best;
  history_[historyAt_] = e;
  historyAt_ = (historyAt_ + 1) % 15;
  const float snr = speechLevel_ / std::max(noiseFloor_, 1.0f);
  // The factor grows with the distance between speech and noise: a ratio of 300 or less gives 3,
  // 500 gives 5, and 1000 or more gives 10.
  const float threshold = noiseFloor_ * std::clamp(snr / 100.0f, 3.0f, 10.0f);
  int32_t kind = 0;  // 0 noise, 1 weak, 2 voiced
  if (e > threshold && best > 0.5f) kind = 2;
  else if (e > threshold) kind = 1;
  // Only noise frames move the floor and only voiced ones the speech level. A loud frame without a
  // clear period changes neither, so it can't pull the floor up towards speech.
  if (kind == 0) noiseFloor_ = 0.95f * noiseFloor_ + 0.05f * e;
  if (kind == 2) {
    speechLevel_ = 0.98f * speechLevel_ + 0.02f * e;
    // A voiced frame sets 15 and each later frame takes one off before the test below, so the next
    // 14 frames still count as voice and the 15th doesn't.
    ownHangover_ = kPrepOwnHangover;
  } else if (ownHangover_ > 0) {
    --ownHangover_;
  }
  if (dataDump_ && csv1_ != nullptr && csv2_ != nullptr) {
    std::fprintf(csv1_, "%f, %f, %d, %d, %d, %d\n", static_cast<double>(e), static_cast<double>(best), lagMin_,
                 lagMax_, lagMin_, lagMax_);
    std::fprintf(csv2_, "%f, %f, %f, %f, %f, %d, %f\n", static_cast<double>(e), static_cast<double>(smoothEnergy_),
                 static_cast<double>(noiseFloor_), static_cast<double>(speechLevel_), static_cast<double>(snr), kind,
                 static_cast<double>(best));
  }
  return kind == 2 || ownHangover_ > 0;
}

// Takes one 20 ms buffer through all stages. The order matters: the dump, the detector copy and
// the meter use the samples before the gain changes them, and noise suppression comes last. Faults
// in the frame set error bits but still answer KAVO_OK, so the stream goes on.
int32_t CPrep::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  // Queued before any check, so end-of-stream marks and frames of unexpected length still come out
  // of ProcessOutput in order.
  queue_.Push(buffer);
  // When output isn't fetched fast enough the oldest frame is dropped, which bounds the delay. The
  // popped reference must be released here.
  if (queue_.Size() > kQueueKeep) {
    CDatBuf* old = nullptr;
    queue_.Pop(&old);
    KavoSafeRelease(old);
  }
  // Handled ahead of the samples, because this very buffer is already in the new format and the
  // sizes checked below depend on it.
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && buffer->MediaType() != nullptr) {
    const tagAudioInfo* a = buffer->MediaType()->AudioInfo();
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CPrep]: New Format: %d -- %d\n", a->sampleRate, a->channels);
    KavoAssignRef(inType_, buffer->MediaType());
    CheckInputType(buffer->MediaType());
    if (inputDump_) OpenInputDump(kPrepInputDumpName);
  }
  // The exchange reads and clears the request in one step, so a request set by another thread is
  // acted on once and not lost. One that comes before any format needs no action, as SetupFormat
  // initialises the gain stage then.
  if (gainReset_.exchange(false) && rate_ > 0) {
    lastLevelWord_ = 0;
    lastGainWord_ = 0;
    gain_->Init(appliedFirst_, appliedMin_, appliedMax_, agcDynamics_, rate_);
  }
  if (settingsChanged_) {
    settingsChanged_ = false;
    // The late change is logged as misuse but still honoured; the price is that the gain stage
    // starts over in the middle of the stream.
    ApplyGainSettings("[Info][CPrep]: wrong set!! The settings must be set before start!!\n");
    gain_->Init(appliedFirst_, appliedMin_, appliedMax_, agcDynamics_, rate_);
  }
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    // Opens the gate again, so the end mark isn't held back when the stream ended in silence.
    transmitDecision_ = true;
    hangover_ = kHangover;
    return KAVO_OK;
  }
  auto* samples = reinterpret_cast<int16_t*>(buffer->Payload());
  const auto* pcm = dynamic_cast<const CPCMStrmType*>(fmt_);
  // A missing format also ends here, since the cast of a null pointer gives null. The transmit
  // decision stays as the last good frame left it.
  if (samples == nullptr || pcm == nullptr || buffer->length != pcm->FrameSize()) {
    PrepErrorBits() |= kPrepErrFrameLength;
    return KAVO_OK;
  }
  const int32_t count = buffer->length / 2;
  // Unlike the length check above this only leaves a mark; the frame is processed all the same.
  if (count / channels_ != samplesPer20ms_) PrepErrorBits() |= kPrepErrSamples;
  if (wav_.IsActive()) wav_.Write(samples, buffer->length);
  ++framesSeen_;
  // Copied before the gain stage runs, so the two detectors that read analysis_ judge the captured
  // level and not one raised by gain control.
  if (vadOn_) MakeAnalysisCopy(samples, std::min(count, 3840));
  bool allZero = true;
  for (int32_t i = 0; i < count && allZero; ++i) allZero = samples[i] == 0;
  if (!allZero) nonZeroSeen_ = true;
  else if (!nonZeroSeen_ && zeroFrames_ < kPrepMaxZeroFrames) ++zeroFrames_;
  meter_->Feed(samples, count);
  // A single frame without gain control clears this for good, because the output statistics then
  // no longer cover the same frames as the input statistics.
  if (!agcOn_) agcAlwaysOn_ = false;
  if (agcOn_) {
    gain_->Process(samples, count, channels_);
    const int16_t level = gain_->LevelWord();
    int32_t gainWord = gain_->GainWord();
    // All negative gains are reported as one value, so changes among them don't raise further
    // events.
    if (gainWord < 0) gainWord = -2;
    // The listener hears of changes only, not of every frame.
    if (level != lastLevelWord_ || gainWord != lastGainWord_) {
      lastLevelWord_ = level;
      lastGainWord_ = gainWord;
      SendFeedback(level, gainWord);
    }
  }
  bool voice = true;
  if (vadOn_) {
    const int32_t n = std::min(count, 3840);
    if (vadKind_ == 0) {
      voice = OwnDetector(analysis_, n, channels_);
    } else if (vadKind_ == 1) {
      if (channels_ == 2) {
        // Keeps the left channel. Working in place is possible because the write index never
        // passes the read index.
        for (int32_t i = 0; i < n / 2; ++i) analysis_[i] = analysis_[2 * i];
        voice = vad_->Process(analysis_, n / 2) != 0;
      } else {
        voice = vad_->Process(analysis_, n) != 0;
      }
    } else {
      // Any other kind relies on the speech decision of the gain stage.
      voice = gain_->Speech();
    }
  }
  lastVoice_ = voice;
  if (nsOn_) {
    // Each channel has a suppressor of its own, so the state of one never mixes with the other.
    // Frames with more than two channels skip this step.
    if (channels_ == 1) {
      ns_[0]->Process(samples, count);
    } else if (channels_ == 2) {
      int16_t left[1920];
      int16_t right[1920];
      // Bounded by the local arrays; samples beyond 1920 per channel would stay as they are.
      const int32_t n = std::min(count / 2, 1920);
      for (int32_t i = 0; i < n; ++i) {
        left[i] = samples[2 * i];
        right[i] = samples[2 * i + 1];
      }
      ns_[0]->Process(left, n);
      ns_[1]->Process(right, n);
      for (int32_t i = 0; i < n; ++i) {
        samples[2 * i] = left[i];
        samples[2 * i + 1] = right[i];
      }
    }
  }
  if (vadOn_ && !voice) {
    // Short pauses don't close the gate: it shuts on the silent frame that brings the count to 0,
    // and one voiced frame, or switching detection off, opens it and restores the full count.
    if (hangover_ > 0) --hangover_;
    if (hangover_ == 0) transmitDecision_ = false;
  } else {
    transmitDecision_ = true;
    hangover_ = kHangover;
  }
  return KAVO_OK;
}

// Hands on one frame. KAVO_NO_MORE_ITEM marks a frame to be sent, KAVO_OK a silent frame let
// through for the observer or as the one that ends a voice period, and KAVO_NEED_INPUT that there
// is nothing to send. Voice events are raised here and not in ProcessInput, so they keep step with
// the frames that leave.
int32_t CPrep::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  CDatBuf* frame = nullptr;
  queue_.Pop(&frame);
  if (frame == nullptr) return KAVO_NEED_INPUT;
  CKAVODataObserver::audio_param format{rate_, channels_, 16};
  {
    // The observer is looked up and used under the engine lock and sees every frame, including
    // silent ones that are not sent.
    CSysAutoLock global(KavoGlobalEngineLock());
    if (CKAVODataObserver* observer = CKAVODataObserver::GetInstance()) {
      if (observer->IsDataSrcEnabled(eSrcMic)) observer->PushData(eSrcMic, frame->Payload(), frame->length, &format);
      if (observer->IsDataSrcEnabled(eSrcVoiceDispose)) {
        SignalVoice.emit(eSrcVoiceDispose, frame->Payload(), frame->length, &format);
      }
      if (observer->IsDataSrcEnabled(eSrcLoopback)) {
        observer->PushData(eSrcLoopback, frame->Payload(), frame->length, &format);
      }
    }
  }
  int32_t result = KAVO_NEED_INPUT;
  if (transmitDecision_ && transmit_) {
    if (reported_ != 1) {
      reported_ = 1;
      KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Prep -- VAD Voice [%s] Detected\n", "Active");
      SendEngineEvent(kPrepVoiceActive);
      activeSince_ = plat::Clock::current().unixMillis() * 10000;
      // Keeps the sink informed while voice lasts: the first repeat comes on the 25th frame after
      // the start (0.5 s), and with the 25 set below each later one 26 frames after the last.
      countdown_ = 24;
    } else if (--countdown_ < 0) {
      SendEngineEvent(kPrepVoiceStill);
      countdown_ = 25;
    }
    // Voice interrupts a run of silent frames for the observer, which then starts again from zero.
    observerFrames_ = 0;
    if (buffer != nullptr) {
      CDatBuf::CopyAttr(frame, buffer);
      // The first buffer filled after Init carries the type and the new-format flag, so the
      // receiver knows the format before it reads samples. Without a buffer the mark waits for the
      // next call.
      if (firstOut_) {
        buffer->SetMediaType(inType_);
        buffer->flags |= KAVO_BUF_NEW_FORMAT;
        firstOut_ = false;
      }
    }
    result = KAVO_NO_MORE_ITEM;
  } else {
    bool requested = false;
    {
      CSysAutoLock global(KavoGlobalEngineLock());
      CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
      requested = observer != nullptr && observer->IsMixToSendStopped();
      // While the observer's stop request stands, kObserverFrames silent frames are let through.
      // The last of them takes the request back, so the following frame falls into the normal
      // silent handling.
      if (requested && observerFrames_ < kObserverFrames) {
        if (++observerFrames_ == kObserverFrames) {
          observer->TakeMixToSendStopped();
          observerFrames_ = 0;
        }
      } else {
        requested = false;
      }
    }
    if (requested) {
      if (buffer != nullptr) CDatBuf::CopyAttr(frame, buffer);
      result = KAVO_OK;
    } else if (reported_ != 2) {
      ReportInactive();
      if (buffer != nullptr) CDatBuf::CopyAttr(frame, buffer);
      result = KAVO_OK;
    }
  }
  // Ends the reference taken from the queue; every path after a successful Pop must reach this
  // line.
  frame->Release();
  return result;
}

// Fills the level figures and answers how much is valid: 2 for input and output, 1 for input alone
// when gain control wasn't on throughout, 0 for too little speech. Slots 0 to 3 hold the input's
// peak and RMS, each in dB and then as a value, 4 to 7 the same for the output, and 8 to 11 the
// gain settings in the order minimum, first, maximum, dynamics.
int32_t CPrep::GetPESVinfo(float figures[14]) {
  const KavoLevelStat& in = gain_->InputStat();
  const KavoLevelStat& out = gain_->OutputStat();
  const bool inputEnough = in.frames >= KavoGainStage::kMinStatFrames;
  const bool outputEnough = out.frames >= KavoGainStage::kMinStatFrames;
  const bool alwaysOn = agcAlwaysOn_ && agcOn_;
  for (int32_t i = 0; i < 14; ++i) figures[i] = 0.0f;
  const auto levels = [&](const KavoLevelStat& stat, int32_t at) {
    figures[at] = static_cast<float>(stat.PeakDb());
    figures[at + 1] = static_cast<float>(stat.peak);
    figures[at + 2] = static_cast<float>(stat.RmsDb());
    figures[at + 3] = static_cast<float>(stat.RmsValue());
  };
  // With gain control always on, both sides need enough frames; if only the input has them the
  // answer is 0 and not 1.
  if (alwaysOn && inputEnough && outputEnough) {
    levels(in, 0);
    levels(out, 4);
    figures[8] = appliedMin_;
    figures[9] = appliedFirst_;
    figures[10] = appliedMax_;
    figures[11] = static_cast<float>(agcDynamics_);
    figures[12] = 1.0f;
    figures[13] = 1.0f;
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CPrep][GetPESVinfo]get pesv success!\n");
    return 2;
  }
  if (!alwaysOn && inputEnough) {
    levels(in, 0);
    figures[12] = 1.0f;
    figures[13] = 1.0f;
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][CPrep][GetPESVinfo]get pesv success!But not all frames are agced,so we don't output "
                 "pesv_agced!\n");
    return 1;
  }
  const char* const shortText = "[Info][CPrep][GetPESVinfo]failed:speech time is too short to get pesv!";
  if (!nonZeroSeen_) {
    // A fixed mark in the peak and RMS value slots lets the caller tell input that was all zero
    // from speech that was merely too short, as both answer 0.
    figures[1] = 5.678f;
    figures[3] = 5.678f;
    KAVOLogPrint(1, __FILE__, __LINE__, "%s%s%s\n", shortText, alwaysOn ? "" : kPrepNotAlwaysOn, kPrepAllZero);
  } else {
    KAVOLogPrint(1, __FILE__, __LINE__, "%s%s\n", shortText, alwaysOn ? "" : kPrepNotAlwaysOn);
  }
  return 0;
}
