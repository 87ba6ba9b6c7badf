// The codec wrappers of the audio graph on their per-frame path, each
// against its floor: the codec library called directly with the same
// settings on the same frames. Speech (16 kHz mono, encode and decode of
// 20 ms), wide band (48 kHz stereo, one 960-sample frame of 100 bytes) and
// AAC (48 kHz stereo, staged into 1024-sample units). Prints microseconds
// per 20 ms frame of wrapper and floor and their ratio, best of five
// rounds, the two taking turns.
//
//   audio_codec_bench [frames per round (1000)]
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}
#include <opus/opus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "avkit/comp/libSpeechEngine/CELTCodec.h"
#include "avkit/comp/libSpeechEngine/FDKAACCodec.h"
#include "avkit/comp/libSpeechEngine/SILKCodec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "bench/BenchTiming.h"

namespace audiocodecbench {

using Clock = std::chrono::steady_clock;

// The samples are interleaved and i / channels gives both stereo channels the same t, so left and
// right are identical. At 16000 Hz mono, 50 frames are 16000 / 50 * 50 = 16000 samples. The two
// sines add up to at most 9000, well inside int16_t.
std::vector<int16_t> Signal(int32_t rate, int32_t channels, int32_t frames) {
  std::vector<int16_t> s(static_cast<size_t>(rate / 50 * channels * frames));
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i / channels) / rate;
    s[i] = static_cast<int16_t>(7000 * std::sin(2 * M_PI * 220 * t) + 2000 * std::sin(2 * M_PI * 1730 * t));
  }
  return s;
}

// samples counts int16_t values over all channels, so a 960-sample stereo frame passes 1920 and
// gets 3840 bytes. The caller owns the one reference taken here and must release it.
CDatBuf* Block(const int16_t* pcm, int32_t samples) {
  auto* buf = new CDatBuf();
  buf->AddRef();
  auto* block = new CDatBlk(samples * 2);
  std::memcpy(block->Data(), pcm, static_cast<size_t>(samples) * 2);
  buf->SetBlock(block);
  buf->length = samples * 2;
  return buf;
}

// One round: microseconds per frame of `run` over `frames` frames.
double Round(const std::function<void(long)>& run, long frames) {
  const auto start = Clock::now();
  // f restarts at 0 each round, but codec state captured by run carries over from the round
  // before. frames must be above zero for the division that follows.
  for (long f = 0; f < frames; ++f) run(f);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(frames);
}

