/*
 * Runs one audio frame at a time through echo cancellation and noise suppression. Create builds
 * the engine, Init fixes the rates, and Aecmaec_Process then handles each frame: the far-end block
 * goes to the canceller first, then the near end is mixed to mono, resampled, processed in chunks
 * and converted to the output format. Both stages use the same scratch buffers, so the far end
 * must be finished before the near end starts. When the near end can't be completed, the held
 * frame is only format-converted and the result is -1.
 */
#include "avkit/comp/libSpeechEngine/AecmaecInst.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>
#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/CAecmAec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"

// The library's processing engine with the mobile echo canceller and the
// noise suppressor, one mono stream each way at the processing rate.
struct AecmaecInst::Kernels {
  ~Kernels() { delete apm; }
  webrtc::AudioProcessing* apm = nullptr;
  webrtc::AudioFrame nearFrame;
  webrtc::AudioFrame farFrame;
};

namespace aecmaec_detail {

// Two bytes per sample. This is the count for a mono frame; a stereo frame of the same bytes needs
// only half of it per channel.
constexpr int32_t kMaxMonoSamples = AecmaecInst::kMaxFrameBytes / 2;
// Up to twice as many at the processing rate (an 8000 Hz far end at 16000).
constexpr int32_t kWorkSamples = 2 * kMaxMonoSamples;
// Up to six times (8000 Hz processing, 48000 Hz output).
constexpr int32_t kOutSamples = 6 * kMaxMonoSamples;

bool SupportedRate(int32_t rate) {
  return rate == 8000 || rate == 16000 || rate == 32000 || rate == 44100 || rate == 48000 || rate == 96000;
}

// The library takes 10 ms at a time: 80 samples at 8000 Hz, 160 at 16000 Hz. 0 means the rate
// can't be chunked, and the callers test for it before they divide.
int32_t ChunkFor(int32_t processingRate) {
  if (processingRate == 8000) return 80;
  if (processingRate == 16000) return 160;
  return 0;
}

// A missing type counts as 0 channels, which skips the far-end stage and leaves the near end with
// no samples.
int32_t ChannelsOf(const CParStrmType* type) { return type != nullptr ? type->AudioInfo()->channels : 0; }

// The limited mono sum of `frames` interleaved stereo frames into `mono`.
void Downmix(CSumLimiter& unit, const int16_t* stereo, int32_t frames, int16_t* left, int16_t* right,
             int16_t* mono) {
  // The limiter takes one array per source, so the channels are separated first: {1, 2, 3, 4}
  // becomes left {1, 3} and right {2, 4}.
  for (int32_t i = 0; i < frames; ++i) {
    left[i] = stereo[2 * i];
    right[i] = stereo[2 * i + 1];
  }
  const int16_t* sources[2] = {left, right};
  unit.Process(sources, frames, mono, nullptr);
}

}  // namespace aecmaec_detail

namespace amd = aecmaec_detail;

AecmaecInst::AecmaecInst()
    : left_(amd::kMaxMonoSamples),
      right_(amd::kMaxMonoSamples),
      mono_(amd::kMaxMonoSamples),
      work_(amd::kWorkSamples),
      out_(amd::kOutSamples) {}

AecmaecInst::~AecmaecInst() = default;

std::unique_ptr<AecmaecInst> AecmaecInst::Create(uint32_t* stage) {
  *stage = 0;
  std::unique_ptr<AecmaecInst> inst(new AecmaecInst());
  inst->kernels_ = std::make_unique<Kernels>();
  webrtc::AudioProcessing* apm = webrtc::AudioProcessing::Create();
  // Handed to Kernels before any check, so the early returns below release the engine along with
  // `inst`.
  inst->kernels_->apm = apm;
  if (apm == nullptr || apm->echo_control_mobile() == nullptr) {
    *stage = CAecmAec::kErrCreate;
    return nullptr;
  }
  // Noise suppression is turned on once, here; echo control is instead set for each frame through
  // SetEchoControl.
  webrtc::NoiseSuppression* ns = apm->noise_suppression();
  if (ns == nullptr || ns->set_level(webrtc::NoiseSuppression::kModerate) != webrtc::AudioProcessing::kNoError ||
      ns->Enable(true) != webrtc::AudioProcessing::kNoError) {
    *stage = CAecmAec::kErrCreatePostFilter;
    return nullptr;
  }
  return inst;
}

