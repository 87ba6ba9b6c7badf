// AecmaecInst: the echo and noise processing state of the echo control
// node (CAecmAec). It brings the far end, the near end and the output to
// one processing rate (8000 or 16000 Hz) with three mono resamplers, hands
// the far end to the mobile echo canceller and runs the canceller and the
// noise suppressor over every 10 ms chunk of the near end, both kernels of
// the audio-processing library. Aecmaec_Process is the node's frame
// routine over it. Made by the node's Start, freed by its Stop; used on the
// capture thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/comp/libStreamFramework/CPCMFormatConvertResampler.h"

class CAecmAec;
class CDatBuf;
class CSumLimiter;

class AecmaecInst {
 public:
  // Init results.
  static constexpr int32_t kInitOk = 0;
  static constexpr int32_t kInitBadRate = 1;
  static constexpr int32_t kInitNoState = 2;
  // The largest frame a pin carries: 20 ms of 48000 Hz stereo.
  static constexpr int32_t kMaxFrameBytes = 3840;
  // The sound-card delay told to the canceller with every chunk.
  static constexpr int32_t kSoundCardDelayMs = 10;

  // What the last frame went through (for the node's statistics and tests).
  struct FrameTrace {
    int32_t farSamples = 0;      // far-end samples buffered at the processing rate
    bool farResampled = false;
    int32_t nearSamples = 0;     // near-end samples per channel as received
    int32_t processedSamples = 0;  // at the processing rate
    bool nearResampled = false;
    int32_t chunkSize = 0;
    int32_t chunks = 0;
    bool echoControl = false;  // the canceller ran on the chunks
    bool outResampled = false;
    int32_t outSamples = 0;  // mono samples before a stereo output doubles them
  };

  // The record with its kernels and resamplers; null when the library
  // gives no instance. *stage is 0 on success, 0x001 when the canceller
  // or its state could not be made, 0x002 when the suppressor could not.
  static std::unique_ptr<AecmaecInst> Create(uint32_t* stage);
  ~AecmaecInst();
  AecmaecInst(const AecmaecInst&) = delete;
  AecmaecInst& operator=(const AecmaecInst&) = delete;

  // Sets up kernels and resamplers for the three rates: 0, 1 for a rate
  // outside 8000, 16000, 32000, 44100, 48000, 96000 (nothing changed), 2
  // without kernel state.
  int32_t Init(int32_t farRate, int32_t nearRate, int32_t outRate);

  int32_t FarRate() const { return farRate_; }
  int32_t NearRate() const { return nearRate_; }
  int32_t OutRate() const { return outRate_; }
  int32_t ProcessingRate() const { return processingRate_; }
  int64_t InitCount() const { return initCount_; }
  int64_t DelayRestarts() const { return delayRestarts_; }
  const FrameTrace& LastFrame() const { return trace_; }

  // Switches the canceller on or off for the chunks that follow; off, the
  // suppressor alone runs.
  void SetEchoControl(bool on);
  // Hands one chunk of far end to the canceller; false when it refused it.
  bool BufferFarEnd(const int16_t* chunk, int32_t count);
  // Cancels echo (when switched on) and suppresses noise in place on one
  // chunk: 0, or -1 when the library failed on it.
  int32_t ProcessChunk(int16_t* chunk, int32_t count);
  // Makes the canceller find the echo delay anew.
  void RestartDelayEstimation();

 private:
  friend int32_t Aecmaec_Process(CAecmAec& node, CDatBuf* out);
  struct Kernels;

  AecmaecInst();
  void BufferFarEndBlock(CSumLimiter& downmix, const CDatBuf* far, int32_t farChannels, bool log,
                         uint32_t* errors);

  int32_t farRate_ = 0;
  int32_t nearRate_ = 0;
  int32_t outRate_ = 0;
  int32_t processingRate_ = 8000;
  std::unique_ptr<Kernels> kernels_;
  CPCMFormatConvertSILKResampler farResampler_;
  CPCMFormatConvertSILKResampler nearResampler_;
  CPCMFormatConvertSILKResampler outResampler_;
  int64_t initCount_ = 0;
  int64_t delayRestarts_ = 0;
  FrameTrace trace_;
  // Scratch of the frame routine, made once: the two split channels, the
  // mono downmix, the mono frame at the processing rate (processed in
  // place) and the output before it is written.
  std::vector<int16_t> left_;
  std::vector<int16_t> right_;
  std::vector<int16_t> mono_;
  std::vector<int16_t> work_;
  std::vector<int16_t> out_;
};

// One near-end frame of the node into `out`: the far-end stage, the
// near-end stage and, when that fails, the node's plain conversion of the
// saved frame. Error bits go to the node.
int32_t Aecmaec_Process(CAecmAec& node, CDatBuf* out);
