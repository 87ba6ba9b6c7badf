/*
 * Checks the H.264 encoder wrapper against the library object beneath it, with the device model
 * overridden per case. Init turns the open parameters and the model into a speed level, frame rate
 * and transform setting; Param then changes or reads single values, and Process encodes one
 * picture and hands the result to the callback. Most checks look past the return values at
 * Config() and at the library's open count, reconfigure count and reference slots. The encoder has
 * to be opened before Process accepts a picture, and the frame type is set through Param
 * beforehand.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/BuildSettings.h"

namespace h264enc_test {

// The three vectors grow together, so index i in each describes the i-th delivered frame.
struct Outputs {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint32_t> counts;
  std::vector<float> qps;
};

void onOutput(void* owner, const uint8_t* data, int32_t length, uint32_t count, float qp) {
  auto* out = static_cast<Outputs*>(owner);
  // Copies the bytes, so the frames can be examined after the callback has returned.
  out->frames.emplace_back(data, data + length);
  out->counts.push_back(count);
  out->qps.push_back(qp);
}

tagVEncOpenParam openParam(int w, int h, int fps, int codecType = 3) {
  tagVEncOpenParam p;
  p.nCodecType = codecType;
  p.nWidth = w;
  p.nHeight = h;
  p.nBitrate = 300;
  p.nFps = fps;
  // 0 to 51 is the full H.264 QP range for 8-bit video, so the limits do not narrow rate control
  // unless a test changes them.
  p.nMaxQp = 51;
  p.nMinQp = 0;
  p.nGop1 = 0x0FFFFFFF;
  p.nGop2 = 15;
  p.nGop3 = 2;
  p.nRcVbvRate = 30;
  return p;
}

// Planar 4:2:0: w * h luma bytes, then half as many chroma bytes left at neutral 128, so 320 x 240
// takes 115200 bytes. The luma depends on x + shift, so a larger shift moves the same pattern
// sideways and gives the encoder real motion.
std::vector<uint8_t> picture(int w, int h, int shift) {
  std::vector<uint8_t> pic(static_cast<size_t>(w) * h * 3 / 2, 128);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pic[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(((x + shift) * 7) ^ (y * 3));
  return pic;
}

// The NAL unit types of an Annex-B frame, in order.
std::vector<int> nalTypes(const std::vector<uint8_t>& f) {
  std::vector<int> types;
  // A four-byte start code 00 00 00 01 matches from its second byte, so it counts once. The low
  // five bits of the byte after the code are the type: 0x67 gives 7, 0x65 gives 5.
  for (size_t i = 0; i + 3 < f.size(); ++i) {
    if (f[i] == 0 && f[i + 1] == 0 && f[i + 2] == 1) {
      types.push_back(f[i + 3] & 0x1F);
      i += 3;
    }
  }
  return types;
}

class H264EncTest : public ::testing::Test {
 protected:
  // The override lives in shared settings. Restoring it here works even when an ASSERT ends a test
  // early.
  void TearDown() override { plat::BuildSettings::shared().resetForTesting(); }
  static void setMachine(const char* machine) {
    plat::BuildSettings::shared().overrideForTesting("device.model", machine);
  }
};

TEST_F(H264EncTest, OpenChoosesSpeedAndRateByDevice) {
  struct {
    const char* machine;
    int w, h, fps, codecType;
    // The open rate is the smaller of the request and the model's cap: on iPhone3,1 at 320 wide 30
    // becomes 8, while on iPhone4,1 a request for 10 stays 10. Speed rises with width on one
    // model: iPhone6,1 gives 0 at 480, 1 at 640 and 2 at 1280.
    int speed, openFps, transform;
  } cases[] = {
      {"iPhone3,1", 320, 240, 30, 3, 2, 8, 2},    // model 4: capped at 8
      {"iPhone3,1", 240, 160, 30, 3, 0, 30, 2},   // model 4 below 320 wide
      {"iPhone4,1", 480, 360, 30, 3, 2, 12, 2},   // model 5: capped at 12
      {"iPhone4,1", 480, 360, 10, 3, 2, 10, 2},   // the cap applies to the requested rate
      {"iPhone5,1", 480, 360, 15, 4, 1, 15, 1},   // model 6, codec type 4: no 8x8 transform
      {"iPhone6,1", 640, 480, 15, 3, 1, 15, 2},   // model 8
      {"iPhone6,1", 480, 360, 15, 3, 0, 15, 2},
      {"iPhone6,1", 1280, 720, 60, 3, 2, 30, 2},  // rate capped at 30
      {"x86_64", 1280, 720, 25, 5, 2, 25, 2},
      {"iPhone7,2", 320, 240, 15, 3, 0, 15, 2},
  };
  for (const auto& c : cases) {
    setMachine(c.machine);
    H264Enc enc;
    const tagVEncOpenParam p = openParam(c.w, c.h, c.fps, c.codecType);
    ASSERT_EQ(enc.Init(&p), 1) << c.machine << " " << c.w;
    EXPECT_EQ(enc.Config().nSpeedLevel, c.speed) << c.machine << " " << c.w;
    EXPECT_EQ(enc.Config().nFps, c.openFps) << c.machine << " " << c.w;
    EXPECT_EQ(enc.Config().nTransform, c.transform) << c.machine;
    EXPECT_EQ(enc.Config().nMode, 4);
    int32_t fps = -1;
    ASSERT_EQ(enc.Param(kVEncParamGetFps, &fps), 1);
    // Only the low byte of the returned word is compared with the rate.
    EXPECT_EQ(fps & 0xFF, c.openFps);
    for (int k = 0; k < CX264Encoder::kRefSlots; ++k) EXPECT_EQ(enc.Library().RefSlot(k), 2);
    // A second open while open changes nothing.
    const tagVEncOpenParam other = openParam(160, 120, 5);
    // The return is 1 although the 160 x 120 request is dropped, so a caller cannot tell from it
    // whether the new parameters were used.
    EXPECT_EQ(enc.Init(&other), 1);
    EXPECT_EQ(enc.Config().nWidth, c.w);
    EXPECT_EQ(enc.Library().OpenCount(), 1u);
  }
}

TEST_F(H264EncTest, CapabilityFollowsTheDeviceModel) {
  struct {
    const char* machine;
    // A newer model does not mean a larger limit: iPhone6,2 reports 640 x 480, but iPhone7,1 falls
    // back to 320 x 240.
    int w, h, fps;
  } cases[] = {{"iPhone4,1", 480, 360, 15}, {"iPhone5,3", 480, 360, 15}, {"iPhone3,1", 320, 240, 10},
               {"iPhone6,2", 640, 480, 15}, {"iPhone7,1", 320, 240, 15}, {"iPad4,1", 320, 240, 15}};
  for (const auto& c : cases) {
    setMachine(c.machine);
    H264Enc enc;
    tagVCodecCapability cap;
    ASSERT_EQ(enc.GetCapability(&cap), 1);
    EXPECT_EQ(cap.maxWidth, c.w) << c.machine;
    EXPECT_EQ(cap.maxHeight, c.h) << c.machine;
    EXPECT_EQ(cap.frameRate, c.fps) << c.machine;
    // Macroblocks per second, a macroblock being 16 x 16 = 256 pixels: 480 * 360 * 15 / 256 =
    // 10125.
    EXPECT_EQ(cap.rate, c.w * c.h * c.fps / 256) << c.machine;
    EXPECT_EQ(cap.codecClass, 5);
  }
  H264Enc enc;
  EXPECT_EQ(enc.GetCapability(nullptr), 0);
  EXPECT_EQ(enc.GetVersion(), 11);
}

TEST_F(H264EncTest, SizeChangesKeepOrReopenTheLibrary) {
  setMachine("iPhone6,1");  // model 8: 640 wide gives speed level 1
  H264Enc enc;
  const tagVEncOpenParam p = openParam(640, 480, 15);
  ASSERT_EQ(enc.Init(&p), 1);
  EXPECT_EQ(enc.Config().nSpeedLevel, 1);
  Outputs out;
  enc.SetCallback(&out, &onOutput, 0);

  // Fits inside the opened 640 x 480, so the library stays open and the largest size is kept,
  // while the width and height getters report the new picture size.
  int32_t smaller[2] = {320, 240};
  ASSERT_EQ(enc.Param(kVEncParamSize, smaller), 1);
  EXPECT_TRUE(enc.IsOpen());
  EXPECT_EQ(enc.LargestWidth(), 640);
  EXPECT_EQ(enc.LargestHeight(), 480);
  EXPECT_EQ(enc.Config().nSpeedLevel, 1) << "the smaller size does not run the open again";
  int32_t w = 0, h = 0;
  enc.Param(kVEncParamGetWidth, &w);
  enc.Param(kVEncParamGetHeight, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  int32_t type = 0;
  enc.Param(kVEncParamFrameType, &type);
  auto pic = picture(320, 240, 0);
  ASSERT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 7, 0), 1);
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(out.counts[0], 7u);

  // Exceeds the largest size so far, which forces a new open; the speed level is worked out again
  // and goes from 1 to 2 for the wider picture.
  int32_t larger[2] = {1280, 720};
  ASSERT_EQ(enc.Param(kVEncParamSize, larger), 1);
  EXPECT_TRUE(enc.IsOpen());
  EXPECT_EQ(enc.LargestWidth(), 1280);
  EXPECT_EQ(enc.LargestHeight(), 720);
  EXPECT_EQ(enc.Config().nSpeedLevel, 2) << "the larger size opens again";
  auto big = picture(1280, 720, 0);
  ASSERT_EQ(enc.Process(big.data(), static_cast<int32_t>(big.size()), 8, 0), 1);
  ASSERT_EQ(out.frames.size(), 2u);
  // A picture of the old, smaller size is now too short.
  EXPECT_EQ(enc.Process(pic.data(), static_cast<int32_t>(pic.size()), 9, 0), 0);
}

TEST_F(H264EncTest, ProcessRefusesBadInputAndReportsTypesAndSlots) {
  setMachine("iPhone6,1");
  H264Enc enc;
  auto pic = picture(320, 240, 0);
  const int32_t len = static_cast<int32_t>(pic.size());
  EXPECT_EQ(enc.Process(pic.data(), len, 0, 0), 0) << "not open";
  const tagVEncOpenParam p = openParam(320, 240, 15);
  ASSERT_EQ(enc.Init(&p), 1);
  Outputs out;
  enc.SetCallback(&out, &onOutput, 0);
  EXPECT_EQ(enc.Process(nullptr, len, 0, 0), 0);
  EXPECT_EQ(enc.Process(pic.data(), 0, 0, 0), 0);
  // One byte short of the 115200 that 320 x 240 needs is enough for a refusal.
  EXPECT_EQ(enc.Process(pic.data(), len - 1, 0, 0), 0);
  int32_t type = 5;
  enc.Param(kVEncParamFrameType, &type);
  // Param takes the unknown type without complaint here; the failure surfaces in Process, and the
  // callback is not called.
  EXPECT_EQ(enc.Process(pic.data(), len, 0, 5), 0) << "type 5 fails";
  EXPECT_TRUE(out.frames.empty());

  // Types 0, 2, 3, 1 and the reference-slot table after each.
  struct {
    int32_t type;
    // The rows depend on their order, since the slots carry over. Type 2 leaves them alone, type 3
    // sets slots 0, 1 and 3 to 1, type 1 then changes only slot 3, and type 4 puts all four back
    // to 2.
    int32_t slots[4];
  } steps[] = {{0, {2, 2, 2, 2}}, {2, {2, 2, 2, 2}}, {3, {1, 1, 2, 1}}, {1, {1, 1, 2, 3}}, {4, {2, 2, 2, 2}}};
  uint32_t count = 0;
  for (const auto& s : steps) {
    type = s.type;
    enc.Param(kVEncParamFrameType, &type);
    auto frame = picture(320, 240, static_cast<int>(count) * 3);
    ASSERT_EQ(enc.Process(frame.data(), len, count, 0), 1) << s.type;
    int32_t skip = -1;
    enc.Param(kVEncParamGetSkip, &skip);
    EXPECT_EQ(skip, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(enc.Library().RefSlot(k), s.slots[k]) << s.type << " " << k;
    ++count;
  }
  ASSERT_EQ(out.frames.size(), 5u);
  const auto key = nalTypes(out.frames[0]);
  // At least three units, not exactly three: others may sit between the parameter sets and the
  // slice, which is why the slice is looked up with back().
  ASSERT_GE(key.size(), 3u);
  // Parameter sets, then the IDR slice.
  EXPECT_EQ(key[0], 7);
  EXPECT_EQ(key[1], 8);
  EXPECT_EQ(key.back(), 5);
  for (size_t i = 1; i < out.frames.size(); ++i) {
    const auto t = nalTypes(out.frames[i]);
    ASSERT_FALSE(t.empty());
    // Type 1 is a non-IDR slice. This holds for the last step too, although type 4 resets the
    // slots just as the key frame leaves them.
    EXPECT_EQ(t.back(), 1) << i;
  }
  for (size_t i = 0; i < out.qps.size(); ++i) {
    EXPECT_GE(out.qps[i], 1.0f);
    EXPECT_LE(out.qps[i], 51.0f);
  }
  int32_t value = 0;
  EXPECT_EQ(enc.Param(4, &value), 0);
  EXPECT_EQ(enc.Param(19, &value), 0);
}

TEST_F(H264EncTest, RateControlReconfiguresOnlyOnChange) {
  setMachine("iPhone6,1");
  H264Enc enc;
  const tagVEncOpenParam p = openParam(320, 240, 15);
  ASSERT_EQ(enc.Init(&p), 1);
  // Taken after Init, so reconfigurations made while opening do not count.
  const uint32_t before = enc.Library().ReconfigureCount();
  int32_t br = 400;
  enc.Param(kVEncParamBitrate, &br);
  EXPECT_EQ(enc.Library().ReconfigureCount(), before + 1);
  enc.Param(kVEncParamBitrate, &br);
  EXPECT_EQ(enc.Library().ReconfigureCount(), before + 1) << "the same bitrate twice";
  int32_t got = 0;
  enc.Param(kVEncParamGetBitrate, &got);
  EXPECT_EQ(got, 400);
  struct {
    int32_t code, value;
  } refused[] = {{kVEncParamBitrate, 0}, {kVEncParamFps, -1}, {kVEncParamMinQp, 52}, {kVEncParamMaxQp, 60}};
  for (auto r : refused) {
    // The return value is ignored; a refused value shows by the count standing still. Zero
    // bitrate, a negative rate and QPs above 51 are all turned away.
    enc.Param(r.code, &r.value);
    EXPECT_EQ(enc.Library().ReconfigureCount(), before + 1) << r.code;
  }
  int32_t fps = 10;
  enc.Param(kVEncParamFps, &fps);
  EXPECT_EQ(enc.Library().ReconfigureCount(), before + 2);
  int32_t minQp = 20;
  enc.Param(kVEncParamMinQp, &minQp);
  // Each accepted change adds exactly one, so the expected totals depend on the order of the calls
  // above.
  EXPECT_EQ(enc.Library().ReconfigureCount(), before + 3);
  EXPECT_EQ(enc.Config().nMinQp, 20);
  EXPECT_EQ(enc.Config().nFps, 10);
}

}  // namespace h264enc_test