void Compare(const char* name, const std::function<void(long)>& wrapper, const std::function<void(long)>& floor,
             long frames) {
  // The minimum drops rounds slowed by other load on the machine. The two minima are kept apart,
  // so the printed ratio may pair different rounds.
  double best[2] = {1e30, 1e30};
  for (int r = 0; r < 5; ++r) {
    best[0] = std::min(best[0], Round(wrapper, frames));
    best[1] = std::min(best[1], Round(floor, frames));
  }
  std::printf("%-8s wrapper %8.2f us/frame  floor %8.2f us/frame  ratio %.3f\n", name, best[0], best[1],
              best[0] / best[1]);
}

}  // namespace audiocodecbench

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "each codec library called directly with the same settings on the same frames");
  namespace b = audiocodecbench;
  // atol gives 0 for text that is no number, so such input, like zero or a negative count, runs
  // one frame per round.
  const long frames = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000L;
  constexpr int32_t kLoop = 50;  // distinct frames, repeated: one second, a whole period of the signal
  // Adds up what opus_decode returns, samples per channel or a negative error code. With 1000
  // frames and no error it ends at 5000 * 320 + 5000 * 960 = 6400000.
  long decoded = 0;

  {  // speech
    const auto pcm = b::Signal(16000, 1, kLoop);
    std::unique_ptr<CSILKEnc> enc(static_cast<CSILKEnc*>(CSILKEnc::Create(16000, 1, 200000, 4102, 42200, 1)));
    enc->SetBitRate(42200);
    enc->SetComplexity(1);
    std::unique_ptr<CDecBase> dec(CSILKDec::Create(16000, 1, 200000, 4102));
    uint8_t packet[420];
    int16_t out[960];
    auto wrapper = [&](long f) {
      CDatBuf* in = b::Block(pcm.data() + (f % kLoop) * 320, 320);
      enc->SetInput(in);
      // The block is released before GetEncoded runs, so the encoder has to hold on to what it
      // needs from SetInput.
      in->Release();
      const int32_t n = enc->GetEncoded(packet, 420);
      // Block counts in 16-bit units, so an odd packet is rounded up: 105 bytes become 53 units,
      // 106 bytes copied. The length set next restores 105, or the decoder would see a stray
      // trailing byte.
      CDatBuf* p = b::Block(reinterpret_cast<int16_t*>(packet), (n + 1) / 2);
      p->length = n;
      dec->SetInput(p);
      p->Release();
      DecodeStatus status;
      dec->GetFrame(reinterpret_cast<uint8_t*>(out), sizeof out, &status);
    };
    int error = 0;
    OpusEncoder* oe = opus_encoder_create(16000, 1, OPUS_APPLICATION_VOIP, &error);
    opus_encoder_ctl(oe, 11002, 1000);
    opus_encoder_ctl(oe, OPUS_SET_BITRATE(42200));
    opus_encoder_ctl(oe, OPUS_SET_COMPLEXITY(5));
    opus_encoder_ctl(oe, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(oe, OPUS_SET_MAX_BANDWIDTH(OPUS_BANDWIDTH_WIDEBAND));
    OpusDecoder* od = opus_decoder_create(16000, 1, &error);
    auto floor = [&](long f) {
      const int n = opus_encode(oe, pcm.data() + (f % kLoop) * 320, 320, packet, 418);
      decoded += opus_decode(od, packet, n, out, 960, 0);
    };
    b::Compare("speech", wrapper, floor, frames);
    opus_encoder_destroy(oe);
    opus_decoder_destroy(od);
  }
  {  // wide band
    const auto pcm = b::Signal(48000, 2, kLoop);
    std::unique_ptr<CEncBase> enc(CCELTEnc::Create(48000, 2, 200000, 4099, 40000, 2));
    std::unique_ptr<CDecBase> dec(CCeltDec::Create(48000, 2, 200000, 4099));
    uint8_t packet[420];
    std::vector<int16_t> out(1920);
    auto wrapper = [&](long f) {
      CDatBuf* in = b::Block(pcm.data() + (f % kLoop) * 1920, 1920);
      enc->SetInput(in);
      in->Release();
      const int32_t n = enc->GetEncoded(packet, 420);
      // The packet of 100 bytes is even, so 50 units give the exact length and no correction is
      // needed.
      CDatBuf* p = b::Block(reinterpret_cast<int16_t*>(packet), n / 2);
      dec->SetInput(p);
      p->Release();
      DecodeStatus status;
      dec->GetFrame(reinterpret_cast<uint8_t*>(out.data()), 3840, &status);
    };
    int error = 0;
    OpusEncoder* oe = opus_encoder_create(48000, 2, OPUS_APPLICATION_RESTRICTED_LOWDELAY, &error);
    // With constant bit rate each 20 ms packet takes 40000 / 50 / 8 = 100 bytes, which is also the
    // size limit given to opus_encode below.
    opus_encoder_ctl(oe, OPUS_SET_VBR(0));
    opus_encoder_ctl(oe, OPUS_SET_BITRATE(40000));
    OpusDecoder* od = opus_decoder_create(48000, 2, &error);
    auto floor = [&](long f) {
      const int n = opus_encode(oe, pcm.data() + (f % kLoop) * 1920, 960, packet, 100);
      decoded += opus_decode(od, packet, n, out.data(), 960, 0);
    };
    b::Compare("wideband", wrapper, floor, frames);
    opus_encoder_destroy(oe);
    opus_decoder_destroy(od);
  }
  {  // AAC: the encoder alone (the decoder's floor would need its packets)
    const auto pcm = b::Signal(48000, 2, kLoop);
    std::unique_ptr<CEncBase> enc(CFDKAACEnc::Create(48000, 2, 200000, 4106, 64000, 2));
    uint8_t packet[420];
    auto wrapper = [&](long f) {
      CDatBuf* in = b::Block(pcm.data() + (f % kLoop) * 1920, 1920);
      enc->SetInput(in);
      in->Release();
      // The result is not used: a call brings 960 samples, which need not complete a 1024-sample
      // unit.
      enc->GetEncoded(packet, 420);
    };
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->sample_rate = 48000;
    av_channel_layout_default(&ctx->ch_layout, 2);
    ctx->bit_rate = 64000;
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = 1024;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    // The buffer is sized from the format, sample count and channel layout, so all three must be
    // set before this call.
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    // A unit starts below sample 48000 and reads 1024 more, so it can run past the one-second
    // loop. The two extra frames add 1920 samples per channel to cover that.
    const auto longer = b::Signal(48000, 2, kLoop + 2);
    long staged = 0;
    long unit = 0;
    auto floor = [&](long) {
      // The same stream as the wrapper's: a unit every 1024 staged samples.
      staged += 960;
      if (staged < 1024) return;
      staged -= 1024;
      // The encoder may still hold a reference to the samples sent last time; this gives the frame
      // its own buffer before they are overwritten.
      av_frame_make_writable(frame);
      // The wrap is in samples per channel and the factor 2 skips interleaved pairs: unit 47
      // starts at 48128 % 48000 = 128, index 256. The signal repeats every second, so the wrap
      // makes no jump.
      const int16_t* src = longer.data() + (unit++ * 1024 % 48000) * 2;
      for (int c = 0; c < 2; ++c) {
        auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
        // Splits the interleaved samples into one plane per channel and scales them to the range
        // from -1 up to, but not including, 1.
        for (int i = 0; i < 1024; ++i) plane[i] = src[i * 2 + c] / 32768.0f;
      }
      // The encoder may take a frame without giving a packet yet, as it does at the start, so the
      // packet is unreferenced only when one was received.
      if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_receive_packet(ctx, pkt) >= 0) av_packet_unref(pkt);
    };
    b::Compare("aac-enc", wrapper, floor, frames);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
  }
  std::printf("(floor decoded %ld samples)\n", decoded);
  return 0;
}