int32_t AecmaecInst::Init(int32_t farRate, int32_t nearRate, int32_t outRate) {
  if (kernels_ == nullptr || kernels_->apm == nullptr) return kInitNoState;
  if (!amd::SupportedRate(farRate) || !amd::SupportedRate(nearRate) || !amd::SupportedRate(outRate)) {
    return kInitBadRate;
  }
  // The far rate has no say: near 48000 and out 44100 give 16000, while 8000 on either of those
  // two gives 8000. A far end at another rate is resampled to match.
  processingRate_ = nearRate == 8000 || outRate == 8000 ? 8000 : 16000;
  const int32_t rate = processingRate_;
  kernels_->apm->Initialize(rate, rate, rate, webrtc::AudioProcessing::kMono, webrtc::AudioProcessing::kMono,
                            webrtc::AudioProcessing::kMono);
  // One channel each, because stereo is mixed down before resampling and the mono result is
  // doubled only after the last conversion.
  for (auto [resampler, from, to] : {std::tuple{&farResampler_, farRate, rate}, std::tuple{&nearResampler_, nearRate, rate},
                                     std::tuple{&outResampler_, rate, outRate}}) {
    if (resampler->Init(1, from, to) != 0) KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] Init resampler failed.\n");
  }
  // Kept for comparison with processingRate_ on each frame; where the two are equal, that
  // resampler is skipped.
  farRate_ = farRate;
  nearRate_ = nearRate;
  outRate_ = outRate;
  ++initCount_;
  return kInitOk;
}

void AecmaecInst::SetEchoControl(bool on) {
  webrtc::EchoControlMobile* ecm = kernels_->apm->echo_control_mobile();
  // This runs on every frame, so the canceller is touched only when the setting changes.
  if (ecm->is_enabled() != on) ecm->Enable(on);
}

bool AecmaecInst::BufferFarEnd(const int16_t* chunk, int32_t count) {
  // UpdateFrame copies the samples, so a chunk that points straight into the shared far-end
  // payload is left unchanged. `count` must be one chunk at the processing rate.
  webrtc::AudioFrame& f = kernels_->farFrame;
  f.UpdateFrame(0, 0, chunk, static_cast<size_t>(count), processingRate_, webrtc::AudioFrame::kNormalSpeech,
                webrtc::AudioFrame::kVadUnknown, 1);
  return kernels_->apm->AnalyzeReverseStream(&f) == webrtc::AudioProcessing::kNoError;
}

int32_t AecmaecInst::ProcessChunk(int16_t* chunk, int32_t count) {
  webrtc::AudioFrame& f = kernels_->nearFrame;
  f.UpdateFrame(0, 0, chunk, static_cast<size_t>(count), processingRate_, webrtc::AudioFrame::kNormalSpeech,
                webrtc::AudioFrame::kVadUnknown, 1);
  // The mobile canceller needs the delay set anew before each ProcessStream call; without it the
  // call fails while echo control is on.
  kernels_->apm->set_stream_delay_ms(kSoundCardDelayMs);
  if (kernels_->apm->ProcessStream(&f) != webrtc::AudioProcessing::kNoError) return -1;
  // The result replaces the input in place. After a failure the chunk still holds its unprocessed
  // samples.
  std::memcpy(chunk, f.data_, sizeof(int16_t) * static_cast<size_t>(count));
  return 0;
}

void AecmaecInst::RestartDelayEstimation() {
  // Setting the canceller up again is the library's one way to drop its
  // delay estimate; it forgets its far-end history with it.
  webrtc::EchoControlMobile* ecm = kernels_->apm->echo_control_mobile();
  // Enabling a canceller that is already on would change nothing, hence off and then on. One that
  // is off stays off, though the restart is still counted.
  if (ecm->is_enabled()) {
    ecm->Enable(false);
    ecm->Enable(true);
  }
  ++delayRestarts_;
}

