// The hardware H.264 encoder and decoder over the platform's codec
// sessions: Annex B output with parameter sets before key frames, frame
// kinds and indexes, pairing of asynchronous outputs with their inputs,
// injected platform failures, session re-creation, held pictures, and the
// access-unit conversion byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hw264Decoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hw264Encoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VEncParam.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/VideoCodecSession.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VideoStreamTestSupport.h"

namespace hardwarecodecs_test {

using videostream_test::Bytes;
using videostream_test::X264Stream;

// Outputs arriving on a session's thread; waits for a count of them.
struct AsyncLog {
  // Guards data and counters, which grow together: entry i of both belongs to the same output.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Bytes> data;
  std::vector<uint32_t> counters;

  // Has the shape of the codecs' output callback; owner is the log given to SetCallback. The bytes
  // are copied into the log, so a test can compare them after the callback has returned.
  static void Record(void* owner, const uint8_t* bytes, int32_t length, uint32_t counter, float) {
    auto* self = static_cast<AsyncLog*>(owner);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->data.emplace_back(bytes, bytes + length);
    self->counters.push_back(counter);
    self->changed.notify_all();
  }
  // Returns false after 20 seconds instead of hanging the test. The count is tested under the lock
  // before sleeping, so outputs that came earlier are counted and no wakeup is lost. More than n
  // outputs also satisfy it, so an exact count needs a check of its own.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return data.size() >= n; });
  }
  size_t Size() {
    std::lock_guard<std::mutex> lock(mutex);
    return data.size();
  }
};

class HardwareCodecTest : public ::testing::Test {
 protected:
  // Faults and build settings are shared by the whole process, so they are reset here, which also
  // happens when an assertion ended the test early. Otherwise an unused fault or held outputs
  // would reach the next test.
  void TearDown() override {
    plat::VideoCodecFaults::reset();
    plat::BuildSettings::shared().resetForTesting();
  }
};

// Both sides are multiples of 16, so a picture is 6 x 4 whole macroblocks and needs no cropping.
constexpr int kW = 96;
constexpr int kH = 64;

// Builds test picture n as tightly packed planar 4:2:0: 6144 luma bytes, then 1536 for each chroma
// plane, 9216 in all. The same n later lets lumaError compare a decoded picture with its source.
Bytes Picture(int n) {
  Bytes p(static_cast<size_t>(kW) * kH * 3 / 2);
  uint8_t* y = p.data();
  uint8_t* u = y + kW * kH;
  uint8_t* v = u + (kW / 2) * (kH / 2);
  videostream_test::fillPicture(n, kW, kH, y, kW, u, kW / 2, v, kW / 2);
  return p;
}

// The bitrate is in kbit/s. A failed assertion here only leaves this helper, and the calling test
// goes on. The log must outlive the encoder's outputs, since its address is the callback's owner.
void Open(Hd264Enc& enc, AsyncLog& log, int32_t bitrate = 300) {
  const int32_t gop[3] = {0, 0, 0};
  const tagVEncOpenParam p = MakeVEncOpenParam(3, kW, kH, bitrate, 15, 51, 0, gop, 30);
  ASSERT_EQ(enc.Init(&p), 1);
  enc.SetCallback(&log, &AsyncLog::Record, 0);
}

// Reads a query parameter and keeps its low eight bits, the part these tests compare.
int32_t Byte(Hd264Enc& enc, int32_t code) {
  int32_t v = 0;
  EXPECT_EQ(enc.Param(code, &v), 1);
  return v & 0xFF;
}

// NAL unit types after each four-byte start code; -1 marks bytes before
// the first start code.
std::vector<int> UnitTypes(const Bytes& b) {
  std::vector<int> types;
  // Five bytes are the least that hold a start code and a unit header.
  if (b.size() < 5 || b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 1) types.push_back(-1);
  // Only four-byte start codes are found, so a unit behind a three-byte one would be missing from
  // the list. The mask keeps the type bits: 0x67 gives 7 and 0x65 gives 5.
  for (size_t i = 0; i + 4 < b.size(); ++i) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 0 && b[i + 3] == 1) types.push_back(b[i + 4] & 0x1F);
  }
  return types;
}

