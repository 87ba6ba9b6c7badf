/*
 * Runs H.264 and HEVC streams from real encoders through the two decoders and checks what comes
 * out of the output callback. A test builds a numbered stream, initialises a decoder with start(),
 * feeds access units to Process and reads the results from an OutputLog. Because the callback runs
 * inside Process, the log can be read as soon as the call returns. The stream's picture number,
 * the position in the log and the source picture rebuilt by lumaError must agree, so each test
 * uses a fresh stream and log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H265Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VideoStreamTestSupport.h"

namespace videodecoders_test {

using videostream_test::Bytes;
using videostream_test::HevcStream;
using videostream_test::lumaError;
using videostream_test::OutputLog;
using videostream_test::X264Stream;

// Process refuses input until this has run. The 320x240 passed to Init matches none of the streams
// used here, so the later size checks pass only if the decoder takes the size from the stream. A
// failed ASSERT leaves just this helper; the calling test carries on.
template <typename Dec>
void start(Dec& dec, OutputLog& log) {
  tagVDecInitParam param;
  param.nWidth = 320;
  param.nHeight = 240;
  ASSERT_EQ(dec.Init(&param), 1);
  dec.SetCallback(&log, &OutputLog::Record, 0);
}

// The number of Annex B start codes in an access unit.
int startCodes(const Bytes& unit) {
  int n = 0;
  // Adding to i instead of subtracting from size() keeps units shorter than three bytes from
  // wrapping the unsigned bound. A four-byte code counts once: in 0 0 0 1 only i = 1 matches.
  for (size_t i = 0; i + 2 < unit.size(); ++i) {
    if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) ++n;
  }
  return n;
}

// Feeds a key frame and three predicted frames of a w x h stream, with
// counters from `first`, and checks that each is delivered before Process
// returns as one I420 picture close to its source, with `qp`; then that
// the decoder reports the picture size and version 11. Answers the coded
// frames fed.
template <typename Stream, typename Dec>
std::vector<Bytes> decodeKeyAndThreeP(Stream& stream, Dec& dec, const OutputLog& log, int w, int h,
                                      uint32_t first, float qp, double maxLumaError) {
  std::vector<Bytes> units;
  for (int n = 0; n < 4; ++n) {
    // Picture n of the stream must be source picture n, since lumaError regenerates it from n; a
    // stream already advanced would fail the comparison.
    units.push_back(stream.Next(n == 0));
    const Bytes& unit = units.back();
    EXPECT_FALSE(unit.empty()) << n;
    EXPECT_EQ(dec.Process(unit.data(), static_cast<int32_t>(unit.size()), first + n, n == 0 ? 0 : 1),
              1)
        << n;
    // Without this return, log.outputs[n] below would read past the end. Callers may therefore get
    // fewer than four units back.
    if (log.outputs.size() != static_cast<size_t>(n + 1)) {
      ADD_FAILURE() << "frame " << n << " was not delivered at once";
      return units;
    }
    const auto& o = log.outputs[n];
    EXPECT_EQ(o.counter, first + n) << n;
    EXPECT_FLOAT_EQ(o.qp, qp) << n;
    EXPECT_EQ(o.length, w * h * 3 / 2) << n;
    // lumaError reads w * h bytes without checking the picture's size, so a wrong length must not
    // reach it.
    if (o.length == w * h * 3 / 2) {
      EXPECT_LT(lumaError(o.picture, n, w, h), maxLumaError) << n;
    }
  }
  EXPECT_EQ(dec.Param(kVDecParamWidth, nullptr), w);
  EXPECT_EQ(dec.Param(kVDecParamHeight, nullptr), h);
  EXPECT_EQ(dec.GetVersion(), 11);
  return units;
}

TEST(H264DecTest, AnX264StreamDecodesToContiguousI420WithItsQp) {
  constexpr int w = 96, h = 64;
  X264Stream stream(w, h, 24);
  ASSERT_TRUE(stream.ok());
  H264Dec dec(6);
  OutputLog log;
  start(dec, log);
  decodeKeyAndThreeP(stream, dec, log, w, h, 100, 24.0f, 3.0);
  // Stops here if the helper gave up early, because the loop indexes four outputs.
  ASSERT_EQ(log.outputs.size(), 4u);
  for (int n = 0; n < 4; ++n) {
    const auto& o = log.outputs[n];
    // The chroma planes follow the luma plane without gaps: U holds
    // 64 + ((row + n) & 63) and V 128 + ((column + n) & 63).
    const size_t u = static_cast<size_t>(w) * h;
    const size_t v = u + static_cast<size_t>(w / 2) * (h / 2);
    // Samples U at row 5, column 0 and the next line samples V at row 0, column 7. For n = 3 the
    // sources are 72 and 138; the tolerance of 4 absorbs coding loss.
    EXPECT_NEAR(o.picture[u + 5 * (w / 2)], 64 + 5 + n, 4);
    EXPECT_NEAR(o.picture[v + 7], 128 + 7 + n, 4);
  }
  EXPECT_EQ(dec.DecodedCount(), 4);
  EXPECT_EQ(dec.Param(kVDecParamHwState, nullptr), 0);
}

TEST(H264DecTest, PicturesWiderThanTheLimitDeliverNothing) {
  // Only the width is too large: 2048 exceeds the 1920 that GetCapability reports, while 1080 is
  // within its 1200.
  X264Stream stream(2048, 1080, 30);
  ASSERT_TRUE(stream.ok());
  H264Dec dec(6);
  OutputLog log;
  start(dec, log);
  for (int n = 0; n < 2; ++n) {
    const Bytes frame = stream.Next(n == 0);
    EXPECT_EQ(dec.Process(frame.data(), static_cast<int32_t>(frame.size()), n, n == 0 ? 0 : 1), 0);
  }
  EXPECT_TRUE(log.outputs.empty());
  EXPECT_EQ(dec.DecodedCount(), 0);
}

TEST(H264DecTest, TypeFivePicturesAreShownOneTypeFiveFrameLateAndAKeyFrameDropsTheHeldOne) {
  constexpr int w = 64, h = 48;
  X264Stream stream(w, h, 20);
  H264Dec dec(6);
  OutputLog log;
  start(dec, log);
  // Type 5 exists only in the argument to Process; the encoder produces an ordinary P frame for
  // it. Counters must run from 0 without gaps so that they equal the stream's picture numbers.
  auto feed = [&](uint32_t counter, int32_t type) {
    const Bytes frame = stream.Next(type == 0);
    return dec.Process(frame.data(), static_cast<int32_t>(frame.size()), counter, type);
  };
  EXPECT_EQ(feed(0, 0), 1);
  ASSERT_EQ(log.outputs.size(), 1u);
  EXPECT_EQ(feed(1, 5), 1);
  // Process answers 1 for a frame that was decoded but held, so its result does not show that a
  // picture was delivered.
  EXPECT_EQ(log.outputs.size(), 1u);
  EXPECT_EQ(feed(2, 5), 1);
  ASSERT_EQ(log.outputs.size(), 2u);
  EXPECT_EQ(log.outputs[1].counter, 1u);
  // The held picture is picture 1, not the one just decoded.
  EXPECT_LT(lumaError(log.outputs[1].picture, 1, w, h), lumaError(log.outputs[1].picture, 2, w, h));
  EXPECT_EQ(feed(3, 5), 1);
  ASSERT_EQ(log.outputs.size(), 3u);
  EXPECT_EQ(log.outputs[2].counter, 2u);
  // Other types pass the held picture by.
  EXPECT_EQ(feed(4, 1), 1);
  ASSERT_EQ(log.outputs.size(), 4u);
  EXPECT_EQ(log.outputs[3].counter, 4u);
  // A key frame delivers at once and the held picture 3 is gone: the next
  // type-5 frame is only held again.
  EXPECT_EQ(feed(5, 0), 1);
  ASSERT_EQ(log.outputs.size(), 5u);
  EXPECT_EQ(log.outputs[4].counter, 5u);
  EXPECT_EQ(feed(6, 5), 1);
  // Had picture 3 survived the key frame, this type-5 frame would have pushed it out as a sixth
  // output.
  EXPECT_EQ(log.outputs.size(), 5u);
  EXPECT_EQ(feed(7, 5), 1);
  ASSERT_EQ(log.outputs.size(), 6u);
  EXPECT_EQ(log.outputs[5].counter, 6u);
}

TEST(H264DecTest, RefusesWhatItCannotDecode) {
  H264Dec dec(6);
  OutputLog log;
  // Two slice units, types 5 and 1 in the low five bits of 0x65 and 0x41, with no parameter sets,
  // so no picture can be set up from them.
  const uint8_t junk[] = {0, 0, 0, 1, 0x65, 0xFF, 0x13, 0x77, 0, 0, 1, 0x41, 0x9A};
  // Not initialised yet.
  EXPECT_EQ(dec.Process(junk, sizeof(junk), 0, 0), 0);
  start(dec, log);
  EXPECT_EQ(dec.Process(nullptr, 10, 0, 0), 0);
  EXPECT_EQ(dec.Process(junk, -1, 0, 0), 0);
  EXPECT_EQ(dec.Process(junk, sizeof(junk), 0, 0), 0);
  EXPECT_TRUE(log.outputs.empty());
  // Uninit leaves nothing to decode with.
  EXPECT_EQ(dec.Uninit(), 1);
  EXPECT_FALSE(dec.IsInit());
  EXPECT_EQ(dec.Uninit(), 0);
}

TEST(H264DecTest, CapabilityFollowsTheDeviceModel) {
  struct Case {
    int32_t model;
    int32_t frameRate;
  };
  // 4 and 5 are the slow models; 6 and 500 are in the device table; 12
  // and 9999 are not.
  for (const Case c : {Case{4, 10}, Case{5, 15}, Case{6, 30}, Case{500, 30}, Case{12, 10},
                       Case{9999, 10}}) {
    H264Dec dec(c.model);
    tagVCodecCapability cap;
    ASSERT_EQ(dec.GetCapability(&cap), 1);
    EXPECT_EQ(cap.frameRate, c.frameRate) << c.model;
    // For 10 frames per second this gives 1920 * 1200 * 10 / 256 = 90000, for 15 it gives 135000
    // and for 30 it gives 270000.
    EXPECT_EQ(cap.rate, 1920 * 1200 * c.frameRate / 256) << c.model;
    EXPECT_EQ(cap.maxWidth, 1920);
    EXPECT_EQ(cap.maxHeight, 1200);
    EXPECT_EQ(cap.codecClass, 5);
  }
  H264Dec slow(4);
  tagVCodecCapability cap;
  slow.GetCapability(&cap);
  EXPECT_EQ(cap.rate, 90000);
}

TEST(H265DecTest, AnHevcStreamDeliversEachPictureWithQpZero) {
  constexpr int w = 128, h = 96;
  HevcStream stream(w, h);
  ASSERT_TRUE(stream.ok());
  H265Dec dec(6);
  OutputLog log;
  start(dec, log);
  const std::vector<Bytes> units = decodeKeyAndThreeP(stream, dec, log, w, h, 10, 0.0f, 4.0);
  // The key frame carries its parameter sets before its slice.
  ASSERT_FALSE(units.empty());
  // VPS, SPS, PPS and one slice make four; the lower bound leaves room for extra units the encoder
  // may add.
  EXPECT_GE(startCodes(units[0]), 4);
  EXPECT_EQ(dec.DecodedCount(), 4);
}

TEST(H265DecTest, TheDescriptorSwitchPutsPlanePointersBeforeThePicture) {
  constexpr int w = 128, h = 96;
  HevcStream stream(w, h);
  ASSERT_TRUE(stream.ok());
  H265Dec dec(6);
  OutputLog log;
  start(dec, log);
  int32_t on = 1;
  EXPECT_EQ(dec.Param(kVDecParamDescriptor, &on), 1);
  struct Seen {
    const uint8_t* picture = nullptr;
    uint8_t descriptor[H265Dec::kDescriptorBytes];
  } seen;
  // Replaces the log's callback. The lambda captures nothing so that it converts to a plain
  // function pointer, and its state travels through owner.
  dec.SetCallback(
      &seen,
      [](void* owner, const uint8_t* data, int32_t, uint32_t, float) {
        auto* s = static_cast<Seen*>(owner);
        s->picture = data;
        // The descriptor ends where the picture begins. It is copied during the call; afterwards
        // the saved picture pointer is only compared, not read through.
        std::memcpy(s->descriptor, data - H265Dec::kDescriptorBytes, H265Dec::kDescriptorBytes);
      },
      0);
  const Bytes unit = stream.Next(true);
  ASSERT_EQ(dec.Process(unit.data(), static_cast<int32_t>(unit.size()), 0, 0), 1);
  ASSERT_NE(seen.picture, nullptr);
  const uint8_t* planes[3];
  std::memcpy(planes, seen.descriptor, sizeof(planes));
  int32_t fields[7];
  // The integers follow directly after three native pointers, so their offset depends on the
  // pointer size: 24 bytes on a 64-bit build.
  std::memcpy(fields, seen.descriptor + sizeof(planes), sizeof(fields));
  EXPECT_EQ(planes[0], seen.picture);
  // With 128x96 the U plane starts at 12288 and the V plane at 15360.
  EXPECT_EQ(planes[1], seen.picture + w * h);
  EXPECT_EQ(planes[2], seen.picture + w * h + w * h / 4);
  const int32_t expected[7] = {w, w / 2, w / 2, w, h, 0, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(fields[i], expected[i]) << i;
}

TEST(H265DecTest, RefusesShortOrBrokenInputAndStatesItsCapability) {
  H265Dec dec(6);
  OutputLog log;
  const uint8_t shortUnit[] = {0, 0, 1};
  EXPECT_EQ(dec.Process(shortUnit, 3, 0, 0), 0);
  start(dec, log);
  EXPECT_EQ(dec.Process(shortUnit, 3, 0, 0), 0);
  EXPECT_EQ(dec.Process(nullptr, 10, 0, 0), 0);
  EXPECT_TRUE(log.outputs.empty());
  // The models sit on both sides of each change of class: 4 and 5, 49 and 50, 53 and 54.
  for (const auto& [model, cls] : std::vector<std::pair<int32_t, int32_t>>{
           {1, 4}, {4, 4}, {5, 6}, {49, 6}, {50, 4}, {53, 4}, {54, 6}}) {
    H265Dec d(model);
    tagVCodecCapability cap;
    ASSERT_EQ(d.GetCapability(&cap), 1);
    EXPECT_EQ(cap.codecClass, cls) << model;
    EXPECT_EQ(cap.maxWidth, 1280);
    EXPECT_EQ(cap.maxHeight, 720);
    // Fixed at 90000, not worked out as for H.264, where 1280 * 720 * 15 / 256 would give 54000.
    EXPECT_EQ(cap.rate, 90000);
    EXPECT_EQ(cap.frameRate, 15);
  }
}

}  // namespace videodecoders_test