// The far-end stage: the current far-end block, mono at the processing
// rate, into the canceller. Any failure only skips this frame's buffering.
void AecmaecInst::BufferFarEndBlock(CSumLimiter& downmix, const CDatBuf* far, int32_t farChannels, bool log,
                                    uint32_t* errors) {
  const uint8_t* payload = far->Payload();
  if (payload == nullptr) {
    *errors |= CAecmAec::kErrNoFarPayload | CAecmAec::kErrNoState;
    return;
  }
  const int32_t bytes = std::min(far->length, kMaxFrameBytes);
  // From here on n counts samples per channel: 1920 bytes of stereo are 480.
  int32_t n = bytes / 2 / farChannels;
  if (n < 1) {
    *errors |= CAecmAec::kErrChunking;
    return;
  }
  // The far-end payload is shared with the playback path, so the downmix
  // goes to scratch rather than over it.
  const int16_t* samples = reinterpret_cast<const int16_t*>(payload);
  if (farChannels == 2) {
    amd::Downmix(downmix, samples, n, left_.data(), right_.data(), mono_.data());
    samples = mono_.data();
  }
  if (processingRate_ != farRate_) {
    // The resampler's sizes and its result are in bytes, hence n * 2 going in and written / 2
    // coming out: 640 bytes written are 320 samples.
    const int32_t written =
        farResampler_.Process(samples, n * 2, work_.data(), static_cast<int32_t>(work_.size() * 2));
    if (written <= 0) {
      if (log) KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING] Processing resample failed.\n");
      return;
    }
    n = written / 2;
    samples = work_.data();
    trace_.farResampled = true;
  }
  const int32_t chunk = amd::ChunkFor(processingRate_);
  if (chunk == 0) {
    *errors |= CAecmAec::kErrFarRate;
    return;
  }
  // The block is buffered whole or not at all. With chunks of 160, 400 samples leave 80 over and
  // set kErrChunking; 100 samples set kErrNoState as well.
  bool whole = true;
  if (n % chunk != 0) {
    *errors |= CAecmAec::kErrChunking;
    whole = false;
  }
  if (n < chunk) {
    *errors |= CAecmAec::kErrNoState;
    whole = false;
  }
  if (!whole) return;
  for (int32_t at = 0; at < n; at += chunk) BufferFarEnd(samples + at, chunk);
  trace_.farSamples = n;
}

