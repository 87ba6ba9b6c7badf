#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VidConvertProc.h"

#include <gtest/gtest.h>
#include <libyuv/scale.h>

#include <cstring>
#include <vector>

#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace vidconvert_test {

std::vector<uint8_t> i420Frame(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
  const size_t luma = static_cast<size_t>(width) * height;
  std::vector<uint8_t> frame(luma * 3 / 2);
  std::memset(frame.data(), y, luma);
  std::memset(frame.data() + luma, u, luma / 4);
  std::memset(frame.data() + luma * 5 / 4, v, luma / 4);
  return frame;
}

std::vector<uint8_t> patterned(size_t n, unsigned seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 37 + seed * 11 + (i >> 5)) & 0xFF);
  return bytes;
}

TEST(VidConvertProcTest, I420AtEqualSizesIsTheFrameItself) {
  VidConvertProc proc;
  std::vector<uint8_t> frame = i420Frame(16, 8, 1, 2, 3);
  EXPECT_EQ(proc.DoColorConvert(COLOR_FORMAT_I420, frame.data(), 16, 8, 15, 0), frame.data());
  EXPECT_EQ(proc.ConvertForRender(COLOR_FORMAT_I420, frame.data(), 16, 8, 16, 8), frame.data());
  // Before any display conversion was chosen, a code without one of its
  // own passes the frame on as well.
  EXPECT_EQ(proc.ConvertForRender(4, frame.data(), 16, 8, 16, 8), frame.data());
}

TEST(VidConvertProcTest, GreyAndColourVectorsToRgb) {
  VidConvertProc proc;
  // Mid grey: (512 + 1024 x 128) >> 10 = 128 in every channel.
  std::vector<uint8_t> grey = i420Frame(4, 2, 128, 128, 128);
  const uint8_t* rgb32 = proc.ConvertForRender(COLOR_FORMAT_RGB32, grey.data(), 4, 2, 4, 2);
  ASSERT_NE(rgb32, nullptr);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(rgb32[4 * i], 128);
    EXPECT_EQ(rgb32[4 * i + 1], 128);
    EXPECT_EQ(rgb32[4 * i + 2], 128);
    EXPECT_EQ(rgb32[4 * i + 3], 255);
  }
  const uint8_t* rgb565 = proc.ConvertForRender(COLOR_FORMAT_RGB565, grey.data(), 4, 2, 4, 2);
  ASSERT_NE(rgb565, nullptr);
  uint16_t word;
  std::memcpy(&word, rgb565 + 6, 2);
  EXPECT_EQ(word, 0x8410);  // 16 << 11 | 32 << 5 | 16

  // Y 100, U 200, V 50: R = (512 + 102400 - 112008) >> 10 < 0 -> 0,
  // G = (512 + 102400 - 25344 + 57018) >> 10 = 131, B = (512 + 102400 + 130608) >> 10 = 228.
  std::vector<uint8_t> colour = i420Frame(2, 2, 100, 200, 50);
  std::vector<uint8_t> out(2 * 2 * 4);
  ConvertI420ToRGB32(colour.data(), out.data(), 2, 2);
  EXPECT_EQ(out[0], 228);
  EXPECT_EQ(out[1], 131);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 255);
  // RGB24 rows of width 2 are 8 bytes (6 padded to 8); the padding stays.
  std::vector<uint8_t> rgb24(16, 0xEE);
  ConvertI420ToRGB24(colour.data(), rgb24.data(), 2, 2);
  EXPECT_EQ((std::vector<uint8_t>(rgb24.begin(), rgb24.begin() + 8)),
            (std::vector<uint8_t>{228, 131, 0, 228, 131, 0, 0xEE, 0xEE}));
  EXPECT_EQ(rgb24[8], 228);
}

