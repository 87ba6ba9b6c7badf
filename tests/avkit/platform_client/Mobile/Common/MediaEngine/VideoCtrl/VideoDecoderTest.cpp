/*
 * Drives CVideoDecoder frame by frame with H.264 and HEVC streams and checks which frames it
 * decodes, refuses, skips or delivers. The fixture registers Pictures as the receiver, a test
 * picks a codec with Init, and decode() passes each frame with its GOP, type, index and reference.
 * Results are read from the return value, the recorded pictures, the log, the pending count and
 * the class of the codec in use. Stream frames have to be decoded in the order Next() yields them,
 * so frames meant to be refused or skipped are junk bytes instead.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaQuality.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"
#include "platform/Clock.h"
#include "platform/VideoCodecSession.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264TestBits.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VideoStreamTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace videodecoder_test {

using videopacket_test::LogCapture;
using videostream_test::Bytes;
using videostream_test::HevcStream;
using videostream_test::X264Stream;

// Holds its own copy of the pixels and attributes, so a test can compare them after the callback
// has returned.
struct Picture {
  Bytes data;
  int32_t width;
  int32_t height;
  int32_t rotation;
  int32_t frameType;
  int32_t gop;
  tagDecFrameAttr attr;
};

struct Pictures {
  std::vector<Picture> seen;
  // A static function can be registered as a plain callback; the owner pointer leads back to the
  // object that collects the pictures.
  static void Record(void* owner, const uint8_t* picture, int32_t width, int32_t height,
                     int32_t rotation, int32_t frameType, int32_t gop, const tagDecFrameAttr* attr) {
    auto* self = static_cast<Pictures*>(owner);
    Picture p{{}, width, height, rotation, frameType, gop, *attr};
    // A picture without data or size is still recorded, with empty data, so tests can count such
    // deliveries. The size is that of 4:2:0 planes: 64 x 48 gives 3072 + 1536 = 4608 bytes.
    if (picture && width > 0 && height > 0) {
      p.data.assign(picture, picture + static_cast<size_t>(width) * height * 3 / 2);
    }
    self->seen.push_back(std::move(p));
  }
};

// Rotation goes into the low 32 bits and the reference index into the high 32. For rotation 90 and
// reference 1 the result is 0x10000005A. The casts to uint32_t stop a negative rotation from
// spreading its sign into the reference half.
uint64_t rotRef(int32_t rotation, int32_t ref) {
  return static_cast<uint32_t>(rotation) | static_cast<uint64_t>(static_cast<uint32_t>(ref)) << 32;
}

// Member order matters. The manual clock is installed before dec_ is built and removed after it is
// destroyed, and pictures_, whose address dec_ is given, outlives it too.
class VideoDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogWriter::GetInstance()->SetLogLevel(5);
    dec_.SetDecodeCallback(&pictures_, &Pictures::Record, nullptr);
  }
  int decode(int32_t gop, int32_t type, int32_t index, const Bytes& frame, int32_t ref,
             uint8_t merged = 0, const tagDecFrameAttr* attr = nullptr) {
    tagDecFrameAttr plain;
    // The default capture time encodes the frame index, 1000 + index, so a delivered picture can
    // be traced to the frame it came from.
    plain.uCaptureTime = 1000 + static_cast<uint32_t>(index);
    return dec_.DecodeFrame(gop, type, index, frame.data(), static_cast<int32_t>(frame.size()),
                            &width_, &height_, rotRef(90, ref), attr ? attr : &plain, merged);
  }

  LogCapture log_;
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
  Pictures pictures_;
  CVideoDecoder dec_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

TEST_F(VideoDecoderTest, WithoutACodecOrWithBadArgumentsNothingIsDecoded) {
  const Bytes frame = {0, 0, 1, 0x65};
  // Before Init there is no channel number, and the log shows -1 in its place.
  EXPECT_EQ(decode(1, 0, 0, frame, 0), 0);
  EXPECT_TRUE(log_.contains("CHN:-1 DecodeFrame !m_bIsInit"));
  // Type 2 creates no decoder, so Init returns 0. The same object can still be initialized with
  // type 3 afterwards.
  EXPECT_EQ(dec_.Init(2, 4), 0);
  EXPECT_TRUE(log_.contains("CHN:4 Codec:2 m_pDecoder NULL "));
  ASSERT_EQ(dec_.Init(3, 4), 1);
  EXPECT_NE(dynamic_cast<H264Dec*>(dec_.Codec()), nullptr);
  tagDecFrameAttr attr;
  // Two refusals: data is null here although the length is 4, and the next call has no place for
  // the height.
  EXPECT_EQ(dec_.DecodeFrame(1, 0, 0, nullptr, 4, &width_, &height_, 0, &attr, 0), 0);
  EXPECT_EQ(dec_.DecodeFrame(1, 0, 0, frame.data(), 4, &width_, nullptr, 0, &attr, 0), 0);
  EXPECT_TRUE(log_.contains(" CHN:4 CVideoDecoder::DecodeFrame param invalid pcData[0] nDataLen[4]"));
  EXPECT_EQ(dec_.GetHwState(), 0);
  dec_.UnInit();
  EXPECT_FALSE(dec_.IsInit());
}

TEST_F(VideoDecoderTest, APredictedFrameAfterAFailedOneIsRefusedUntilTheNextKeyFrame) {
  X264Stream stream(64, 48, 24);
  ASSERT_EQ(dec_.Init(3, 0), 1);
  EXPECT_EQ(decode(1, 0, 0, stream.Next(true), 0), 1);
  EXPECT_EQ(width_, 64);
  EXPECT_EQ(height_, 48);
  EXPECT_EQ(decode(1, 1, 1, stream.Next(false), 0), 1);
  // Frame 2 arrives broken and does not decode.
  EXPECT_EQ(decode(1, 1, 2, Bytes{0, 0, 1, 0x41, 0xFF, 0x00, 0x13}, 1), 0);
  EXPECT_TRUE(log_.contains("[Tamo dec] ERROR!!! Decode Error. nFrameType = 1"));
  // Frame 3 references it.
  const Bytes junk = {0, 0, 1, 0x41, 0x01};
  EXPECT_EQ(decode(1, 1, 3, junk, 2), 0);
  EXPECT_TRUE(log_.contains(
      "WARNING!!! it can not be decode. nFrameType = 1, bCanDecode = 0, m_enDataType = 1, "
      "nGOPIndex = 1, nRefFrameIndex = 2, m_nLastGOPIndex = 1, m_nLastFrameIndex = 1, "
      "m_nLastIFrameIndex = 0, m_nLastSPFrameIndex = 0, m_nLastGFFrameIndex = 0"));
  EXPECT_EQ(decode(1, 1, 4, junk, 3), 0);
  // A key frame needs no reference, so it ends the run of refusals and the frames after it decode
  // again.
  EXPECT_EQ(decode(2, 0, 0, stream.Next(true), 0), 1);
  EXPECT_EQ(decode(2, 1, 1, stream.Next(false), 0), 1);
  ASSERT_EQ(pictures_.seen.size(), 4u);
  // Every picture carries its own frame's attributes.
  const uint32_t times[] = {1000, 1001, 1000, 1001};
  const int32_t gops[] = {1, 1, 2, 2};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pictures_.seen[i].attr.uCaptureTime, times[i]) << i;
    EXPECT_EQ(pictures_.seen[i].gop, gops[i]) << i;
    EXPECT_EQ(pictures_.seen[i].rotation, 90);
    EXPECT_EQ(pictures_.seen[i].width, 64);
  }
  // Failed and refused frames leave no entry behind. A leftover entry could be paired with a later
  // picture and give it the wrong attributes.
  EXPECT_EQ(dec_.PendingCount(), 0u);
}

TEST_F(VideoDecoderTest, TheReferenceTableDecidesWhatCanBeDecoded) {
  X264Stream stream(64, 48, 24);
  // Refused frames never reach the codec.
  const Bytes junk = {0, 0, 1, 0x41, 0x01};
  // Types 3, 4 and 5 are all used with H.264 data in these tests, and type 6 with HEVC.
  ASSERT_EQ(dec_.Init(4, 0), 1);
  EXPECT_EQ(decode(3, 0, 0, stream.Next(true), 0), 1);
  // A GF frame opens GOP 4 from the key frame.
  EXPECT_EQ(decode(3, 4, 1, junk, 0), 0);
  EXPECT_EQ(decode(4, 4, 1, stream.Next(false), 0), 1);
  // An SP frame references the GF frame, a type-2 frame the SP frame, a
  // type-5 frame the SP frame, a type-6 frame the last SP frame.
  EXPECT_EQ(decode(4, 3, 2, stream.Next(false), 1), 1);
  EXPECT_EQ(decode(4, 2, 3, stream.Next(false), 2), 1);
  // Frame 3 was the last one decoded, but it is the type-2 frame. A type-6 frame has to name SP
  // frame 2, as the retry does.
  EXPECT_EQ(decode(4, 6, 4, junk, 3), 0);
  EXPECT_EQ(decode(4, 6, 4, stream.Next(false), 2), 1);
  // Frame 1 is the GF frame, and a type-5 frame refers to the SP frame instead.
  EXPECT_EQ(decode(4, 5, 5, junk, 1), 0);
  EXPECT_EQ(decode(4, 5, 5, stream.Next(false), 2), 1);
  // Type 7 is refused even with the latest frame as its reference. So is a predicted frame of GOP
  // 5, since no key or GF frame has opened that GOP.
  EXPECT_EQ(decode(4, 7, 6, junk, 5), 0);
  EXPECT_EQ(decode(5, 1, 6, junk, 5), 0);
}

TEST_F(VideoDecoderTest, WeakDevicesInViewModeTwoSkipAllButKeyAndReferenceFrames) {
  X264Stream stream(64, 48, 24);
  // Skipped frames never reach the codec.
  const Bytes junk = {0, 0, 1, 0x41, 0x01};
  ASSERT_EQ(dec_.Init(3, 0), 1);
  dec_.SetViewMode(2);
  dec_.SetCpuVideoAbility(30);
  EXPECT_EQ(decode(1, 0, 0, stream.Next(true), 0), 1);
  // A skipped frame returns 1 like a decoded one, so the result alone does not tell whether a
  // picture follows. Had the junk reached the codec, the result would be 0.
  EXPECT_EQ(decode(1, 1, 1, junk, 0), 1);
  EXPECT_EQ(decode(1, 2, 1, junk, 0), 1);
  EXPECT_EQ(dec_.PendingCount(), 0u);
  // Index 1 is free to use again with frame 0 as its reference, because the skipped frames left
  // the reference state alone.
  EXPECT_EQ(decode(1, 3, 1, stream.Next(false), 0), 1);
  EXPECT_EQ(decode(2, 4, 2, stream.Next(false), 0), 1);
  ASSERT_EQ(pictures_.seen.size(), 3u);
  EXPECT_EQ(pictures_.seen[0].frameType, 0);
  EXPECT_EQ(pictures_.seen[1].frameType, 3);
  EXPECT_EQ(pictures_.seen[2].frameType, 4);
  // Ability 35 decodes every frame; the full-decoding flag off thins
  // decoding again; other view modes never thin it.
  dec_.SetCpuVideoAbility(35);
  EXPECT_EQ(decode(2, 1, 3, stream.Next(false), 2), 1);
  EXPECT_EQ(pictures_.seen.size(), 4u);
  dec_.SetViewFlag(0);
  // The skipped frame 4 does not become a reference either: frame 4 is decoded further down, still
  // referring to frame 3.
  EXPECT_EQ(decode(2, 1, 4, junk, 3), 1);
  EXPECT_EQ(pictures_.seen.size(), 4u);
  dec_.SetViewMode(1);
  EXPECT_EQ(decode(2, 1, 4, stream.Next(false), 3), 1);
  EXPECT_EQ(pictures_.seen.size(), 5u);
}

// A key frame whose sequence parameter set declares w x h, followed by a
// slice that no decoder can use.
Bytes keyFrameDeclaring(int w, int h) {
  h264_test::SpsFields f;
  // Sizes are coded in 16-pixel macroblocks less one, so 1920 x 1088 becomes 119 and 67. The
  // division truncates, which means w and h have to be multiples of 16.
  f.widthMbsMinus1 = static_cast<uint32_t>(w / 16 - 1);
  f.heightMapUnitsMinus1 = static_cast<uint32_t>(h / 16 - 1);
  Bytes out = {0, 0, 0, 1};
  const Bytes sps = h264_test::nalUnit(0x67, h264_test::spsPayload(f));
  out.insert(out.end(), sps.begin(), sps.end());
  const Bytes slice = {0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x33};
  out.insert(out.end(), slice.begin(), slice.end());
  return out;
}

TEST_F(VideoDecoderTest, FailingHardwareDecodesSwitchToSoftwareAtTheNextKeyFrame) {
  dec_.SetHwDecFlag(true, 0);
  ASSERT_EQ(dec_.Init(3, 0), 1);
  ASSERT_NE(dynamic_cast<Hd264Dec*>(dec_.Codec()), nullptr);
  X264Stream stream(96, 64, 26);
  // Every decode call made before the reset fails, as the count of 1000 is far above the two
  // frames sent.
  plat::VideoCodecFaults::failDecodeCalls(1000, -12911);
  EXPECT_EQ(decode(1, 0, 0, stream.Next(true), 0), 0);
  EXPECT_EQ(decode(1, 1, 1, stream.Next(false), 0), 0);
  // With the faults gone, the later switch to software must come from the remembered failure and
  // not from a new one.
  plat::VideoCodecFaults::reset();
  EXPECT_TRUE(dec_.IsHwFailed());
  EXPECT_EQ(dec_.GetHwState(), -1);
  EXPECT_NE(dynamic_cast<Hd264Dec*>(dec_.Codec()), nullptr) << "kept until a key frame";

  // A bare software decoder gets the same frames as dec_. Equal pictures at the end show that the
  // switch lost nothing and that the controller passes the pixels on unchanged.
  H264Dec direct(12);
  tagVDecInitParam init;
  ASSERT_EQ(direct.Init(&init), 1);
  videostream_test::OutputLog reference;
  direct.SetCallback(&reference, &videostream_test::OutputLog::Record, 0);
  for (int32_t n = 0; n < 4; ++n) {
    // Next() is called once per round and its result given to both decoders, so they see the
    // identical stream.
    const Bytes frame = stream.Next(n == 0);
    ASSERT_EQ(direct.Process(frame.data(), static_cast<int32_t>(frame.size()), static_cast<uint32_t>(n),
                             n == 0 ? 0 : 1),
              1);
    EXPECT_EQ(decode(2, n == 0 ? 0 : 1, n, frame, n > 0 ? n - 1 : 0), 1) << n;
    if (n == 0) {
      ASSERT_NE(dynamic_cast<H264Dec*>(dec_.Codec()), nullptr);
      EXPECT_TRUE(log_.contains("Switch to soft decoder"));
    }
  }
  ASSERT_EQ(pictures_.seen.size(), 4u);
  ASSERT_EQ(reference.outputs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pictures_.seen[i].width, 96);
    EXPECT_EQ(pictures_.seen[i].data, reference.outputs[i].picture) << i;
  }
}

TEST_F(VideoDecoderTest, AKeyFrameWithinTheHardwareLimitKeepsTheHardwareDecoder) {
  dec_.SetHwDecFlag(true, 0);
  EXPECT_TRUE(log_.contains("CVideoDecoder::SetHwDecFlag bHwDec[1] outMode[0]"));
  ASSERT_EQ(dec_.Init(3, 0), 1);
  ASSERT_NE(dynamic_cast<Hd264Dec*>(dec_.Codec()), nullptr);
  EXPECT_EQ(dec_.GetHwState(), 1);
  // The declared size is acceptable to the hardware decoder, so it is kept. The result is still 0,
  // because the slice cannot be decoded.
  EXPECT_EQ(decode(1, 0, 0, keyFrameDeclaring(1920, 1088), 0), 0);
  EXPECT_NE(dynamic_cast<Hd264Dec*>(dec_.Codec()), nullptr);
  EXPECT_FALSE(log_.contains("Switch to soft decoder"));
  // The hardware decode failed: the next key frame switches to software.
  EXPECT_TRUE(dec_.IsHwFailed());
  EXPECT_EQ(dec_.GetHwState(), -1);
  X264Stream stream(64, 48, 24);
  EXPECT_EQ(decode(2, 0, 0, stream.Next(true), 0), 1);
  // The two flags tell the reasons apart: the size flag is 0 and the failure flag is 1, so the
  // earlier failed decode caused this switch.
  EXPECT_TRUE(log_.contains(
      "[Tamo dec] CVideoDecoder: Switch to soft decoder nChangeForSize[0] m_bSwitchSwDec= [1] "
      "m_bEnterBackground[0]"));
  EXPECT_NE(dynamic_cast<H264Dec*>(dec_.Codec()), nullptr);
  EXPECT_FALSE(dec_.HwDecAllowed());
  EXPECT_EQ(pictures_.seen.size(), 1u);
}

TEST_F(VideoDecoderTest, AKeyFrameBeyondTheHardwareLimitSwitchesToSoftware) {
  dec_.SetHwDecFlag(true, 0);
  ASSERT_EQ(dec_.Init(5, 0), 1);
  // The size alone causes the switch, on this very frame and before any hardware decode. The
  // software decoder then rejects the unusable slice, hence the 0.
  EXPECT_EQ(decode(1, 0, 0, keyFrameDeclaring(2560, 1440), 0), 0);
  EXPECT_TRUE(log_.contains("Switch to soft decoder nChangeForSize[1] m_bSwitchSwDec= [0]"));
  EXPECT_NE(dynamic_cast<H264Dec*>(dec_.Codec()), nullptr);
  // The software decoder's failure is not a hardware failure.
  EXPECT_FALSE(dec_.IsHwFailed());
  // State 0 means software without a hardware failure; after a failed hardware decode it is -1,
  // and with working hardware it is 1.
  EXPECT_EQ(dec_.GetHwState(), 0);
}

TEST_F(VideoDecoderTest, APictureOlderThanEveryPendingFrameIsDeliveredWithoutASize) {
  X264Stream stream(64, 48, 24);
  ASSERT_EQ(dec_.Init(3, 0), 1);
  EXPECT_EQ(decode(1, 0, 0, stream.Next(true), 0), 1);
  // A type-5 frame is held by the codec: its entry stays pending.
  tagDecFrameAttr attr;
  attr.uCaptureTime = 0xABCD;
  EXPECT_EQ(decode(1, 5, 1, stream.Next(false), 0, 0, &attr), 1);
  EXPECT_EQ(dec_.PendingCount(), 1u);
  ASSERT_EQ(pictures_.seen.size(), 1u);
  const Bytes picture(64 * 48 * 3 / 2, 7);
  // Calling the callback by hand stands in for a picture that matches no entry. It borrows the
  // attributes and frame type of the pending frame but reports size 0 x 0, and the entry stays for
  // the picture that really belongs to it.
  CVideoDecoder::fCodecDoneCallback(&dec_, picture.data(), static_cast<int32_t>(picture.size()), 0, 24);
  ASSERT_EQ(pictures_.seen.size(), 2u);
  EXPECT_EQ(pictures_.seen[1].width, 0);
  EXPECT_EQ(pictures_.seen[1].height, 0);
  EXPECT_EQ(pictures_.seen[1].attr.uCaptureTime, 0xABCDu);
  EXPECT_EQ(pictures_.seen[1].frameType, 5);
  EXPECT_EQ(dec_.PendingCount(), 1u);
  // Too long a picture is dropped before any pairing.
  const Bytes huge(CVideoDecoder::kMaxPictureBytes + 1, 0);
  CVideoDecoder::fCodecDoneCallback(&dec_, huge.data(), static_cast<int32_t>(huge.size()), 1, 24);
  // The logged length is one above kMaxPictureBytes, so the limit itself is 3456000 bytes.
  EXPECT_TRUE(log_.contains("nDataLen = 3456001"));
  EXPECT_EQ(pictures_.seen.size(), 2u);
}

TEST_F(VideoDecoderTest, ThePictureCarriesTheLocalQualityEstimate) {
  X264Stream stream(64, 48, 24);
  ASSERT_EQ(dec_.Init(3, 0), 1);
  tagDecFrameAttr attr;
  // This incoming value is not what gets delivered; the estimate computed on decoding takes its
  // place.
  attr.uQuality = 0x2D2D;
  EXPECT_EQ(decode(1, 0, 0, stream.Next(true), 0, 0, &attr), 1);
  ASSERT_EQ(pictures_.seen.size(), 1u);
  // Scored against the size record of 320 x 240 that the first picture
  // then replaces.
  EXPECT_EQ(pictures_.seen[0].attr.uQuality, VideoQualityFromQp(3, 0, 24, 64 * 48 * 3 / 2, 0, 320, 240));
  // The equality above would also hold if both sides were 0, so a real score is required as well.
  EXPECT_NE(pictures_.seen[0].attr.uQuality, 0u);
}

TEST_F(VideoDecoderTest, OffsetsFromTheOptionItemOrTheTrailerCropTheLetterbox) {
  X264Stream stream(640, 480, 22);
  const Bytes key = stream.Next(true);
  // A second decoder without any offsets supplies the full 640 x 480 picture that the cropped ones
  // are compared with.
  CVideoDecoder plain;
  Pictures full;
  plain.SetDecodeCallback(&full, &Pictures::Record, nullptr);
  ASSERT_EQ(plain.Init(3, 1), 1);
  tagDecFrameAttr none;
  int32_t w = 0, h = 0;
  ASSERT_EQ(plain.DecodeFrame(1, 0, 0, key.data(), static_cast<int32_t>(key.size()), &w, &h, 0, &none, 0), 1);
  ASSERT_EQ(full.seen.size(), 1u);
  ASSERT_EQ(full.seen[0].width, 640);
  const Bytes& src = full.seen[0].data;

  tagDecFrameAttr byOption;
  // The first three bytes are another item that has to be stepped over. Item 1 then has four value
  // bytes, two big-endian numbers: horizontal offset 8 and vertical offset 4. The trailer below
  // carries the same pair in its last four bytes.
  const uint8_t items[] = {2, 1, 40, 1, 4, 0x00, 0x08, 0x00, 0x04};
  std::memcpy(byOption.option, items, sizeof(items));
  byOption.nOptionLen = sizeof(items);
  tagDecFrameAttr byTrailer;
  const uint8_t trailer[] = {4, 0, 0x00, 0x08, 0x00, 0x04};
  std::memcpy(byTrailer.trailer, trailer, sizeof(trailer));
  // Offsets 9 and 5: the column rounds down to a multiple of 4, the row to
  // an even one, the height loses twice the vertical offset.
  tagDecFrameAttr odd;
  const uint8_t oddItems[] = {1, 4, 0x00, 0x09, 0x00, 0x05};
  std::memcpy(odd.option, oddItems, sizeof(oddItems));
  odd.nOptionLen = sizeof(oddItems);
  struct Case {
    const tagDecFrameAttr* attr;
    int w, h, row, column;
  };
  // Each side loses twice its offset: 640 - 16 = 624 and 480 - 8 = 472. For offsets 9 and 5 the
  // width uses the rounded 8 and gives 624, while the height uses the unrounded 5 and gives 470.
  for (const Case& c : {Case{&byOption, 624, 472, 4, 8}, Case{&byTrailer, 624, 472, 4, 8},
                        Case{&odd, 624, 470, 4, 8}}) {
    pictures_.seen.clear();
    // Past the size record's refresh interval.
    clock_->advance(plat::millis(2001));
    ASSERT_EQ(dec_.Init(3, 0), 1);
    ASSERT_EQ(decode(1, 0, 0, key, 0, 0, c.attr), 1);
    ASSERT_EQ(pictures_.seen.size(), 1u);
    const Picture& p = pictures_.seen[0];
    ASSERT_EQ(p.width, c.w);
    ASSERT_EQ(p.height, c.h);
    EXPECT_EQ(width_, c.w);
    EXPECT_EQ(height_, c.h);
    bool same = true;
    for (int r = 0; r < c.h && same; ++r) {
      // The cropped rows lie 624 bytes apart and the source rows 640, so the planes are compared
      // row by row.
      same = std::equal(p.data.begin() + r * c.w, p.data.begin() + (r + 1) * c.w,
                        src.begin() + (r + c.row) * 640 + c.column);
    }
    // Both chroma planes have half the size and half the offsets, here 2 rows and 4 columns. In
    // the source they start at 307200 and 383999 + 1 = 384000.
    const int cw = c.w / 2, ch = c.h / 2;
    for (int plane = 0; plane < 2 && same; ++plane) {
      const size_t dst = static_cast<size_t>(c.w) * c.h + plane * cw * ch;
      const size_t from = 640 * 480 + plane * 320 * 240;
      for (int r = 0; r < ch && same; ++r) {
        same = std::equal(p.data.begin() + dst + r * cw, p.data.begin() + dst + (r + 1) * cw,
                          src.begin() + from + (r + c.row / 2) * 320 + c.column / 2);
      }
    }
    EXPECT_TRUE(same) << c.h;
  }
}

TEST_F(VideoDecoderTest, AMergedFrameIsDecodedButNotDelivered) {
  X264Stream stream(64, 48, 24);
  ASSERT_EQ(dec_.Init(3, 0), 1);
  // The final 1 marks the frame as merged. Its entry is removed without a callback, so the pending
  // count is back at 0.
  EXPECT_EQ(decode(1, 0, 0, stream.Next(true), 0, 1), 1);
  EXPECT_TRUE(pictures_.seen.empty());
  EXPECT_EQ(dec_.PendingCount(), 0u);
  // It was decoded: the next frame references it.
  EXPECT_EQ(decode(1, 1, 1, stream.Next(false), 0), 1);
  EXPECT_EQ(pictures_.seen.size(), 1u);
}

TEST_F(VideoDecoderTest, AnHevcStreamPassesTheController) {
  HevcStream stream(128, 96);
  ASSERT_TRUE(stream.ok());
  ASSERT_EQ(dec_.Init(6, 0), 1);
  EXPECT_EQ(decode(1, 0, 0, stream.Next(true), 0), 1);
  EXPECT_EQ(decode(1, 1, 1, stream.Next(false), 0), 1);
  EXPECT_EQ(decode(1, 1, 2, stream.Next(false), 1), 1);
  ASSERT_EQ(pictures_.seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pictures_.seen[i].width, 128);
    EXPECT_EQ(pictures_.seen[i].height, 96);
    EXPECT_EQ(pictures_.seen[i].attr.uCaptureTime, 1000 + i);
    // QP 0 scores no quality.
    EXPECT_EQ(pictures_.seen[i].attr.uQuality, 0u);
  }
  // Hardware decoding was not requested in this test, so the state is that of a software decoder.
  EXPECT_EQ(dec_.GetHwState(), 0);
}

}  // namespace videodecoder_test
