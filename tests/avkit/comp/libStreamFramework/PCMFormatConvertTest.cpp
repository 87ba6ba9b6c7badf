/*
 * Checks PCM conversion at two levels: the resampler made by CreatePCMFormatConvertResampler on
 * its own, then CPCMFormatConvert, which joins a rate step with a channel step before or after it.
 * Tests feed generated tones, often in 20 ms chunks, and compare the result with a direct run of
 * the parts, with known values or by level and frequency. Resampling carries history from one
 * chunk to the next, so the order of calls on one object shapes its output. Output that does not
 * fit waits in a scratch for the next call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "avkit/comp/libSpeechEngine/KavoChannelConvert.h"
#include "avkit/comp/libSpeechEngine/KavoRateConverter.h"
#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"
#include "avkit/comp/libStreamFramework/CPCMFormatConvertResampler.h"

namespace pcm_format_convert_test {

// Takes a count per channel, not in all: 960 with two channels gives 1920 values. Channel c
// carries hz * (c + 1), so left and right differ and a swap or a leak shows.
std::vector<int16_t> Sine(int32_t samples, int32_t rate, double hz, double amplitude, int32_t channels = 1) {
  std::vector<int16_t> s(static_cast<size_t>(samples * channels));
  for (int32_t i = 0; i < samples; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      s[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(
          std::lround(amplitude * std::sin(2.0 * M_PI * hz * (c + 1) * i / rate)));
    }
  }
  return s;
}

int32_t Bytes(const std::vector<int16_t>& v) { return static_cast<int32_t>(v.size() * 2); }

// Offsets added to the result are bytes: U8(in) + 640 skips 320 samples. The const overload serves
// inputs, the other outputs.
const uint8_t* U8(const std::vector<int16_t>& v) { return reinterpret_cast<const uint8_t*>(v.data()); }
uint8_t* U8(std::vector<int16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); }

TEST(SILKResamplerTest, EqualRatesCopyUpToTheDestination) {
  auto r = CreatePCMFormatConvertResampler();
  EXPECT_EQ(5, r->GetKind());
  ASSERT_EQ(0, r->Init(1, 16000, 16000));
  const std::vector<int16_t> src = Sine(320, 16000, 500, 9000);
  std::vector<int16_t> dst(160, 0);
  // 640 bytes are offered but 320 fit; the result is the bytes written, not the bytes offered.
  EXPECT_EQ(320, r->Process(src.data(), 640, dst.data(), 320));
  EXPECT_EQ(0, std::memcmp(src.data(), dst.data(), 320));
}

TEST(SILKResamplerTest, UnsupportedChannelCountFallsBackToCopy) {
  auto r = CreatePCMFormatConvertResampler();
  EXPECT_EQ(-1, r->Init(3, 16000, 48000));
  const std::vector<int16_t> src = Sine(320, 16000, 500, 9000);
  std::vector<int16_t> dst(960, 0);
  // After the failed Init the rates are not applied: 640 bytes come out, where tripling would give
  // 1920.
  EXPECT_EQ(640, r->Process(src.data(), 640, dst.data(), 1920));
  EXPECT_EQ(0, std::memcmp(src.data(), dst.data(), 640));
}

TEST(SILKResamplerTest, MonoAndStereoPathSizes) {
  auto mono = CreatePCMFormatConvertResampler();
  ASSERT_EQ(0, mono->Init(1, 16000, 48000));
  const std::vector<int16_t> m = Sine(320, 16000, 500, 9000);
  std::vector<int16_t> out(20000, 0);
  EXPECT_EQ(1920, mono->Process(m.data(), 640, out.data(), 1920));

  auto stereo = CreatePCMFormatConvertResampler();
  ASSERT_EQ(0, stereo->Init(2, 48000, 16000));
  const std::vector<int16_t> s = Sine(960, 48000, 500, 9000, 2);
  // 3840 bytes are 960 stereo frames; a third of them at 4 bytes each is 1280.
  EXPECT_EQ(1280, stereo->Process(s.data(), 3840, out.data(), 1280));
  // Only as many frames as the destination holds.
  EXPECT_EQ(400, stereo->Process(s.data(), 3840, out.data(), 402));

  // 10000 frames offered: the first 7680 (30720 bytes) are converted.
  auto big = CreatePCMFormatConvertResampler();
  ASSERT_EQ(0, big->Init(2, 48000, 16000));
  const std::vector<int16_t> huge = Sine(10000, 48000, 500, 9000, 2);
  // The 40000-byte destination is no limit here, as even all 10000 frames would need only some
  // 13300 bytes; the cut is on the input side.
  EXPECT_EQ(7680 / 3 * 4, big->Process(huge.data(), 40000, out.data(), 40000));
}

// Each channel has its own converter: the left channel's tone does not leak
// into the right channel, which carries a constant.
TEST(SILKResamplerTest, StereoPathKeepsTheChannelsApart) {
  auto r = CreatePCMFormatConvertResampler();
  ASSERT_EQ(0, r->Init(2, 48000, 16000));
  std::vector<int16_t> src = Sine(9600, 48000, 700, 12000, 2);
  for (size_t i = 1; i < src.size(); i += 2) src[i] = -3000;
  std::vector<int16_t> out(2 * 3200, 0);
  int32_t written = 0;
  for (int32_t f = 0; f < 10; ++f) {
    // written counts bytes and the pointer moves in samples, hence the half; 1920 samples are one
    // chunk of 960 frames.
    written += r->Process(src.data() + f * 1920, 3840, out.data() + written / 2, 1280);
  }
  ASSERT_EQ(12800, written);
  double leftEnergy = 0;
  // Starts 100 ms in, at half of the 3200 frames, so the filter's way from silence to -3000 is
  // left out.
  for (size_t i = 1600; i < 3200; ++i) {
    EXPECT_NEAR(-3000, out[2 * i + 1], 2) << i;
    leftEnergy += std::abs(out[2 * i]);
  }
  EXPECT_GT(leftEnergy / 1600, 5000);
}

double Rms(const int16_t* s, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(n));
}

// Zero counts as positive, so -1, 0, 1 is one crossing. A sine gives two a period, which makes the
// count a measure of its frequency.
int32_t ZeroCrossings(const int16_t* s, size_t n) {
  int32_t count = 0;
  for (size_t i = 1; i < n; ++i) {
    if ((s[i - 1] < 0) != (s[i] < 0)) ++count;
  }
  return count;
}

// A 1 kHz tone taken from 16000 Hz up to 48000 Hz and down again in 20 ms
// chunks keeps its frequency and its level.
TEST(SILKResamplerTest, SineUpAndDownKeepsFrequencyAndLevel) {
  for (const double hz : {1000.0, 3000.0}) {
    // Both converters live through all 50 chunks; new ones for each chunk would start without
    // history every time.
    auto up = CreatePCMFormatConvertResampler();
    auto down = CreatePCMFormatConvertResampler();
    ASSERT_EQ(0, up->Init(1, 16000, 48000));
    ASSERT_EQ(0, down->Init(1, 48000, 16000));
    const std::vector<int16_t> src = Sine(16000, 16000, hz, 10000);
    std::vector<int16_t> back;
    std::vector<int16_t> mid(960);
    std::vector<int16_t> out(320);
    for (int32_t f = 0; f < 50; ++f) {
      ASSERT_EQ(1920, up->Process(src.data() + f * 320, 640, mid.data(), 1920));
      ASSERT_EQ(640, down->Process(mid.data(), 1920, out.data(), 640));
      back.insert(back.end(), out.begin(), out.end());
    }
    ASSERT_EQ(16000u, back.size());
    // Skip the first 100 ms, past the filters' delay.
    const int16_t* tail = back.data() + 1600;
    const size_t n = back.size() - 1600;
    // For 1000 Hz, 2 * 1000 * 14400 / 16000 = 1800 crossings are due.
    const double wantCrossings = 2.0 * hz * static_cast<double>(n) / 16000.0;
    EXPECT_NEAR(wantCrossings, ZeroCrossings(tail, n), 2.0) << hz;
    // Level is compared, not samples, so the delay of the two filters does not matter; 0.2 dB is a
    // little over 2 percent.
    const double levelDb = 20.0 * std::log10(Rms(tail, n) / Rms(src.data() + 1600, n));
    EXPECT_NEAR(0.0, levelDb, 0.2) << hz;
  }
}

TEST(PCMFormatConvertTest, SameFormatCopiesOneFrameUnchanged) {
  CPCMFormatConvert c;
  c.SetFormat(48000, 2, 48000, 2);
  const std::vector<int16_t> in = Sine(960, 48000, 440, 8000, 2);
  std::vector<int16_t> out(1920, 0);
  EXPECT_EQ(3840, c.Convert(U8(in), 3840, U8(out), 3840));
  EXPECT_EQ(in, out);
}

TEST(PCMFormatConvertTest, StereoToMonoAtTheSameRateAveragesTowardZero) {
  CPCMFormatConvert c;
  c.SetFormat(48000, 2, 48000, 1);
  EXPECT_FALSE(c.Resampling());
  EXPECT_TRUE(c.ChannelsAfter());
  EXPECT_EQ(kPCMConvertGuardValid, c.ChannelGuard());
  std::vector<int16_t> in(1920);
  for (size_t i = 0; i < 960; ++i) {
    // Pairs with odd sums: 2001 / 2 gives 1000 and -2001 / 2 gives -1000, where a right shift
    // would give -1001.
    in[2 * i] = i % 2 == 0 ? 1000 : -1000;
    in[2 * i + 1] = i % 2 == 0 ? 1001 : -1001;
  }
  std::vector<int16_t> out(960, 7);
  EXPECT_EQ(1920, c.Convert(U8(in), 3840, U8(out), 1920));
  for (size_t i = 0; i < 960; ++i) ASSERT_EQ(i % 2 == 0 ? 1000 : -1000, out[i]) << i;
  // A smaller output takes only the input that fits.
  EXPECT_EQ(100, c.Convert(U8(in), 3840, U8(out), 100));
}

// 16000 Hz mono to 48000 Hz stereo: resampled as mono, then duplicated;
// what does not fit into one chunk's output comes with the next chunk.
TEST(PCMFormatConvertTest, MonoUpToStereoResamplesThenDuplicatesAndCarriesOver) {
  CPCMFormatConvert c;
  c.SetFormat(16000, 1, 48000, 2);
  EXPECT_TRUE(c.Resampling());
  EXPECT_TRUE(c.ChannelsAfter());
  EXPECT_FALSE(c.ChannelsFirst());
  EXPECT_EQ(1, c.MiddleChannels());
  const std::vector<int16_t> in = Sine(320 * 4, 16000, 600, 9000);
  CKavoRateConverter reference;
  ASSERT_EQ(0, reference.Init(1, 16000, 48000));
  std::vector<int16_t> mono(960 * 4);
  // This converter counts samples, not bytes: 1280 in, 3840 out. A single call serves as the
  // reference for the four chunks below.
  ASSERT_EQ(3840, reference.Process(in.data(), 1280, mono.data(), 3840));

  std::vector<int16_t> got;
  std::vector<int16_t> out(1920);
  // Each chunk makes 3840 stereo bytes. A room of 3000 leaves 840 of them, 420 as mono, so two
  // such calls leave 840 mono bytes, and the later calls, which take as much as they make, keep it
  // there.
  const int32_t capacities[] = {3000, 3000, 3840, 3840};
  for (int32_t f = 0; f < 4; ++f) {
    const int32_t n = c.Convert(U8(in) + f * 640, 640, U8(out), capacities[f]);
    ASSERT_EQ(capacities[f], n) << f;
    got.insert(got.end(), out.begin(), out.begin() + n / 2);
  }
  // 7680 mono bytes produced, 13680 stereo bytes (6840 mono) handed out:
  // the rest waits in the scratch.
  EXPECT_EQ(7680 - 6840, c.ScratchFill());
  ASSERT_EQ(13680u / 2, got.size());
  for (size_t i = 0; i < got.size() / 2; ++i) {
    ASSERT_EQ(mono[i], got[2 * i]) << i;
    ASSERT_EQ(mono[i], got[2 * i + 1]) << i;
  }
}

// 48000 Hz stereo to 16000 Hz mono: downmixed first, then resampled as mono.
TEST(PCMFormatConvertTest, StereoDownToMonoConvertsChannelsFirst) {
  CPCMFormatConvert c;
  c.SetFormat(48000, 2, 16000, 1);
  EXPECT_TRUE(c.ChannelsFirst());
  EXPECT_FALSE(c.ChannelsAfter());
  EXPECT_EQ(1, c.MiddleChannels());
  const std::vector<int16_t> in = Sine(960 * 3, 48000, 500, 9000, 2);
  std::vector<int16_t> downmixed(960 * 3);
  // Does the two steps by hand in one go; three chunks can match it only if the filter's history
  // lasts from call to call.
  KavoStereoToMono(in.data(), Bytes(in), downmixed.data());
  CKavoRateConverter reference;
  ASSERT_EQ(0, reference.Init(1, 48000, 16000));
  std::vector<int16_t> want(960);
  ASSERT_EQ(960, reference.Process(downmixed.data(), 2880, want.data(), 960));
  std::vector<int16_t> got(960);
  for (int32_t f = 0; f < 3; ++f) {
    ASSERT_EQ(640, c.Convert(U8(in) + f * 3840, 3840, U8(got) + f * 640, 640)) << f;
  }
  EXPECT_EQ(want, got);
  EXPECT_EQ(0, c.ScratchFill());
}

// Converts two chunks of a tone, calling `between` after the first; the
// output of the second, whose start the filter's history shapes.
template <class F>
std::vector<int16_t> SecondChunkAfter(F between) {
  CPCMFormatConvert c;
  c.SetFormat(16000, 1, 48000, 1);
  const std::vector<int16_t> in = Sine(640, 16000, 700, 9000);
  std::vector<int16_t> out(960);
  c.Convert(U8(in), 640, U8(out), 1920);
  between(c);
  // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(1920, c.Convert(U8(in) + 640, 640, U8(out), 1920));
  return out;
}

TEST(PCMFormatConvertTest, SetFormatKeepsHistoryUnlessAValueChanges) {
  const std::vector<int16_t> plain = SecondChunkAfter([](CPCMFormatConvert&) {});
  const std::vector<int16_t> same =
      SecondChunkAfter([](CPCMFormatConvert& c) { c.SetFormat(16000, 1, 48000, 1); });
  EXPECT_EQ(plain, same);
  // A change and back starts without history: the second chunk comes out
  // as from a converter that never saw the first.
  const std::vector<int16_t> reset = SecondChunkAfter([](CPCMFormatConvert& c) {
    c.SetFormat(16000, 1, 8000, 1);
    c.SetFormat(16000, 1, 48000, 1);
  });
  CPCMFormatConvert fresh;
  fresh.SetFormat(16000, 1, 48000, 1);
  const std::vector<int16_t> in = Sine(640, 16000, 700, 9000);
  std::vector<int16_t> out(960);
  fresh.Convert(U8(in) + 640, 640, U8(out), 1920);
  EXPECT_EQ(out, reset);
  // Shows that the history does shape the second chunk; without this the equalities above would
  // prove nothing.
  EXPECT_NE(plain, reset);
}

TEST(PCMFormatConvertTest, ChannelChangeWithoutRoutineGivesMinusOneAndWritesNothing) {
  // Once with equal rates and once with resampling, as the refusal must hold on both paths.
  for (const int32_t dstRate : {16000, 48000}) {
    CPCMFormatConvert c;
    c.SetFormat(16000, 1, dstRate, 6);
    const std::vector<int16_t> in = Sine(320, 16000, 500, 9000);
    std::vector<int16_t> out(2000, 0x5555);
    EXPECT_EQ(-1, c.Convert(U8(in), 640, U8(out), 4000)) << dstRate;
    for (int16_t s : out) ASSERT_EQ(0x5555, s);
  }
}

TEST(PCMFormatConvertTest, DestroyedConverterIsMarkedDeadAndConvertsNothing) {
  CPCMFormatConvert c;
  c.SetFormat(48000, 2, 16000, 1);
  ASSERT_EQ(kPCMConvertGuardValid, c.ChannelGuard());
  c.Destroy();
  EXPECT_EQ(0xdeadbeefu, c.ChannelGuard());
  EXPECT_FALSE(c.Resampling());
  EXPECT_FALSE(c.ChannelsFirst());
  const std::vector<int16_t> in = Sine(960, 48000, 500, 9000, 2);
  std::vector<int16_t> out(320);
  EXPECT_EQ(-1, c.Convert(U8(in), 3840, U8(out), 640));
  c.SetFormat(48000, 1, 48000, 1);  // ignored once destroyed
  // Equal formats would be a plain copy that needs no converter, so -1 here means the new format
  // was not taken.
  EXPECT_EQ(-1, c.Convert(U8(in), 3840, U8(out), 640));
}

// Flush feeds 20 ms of silence through the resampler, as if it had been
// converted; without resampling it does nothing.
TEST(PCMFormatConvertTest, FlushPassesTwentyMillisecondsOfSilence) {
  const std::vector<int16_t> in = Sine(640, 16000, 700, 9000);
  const std::vector<int16_t> silence(320, 0);
  std::vector<int16_t> viaFlush(960);
  std::vector<int16_t> viaSilence(960);
  std::vector<int16_t> scratch(960);
  CPCMFormatConvert a;
  CPCMFormatConvert b;
  a.SetFormat(16000, 1, 48000, 1);
  b.SetFormat(16000, 1, 48000, 1);
  a.Convert(U8(in), 640, U8(scratch), 1920);
  b.Convert(U8(in), 640, U8(scratch), 1920);
  // Hands out nothing, whereas b writes its silence to scratch, which is dropped; the next chunk
  // shows that both filters hold the same history.
  a.Flush();
  b.Convert(U8(silence), 640, U8(scratch), 1920);
  a.Convert(U8(in) + 640, 640, U8(viaFlush), 1920);
  b.Convert(U8(in) + 640, 640, U8(viaSilence), 1920);
  EXPECT_EQ(viaSilence, viaFlush);

  CPCMFormatConvert copy;
  // Two channels to one at one rate: a channel step only, so there is no filter to flush and the
  // scratch stays empty.
  copy.SetFormat(16000, 2, 16000, 1);
  copy.Flush();
  EXPECT_EQ(0, copy.ScratchFill());
}

}  // namespace pcm_format_convert_test