TEST(VidConvertProcTest, RgbVectorsToI420) {
  VidConvertProc proc;
  // White: Y (512 + 1024 x 255) >> 10 = 255; U and V 128 + (512 >> 10).
  std::vector<uint8_t> white(4 * 2 * 4, 255);
  const uint8_t* i420 = proc.DoColorConvert(COLOR_FORMAT_RGB32, white.data(), 4, 2, 15, 0);
  ASSERT_NE(i420, nullptr);
  ASSERT_NE(i420, white.data());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(i420[i], 255);
  EXPECT_EQ(i420[8], 128);
  EXPECT_EQ(i420[9], 128);
  EXPECT_EQ(i420[10], 128);
  EXPECT_EQ(i420[11], 128);

  // Pure red: Y (512 + 306 x 255) >> 10 = 76, U 128 + (-43603 >> 10) = 85,
  // V 128 + (131072 >> 10) = 256 -> 255. RGB24 rows of 2 pixels: 8 bytes.
  std::vector<uint8_t> red = {0, 0, 255, 0, 0, 255, 9, 9, 0, 0, 255, 0, 0, 255, 9, 9};
  std::vector<uint8_t> out(6);
  ConvertRGB24ToI420(red.data(), out.data(), 2, 2);
  EXPECT_EQ(out, (std::vector<uint8_t>{76, 76, 76, 76, 85, 255}));

  // RGB565 white widens to (248, 252, 248): Y 256868 >> 10 = 250, and the
  // truncated mean gives U 128 + (-844 >> 10) = 127, V 128 + (-1204 >> 10) = 126.
  std::vector<uint8_t> white565(2 * 2 * 2, 0xFF);
  ConvertRGB565ToI420(white565.data(), out.data(), 2, 2);
  EXPECT_EQ(out, (std::vector<uint8_t>{250, 250, 250, 250, 127, 126}));
}

TEST(VidConvertProcTest, AnOddWidthConvertsOnlyItsEvenPart) {
  // 5 x 3 RGB32: the last column is red and the last row too; only the
  // white 4 x 2 part reaches the planes, which are laid out for 4 x 2.
  const int w = 5, h = 3;
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x == w - 1 || y == h - 1) {
        frame[(static_cast<size_t>(y) * w + x) * 4] = 0;
        frame[(static_cast<size_t>(y) * w + x) * 4 + 1] = 0;
      }
    }
  }
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2, 0xAB);
  ConvertRGB32ToI420(frame.data(), out.data(), w, h);
  const tagI420Planes planes = LocateI420Planes(out.data(), w, h);
  EXPECT_EQ(planes.u - planes.y, 8);
  EXPECT_EQ(planes.v - planes.y, 10);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 255) << i;
  EXPECT_EQ(out[8], 128);
  EXPECT_EQ(out[9], 128);
  EXPECT_EQ(out[10], 128);
  EXPECT_EQ(out[11], 128);
  EXPECT_EQ(out[12], 0xAB);  // past the even part's planes: untouched
}

TEST(VidConvertProcTest, PackedAndPlanarYuvCodes) {
  // 4 x 2 YUY2 (Y0 U Y1 V): luma in order, chroma the mean of the two rows.
  const std::vector<uint8_t> yuy2 = {10, 100, 11, 200, 12, 102, 13, 202,
                                     20, 110, 21, 210, 22, 112, 23, 212};
  std::vector<uint8_t> out(12);
  ConvertYUY2ToI420(yuy2.data(), out.data(), 4, 2);
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 11, 12, 13, 20, 21, 22, 23, 105, 107, 205, 207}));
  // The same picture as UYVY (U Y0 V Y1).
  const std::vector<uint8_t> uyvy = {100, 10, 200, 11, 102, 12, 202, 13,
                                     110, 20, 210, 21, 112, 22, 212, 23};
  std::vector<uint8_t> out2(12);
  ConvertUYVYToI420(uyvy.data(), out2.data(), 4, 2);
  EXPECT_EQ(out2, out);

  // YV12 both ways: the chroma planes change places.
  VidConvertProc proc;
  std::vector<uint8_t> yv12 = i420Frame(4, 4, 50, 60, 70);
  const uint8_t* i420 = proc.DoColorConvert(COLOR_FORMAT_YV12, yv12.data(), 4, 4, 15, 0);
  ASSERT_NE(i420, nullptr);
  EXPECT_EQ(i420[0], 50);
  EXPECT_EQ(i420[16], 70);
  EXPECT_EQ(i420[20], 60);
  const uint8_t* back = proc.ConvertForRender(COLOR_FORMAT_YV12, yv12.data(), 4, 4, 4, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[16], 70);
  EXPECT_EQ(back[20], 60);

  VidConvertProc capture;
  std::vector<uint8_t> frame6 = yuy2;
  const uint8_t* viaCode = capture.DoColorConvert(COLOR_FORMAT_YUY2, frame6.data(), 4, 2, 15, 0);
  ASSERT_NE(viaCode, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(viaCode, viaCode + 12), out);
  const uint8_t* viaCode5 = capture.DoColorConvert(COLOR_FORMAT_YUY2_ALT, frame6.data(), 4, 2, 15, 0);
  EXPECT_EQ(std::vector<uint8_t>(viaCode5, viaCode5 + 12), out);
  const uint8_t* viaCode4 = capture.DoColorConvert(COLOR_FORMAT_UYVY, const_cast<uint8_t*>(uyvy.data()), 4, 2, 15, 0);
  EXPECT_EQ(std::vector<uint8_t>(viaCode4, viaCode4 + 12), out);
}