TEST_F(HardwareCodecTest, AForcedKeyFrameComesAsAnnexBWithItsParameterSetsFirstAndDecodes) {
  Hd264Enc enc;
  AsyncLog log;
  Open(enc, log);
  int32_t zero = 0;
  // Setting the frame type to 0 before the first picture asks for a key frame.
  ASSERT_EQ(enc.Param(kVEncParamFrameType, &zero), 1);
  for (int n = 0; n < 3; ++n) {
    const Bytes pic = Picture(n);
    ASSERT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 40 + n, 0), 1);
  }
  ASSERT_TRUE(log.WaitFor(3));
  const std::vector<int> key = UnitTypes(log.data[0]);
  // At least SPS, PPS and slice; other units may stand between the PPS and the slice, so the slice
  // is checked from the back.
  ASSERT_GE(key.size(), 3u);
  EXPECT_EQ(key[0], 7);
  EXPECT_EQ(key[1], 8);
  EXPECT_EQ(key.back(), 5);
  const std::vector<int> next = UnitTypes(log.data[1]);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next.front(), 1) << "no parameter sets before a predicted frame";
  EXPECT_EQ(log.counters, (std::vector<uint32_t>{40, 41, 42}));
  // These queries describe the latest output: a predicted frame, in the first group, at index 2
  // counted from the key frame's 0.
  EXPECT_EQ(Byte(enc, kVEncParamGetFrameType), 1);
  EXPECT_EQ(Byte(enc, kVEncParamGetGopIndex), 1);
  EXPECT_EQ(Byte(enc, kVEncParamGetFrameIndex), 2);

  // The frames are a stream the software decoder reads picture for picture.
  H264Dec dec(12);
  tagVDecInitParam init;
  ASSERT_EQ(dec.Init(&init), 1);
  videostream_test::OutputLog pictures;
  dec.SetCallback(&pictures, &videostream_test::OutputLog::Record, 0);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(dec.Process(log.data[i].data(), static_cast<int32_t>(log.data[i].size()), static_cast<uint32_t>(i),
                          i == 0 ? 0 : 1),
              1);
  }
  ASSERT_EQ(pictures.outputs.size(), 3u);
  // Encoding is lossy, so the picture is held to an error bound and not to equality.
  EXPECT_LT(videostream_test::lumaError(pictures.outputs[2].picture, 2, kW, kH), 12.0);
}

TEST_F(HardwareCodecTest, OutputsPairWithTheirEncodeCountsWhenTheSessionHoldsThemBack) {
  Hd264Enc enc;
  AsyncLog log;
  Open(enc, log);
  // While outputs are held, five inputs are pending at once, so each output must find its own
  // record among several.
  plat::VideoCodecFaults::holdOutputs(true);
  for (uint32_t n = 0; n < 5; ++n) {
    const Bytes pic = Picture(static_cast<int>(n));
    // Counters go up in steps of 3, so numbering the outputs one by one could not pass for correct
    // pairing.
    ASSERT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 100 + n * 3, 0), 1);
  }
  EXPECT_EQ(log.Size(), 0u);
  plat::VideoCodecFaults::holdOutputs(false);
  ASSERT_TRUE(log.WaitFor(5));
  EXPECT_EQ(log.counters, (std::vector<uint32_t>{100, 103, 106, 109, 112}));
}

TEST_F(HardwareCodecTest, FailedOutputsAndSamplesWithoutAttachmentsDeliverNothingAndKeepThePairing) {
  plat::ConsoleLog::Capture console;
  Hd264Enc enc;
  AsyncLog log;
  Open(enc, log);
  plat::VideoCodecFaults::failEncodeOutputs(1, -12911);
  Bytes pic = Picture(0);
  // The call itself succeeds and answers 1; the failure only arrives later with the output.
  ASSERT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 7, 0), 1);
  plat::VideoCodecFaults::dropAttachments(1);
  ASSERT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 8, 0), 1);
  ASSERT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 9, 0), 1);
  ASSERT_TRUE(log.WaitFor(1));
  // Finishes everything pending before the comparison, so a wrongly delivered output for 7 or 8
  // would already be in the log.
  enc.Wrapper()->compressionSession()->completeFrames();
  EXPECT_EQ(log.counters, (std::vector<uint32_t>{9}));
  EXPECT_TRUE(console.contains("Error encoding video, err=-12911"));
  bool skipped = false;
  // rfind with position 0 is a prefix test; the length that ends the message depends on the
  // encoded frame and is not compared.
  for (const std::string& m : console.messages()) skipped |= m.rfind("Skip frame index= 8 len = ", 0) == 0;
  EXPECT_TRUE(skipped);
}

