/*
 * Drives a PCM conversion node by hand, without a graph. ConvRig sets both types and both modes
 * before Init; a test then hands in buffers with ProcessInput and collects 20 ms frames with
 * ProcessOutput until that no longer returns KAVO_OK. Buf owns the memory on both sides. The tests
 * use this cycle to check the order of channel and rate steps, frame sizes, timestamps, the end of
 * a stream, teardown and a format change carried by a buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CPCMConv.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libStreamFramework/StreamTestNodes.h"

namespace pcmconv_test {

using stream_test::MakePCM;
using stream_test::TypeRef;

// A descriptor with a block of its own; both go with the last reference.
class Buf {
 public:
  explicit Buf(int32_t size) : buf_(new CDatBuf()) {
    buf_->AddRef();
    CDatBlk* blk = new CDatBlk(size);
    blk->AddRef();
    buf_->SetBlock(blk);
    // Drops only the local reference; the one held through the descriptor keeps the block alive
    // until the descriptor goes.
    blk->Release();
  }
  ~Buf() { buf_->Release(); }
  Buf(const Buf&) = delete;
  Buf& operator=(const Buf&) = delete;
  CDatBuf* get() const { return buf_; }
  int16_t* samples() const { return reinterpret_cast<int16_t*>(buf_->Block()->Data()); }

 private:
  CDatBuf* buf_;
};

// A node set up for `in` → `out`, pushed and initialised.
struct ConvRig {
  // The checks are EXPECT because gtest's ASSERT macros return from the function and do not
  // compile in a constructor; after a failed step the rest still runs.
  ConvRig(int32_t inRate, int32_t inCh, int32_t outRate, int32_t outCh) {
    TypeRef in(MakePCM(inRate, inCh));
    TypeRef out(MakePCM(outRate, outCh));
    EXPECT_EQ(KAVO_OK, node.SetInputType(0, in.get()));
    EXPECT_EQ(KAVO_OK, node.SetOutputType(0, out.get()));
    node.SetInputMode(0, KAVO_MODE_PUSH);
    node.SetOutputMode(0, KAVO_MODE_PUSH);
    EXPECT_EQ(KAVO_OK, node.Init());
  }
  // A test may have called Uninit itself, so the node must accept a second call.
  ~ConvRig() { node.Uninit(); }

  // Feeds `bytes` of a tone (the same on every channel) with a timestamp.
  int32_t Feed(int32_t bytes, int64_t timestamp, int32_t rate, int32_t channels) {
    Buf b(bytes);
    // Two bytes a sample: 3840 bytes of stereo are 3840 / 2 / 2 = 960 frames.
    const int32_t frames = bytes / 2 / channels;
    for (int32_t i = 0; i < frames; ++i) {
      // The phase counts from all frames sent before, so the tone runs on from buffer to buffer
      // without a jump.
      const auto s = static_cast<int16_t>(std::lround(9000.0 * std::sin(2.0 * M_PI * 500.0 * (sent + i) / rate)));
      for (int32_t c = 0; c < channels; ++c) b.samples()[i * channels + c] = s;
    }
    sent += frames;
    b.get()->length = bytes;
    b.get()->timestamp = timestamp;
    return node.ProcessInput(0, b.get());
  }

  int32_t EndOfStream() {
    Buf b(16);
    b.get()->flags = KAVO_BUF_END_OF_STREAM;
    return node.ProcessInput(0, b.get());
  }

  CPCMConv node;
  int64_t sent = 0;
};

TEST(PCMConvTest, StereoFortyEightDownToMonoSixteenDownmixesFirst) {
  ConvRig rig(48000, 2, 16000, 1);
  EXPECT_TRUE(rig.node.DownmixFirst());
  EXPECT_FALSE(rig.node.UpmixLast());
  EXPECT_TRUE(rig.node.IsResampling());
  EXPECT_EQ(1, rig.node.ResamplerChannels());
  EXPECT_EQ(0x12345678u, rig.node.ResamplerGuard());
  Buf out(CPCMConv::kPinBufferBytes);
  int32_t frames = 0;
  for (int32_t f = 0; f < 10; ++f) {
    // 960 stereo frames last 20 ms at 48000 Hz and become 320 mono samples, 640 bytes, at 16000
    // Hz.
    ASSERT_EQ(KAVO_OK, rig.Feed(3840, f * 200000LL, 48000, 2));
    while (rig.node.ProcessOutput(0, out.get()) == KAVO_OK) {
      ASSERT_EQ(640, out.get()->length);
      ++frames;
    }
  }
  // The priming silence holds back a fraction of one frame.
  EXPECT_GE(frames, 9);
  EXPECT_LE(frames, 10);
}

TEST(PCMConvTest, MonoEightUpToStereoFortyEightUpmixesAfterResampling) {
  ConvRig rig(8000, 1, 48000, 2);
  EXPECT_TRUE(rig.node.UpmixLast());
  EXPECT_FALSE(rig.node.DownmixFirst());
  EXPECT_EQ(1, rig.node.ResamplerChannels());
  Buf out(CPCMConv::kPinBufferBytes);
  int32_t frames = 0;
  double energy = 0;
  for (int32_t f = 0; f < 10; ++f) {
    ASSERT_EQ(KAVO_OK, rig.Feed(320, f * 200000LL, 8000, 1));
    while (rig.node.ProcessOutput(0, out.get()) == KAVO_OK) {
      ASSERT_EQ(3840, out.get()->length);
      for (int32_t i = 0; i < 960; ++i) {
        // The pair is one resampled mono sample written twice, so both halves must match exactly.
        ASSERT_EQ(out.samples()[2 * i], out.samples()[2 * i + 1]) << i;
        energy += std::abs(out.samples()[2 * i]);
      }
      ++frames;
    }
  }
  EXPECT_GE(frames, 9);
  // The mean magnitude of a full sine is 2/pi of its peak, about 5730 for 9000; the lower bound
  // leaves room for the quiet start.
  EXPECT_GT(energy / (frames * 960), 3000);  // the tone came through
}

// 48000 Hz stereo to mono at the same rate: a 1920-byte frame; what is
// left after the end of the stream is dropped below half a frame and
// padded with silence from half a frame on.
TEST(PCMConvTest, EndOfStreamDrainsOrPadsTheLastFrame) {
  {
    ConvRig rig(48000, 2, 48000, 1);
    ASSERT_EQ(KAVO_OK, rig.Feed(1152, 0, 48000, 2));  // 576 mono bytes: 30 %
    Buf out(CPCMConv::kPinBufferBytes);
    EXPECT_EQ(KAVO_NEED_INPUT, rig.node.ProcessOutput(0, out.get()));
    ASSERT_EQ(KAVO_OK, rig.EndOfStream());
    // The end is told once, by an empty buffer with the flag; after it the node is back to asking
    // for input.
    EXPECT_EQ(KAVO_OK, rig.node.ProcessOutput(0, out.get()));
    EXPECT_EQ(KAVO_BUF_END_OF_STREAM, out.get()->flags);
    EXPECT_EQ(0, out.get()->length);
    EXPECT_EQ(KAVO_NEED_INPUT, rig.node.ProcessOutput(0, out.get()));
  }
  {
    ConvRig rig(48000, 2, 48000, 1);
    ASSERT_EQ(KAVO_OK, rig.Feed(2304, 0, 48000, 2));  // 1152 mono bytes: 60 %
    ASSERT_EQ(KAVO_OK, rig.EndOfStream());
    Buf out(CPCMConv::kPinBufferBytes);
    // Non-zero filler, so that zeros in the tail prove the node wrote the padding.
    std::memset(out.samples(), 0x77, CPCMConv::kPinBufferBytes);
    EXPECT_EQ(KAVO_OK, rig.node.ProcessOutput(0, out.get()));
    EXPECT_EQ(1920, out.get()->length);
    EXPECT_EQ(0u, out.get()->flags & KAVO_BUF_END_OF_STREAM);
    int32_t nonZero = 0;
    // 576 samples are the 1152 real bytes. The tone has a period of 96 samples and is zero twice
    // in it, so 576 - 12 = 564 are non-zero.
    for (int32_t i = 0; i < 576; ++i) nonZero += out.samples()[i] != 0 ? 1 : 0;
    EXPECT_GT(nonZero, 500);
    for (int32_t i = 576; i < 960; ++i) ASSERT_EQ(0, out.samples()[i]) << i;
    // The padded frame went out without the flag; the end follows in a buffer of its own.
    EXPECT_EQ(KAVO_OK, rig.node.ProcessOutput(0, out.get()));
    EXPECT_EQ(KAVO_BUF_END_OF_STREAM, out.get()->flags);
    EXPECT_EQ(KAVO_NEED_INPUT, rig.node.ProcessOutput(0, out.get()));
  }
}

// With resampling, the end of the stream pushes the filter's tail out.
TEST(PCMConvTest, EndOfStreamWithResamplingFlushesTheFilter) {
  ConvRig rig(16000, 1, 48000, 1);
  Buf out(CPCMConv::kPinBufferBytes);
  ASSERT_EQ(KAVO_OK, rig.Feed(640, 0, 16000, 1));
  // Read with no ProcessOutput between here and the second reading, so growth can only come from
  // the end of the stream.
  const int32_t before = rig.node.PendingOutputBytes();
  ASSERT_EQ(KAVO_OK, rig.EndOfStream());
  EXPECT_GT(rig.node.PendingOutputBytes(), before);
}

TEST(PCMConvTest, TypesOfTheTableOnlyAndOneBigBufferPerPin) {
  CPCMConv node;
  EXPECT_STREQ("PCMConv", node.GetName());
  TypeRef odd(MakePCM(44100, 2));
  EXPECT_EQ(KAVO_GENERIC_ERROR, node.CheckInputType(odd.get()));
  EXPECT_EQ(KAVO_GENERIC_ERROR, node.CheckOutputType(odd.get()));
  EXPECT_NE(KAVO_OK, node.SetInputType(0, odd.get()));
  EXPECT_EQ(KAVO_OK, node.CheckInputType(nullptr));
  CParStrmType* eight = nullptr;
  // 8000 Hz mono is in the table, so the 8-bit depth is the only ground for refusal.
  CPCMStrmType::Create(&eight, 8000, 1, 8, kKavoFrameDuration20ms);
  TypeRef eightRef(eight);
  EXPECT_EQ(KAVO_GENERIC_ERROR, node.CheckInputType(eight));

  // The order counts as well: row i must be what the enumeration gives for index i.
  const int32_t rates[6][2] = {{48000, 2}, {48000, 1}, {16000, 2}, {16000, 1}, {8000, 2}, {8000, 1}};
  for (int32_t i = 0; i < 6; ++i) {
    CParStrmType* t = nullptr;
    ASSERT_EQ(KAVO_OK, node.EnumOutputType(i, &t));
    TypeRef ref(t);
    EXPECT_EQ(rates[i][0], t->AudioInfo()->sampleRate) << i;
    EXPECT_EQ(rates[i][1], t->AudioInfo()->channels) << i;
    EXPECT_EQ(16, t->AudioInfo()->bitsPerSample);
    EXPECT_EQ(kKavoFrameDuration20ms, t->GetDuration());
    EXPECT_EQ(KAVO_OK, node.CheckInputType(t));
  }
  CParStrmType* none = nullptr;
  EXPECT_EQ(KAVO_NO_MORE_ITEM, node.EnumInputType(6, &none));

  for (const bool input : {true, false}) {
    tagPinAllocInfo info{};
    EXPECT_EQ(KAVO_OK, input ? node.GetInputAllocInfo(0, &info) : node.GetOutputAllocInfo(0, &info));
    EXPECT_EQ(1, info.count);
    // The largest frame of the table, 48000 Hz stereo, takes 3840 bytes, so this holds five.
    EXPECT_EQ(19200, info.size);
    EXPECT_EQ(0, info.reserved);
    EXPECT_EQ(KAVO_INVALID_ARG, input ? node.GetInputAllocInfo(1, &info) : node.GetOutputAllocInfo(1, &info));
  }
}

TEST(PCMConvTest, OutputTimestampsRunOnWithoutGaps) {
  for (const bool resample : {false, true}) {
    ConvRig rig(resample ? 16000 : 48000, 1, 48000, 2);
    const int32_t inRate = resample ? 16000 : 48000;
    // A fiftieth of a second of mono: 48000 / 50 * 2 = 1920 bytes, or 640 at 16000 Hz.
    const int32_t inBytes = inRate / 50 * 2;
    Buf out(CPCMConv::kPinBufferBytes);
    std::vector<int64_t> stamps;
    for (int32_t f = 0; f < 12; ++f) {
      ASSERT_EQ(KAVO_OK, rig.Feed(inBytes, 5000000LL + f * 200000LL, inRate, 1));
      while (rig.node.ProcessOutput(0, out.get()) == KAVO_OK) {
        EXPECT_EQ(4u, out.get()->flags);
        stamps.push_back(out.get()->timestamp);
      }
    }
    // Fatal, as with no stamps the loop would check nothing and front() would be undefined.
    ASSERT_GE(stamps.size(), 10u);
    for (size_t i = 1; i < stamps.size(); ++i) {
      EXPECT_EQ(200000, stamps[i] - stamps[i - 1]) << resample << " at " << i;
    }
    // 5000000 plus one frame of 200000. With resampling the first stamp is left unchecked and only
    // the spacing counts.
    if (!resample) {
      EXPECT_EQ(5200000, stamps.front());  // the end of the first frame
    }
  }
}

TEST(PCMConvTest, UninitReleasesTheConverterStates) {
  ConvRig rig(48000, 2, 16000, 1);
  // Valid guards first, so the dead marks below can only be Uninit's doing.
  ASSERT_EQ(0x12345678u, rig.node.ResamplerGuard());
  ASSERT_EQ(0x12345678u, rig.node.ChannelGuard());
  EXPECT_EQ(KAVO_OK, rig.node.Uninit());
  EXPECT_EQ(0xDEADBEEFu, rig.node.ResamplerGuard());
  EXPECT_EQ(0xDEADBEEFu, rig.node.ChannelGuard());
  Buf b(64);
  b.get()->length = 64;
  EXPECT_NE(KAVO_OK, rig.node.ProcessInput(0, b.get()));
  EXPECT_EQ(KAVO_NULL_POINTER, rig.node.ProcessInput(0, nullptr));
}

}  // namespace pcmconv_test

namespace pcmconv_test {

// A buffer that announces a new input format switches the conversion: here
// to the output's own format, after which the payload passes unchanged.
TEST(PCMConvTest, AnnouncedInputFormatRedoesTheConverters) {
  ConvRig rig(48000, 2, 16000, 1);
  ASSERT_TRUE(rig.node.IsResampling());
  TypeRef mono16(MakePCM(16000, 1));
  Buf in(640);
  // Runs from -5000 to 319 * 37 - 5000 = 6803, within 16 bits and with no value twice, so a shift
  // or a filter would show.
  for (int32_t i = 0; i < 320; ++i) in.samples()[i] = static_cast<int16_t>(i * 37 - 5000);
  in.get()->length = 640;
  in.get()->flags = KAVO_BUF_NEW_FORMAT;
  in.get()->SetMediaType(mono16.get());
  ASSERT_EQ(KAVO_OK, rig.node.ProcessInput(0, in.get()));
  EXPECT_FALSE(rig.node.IsResampling());
  EXPECT_FALSE(rig.node.DownmixFirst());
  EXPECT_EQ(16000, rig.node.InputType()->AudioInfo()->sampleRate);
  EXPECT_EQ(1, rig.node.InputType()->AudioInfo()->channels);
  Buf out(CPCMConv::kPinBufferBytes);
  ASSERT_EQ(KAVO_OK, rig.node.ProcessOutput(0, out.get()));
  ASSERT_EQ(640, out.get()->length);
  EXPECT_EQ(0, std::memcmp(in.samples(), out.samples(), 640));
}

}  // namespace pcmconv_test
