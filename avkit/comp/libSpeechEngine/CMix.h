// CMix ("mix"): joins the PCM of every receive chain into the one stream
// that is played. Pull-driven: each pull from the node after it pulls one
// block from every input, converts each to the mix format (the highest
// rate and channel count among the inputs that delivered, re-chosen when an
// input changes format, ends or comes back), adds the application's
// mix-to-play PCM, sums and limits the sources with the summing limiter at
// the requested volume ("weights"), runs the optional post-mix gain stage,
// publishes the frame's level, hands it to the play tap, silences it while
// the speaker is off, and converts it to the output format chosen from
// what the downstream node offers (announced once with flag 0x80).
//
// Every buffer is made at construction; a pull allocates nothing. Runs on
// the render thread; the volume, post-mix gain and speaker settings are
// single words written by the engine's control thread and read once per
// pull. Error bits are ORed and never cleared.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/comp/libSpeechEngine/KavoSpeechKernels.h"
#include "avkit/comp/libSpeechEngine/SumLimiter.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CPCMFormatConvert;

class CMix : public CParserBase {
 public:
  static constexpr int32_t kMaxInputs = 20;
  static constexpr int32_t kInputFormatCount = 6;
  static constexpr int32_t kOutputFormatCount = 18;
  // Error bits.
  static constexpr uint32_t kErrOutputType = 1;
  static constexpr uint32_t kErrNoBlock = 2;
  static constexpr uint32_t kErrNoOutputBuffer = 4;
  static constexpr uint32_t kErrSmallOutputBuffer = 8;
  static constexpr uint32_t kErrInputSize = 16;

  struct Format {
    int32_t rate = 0;
    int32_t channels = 0;
    bool operator==(const Format&) const = default;
  };

  // Four inputs; the output 16000 Hz mono until the graph sets it.
  CMix();
  ~CMix() override;

  // At most 20 inputs.
  int32_t SetInputCount(int32_t count);
  // Makes the output type (rate, channels, 16 bits, 20 ms).
  int32_t SetOutputFormat(int32_t rate, int32_t channels);

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetInputMode(int32_t pin, int32_t mode) override;
  int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetOutputMode(int32_t pin, int32_t mode) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  // Inputs are pulled, never pushed: 0.
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  // Mixes one frame into the block: 0; 3 when an output conversion found
  // no buffer (the announcement waits); -1 for a null block or a missing or
  // too small output buffer.
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override { return 0; }
  // Learns the downstream formats, marks the format to be announced and
  // binds the inputs to their pins.
  int32_t Start() override;
  int32_t Stop() override;

  // Speaker off: every input is still pulled and mixed, the output silent.
  void SetMute(bool mute) { speakerOff_.store(mute); }
  bool IsMuted() const { return speakerOff_.load(); }
  // The requested volume in percent (100 at creation).
  void SetWeight(int32_t percent) { requestedVolume_.store(percent); }
  int32_t Weight() const { return requestedVolume_.load(); }
  int32_t AppliedWeight() const { return appliedVolume_; }
  // The post-mix gain's version and target level in dB (0 = off).
  void SetPostGain(int32_t version, float dB);
  int32_t PostGainMode() const { return postGainVersion_.load(); }
  float PostGainDb() const { return postGainDb_.load(); }
  uint32_t Flags() const { return errorBits_.load(); }
  int32_t OutputRate() const { return output_.rate; }
  int32_t OutputChannels() const { return output_.channels; }
  Format MixFormat() const { return mix_; }
  Format OutputFormat() const { return output_; }
  int32_t FrameBytes() const { return frameBytes_; }
  int32_t InputCount() const { return inputCount_; }
  // The per-source gain the limiter applies.
  float SourceGain() const { return limiter_.gains[0]; }
  // The level of the last mixed frame, which the capture side reads.
  static int32_t CurrentPlayoutLevel();

  // The output format for a mix format among the downstream offers: the
  // mix format if offered; else the lowest rate with rate and channels both
  // at least the mix's (fewer channels first); else the lowest rate at or
  // above the mix rate; else the highest rate; else (no offers) the mix.
  static Format ChooseOutput(const Format& mix, const std::vector<Format>& offers);

 private:
  struct Input {
    std::unique_ptr<CPCMFormatConvert> converter;
    std::vector<uint8_t> staging;
    CDatBuf* block = nullptr;
    Format format;
    bool ended = true;
    bool bound = false;
  };

  void CollectDownstream();
  void Reconsider(bool inputChanged);
  void ReleaseBlocks();
  int32_t MakeOutputType();
  void WarnInputSize(int32_t produced);

  int32_t inputCount_ = 4;
  std::vector<Input> inputs_;
  Format output_{16000, 1};
  Format mix_{16000, 1};
  int32_t frameBytes_ = 640;
  CParStrmType* outType_ = nullptr;
  bool announce_ = false;
  std::atomic<int32_t> requestedVolume_{100};
  int32_t appliedVolume_ = 100;
  std::atomic<int32_t> postGainVersion_{1};
  int32_t postGainRequired_ = 1;
  std::atomic<float> postGainDb_{0.0f};
  std::unique_ptr<KavoGainStage> gainStage_;
  bool gainStageOn_ = false;
  CSumLimiter limiter_;
  CVolumeMeter meter_;
  std::vector<Format> downstream_;
  std::unique_ptr<CPCMFormatConvert> outConverter_;
  bool outConvert_ = false;
  std::vector<uint8_t> outBuffer_;
  std::vector<uint8_t> appBuffer_;
  std::atomic<bool> speakerOff_{false};
  std::atomic<uint32_t> errorBits_{0};
  int32_t warnCounter_ = 0;
  int32_t goodFrames_ = 0;
  bool started_ = false;
};