TEST_F(HardwareCodecTest, AnEncodeCallFailureIsLoggedAnswersZeroAndLeavesThePairingIntact) {
  plat::ConsoleLog::Capture console;
  Hd264Enc enc;
  AsyncLog log;
  Open(enc, log);
  const Bytes pic = Picture(0);
  plat::VideoCodecFaults::failEncodeCalls(1, -12911);
  EXPECT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 1, 0), 0);
  EXPECT_TRUE(console.contains("VTCompressionSessionEncodeFrame error!!! result=-12911 "));
  // If the failed call had left its record behind, this output would be paired with counter 1 and
  // not 2.
  ASSERT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 2, 0), 1);
  ASSERT_TRUE(log.WaitFor(1));
  EXPECT_EQ(log.counters, (std::vector<uint32_t>{2}));
  // Refused arguments: short picture, no data, closed encoder.
  EXPECT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()) - 1, 3, 0), 0);
  EXPECT_EQ(enc.Process(nullptr, 10, 3, 0), 0);
  enc.Uninit();
  EXPECT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 3, 0), 0);
  EXPECT_EQ(enc.Uninit(), 0);
}

TEST_F(HardwareCodecTest, KeyIntervalIsCappedAndOpeningTwiceLeavesOneSession) {
  // The live count is process-wide, so the test compares with its starting value and not with
  // zero.
  const int32_t before = plat::VideoCompressionSession::liveCount();
  Hd264Enc enc;
  AsyncLog log;
  Open(enc, log);
  // The second open must release the first session, or the count would be two above the start.
  Open(enc, log);
  EXPECT_EQ(plat::VideoCompressionSession::liveCount(), before + 1);
  EXPECT_EQ(enc.Wrapper()->compressionSession()->properties().maxKeyFrameInterval, 255);
  EXPECT_EQ(enc.Wrapper()->compressionSession()->properties().allowFrameReordering, false);
  for (auto [asked, applied] : {std::pair{300, 255}, std::pair{100, 100}, std::pair{255, 255}}) {
    int32_t v = asked;
    EXPECT_EQ(enc.Param(kVEncParamKeyInterval, &v), 1);
    EXPECT_EQ(enc.Wrapper()->compressionSession()->properties().maxKeyFrameInterval, applied) << asked;
  }
  // A value of 1 going in shows that the skip query really writes its 0.
  int32_t v = 1;
  EXPECT_EQ(enc.Param(kVEncParamLayered, &v), 0);
  EXPECT_EQ(enc.Param(kVEncParamVariableRate, &v), 0);
  EXPECT_EQ(enc.Param(kVEncParamGetSkip, &v), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(enc.Param(99, &v), 0);
  enc.Uninit();
  EXPECT_EQ(plat::VideoCompressionSession::liveCount(), before);
}

// Opening counts 1024 bits per kbit and the later parameter counts 1000, so 100 gives 102400 and
// 100000. From 8.3 on both rise by a tenth, to 112640 and 110000. Version 10.3 is included because
// it sorts before 8.3 as text but is the newer one as numbers.
TEST_F(HardwareCodecTest, TheBitrateFollowsTheSystemVersion) {
  struct {
    const char* version;
    int32_t opened;  // bits per second after the open of 100 kbit/s
    int32_t set;     // after parameter 2 = 100
    bool logged;
  } cases[] = {{"8.2", 102400, 100000, false}, {"8.3", 112640, 110000, true}, {"10.3", 112640, 110000, true},
               {"7.1", 102400, 100000, false}};
  for (const auto& c : cases) {
    // The override must stand before the encoder is opened, since the bitrate at opening already
    // depends on it.
    plat::BuildSettings::shared().overrideForTesting("device.systemVersion", c.version);
    plat::ConsoleLog::Capture console;
    Hd264Enc enc;
    AsyncLog log;
    Open(enc, log, 100);
    EXPECT_EQ(enc.Wrapper()->bitrate(), c.opened) << c.version;
    EXPECT_EQ(enc.Wrapper()->compressionSession()->properties().averageBitRate, c.opened) << c.version;
    EXPECT_EQ(console.contains("hwencoder os version is up 8.3!!!! bitrate =112640 "), c.logged) << c.version;
    int32_t kbps = 100;
    ASSERT_EQ(enc.Param(kVEncParamBitrate, &kbps), 1);
    EXPECT_EQ(enc.Wrapper()->bitrate(), c.set) << c.version;
    int32_t got = 0;
    enc.Param(kVEncParamGetBitrate, &got);
    // The query gives back the requested kbit/s, without the tenth added on newer systems.
    EXPECT_EQ(got, 100);
    int32_t fps = 12;
    enc.Param(kVEncParamFps, &fps);
    EXPECT_EQ(Byte(enc, kVEncParamGetFps), 12);
    EXPECT_EQ(enc.Wrapper()->frameRate(), 12);
  }
}

TEST_F(HardwareCodecTest, KindsAndIndexesOfTheOutputs) {
  struct {
    plat::VideoSampleAttachments att;
    int32_t kind;
  } kinds[] = {{{false, std::nullopt, std::nullopt}, kHwEncKindSync},
               {{true, true, true}, kHwEncKindReferenced},
               {{true, true, false}, kHwEncKindDisposable},
               {{true, std::nullopt, std::nullopt}, kHwEncKindReferenced}};
  // A sync sample is a key frame whatever the other two values are. Otherwise only an explicit
  // false in the last one makes a frame disposable; absent values count as referenced.
  for (const auto& k : kinds) EXPECT_EQ(hw264encoder::KindOf(&k.att), k.kind);
  EXPECT_EQ(hw264encoder::KindOf(nullptr), -1);

  Hd264Enc enc;
  AsyncLog log;
  enc.SetCallback(&log, &AsyncLog::Record, 0);
  const uint8_t b[1] = {0};
  // The callback is called directly on an encoder that was never opened, so each result can be
  // checked at once without waiting.
  Hd264Enc::OnEncoded(&enc, b, 1, kHwEncKindSync, 0);
  EXPECT_EQ(Byte(enc, kVEncParamGetGopIndex), 1);
  Hd264Enc::OnEncoded(&enc, b, 1, kHwEncKindReferenced, 1);
  EXPECT_EQ(Byte(enc, kVEncParamGetFrameType), 1);
  Hd264Enc::OnEncoded(&enc, b, 1, kHwEncKindDisposable, 2);
  EXPECT_EQ(Byte(enc, kVEncParamGetFrameType), 6);
  EXPECT_EQ(Byte(enc, kVEncParamGetFrameIndex), 2);
  // The group index already stands at 1, so these 254 sync outputs bring it to 255. The next one
  // wraps to 1, not to 0.
  for (int n = 2; n <= 255; ++n) Hd264Enc::OnEncoded(&enc, b, 1, kHwEncKindSync, 0);
  EXPECT_EQ(Byte(enc, kVEncParamGetGopIndex), 255);
  EXPECT_EQ(Byte(enc, kVEncParamGetFrameIndex), 0);
  Hd264Enc::OnEncoded(&enc, b, 1, kHwEncKindSync, 0);
  EXPECT_EQ(Byte(enc, kVEncParamGetGopIndex), 1);
  EXPECT_EQ(Byte(enc, kVEncParamGetFrameType), 0);
  // Three outputs, then 254 in the loop and one for the wrap make 258.
  EXPECT_EQ(log.Size(), 258u);
}

TEST_F(HardwareCodecTest, TheEncoderCapabilityComesFromTheRecordItself) {
  Hd264Enc enc;
  tagVCodecCapability c;
  c.maxWidth = 640;
  c.maxHeight = 480;
  c.frameRate = 15;
  ASSERT_EQ(enc.GetCapability(&c), 1);
  // The rate is in macroblocks per second: 640 x 480 is 40 x 30 = 1200 macroblocks, times 15
  // frames.
  EXPECT_EQ(c.rate, 18000);
  EXPECT_EQ(c.frameRate, 15);
  EXPECT_EQ(c.reserved, 1);
  EXPECT_EQ(c.codecClass, 5);
  EXPECT_EQ(enc.GetVersion(), 11);
}

// ---- Decoder ----

void Start(Hd264Dec& dec, AsyncLog& log) {
  tagVDecInitParam p;
  ASSERT_EQ(dec.Init(&p), 1);
  dec.SetCallback(&log, &AsyncLog::Record, 0);
}

// Waits until the current session has delivered its pending pictures. There is no session before
// the first accepted key frame, hence the null check.
void Drain(Hd264Dec& dec) {
  plat::VideoDecompressionSession* s = dec.Bridge()->Decoder().decompressionSession();
  if (s) s->waitForAsynchronousFrames();
}

// Type 0 marks a key frame and 1 a predicted one; the type 5 test passes 5.
int Feed(Hd264Dec& dec, const Bytes& f, uint32_t counter, int32_t type) {
  return dec.Process(f.data(), static_cast<int32_t>(f.size()), counter, type);
}

TEST_F(HardwareCodecTest, DecodedPicturesMatchTheSoftwareDecoderAndKeepTheirCounters) {
  Hd264Dec hw;
  AsyncLog log;
  Start(hw, log);
  H264Dec sw(12);
  tagVDecInitParam p;
  ASSERT_EQ(sw.Init(&p), 1);
  videostream_test::OutputLog direct;
  sw.SetCallback(&direct, &videostream_test::OutputLog::Record, 0);
  X264Stream stream(kW, kH, 26);
  for (uint32_t n = 0; n < 6; ++n) {
    const Bytes f = stream.Next(n == 0 || n == 4);
    const int32_t type = n == 0 || n == 4 ? 0 : 1;
    ASSERT_EQ(Feed(hw, f, 10 + n, type), 1) << n;
    ASSERT_EQ(sw.Process(f.data(), static_cast<int32_t>(f.size()), 10 + n, type), 1);
  }
  ASSERT_TRUE(log.WaitFor(6));
  ASSERT_EQ(direct.outputs.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(log.counters[i], 10 + i);
    // H.264 decoding is exactly specified, so both decoders must agree in every byte, which also
    // requires the same plane layout without row padding.
    EXPECT_EQ(log.data[i], direct.outputs[i].picture) << i;
  }
  EXPECT_EQ(hw.Param(kVDecParamWidth, nullptr), kW);
  EXPECT_EQ(hw.Param(kVDecParamHeight, nullptr), kH);
  EXPECT_EQ(hw.Param(kVDecParamHwState, nullptr), 1);
  tagVCodecCapability cap;
  ASSERT_EQ(hw.GetCapability(&cap), 1);
  EXPECT_EQ(cap.maxWidth, 1920);
  EXPECT_EQ(cap.maxHeight, 1200);
  // 1920 x 1200 is 120 x 75 = 9000 macroblocks, times 30 frames.
  EXPECT_EQ(cap.rate, 270000);
  EXPECT_EQ(cap.frameRate, 30);
  EXPECT_EQ(cap.codecClass, 5);
}

TEST_F(HardwareCodecTest, TheSessionIsKeptForTheSameParameterSetsAndRemadeForANewPps) {
  plat::ConsoleLog::Capture console;
  Hd264Dec dec;
  AsyncLog log;
  Start(dec, log);
  // A predicted frame before any key frame has no session to go to.
  X264Stream a(kW, kH, 24);
  const Bytes key = a.Next(true);
  const Bytes p1 = a.Next(false);
  EXPECT_EQ(Feed(dec, p1, 0, 1), 0);
  ASSERT_EQ(Feed(dec, key, 1, 0), 1);
  hw264decoder& hw = dec.Bridge()->Decoder();
  const plat::VideoDecompressionSession* first = hw.decompressionSession();
  ASSERT_NE(first, nullptr);
  const int64_t made = plat::VideoDecompressionSession::madeCount();
  ASSERT_EQ(Feed(dec, a.Next(true), 2, 0), 1);
  EXPECT_EQ(hw.decompressionSession(), first);
  // The count backs up the pointer check, since a new session could be given the old one's
  // address.
  EXPECT_EQ(plat::VideoDecompressionSession::madeCount(), made);
  EXPECT_FALSE(console.contains("Recreate decoder resultsps = 0 resultpps=1\n"));

  // Another quantiser gives the same SPS and another PPS.
  X264Stream b(kW, kH, 34);
  ASSERT_EQ(Feed(dec, b.Next(false), 3, 1), 1);  // queued on the old session
  ASSERT_EQ(Feed(dec, b.Next(true), 4, 0), 1);
  EXPECT_TRUE(console.contains("Recreate decoder resultsps = 0 resultpps=1\n"));
  EXPECT_EQ(plat::VideoDecompressionSession::madeCount(), made + 1);
  // The old session's frames were finished and no record is left over for
  // the new session's pictures.
  Drain(dec);
  EXPECT_EQ(hw.PendingRecords(), 0u);
  ASSERT_EQ(Feed(dec, b.Next(false), 5, 1), 1);
  // The wait may be met before picture 5 arrives, because 1 to 4 are already four pictures. The
  // drain after it makes sure that 5 is in, and the checks run from the end, so they hold whether
  // or not 3 gave a picture.
  ASSERT_TRUE(log.WaitFor(4));
  Drain(dec);
  EXPECT_EQ(log.counters.back(), 5u);
  EXPECT_EQ(log.counters[log.counters.size() - 2], 4u);
}

TEST_F(HardwareCodecTest, AnOutputErrorIsLoggedAndTheNextPicturePairsWithItsOwnRecord) {
  plat::ConsoleLog::Capture console;
  Hd264Dec dec;
  AsyncLog log;
  Start(dec, log);
  X264Stream s(kW, kH, 26);
  ASSERT_EQ(Feed(dec, s.Next(true), 0, 0), 1);
  // The fault applies to the next output the session makes.
  Drain(dec);
  plat::VideoCodecFaults::failDecodeOutputs(1, -12909);
  ASSERT_EQ(Feed(dec, s.Next(true), 1, 0), 1);
  ASSERT_EQ(Feed(dec, s.Next(true), 2, 0), 1);
  ASSERT_TRUE(log.WaitFor(2));
  Drain(dec);
  EXPECT_EQ(log.counters, (std::vector<uint32_t>{0, 2}));
  EXPECT_TRUE(console.contains("Error decompresssing frame nFrameIndex: 1 error: -12909 infoFlags: 0"));
  // A failing decode call answers 0 and leaves no record behind.
  plat::VideoCodecFaults::failDecodeCalls(1, -12911);
  // Here the call itself fails and answers 0, unlike the output error above, where the call had
  // answered 1.
  EXPECT_EQ(Feed(dec, s.Next(true), 3, 0), 0);
  EXPECT_TRUE(console.contains("VTDecompressionSessionDecodeFrame error result=-12911!!!"));
  ASSERT_EQ(Feed(dec, s.Next(true), 4, 0), 1);
  ASSERT_TRUE(log.WaitFor(3));
  EXPECT_EQ(log.counters.back(), 4u);
}

TEST_F(HardwareCodecTest, TypeFivePicturesAreShownOneTypeFiveFrameLate) {
  Hd264Dec dec;
  AsyncLog log;
  Start(dec, log);
  X264Stream s(kW, kH, 26);
  ASSERT_EQ(Feed(dec, s.Next(true), 0, 0), 1);
  ASSERT_TRUE(log.WaitFor(1));
  std::vector<size_t> seen;
  for (uint32_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(Feed(dec, s.Next(false), n, 5), 1);
    // Waiting after each feed makes the recorded sizes independent of thread timing.
    Drain(dec);
    seen.push_back(log.Size());
  }
  // Picture 1 is held at first, so the count stays 1; feeding 2 shows 1 and feeding 3 shows 2.
  // Picture 3 is still held at the end, and each shown picture keeps its own counter.
  EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 3}));
  EXPECT_EQ(log.counters, (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(HardwareCodecTest, BadInputIsRefused) {
  Hd264Dec dec;
  const Bytes key = {0, 0, 0, 1, 0x67, 0x42};
  EXPECT_EQ(Feed(dec, key, 0, 0), 0) << "not initialised";
  AsyncLog log;
  Start(dec, log);
  EXPECT_EQ(dec.Process(nullptr, 4, 0, 0), 0);
  EXPECT_EQ(dec.Process(key.data(), -1, 0, 0), 0);
  // No PPS.
  EXPECT_EQ(Feed(dec, key, 0, 0), 0);
  // Parameter sets beyond the 128-byte store.
  Bytes big = {0, 0, 0, 1, 0x67};
  // The SPS comes to 101 bytes and the PPS below to 31. Either would fit alone, but together they
  // need 132.
  big.insert(big.end(), 100, 0x42);
  const Bytes pps = {0, 0, 0, 1, 0x68};
  big.insert(big.end(), pps.begin(), pps.end());
  big.insert(big.end(), 30, 0x33);
  EXPECT_EQ(Feed(dec, big, 0, 0), 0);
  EXPECT_EQ(dec.Bridge()->Decoder().decompressionSession(), nullptr);
}

// The access unit of these vectors: SPS (4-byte start code), PPS (3-byte),
// an IDR slice, an SEI, a P slice.
const Bytes kUnit = {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1E, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80, 0, 0, 0, 1, 0x65,
                     0x88, 0x84, 0, 0, 1, 0x06, 0x05, 0, 0, 1, 0x41, 0x9A};

TEST(Hw264DecoderTest, ParameterSetsAndSlicesAreFoundByteForByte) {
  int32_t n = 0;
  const int32_t len = static_cast<int32_t>(kUnit.size());
  const uint8_t* sps = hw264decoder::getSPS(kUnit.data(), len, &n);
  ASSERT_EQ(sps, kUnit.data() + 4);
  EXPECT_EQ(n, 4);
  const uint8_t* pps = hw264decoder::getPPS(kUnit.data(), len, &n);
  ASSERT_EQ(pps, kUnit.data() + 11);
  EXPECT_EQ(n, 4);
  int32_t header = 0;
  // The result is the offset of the slice's start code, not of its header byte, which follows 4
  // bytes later at 19.
  EXPECT_EQ(hw264decoder::getFrameHeader(kUnit.data(), len, &n, &header), 15);
  EXPECT_EQ(header, 4);
  EXPECT_EQ(n, 8);  // the slice with the SEI behind it
  // Four bytes hold just the start code, so there is no SPS and the length is set to 0.
  EXPECT_EQ(hw264decoder::getSPS(kUnit.data(), 4, &n), nullptr);
  EXPECT_EQ(n, 0);

  hw264decoder dec;
  uint8_t out[64] = {};
  // Start codes become four-byte big-endian lengths. The SEI gets none: it stays inside the
  // slice's 8 bytes with its start code. The three-byte codes of the PPS and the P slice grow by
  // one byte each, so 32 bytes become 34.
  const Bytes keyed = {0, 0, 0, 4, 0x67, 0x42, 0x00, 0x1E, 0, 0, 0, 4, 0x68, 0xCE, 0x38, 0x80,
                       0, 0, 0, 8, 0x65, 0x88, 0x84, 0, 0, 1, 0x06, 0x05, 0, 0, 0, 2, 0x41, 0x9A};
  ASSERT_EQ(dec.FillDecBuffer(kUnit.data(), len, out, sizeof out, true), keyed.size());
  EXPECT_EQ(Bytes(out, out + keyed.size()), keyed);
  // Without the parameter sets the output lacks the first 16 bytes, two lengths and two units of 4
  // bytes each.
  const Bytes plain(keyed.begin() + 16, keyed.end());
  ASSERT_EQ(dec.FillDecBuffer(kUnit.data(), len, out, sizeof out, false), plain.size());
  EXPECT_EQ(Bytes(out, out + plain.size()), plain);
  // What does not fit, or holds no slice, converts to nothing.
  EXPECT_EQ(dec.FillDecBuffer(kUnit.data(), len, out, keyed.size() - 1, true), 0u);
  // The first 15 bytes end with the PPS, so no slice is left to convert.
  EXPECT_EQ(dec.FillDecBuffer(kUnit.data(), 15, out, sizeof out, true), 0u);
}

TEST(Hw264DecoderTest, StartCodeQueries) {
  struct {
    Bytes unit;
    int32_t header;
    bool isHeader;
    bool isIFrame;
    int32_t dataSize;
  } cases[] = {
      {{0, 0, 1, 0x67, 1, 2, 3, 0, 0, 1, 0x68}, 3, true, false, 7},
      {{0, 0, 0, 0, 1, 0x65, 9, 9, 9, 9}, 5, false, true, 6},
      {{0, 0, 0, 1, 0x68, 9, 9, 9, 0, 0, 0, 1, 0x65}, 4, true, false, 8},
      {{0, 0, 0, 1, 0x41, 9, 9, 9, 9}, 4, false, false, 5},
  };
  for (const auto& c : cases) {
    const int32_t len = static_cast<int32_t>(c.unit.size());
    EXPECT_EQ(hw264decoder::getHeaderSize(c.unit.data()), c.header);
    EXPECT_EQ(hw264decoder::IsHeader(c.unit.data(), len), c.isHeader);
    EXPECT_EQ(hw264decoder::IsIFrame(c.unit.data(), len), c.isIFrame);
    // With another unit behind it, the size runs to that unit's start code and includes the own
    // one: 3 + 4 = 7 and 4 + 4 = 8. For a last unit it is the length less 4, so 10 gives 6 even
    // behind a five-byte start code, and 9 gives 5.
    EXPECT_EQ(hw264decoder::getDataSize(c.unit.data(), len), c.dataSize);
  }
}

}  // namespace hardwarecodecs_test