int32_t Aecmaec_Process(CAecmAec& node, CDatBuf* out) {
  AecmaecInst* inst = node.processor_.get();
  const CDatBuf* held = node.held_;
  const bool log = node.LogDue();
  uint32_t errors = 0;
  if (inst != nullptr) inst->trace_ = AecmaecInst::FrameTrace{};
  AecmaecInst::FrameTrace trace;

  if (node.clearFarQueue_) {
    node.farQueue_.Clear();
    node.clearFarQueue_ = false;
  }
  // Read once, so that the whole frame works with one setting even if it is changed meanwhile.
  const bool echoOn = node.aecOn_.load();
  if (inst != nullptr) inst->SetEchoControl(echoOn);
  trace.echoControl = echoOn;

  const int32_t farChannels = amd::ChannelsOf(node.refType_);
  // A far end with any other channel count is passed over without an error bit.
  if (echoOn && node.curFar_ != nullptr && (farChannels == 1 || farChannels == 2)) {
    if (inst == nullptr) {
      errors |= CAecmAec::kErrNoState;
    } else {
      inst->BufferFarEndBlock(node.farDownmix_, node.curFar_, farChannels, log, &errors);
      // BufferFarEndBlock writes to the instance's trace, which the local one replaces at the end,
      // so its two results are carried over here.
      trace.farSamples = inst->trace_.farSamples;
      trace.farResampled = inst->trace_.farResampled;
    }
  }

  // Set before anything can fail, so a frame from the fallback carries its flags and times too.
  out->flags = held->flags;
  out->timestamp = held->timestamp;
  out->arrivalTime = held->arrivalTime;
  const uint8_t* nearPayload = held->Payload();
  const int32_t savedBytes = std::min(held->length, AecmaecInst::kMaxFrameBytes);
  const int32_t nearChannels = amd::ChannelsOf(node.inType_);

  // Handled before the first near-end chunk, so the whole frame is processed with the restarted
  // estimate. The reset is counted even without an instance.
  if (CAecmAec::TakeRouteChange()) {
    node.routeResets_.fetch_add(1);
    if (inst != nullptr) inst->RestartDelayEstimation();
  }

  bool done = false;
  // Testing the channel count first avoids a division by zero when the input type is missing.
  const int32_t n0 = nearChannels > 0 ? savedBytes / 2 / nearChannels : 0;
  trace.nearSamples = n0;
  if (n0 < 1) {
    errors |= CAecmAec::kErrChunking;
  } else if (inst == nullptr || nearPayload == nullptr || out->Payload() == nullptr) {
    errors |= CAecmAec::kErrNearData;
  } else {
    // The near end, mono, into the work buffer at the processing rate.
    const int16_t* samples = reinterpret_cast<const int16_t*>(nearPayload);
    if (nearChannels == 2) {
      amd::Downmix(node.nearDownmix_, samples, n0, inst->left_.data(), inst->right_.data(), inst->mono_.data());
      samples = inst->mono_.data();
    }
    int32_t n = n0;
    bool ready = true;
    if (inst->processingRate_ != inst->nearRate_) {
      const int32_t written = inst->nearResampler_.Process(samples, n * 2, inst->work_.data(),
                                                           static_cast<int32_t>(inst->work_.size() * 2));
      if (written <= 0) {
        if (log) KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING] Processing resample failed.\n");
        ready = false;
      }
      n = written / 2;
      trace.nearResampled = true;
    } else {
      // Copied even when no conversion is needed: ProcessChunk overwrites its input, and the
      // fallback must still find the held frame as it came.
      std::memcpy(inst->work_.data(), samples, sizeof(int16_t) * static_cast<size_t>(n));
    }
    trace.processedSamples = n;
    const int32_t chunk = amd::ChunkFor(inst->processingRate_);
    trace.chunkSize = chunk;
    // A remainder is never padded or dropped; a frame that is not a whole number of chunks goes to
    // the fallback.
    if (ready && chunk > 0 && n % chunk != 0) {
      errors |= CAecmAec::kErrChunking;
      ready = false;
    }
    if (ready && chunk > 0) {
      int32_t result = 0;
      for (int32_t at = 0; at < n; at += chunk) {
        const int32_t r = inst->ProcessChunk(inst->work_.data() + at, chunk);
        // With echo control off, a failed chunk does not stop the frame; its samples go on
        // unprocessed.
        if (echoOn) result = r;
        ++trace.chunks;
      }
      const int16_t* processed = inst->work_.data();
      int32_t m = n;
      if (inst->processingRate_ != inst->outRate_) {
        const int32_t written = inst->outResampler_.Process(inst->work_.data(), n * 2, inst->out_.data(),
                                                            static_cast<int32_t>(inst->out_.size() * 2));
        trace.outResampled = true;
        if (written <= 0) {
          if (log) KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING] Processing resample failed.\n");
          result = -1;
        }
        m = written / 2;
        processed = inst->out_.data();
      }
      if (result == -1) {
        errors |= CAecmAec::kErrOutResample;
      } else {
        const bool stereo = amd::ChannelsOf(node.outType_) == 2;
        // 320 samples take 640 bytes as mono and 1280 as stereo. The size is checked before the
        // first write, so a short buffer is never overrun.
        const int32_t bytes = m * 2 * (stereo ? 2 : 1);
        if (out->Capacity() < bytes) {
          errors |= CAecmAec::kErrNearData;
        } else {
          auto* dst = reinterpret_cast<int16_t*>(out->Payload());
          if (stereo) {
            for (int32_t i = 0; i < m; ++i) dst[2 * i] = dst[2 * i + 1] = processed[i];
          } else {
            std::memcpy(dst, processed, sizeof(int16_t) * static_cast<size_t>(m));
          }
          out->length = bytes;
          // The library gives no per-chunk echo indication.
          out->echoFlag = 0;
          trace.outSamples = m;
          done = true;
          if (log) {
            KAVOLogPrint(1, __FILE__, __LINE__,
                         "[Info][CAecmAec]::Aecmaec_Process ok. m_bAecmAecOn:%d, m_bAecmAecNSOn:%d\n", echoOn ? 1 : 0,
                         node.nsOn_.load() ? 1 : 0);
          }
        }
      }
    }
  }
  if (inst != nullptr) inst->trace_ = trace;
  // Reported on success too: far-end trouble sets bits here but does not keep the near end from
  // finishing with 0.
  node.SetError(errors);
  if (done) return 0;

  // The fallback: the frame as it came, only converted.
  if (log) KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAecmAec]::Aecmaec_Process error. \n");
  const int32_t capacity = out->Capacity();
  int32_t written = 0;
  if (nearPayload != nullptr && out->Payload() != nullptr) {
    // Converts the held input, not the work buffer, so no partly processed samples reach the
    // output.
    written = node.fmtConv_.Convert(nearPayload, savedBytes, out->Payload(), capacity);
  }
  // A negative result from the converter becomes an empty frame. The -1 returned below only says
  // that the frame was not processed; `out` may still hold converted audio.
  out->length = std::max(written, 0);
  if (log) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAecmAec]::m_oFmtConv.Process.nInLen:%d, nOutLen:%d, rlen:%d \n",
                 savedBytes, capacity, written);
  }
  return -1;
}