TEST(VidConvertProcTest, BlocksComeFromAFourBlockPoolInTurn) {
  VidConvertProc proc;
  std::vector<uint8_t> white(4 * 2 * 4, 255);
  std::vector<uint8_t> black(4 * 2 * 4, 0);
  uint8_t* first = proc.DoColorConvert(COLOR_FORMAT_RGB32, white.data(), 4, 2, 15, 0);
  uint8_t* second = proc.DoColorConvert(COLOR_FORMAT_RGB32, black.data(), 4, 2, 15, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // The first result is intact until the other blocks have been used.
  EXPECT_EQ(first[0], 255);
  EXPECT_EQ(second[0], 0);
  uint8_t* third = proc.DoColorConvert(COLOR_FORMAT_RGB32, black.data(), 4, 2, 15, 0);
  uint8_t* fourth = proc.DoColorConvert(COLOR_FORMAT_RGB32, black.data(), 4, 2, 15, 0);
  uint8_t* fifth = proc.DoColorConvert(COLOR_FORMAT_RGB32, black.data(), 4, 2, 15, 0);
  EXPECT_NE(third, first);
  EXPECT_NE(fourth, first);
  EXPECT_EQ(fifth, first);
  ASSERT_TRUE(proc.CapturePool());
  EXPECT_EQ(proc.CapturePool()->GetBlockSize(), 12u);
  EXPECT_EQ(proc.CapturePool()->GetBlockCount(), 4u);
}

TEST(VidConvertProcTest, ANewSizeReplacesThePoolWhileAnOldBlockStaysValid) {
  VidConvertProc proc;
  std::vector<uint8_t> small(4 * 2 * 4, 255);
  ASSERT_NE(proc.DoColorConvert(COLOR_FORMAT_RGB32, small.data(), 4, 2, 15, 0), nullptr);
  xp_shared_ptr<CMediaBuffer> held;
  {
    xp_shared_ptr<MediaBufferPool> oldPool = proc.CapturePool();
    ASSERT_TRUE(MediaBufferPool::GetBuffer(oldPool, &held));
  }
  std::memset(held->GetData(), 0x42, 12);

  std::vector<uint8_t> large(8 * 4 * 4, 0);
  ASSERT_NE(proc.DoColorConvert(COLOR_FORMAT_RGB32, large.data(), 8, 4, 15, 0), nullptr);
  EXPECT_EQ(proc.CapturePool()->GetBlockSize(), 48u);
  // The old pool lives on in the held block (the sanitizer run checks the
  // access).
  EXPECT_EQ(held->GetSize(), 12);
  EXPECT_EQ(held->GetData()[11], 0x42);
  held.release();
}

TEST(VidConvertProcTest, ACodeWithoutAConversionPassesTheFrameUnchanged) {
  VidConvertProc proc;
  std::vector<uint8_t> rgb32(4 * 2 * 4, 255);
  ASSERT_NE(proc.DoColorConvert(COLOR_FORMAT_RGB32, rgb32.data(), 4, 2, 15, 0), rgb32.data());
  // Code 3 after code 9: a frame of width x height x 3/2 bytes is not read
  // as RGB32.
  std::vector<uint8_t> frame = patterned(12, 3);
  const std::vector<uint8_t> before = frame;
  for (int code : {1, 3, 10, 42}) {
    EXPECT_EQ(proc.DoColorConvert(code, frame.data(), 4, 2, 15, 0), frame.data()) << code;
  }
  EXPECT_EQ(frame, before);
  EXPECT_EQ(proc.DoColorConvert(COLOR_FORMAT_RGB32, nullptr, 4, 2, 15, 0), nullptr);
}

TEST(VidConvertProcTest, TheDisplaySideKeepsThePreviousConversion) {
  VidConvertProc proc;
  std::vector<uint8_t> grey = i420Frame(4, 2, 128, 128, 128);
  ASSERT_NE(proc.ConvertForRender(COLOR_FORMAT_RGB565, grey.data(), 4, 2, 4, 2), nullptr);
  // Code 4 has no display conversion: RGB565 again.
  const uint8_t* out = proc.ConvertForRender(4, grey.data(), 4, 2, 4, 2);
  ASSERT_NE(out, nullptr);
  uint16_t word;
  std::memcpy(&word, out, 2);
  EXPECT_EQ(word, 0x8410);
  EXPECT_EQ(proc.RenderPool()->GetBlockSize(), 32u);
}

TEST(VidConvertProcTest, NoFreeBlockIsLoggedAndAnswersNull) {
  videopacket_test::LogCapture log;
  VidConvertProc proc;
  std::vector<uint8_t> frame(16, 0);
  EXPECT_EQ(proc.DoColorConvert(COLOR_FORMAT_RGB32, frame.data(), 0, 2, 15, 0), nullptr);
  EXPECT_TRUE(log.contains(
      "ERROR. SendFrameToEnc: pcOut == NULL. pFrameData = "));
  EXPECT_TRUE(log.contains("video format = 9, width = 0, height = 2, enc fps = 15."));
  EXPECT_EQ(proc.ConvertForRender(COLOR_FORMAT_RGB32, frame.data(), 2, 2, 0, 2), nullptr);
}

TEST(VidConvertProcTest, RescalingUsesTheResizerAndTheLibraryBeyondIt) {
  const int sw = 32, sh = 24;
  std::vector<uint8_t> frame = patterned(static_cast<size_t>(sw) * sh * 3 / 2, 5);

  // Within 640 x 480: the resizer's cubic scaler, with and without a
  // conversion after it.
  CVideoResizer resizer;
  resizer.Init();
  std::vector<uint8_t> expected(64 * 48 * 3 / 2);
  ASSERT_EQ(resizer.ScaleI420(frame.data(), sw, sh, expected.data(), 64, 48), 1);
  VidConvertProc proc;
  const uint8_t* scaled = proc.ConvertForRender(COLOR_FORMAT_I420, frame.data(), sw, sh, 64, 48);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(scaled, scaled + expected.size()), expected);
  std::vector<uint8_t> expectedRgb(64 * 48 * 4);
  ConvertI420ToRGB32(expected.data(), expectedRgb.data(), 64, 48);
  const uint8_t* rgb = proc.ConvertForRender(COLOR_FORMAT_RGB32, frame.data(), sw, sh, 64, 48);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + expectedRgb.size()), expectedRgb);

  // Above 640 x 480 and at odd sizes the resizer refuses; the library
  // scales the even parts.
  struct Size {
    int w, h;
  };
  for (const Size& d : {Size{800, 600}, Size{37, 21}}) {
    const int ew = d.w & ~1, eh = d.h & ~1;
    std::vector<uint8_t> want(static_cast<size_t>(ew) * eh * 3 / 2);
    const size_t sLuma = static_cast<size_t>(sw) * sh, dLuma = static_cast<size_t>(ew) * eh;
    ASSERT_EQ(libyuv::I420Scale(frame.data(), sw, frame.data() + sLuma, sw / 2,
                                frame.data() + sLuma * 5 / 4, sw / 2, sw, sh, want.data(), ew,
                                want.data() + dLuma, ew / 2, want.data() + dLuma * 5 / 4, ew / 2,
                                ew, eh, libyuv::kFilterBilinear),
              0);
    const uint8_t* got = proc.ConvertForRender(COLOR_FORMAT_I420, frame.data(), sw, sh, d.w, d.h);
    ASSERT_NE(got, nullptr) << d.w;
    EXPECT_EQ(std::vector<uint8_t>(got, got + want.size()), want) << d.w;
  }
}

}  // namespace vidconvert_test
