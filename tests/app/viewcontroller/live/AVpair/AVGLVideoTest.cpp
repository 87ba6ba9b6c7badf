// The video drawing of the lessons: picture records and conversion, the
// shared context and program, the render view's geometry, states and
// animations, the video container and the frame dispatcher, and the
// picture they draw on Mesa's software rasteriser.
#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/viewcontroller/live/AVpair/AVFrameDispatcher.h"
#include "app/viewcontroller/live/AVpair/AVFrameInfo.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/AVGLShareInstance.h"
#include "app/viewcontroller/live/AVpair/ffmpegUtil.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "platform/Bundle.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/gl/GLContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"

namespace {

using plat::ui::Rect;

// A 360 × 640 screen (aspect 0.5625): S(64) = 72, S(80) = 90, S(120) = 135.
void useLessonScreen() {
  plat::BuildSettings::shared().overrideForTesting("device.screenWidth", 360);
  plat::BuildSettings::shared().overrideForTesting("device.screenHeight", 640);
  plat::BuildSettings::shared().overrideForTesting("device.screenScale", 2);
}

// BT.601 video-range YUV of an RGB colour (components 0 to 1).
std::array<uint8_t, 3> yuvOf(double r, double g, double b) {
  // Clamping comes before the cast because a value outside 0 to 255 would wrap round in a uint8_t.
  // Red (1, 0, 0) gives 81, 90, 240 and white gives 235, 128, 128.
  auto clampByte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return {clampByte(16 + 65.481 * r + 128.553 * g + 24.966 * b),
          clampByte(128 - 37.797 * r - 74.203 * g + 112.0 * b),
          clampByte(128 + 112.0 * r - 93.786 * g - 18.214 * b)};
}

// Three-plane picture of one colour.
std::vector<uint8_t> flatI420(int w, int h, double r, double g, double b) {
  const auto yuv = yuvOf(r, g, b);
  // One luma byte per pixel, then a quarter as many bytes for U and again for V. At 64 × 48 the Y
  // plane ends at 3072, U at 3840 and V at 4608. Both sides have to be even for the planes to come
  // out whole.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3 / 2);
  std::fill(px.begin(), px.begin() + w * h, yuv[0]);
  std::fill(px.begin() + w * h, px.begin() + w * h * 5 / 4, yuv[1]);
  std::fill(px.begin() + w * h * 5 / 4, px.end(), yuv[2]);
  return px;
}

// The eight bars: white, yellow, cyan, green, magenta, red, blue, black.
const std::array<std::array<double, 3>, 8> kBars = {{{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                                    {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}};

// Upright bars of equal width in three planes. The chroma of a 2 × 2 block is taken from its top
// left pixel, so the bars keep clean edges when their width is even, as the 80 columns each gets
// at 640.
std::vector<uint8_t> colourBarsI420(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3 / 2);
  uint8_t* y = px.data();
  uint8_t* u = y + w * h;
  uint8_t* v = u + (w / 2) * (h / 2);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      // Integer division picks the bar: at w = 640, column 79 gives 0, column 80 gives 1 and
      // column 639 gives 7, so the index stays inside kBars.
      const auto& c = kBars[col * 8 / w];
      const auto yuv = yuvOf(c[0], c[1], c[2]);
      y[row * w + col] = yuv[0];
      if (row % 2 == 0 && col % 2 == 0) {
        u[(row / 2) * (w / 2) + col / 2] = yuv[1];
        v[(row / 2) * (w / 2) + col / 2] = yuv[2];
      }
    }
  }
  return px;
}

// A frame as the dispatcher receives it. It carries the address of px, not a copy, so px has to
// outlive the frame. The identifier and srcType together name the view: "peer" with type 1 is
// meant for the key "peer1".
HVXVideoFrame frameOf(const std::string& id, int srcType, int rotate, const std::vector<uint8_t>& px,
                      int w, int h) {
  HVXVideoFrame f;
  f.identifier = id;
  f.data = px.data();
  f.dataSize = static_cast<uint32_t>(px.size());
  f.frameDesc.width = w;
  f.frameDesc.height = h;
  f.frameDesc.rotate = rotate;
  f.frameDesc.srcType = srcType;
  return f;
}

// A three-plane picture handed straight to a view, without the dispatcher. The record points into
// px, so the tests keep px in a local for as long as the picture may be drawn.
AVGLImage yuvImage(const std::vector<uint8_t>& px, int w, int h, bool full, int angle = 0) {
  AVGLImage img;
  img.width = w;
  img.height = h;
  img.data = px.data();
  img.isFullScreenShow = full;
  img.viewStatus = kAVGLViewStatusYUV;
  img.dataFormat = kAVGLDataFormatThreePlanes;
  img.angle = angle;
  return img;
}

// Compares red, green and blue one by one and leaves alpha out. The default tolerance is about 20
// steps of 255, which leaves room for the rounding of the YUV conversion.
bool near(const plat::ui::Color& c, double r, double g, double b, double tol = 0.08) {
  return std::abs(c.red - r) < tol && std::abs(c.green - g) < tol && std::abs(c.blue - b) < tol;
}

// A container of the whole screen whose drawing is set up; the shared
// context is current. The main loop runs on a manual clock.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useLessonScreen();
    clock_ = std::make_shared<plat::ManualClock>();
    // The clock is replaced before the container exists, so the timers the tests start move on
    // through advanceSeconds and not with real time.
    plat::Clock::setCurrent(clock_);
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    container_ = std::make_shared<AVGLBaseView>(Rect(0, 0, 360, 640));
    container_->initOpenGL();
  }
  // Animations, the main loop and the current clock belong to the process and not to the fixture,
  // so they are cleared here or the next test would inherit them. The container stops its display
  // and gives up its GL objects while it still exists, and the clock goes last.
  void TearDown() override {
    AVGLRenderView::removeAllAnimation();
    container_->stopDisplay();
    container_->destroyOpenGL();
    container_.reset();
    plat::MainLoop::main().resetForTesting();
    plat::Clock::setCurrent(nullptr);
  }
  std::shared_ptr<plat::ManualClock> clock_;
  std::shared_ptr<AVGLBaseView> container_;
};

// --- records and conversion -------------------------------------------

TEST(VideoRecordsTest, ANewImageIsAllZero) {
  // The tests rely on these zeros: a loading image sets viewStatus alone and leaves width, height
  // and data as they start.
  const AVGLImage img;
  EXPECT_EQ(img.width, 0);
  EXPECT_EQ(img.height, 0);
  EXPECT_EQ(img.angle, 0);
  EXPECT_EQ(img.viewStatus, 0);
  EXPECT_EQ(img.dataFormat, 0);
  EXPECT_EQ(img.data, nullptr);
  EXPECT_FALSE(img.isFullScreenShow);
  const AVFrameInfo info;
  EXPECT_EQ(info.width, 0u);
  EXPECT_TRUE(info.identifier.empty());
  EXPECT_EQ(info.data, nullptr);
}

// Each conversion of a 4 × 4 picture into 2 × 2 writes exactly the bytes
// of its destination format and nothing after them.
TEST(VideoRecordsTest, ConversionsWriteExactlyTheirDestinationBytes) {
  using Op = void (ffmpegUtil::*)(const uint8_t*, uint8_t*, int, int, int, int);
  // The third field is the size of a 2 × 2 result: 2 × 2 × 4 = 16 bytes in ARGB, and 4 luma plus 2
  // chroma bytes = 6 in either YUV layout.
  struct Case {
    const char* name;
    Op op;
    size_t written;
  } cases[] = {
      {"yuv420p to ARGB", &ffmpegUtil::yuv420p_2_rgb8888, 16},
      {"ARGB to yuv420p", &ffmpegUtil::rgb8888_2_yuv420P, 6},
      {"NV12 to ARGB", &ffmpegUtil::nv12_2_rgb8888, 16},
      {"ARGB to NV12", &ffmpegUtil::rgb8888_2_nv12, 6},
  };
  // Sized for the largest source, 4 × 4 pixels of four bytes. The YUV conversions need just the
  // first 24 bytes of it.
  std::vector<uint8_t> src(4 * 4 * 4, 0x80);
  for (const Case& c : cases) {
    // 0xCD marks bytes not yet written, and the 64 bytes leave at least 48 behind the result to
    // show an overrun.
    std::vector<uint8_t> dst(64, 0xCD);
    (ffmpegUtil::sharedInstance().*c.op)(src.data(), dst.data(), 4, 4, 2, 2);
    // A converted byte may happen to equal the marker, so inside the result one changed byte is
    // enough. Behind the result the check is strict: no byte may differ.
    const size_t changed = static_cast<size_t>(
        std::count_if(dst.begin(), dst.begin() + c.written, [](uint8_t b) { return b != 0xCD; }));
    EXPECT_GT(changed, 0u) << c.name;
    EXPECT_TRUE(std::all_of(dst.begin() + c.written, dst.end(), [](uint8_t b) { return b == 0xCD; }))
        << c.name;
  }
  // A white picture in YUV comes out white and opaque in ARGB.
  const auto white = yuvOf(1, 1, 1);
  // 4 × 4 luma bytes, then 4 for U and 4 for V.
  std::vector<uint8_t> yuv(24);
  std::fill(yuv.begin(), yuv.begin() + 16, white[0]);
  std::fill(yuv.begin() + 16, yuv.begin() + 20, white[1]);
  std::fill(yuv.begin() + 20, yuv.end(), white[2]);
  std::vector<uint8_t> argb(16);
  ffmpegUtil::sharedInstance().yuv420p_2_rgb8888(yuv.data(), argb.data(), 4, 4, 2, 2);
  // Alpha is the first byte in memory and has to be exact. The colour bytes may fall a little
  // short of 255 through rounding.
  EXPECT_EQ(argb[0], 255);
  EXPECT_GT(argb[1], 245);
  EXPECT_GT(argb[2], 245);
  EXPECT_GT(argb[3], 245);
}

// --- the shared context -----------------------------------------------

TEST_F(VideoTest, BuildingTwiceLeavesAWorkingProgram) {
  AVGLShareInstance& share = AVGLShareInstance::shareInstance();
  const auto first = share.context();
  // The fixture's container has already built the context once, so this is the second build.
  share.initOpenGL();
  ASSERT_NE(share.context(), nullptr);
  EXPECT_NE(share.context(), first);
  EXPECT_EQ(plat::gl::GLContext::currentContext(), share.context());
  EXPECT_TRUE(glIsProgram(share.programHandle()));
  ASSERT_NE(share.textureUniforms(), nullptr);
  // GL reports a name that is not active in the program as location -1, which becomes the largest
  // value in these unsigned accessors. A uniform the shader declares but does not use would fail
  // here too.
  const unsigned missing = static_cast<unsigned>(-1);
  for (unsigned loc : {share.positionAttributeLocation(), share.texCoordAttributeLocation(),
                       share.textureUniforms()[0], share.textureUniforms()[1],
                       share.textureUniforms()[2], share.textureUniforms()[3],
                       share.rotateXMatrixUniform(), share.rotateYMatrixUniform(),
                       share.rotateZMatrixUniform(), share.boundsUniform(),
                       share.boundsCoordXUniform(), share.boundsCoordYUniform(),
                       share.drawTypeUniform(), share.vertexDrawTypeUniform(), share.displayType(),
                       share.yuvTypeUniform(), share.textureRotateUinform(),
                       share.textureScaleUniform(), share.textureBoundsUniform()}) {
    EXPECT_NE(loc, missing);
  }
  // A container set up on the second build draws a picture.
  container_ = std::make_shared<AVGLBaseView>(Rect(0, 0, 360, 640));
  container_->initOpenGL();
  auto view = AVGLRenderView::initWithFrame(Rect(0, 0, 360, 640));
  container_->addSubview(view, "peer1");
  const auto red = flatI420(64, 48, 1, 0, 0);
  view->setImage(yuvImage(red, 64, 48, true));
  // flushFrame draws nothing while the display is stopped, so this has to come first.
  container_->startDisplay();
  container_->flushFrame();
  // pixelAt counts bitmap pixels, not points. With the screen scale set to 2, (360, 640) is the
  // middle of the picture and not its corner.
  auto picture = plat::ui::snapshotImage(*container_);
  EXPECT_TRUE(near(picture->pixelAt(360, 640), 1, 0, 0));
}

// Presenting turns GL's bottom-up rows into the bitmap's top-down ones; an
// opaque drawable shows full alpha, another keeps alpha and is premultiplied.
TEST_F(VideoTest, PresentingTurnsTheRowsAndPremultipliesUnlessOpaque) {
  AVGLShareInstance& share = AVGLShareInstance::shareInstance();
  ASSERT_TRUE(share.makeCurrent());
  // The view is a temporary that no variable keeps. From here on the test reaches the layer
  // through this handle alone.
  auto layer = std::make_shared<plat::ui::View>(Rect(0, 0, 3, 2))->layerHandle();
  GLuint buffers[2] = {0, 0};
  glGenRenderbuffers(1, &buffers[0]);
  // The storage call below names no renderbuffer and works on the bound one, so the binding has to
  // come before it.
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  ASSERT_TRUE(share.context()->renderbufferStorageFromLayer(layer, 1));
  glGenFramebuffers(1, &buffers[1]);
  glBindFramebuffer(GL_FRAMEBUFFER, buffers[1]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  // GL's row 0 (the bottom one) in one colour, the top row in another.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // glClear respects the scissor box, so two clears paint two rows without any shader. Row y = 0
  // is the bottom one in GL.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 3, 1);
  glClearColor(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 128 / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 1, 3, 1);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The context is shared, and a scissor box left on would clip whatever is drawn in it next.
  glDisable(GL_SCISSOR_TEST);
  // The expected bottom pixel as 0xAARRGGBB. Unless opaque, each colour is multiplied by alpha
  // 128/255: 200 becomes 100 (0x64), 100 becomes 50 (0x32) and 50 becomes 25 (0x19), with alpha
  // 0x80 kept. Opaque leaves 200, 100, 50 as they are (C8, 64, 32) and sets alpha to FF.
  struct Case {
    bool opaque;
    uint32_t bottom;
  };
  for (const Case c : {Case{false, 0x80643219u}, Case{true, 0xFFC86432u}}) {
    ASSERT_TRUE(share.context()->presentRenderbuffer(c.opaque));
    const auto image = layer->contents();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 3);
    ASSERT_EQ(image->pixelHeight(), 2);
    for (int x = 0; x < 3; ++x) {
      // The top row is green in both cases: its alpha is already 1, so multiplying by it changes
      // nothing. Finding it at index 0 shows that the rows were turned.
      EXPECT_EQ(image->pixels()[x], 0xFF00FF00u) << "top row, opaque " << c.opaque;
      EXPECT_EQ(image->pixels()[3 + x], c.bottom) << "bottom row, opaque " << c.opaque;
    }
  }
  glDeleteFramebuffers(1, &buffers[1]);
  glDeleteRenderbuffers(1, &buffers[0]);
}

// The pass is chosen by the values last set, in order of weight: draw type 1 is the background
// whatever else is set, then the display type decides, and the YUV type counts for display type 0
// alone, where 0 means three planes and any other value interleaved ones.
TEST_F(VideoTest, EachPassDrawsWithAProgramOfItsOwnAndAnyOtherWithTheGeneralOne) {
  AVGLShareInstance& share = AVGLShareInstance::shareInstance();
  struct Case {
    const char* pass;
    int drawType, displayType, yuvType;
  };
  const Case cases[] = {{"background", 1, 0, 0},  {"background, whatever the rest", 1, 2, 1},
                        {"loading picture", 0, 2, 0}, {"RGBA picture", 0, 1, 1},
                        {"three planes", 0, 0, 0},    {"interleaved planes", 0, 0, 1},
                        {"interleaved, any other type", 0, 0, 3}};
  // Kept by pass name so that the passes expected to share a program can be compared after the
  // loop.
  std::map<std::string, unsigned> programs;
  for (const Case& c : cases) {
    share.setUniform1i(AVGLShareInstance::kDrawType, c.drawType);
    share.setUniform1i(AVGLShareInstance::kDisplayType, c.displayType);
    share.setUniform1i(AVGLShareInstance::kYuvType, c.yuvType);
    const unsigned program = share.programForCurrentPass();
    EXPECT_TRUE(glIsProgram(program)) << c.pass;
    EXPECT_NE(program, share.programHandle()) << c.pass;
    programs[c.pass] = program;
  }
  EXPECT_EQ(programs["background"], programs["background, whatever the rest"]);
  EXPECT_EQ(programs["interleaved planes"], programs["interleaved, any other type"]);
  std::set<unsigned> distinct;
  for (const char* pass : {"background", "loading picture", "RGBA picture", "three planes", "interleaved planes"}) {
    distinct.insert(programs[pass]);
  }
  // Seven cases but five programs, since two of the cases repeat a pass under other values.
  EXPECT_EQ(distinct.size(), 5u);
  // A display type no pass fixes is left to the general program.
  share.setUniform1i(AVGLShareInstance::kDrawType, 0);
  // The draw type is put back to 0 just before, because 1 would select the background program
  // before the display type was looked at.
  share.setUniform1i(AVGLShareInstance::kDisplayType, 5);
  EXPECT_EQ(share.programForCurrentPass(), share.programHandle());
}

TEST_F(VideoTest, AfterTearingDownNothingIsCurrentAndNothingDraws) {
  AVGLShareInstance& share = AVGLShareInstance::shareInstance();
  auto view = AVGLRenderView::initWithFrame(Rect(0, 0, 360, 640));
  container_->addSubview(view, "peer1");
  container_->startDisplay();
  // The shared context goes away under a container that is still displaying. The zero draws below
  // therefore come from the lost context and not from a stopped display.
  share.destroyOpenGL();
  EXPECT_EQ(plat::gl::GLContext::currentContext(), nullptr);
  EXPECT_EQ(share.textureUniforms(), nullptr);
  EXPECT_EQ(share.context(), nullptr);
  container_->flushFrame();
  EXPECT_EQ(container_->lastTickDrawCount(), 0u);
  EXPECT_EQ(container_->layer().contents(), nullptr);
  // The next build draws again.
  container_ = std::make_shared<AVGLBaseView>(Rect(0, 0, 360, 640));
  container_->initOpenGL();
  EXPECT_NE(plat::gl::GLContext::currentContext(), nullptr);
  auto again = AVGLRenderView::initWithFrame(Rect(0, 0, 360, 640));
  container_->addSubview(again, "peer1");
  container_->startDisplay();
  container_->flushFrame();
  // The view has no picture yet, and still counts as drawn: the count is of views visited in the
  // tick.
  EXPECT_EQ(container_->lastTickDrawCount(), 1u);
  EXPECT_NE(container_->layer().contents(), nullptr);
}

TEST(VideoShaderDeathTest, AMissingVertexShaderEndsTheProcess) {
  // The threadsafe style runs the test binary again for the dying statement instead of going on in
  // a plain fork. The changed resource path and the exit stay in that child process, and the tests
  // after this one keep their shaders.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string empty = (std::filesystem::temp_directory_path() / "tavolen-no-shaders").string();
  // An existing directory is no error here, which matters because the child process runs this line
  // again.
  std::filesystem::create_directories(empty);
  EXPECT_EXIT(
      {
        plat::Bundle::main().setResourcePath(empty);
        AVGLShareInstance::shareInstance().initOpenGL();
      },
      ::testing::ExitedWithCode(1), "Error loading shader: .*Shaderv");
}

// --- render view geometry ---------------------------------------------

struct GeometryCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores only, and has
  // to be unique in the list.
  const char* name;
  Rect frame;
  int iw, ih;
  bool full, blackEdge, cutting, floating;
  // Replaces the status that yuvImage sets. The rgba case differs from full_cut in this value
  // alone and gets no inset.
  int viewStatus;
  // The share of the picture cut from each end. In full_cut, 640 × 480 has to fill a 640 × 360
  // shape: 360 of the 480 rows show, and half of the other 120 is 60 / 480 = 0.125.
  float tx, ty;  // texture insets
  // Fitted, a 640 × 480 picture 360 points wide is 270 high, and 270 / 640 = 0.421875. The
  // floating case takes 90 × 135, that is S(80) by S(120), in place of its 100 × 140 frame: 90 /
  // 135 × 480 / 640 = 0.5. The values are negative, so corner 0 at (x, -y) lies at (-1, 1) for a
  // full quad.
  float x, y;    // quad extents
};

class RenderGeometryTest : public VideoTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(RenderGeometryTest, InsetsAndExtents) {
  const GeometryCase& c = GetParam();
  auto view = AVGLRenderView::initWithFrame(c.frame);
  // The switches are set before the picture because the corners are worked out when a picture
  // arrives. Set afterwards, they would show no effect until its size or angle changed.
  view->setHasBlackEdge(c.blackEdge);
  view->setCuttingEnable(c.cutting);
  view->setIsFloat(c.floating);
  // Four bytes per pixel are enough for the RGBA case as well as for the YUV ones.
  std::vector<uint8_t> px(static_cast<size_t>(c.iw) * c.ih * 4, 0x80);
  AVGLImage img = yuvImage(px, c.iw, c.ih, c.full);
  img.viewStatus = c.viewStatus;
  view->setImage(img);
  // Four corners, with the position at indices 0 and 1 and the texture coordinate at 3 and 4. In
  // full_cut the texture corners run (1, 0.125), (1, 0.875), (0, 0.875), (0, 0.125).
  const auto& v = view->vertexs();
  EXPECT_NEAR(v[0][3], 1 - c.tx, 1e-4);
  EXPECT_NEAR(v[0][4], c.ty, 1e-4);
  EXPECT_NEAR(v[1][3], 1 - c.tx, 1e-4);
  EXPECT_NEAR(v[1][4], 1 - c.ty, 1e-4);
  EXPECT_NEAR(v[2][3], c.tx, 1e-4);
  EXPECT_NEAR(v[2][4], 1 - c.ty, 1e-4);
  EXPECT_NEAR(v[3][3], c.tx, 1e-4);
  EXPECT_NEAR(v[3][4], c.ty, 1e-4);
  EXPECT_NEAR(v[0][0], c.x, 1e-4);
  EXPECT_NEAR(v[0][1], -c.y, 1e-4);
  EXPECT_NEAR(v[1][0], c.x, 1e-4);
  EXPECT_NEAR(v[1][1], c.y, 1e-4);
  EXPECT_NEAR(v[2][0], -c.x, 1e-4);
  EXPECT_NEAR(v[3][1], -c.y, 1e-4);
}

const Rect kFull(0, 0, 360, 640);
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderGeometryTest,
    ::testing::Values(
        GeometryCase{"full_cut", kFull, 640, 480, true, false, true, false, 2, 0, 0.125f, -1, -1},
        GeometryCase{"fitted", kFull, 640, 480, false, false, false, false, 2, 0, 0, -1,
                     -(360.0f / 640) * 480 / 640},
        GeometryCase{"tall_stays_full", kFull, 480, 720, false, false, false, false, 2, 0, 0, -1, -1},
        GeometryCase{"full_no_cut", kFull, 640, 480, true, false, false, false, 2, 0, 0,
                     -(360.0f / 640) * 640 / 480, -1},
        GeometryCase{"small_cropped", Rect(10, 10, 72, 128), 640, 480, false, false, false, false, 2,
                     0, 0.125f, -1, -1},
        GeometryCase{"full_black_edge_s80", Rect(0, 0, 90, 120), 640, 480, true, true, false, false,
                     2, 0.125f, 0.125f, -1, -1},
        GeometryCase{"floating_fitted", Rect(0, 0, 100, 140), 640, 480, false, false, false, true, 2,
                     0, 0, -1, -(90.0f / 135) * 480 / 640},
        GeometryCase{"rgba", kFull, 640, 480, true, false, true, false, 0, 0, 0, -1, -1}),
    [](const ::testing::TestParamInfo<GeometryCase>& i) { return std::string(i.param.name); });

TEST_F(VideoTest, ALoadingImageKeepsThePreviousPictureAndTheSameSizeDoesNotRecompute) {
  auto view = AVGLRenderView::initWithFrame(kFull);
  std::vector<uint8_t> px(640 * 480 * 3 / 2, 0x80);
  view->setImage(yuvImage(px, 640, 480, true));
  EXPECT_NEAR(view->vertexs()[0][4], 0, 1e-6) << "cutting off: no inset";
  // Cutting changes nothing until the geometry is recomputed.
  view->setCuttingEnable(true);
  // This record has no size and no data. The view takes over its status but must not let it
  // replace the 640 × 480 picture it holds.
  AVGLImage loading;
  loading.viewStatus = kAVGLViewStatusLoading;
  view->setImage(loading);
  EXPECT_TRUE(view->needDisplayLoading());
  ASSERT_NE(view->image(), nullptr);
  EXPECT_EQ(view->image()->width, 640);
  EXPECT_EQ(view->image()->height, 480);
  view->setImage(yuvImage(px, 640, 480, true));
  EXPECT_FALSE(view->needDisplayLoading());
  EXPECT_NEAR(view->vertexs()[0][4], 0, 1e-6) << "same size and angle: not recomputed";
  // The new angle brings in the cutting switched on earlier, so the inset jumps from 0 to 0.125.
  view->setImage(yuvImage(px, 640, 480, true, 90));
  EXPECT_NEAR(view->vertexs()[0][4], 0.125, 1e-4) << "another angle: recomputed";
}

TEST_F(VideoTest, TheSpinnerDrawsOnlyInViewsOfTheTwoSmallWidths) {
  struct {
    // 72 and 90 are S(64) and S(80) on this screen. The height is 120 throughout, so the width
    // alone makes the difference.
    double width;
    bool spinner;
  } cases[] = {{100, false}, {72, true}, {90, true}, {360, false}};
  AVGLImage loading;
  loading.viewStatus = kAVGLViewStatusLoading;
  container_->startDisplay();
  for (const auto& c : cases) {
    auto view = AVGLRenderView::initWithFrame(Rect(0, 0, c.width, 120));
    view->setImage(loading);
    container_->addSubview(view, "peer1");
    container_->flushFrame();
    EXPECT_EQ(view->lastDrawnPasses().find("loading") != std::string::npos, c.spinner) << c.width;
    // The key is used again in the next round. Left in place, it would be listed twice and drawn
    // twice.
    container_->removeSubviewForKey("peer1");
  }
}

TEST_F(VideoTest, TheSpinnerTurnsThreeDegreesAStepAndStartsAgain) {
  auto view = AVGLRenderView::initWithFrame(kFull);
  // Reading the angle also moves it on by one step, so the loop itself turns the spinner. The
  // 120th read gives the full 360, and the return to 0 comes with the read after that.
  for (int i = 1; i <= 120; ++i) ASSERT_FLOAT_EQ(view->getAutoRotateAngle(), i * 3.0f);
  EXPECT_FLOAT_EQ(view->getAutoRotateAngle(), 0.0f);
  EXPECT_FLOAT_EQ(view->getAutoRotateAngle(), 3.0f);
}

TEST_F(VideoTest, ABlockedViewShowsTheLatestPictureWhenUnblocked) {
  auto view = AVGLRenderView::initWithFrame(kFull);
  container_->addSubview(view, "peer1");
  container_->startDisplay();
  container_->blockImageForKey("peer1");
  const auto green = flatI420(64, 48, 0, 1, 0);
  view->setImage(yuvImage(green, 64, 48, true));
  container_->flushFrame();
  EXPECT_EQ(view->lastDrawnPasses(), "");
  EXPECT_TRUE(near(plat::ui::snapshotImage(*container_)->pixelAt(360, 640), 0, 0, 0));
  // Blue arrives while the view is still blocked. That it shows after unblocking, and green never
  // does, proves that a blocked view goes on taking pictures and just does not draw them.
  const auto blue = flatI420(64, 48, 0, 0, 1);
  view->setImage(yuvImage(blue, 64, 48, true));
  // "null" is the key that unblocks every view.
  container_->blockImageForKey("null");
  container_->flushFrame();
  EXPECT_TRUE(near(plat::ui::snapshotImage(*container_)->pixelAt(360, 640), 0, 0, 1));
}

TEST_F(VideoTest, AnAnimatedFrameChangeMovesInTwentyStepsAndEndsOnTheDestination) {
  auto view = AVGLRenderView::initWithFrame(Rect(0, 0, 100, 100));
  // Uneven fractions, so that adding up twenty steps need not land exactly on them. The exact
  // comparison at the end then shows that the destination itself is set.
  const Rect destination(33.3, 71.7, 213.1, 97.9);
  AVGLRenderView::beginAnimations("move", nullptr);
  AVGLRenderView::setAnimationDuration(1.0);
  // Between beginAnimations and commitAnimations a new frame is noted as a destination, and the
  // view stays where it is.
  view->setFrame(destination);
  EXPECT_EQ(view->frame(), Rect(0, 0, 100, 100)) << "not at once";
  int stopped = 0;
  auto delegate = std::make_shared<int>(0);
  AVGLRenderView::setAnimationDelegate(delegate);
  AVGLRenderView::setAnimationDidStopSelector([&stopped] { ++stopped; });
  AVGLRenderView::commitAnimations();
  EXPECT_TRUE(AVGLRenderView::isAnimating());
  EXPECT_EQ(AVGLRenderView::getAnimationStatus(), 0);
  // One second in twenty steps is 0.05 s a step. After the first, x is 33.3 / 20 = 1.665.
  clock_->advanceSeconds(0.05);
  EXPECT_NEAR(view->frame().x(), 33.3 * 0.05, 1e-9);
  EXPECT_EQ(view->currentAnimationStep(), 1);
  // Nine more steps make ten, half the way: the width has grown by half of 213.1 - 100, to 156.55.
  clock_->advanceSeconds(0.05 * 9);
  EXPECT_NEAR(view->frame().x(), 33.3 * 0.5, 1e-9);
  EXPECT_NEAR(view->frame().width(), 100 + 113.1 * 0.5, 1e-9);
  clock_->advanceSeconds(0.05 * 10);
  EXPECT_TRUE(AVGLRenderView::isAnimating()) << "the end comes on the 21st tick";
  clock_->advanceSeconds(0.05);
  EXPECT_FALSE(AVGLRenderView::isAnimating());
  EXPECT_EQ(view->frame(), destination);
  EXPECT_EQ(view->currentAnimationStep(), 0);
  // Gives the main loop a chance to deliver the stop callback before it is counted. It has to come
  // once for the whole animation, not once per tick.
  plat::MainLoop::main().runUntilIdle();
  clock_->advanceSeconds(0.01);
  EXPECT_EQ(stopped, 1);
}

// --- container ----------------------------------------------------------

class CountingDelegate : public AVGLBaseViewDelegate {
 public:
  void onGlViewNewAdded() override { ++added; }
  void onGlViewAllRemoved() override { ++removed; }
  std::string getNickName(const std::string& key) override {
    // Keeps the keys in the order they were asked for, so a test can see exactly what the
    // container passes on.
    asked.push_back(key);
    return "Name of " + key;
  }
  int added = 0;
  int removed = 0;
  std::vector<std::string> asked;
};

TEST_F(VideoTest, TheDelegateHearsOfTheFirstViewAndTheLastRemoval) {
  auto delegate = std::make_shared<CountingDelegate>();
  container_->setDelegate(delegate);
  container_->addSubview(AVGLRenderView::initWithFrame(kFull), "peer+1");
  EXPECT_EQ(delegate->added, 1);
  container_->addSubview(AVGLRenderView::initWithFrame(Rect(240, 20, 100, 140)), "master");
  EXPECT_EQ(delegate->added, 1);
  // The name is asked for without the "+1" tail of the key, while removal further down needs the
  // key in full.
  EXPECT_EQ(delegate->asked, (std::vector<std::string>{"peer", "master"}));
  EXPECT_EQ(container_->getSubviewForKey("master")->nickView()->nickLabel()->text(), "Name of master");
  container_->removeSubviewForKey("peer+1");
  EXPECT_EQ(delegate->removed, 0);
  container_->removeSubviewForKey("master");
  EXPECT_EQ(delegate->removed, 1);
}

TEST_F(VideoTest, BlockingAndHitTesting) {
  auto remote = AVGLRenderView::initWithFrame(kFull);
  auto master = AVGLRenderView::initWithFrame(Rect(240, 20, 100, 140));
  container_->addSubview(remote, "peer1");
  container_->addSubview(master, "master");
  container_->blockImageForKey("master");
  EXPECT_TRUE(master->isDisplayBlocked());
  EXPECT_FALSE(remote->isDisplayBlocked());
  // One view at most is blocked: blocking another key releases the one before.
  container_->blockImageForKey("peer1");
  EXPECT_FALSE(master->isDisplayBlocked());
  EXPECT_TRUE(remote->isDisplayBlocked());
  container_->blockImageForKey("null");
  EXPECT_FALSE(master->isDisplayBlocked());
  EXPECT_FALSE(remote->isDisplayBlocked());
  EXPECT_EQ(container_->smallViewsHittest({20, 400}), std::nullopt) << "the bottom view is never hit";
  // The point lies inside both frames, and the view added later, on top, is the one found.
  EXPECT_EQ(container_->smallViewsHittest({250, 30}), std::optional<std::string>("master"));
  EXPECT_TRUE(container_->hasSmallView());
}

TEST_F(VideoTest, AKeyAddedTwiceIsDrawnTwiceAndRemovedOnce) {
  auto view = AVGLRenderView::initWithFrame(kFull);
  container_->addSubview(view, "peer1");
  // The list of keys takes the second entry, though both stand for the same view. Removal takes
  // out the view and one entry, so a key is left that leads to no view.
  container_->addSubview(view, "peer1");
  container_->startDisplay();
  container_->flushFrame();
  EXPECT_EQ(container_->lastTickDrawCount(), 2u);
  container_->removeSubviewForKey("peer1");
  EXPECT_EQ(container_->subViewsKey(), (std::vector<std::string>{"peer1"}));
  container_->flushFrame();
  EXPECT_EQ(container_->lastTickDrawCount(), 0u) << "a key without a view is passed over";
}

TEST_F(VideoTest, WithTheTimerStoppedNothingDraws) {
  auto view = AVGLRenderView::initWithFrame(kFull);
  container_->addSubview(view, "peer1");
  EXPECT_FALSE(container_->isDisplay());
  container_->flushFrame();
  EXPECT_EQ(container_->lastTickDrawCount(), 0u);
  EXPECT_EQ(container_->layer().contents(), nullptr);
  container_->startDisplay();
  EXPECT_TRUE(container_->isDisplay());
  // One timer period. The draw counted below comes from the timer, as flushFrame is not called in
  // between.
  clock_->advanceSeconds(0.05);
  EXPECT_EQ(container_->lastTickDrawCount(), 1u) << "the timer draws";
  container_->stopDisplay();
  EXPECT_FALSE(container_->isDisplay());
  // Each presentation gives the layer new contents, so finding the same ones after a flush and
  // half a second shows that neither drew.
  const auto shown = container_->layer().contents();
  container_->flushFrame();
  clock_->advanceSeconds(0.5);
  EXPECT_EQ(container_->layer().contents(), shown) << "nothing presented again";
}

// --- dispatcher ---------------------------------------------------------

TEST_F(VideoTest, RotationsGiveAnglesAndTheFullScreenRule) {
  // For 0 to 3 the angle is rotate × 90 - 180, and odd quarter turns fill the screen. Other values
  // count modulo 4: 5 acts as 1, -1 as 3 (90), -2 as 2 (0) and -3 as 1 (-90).
  struct {
    int rotate;
    int angle;
    bool full;
  } cases[] = {{0, -180, false}, {1, -90, true}, {2, 0, false}, {3, 90, true},
               {5, -90, true},   {-1, 90, true}, {-2, 0, false}, {-3, -90, true}};
  auto view = AVGLRenderView::initWithFrame(kFull);
  container_->addSubview(view, "peer1");
  AVSingleFrameDispatcher dispatcher;
  dispatcher.setImageView(container_);
  const auto px = flatI420(16, 8, 0.5, 0.5, 0.5);
  for (const auto& c : cases) {
    // In C++ the remainder keeps its sign, so calcRotateAngle is also given -1, -2 and -3. The
    // frame below carries the raw value, which the dispatcher has to reduce itself.
    EXPECT_FLOAT_EQ(dispatcher.calcRotateAngle(c.rotate % 4, 1), static_cast<float>(c.angle)) << c.rotate;
    dispatcher.dispatchVideoFrame(frameOf("peer", 1, c.rotate, px, 16, 8), false);
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->angle, c.angle) << c.rotate;
    EXPECT_EQ(view->image()->isFullScreenShow, c.full) << c.rotate;
    EXPECT_EQ(view->image()->viewStatus, kAVGLViewStatusYUV);
    EXPECT_EQ(view->image()->dataFormat, kAVGLDataFormatThreePlanes);
  }
}

TEST_F(VideoTest, FramesWithoutAViewOrBytesAreDropped) {
  auto view = AVGLRenderView::initWithFrame(kFull);
  container_->addSubview(view, "peer1");
  AVSingleFrameDispatcher dispatcher;
  dispatcher.setImageView(container_);
  const auto px = flatI420(16, 8, 0.5, 0.5, 0.5);
  dispatcher.dispatchVideoFrame(frameOf("peer", 2, 1, px, 16, 8), false);
  EXPECT_EQ(view->image(), nullptr) << "a screen frame looks for peer2";
  HVXVideoFrame shortFrame = frameOf("peer", 1, 1, px, 16, 8);
  // A 16 × 8 picture needs 128 + 32 + 32 = 192 bytes. 191 are refused, and the same frame with its
  // full size is taken just below.
  shortFrame.dataSize -= 1;
  dispatcher.dispatchVideoFrame(shortFrame, false);
  EXPECT_EQ(view->image(), nullptr) << "one byte short of its planes";
  dispatcher.dispatchVideoFrame(frameOf("peer", 1, 1, px, 16, 8), false);
  ASSERT_NE(view->image(), nullptr);
  EXPECT_EQ(view->image()->width, 16);
  dispatcher.setImageView(nullptr);
  // 32 × 4 needs the same 192 bytes, so the size check cannot be what drops this frame. Its other
  // width would show at once had it been accepted.
  dispatcher.dispatchVideoFrame(frameOf("peer", 1, 1, px, 32, 4), false);
  EXPECT_EQ(view->image()->width, 16) << "no container: dropped";
  AVFrameDispatcher base;
  base.dispatchVideoFrame(frameOf("peer", 1, 1, px, 32, 4), false);
  EXPECT_EQ(view->image()->width, 16);
}

// --- the picture --------------------------------------------------------

TEST_F(VideoTest, TheRemoteBarsAndTheOwnPictureOnTop) {
  auto master = AVGLRenderView::initWithFrame(Rect(240, 20, 100, 140));
  auto remote = AVGLRenderView::initWithFrame(kFull);
  container_->addSubview(master, "master");
  container_->addSubview(remote, "peer1");
  // The own view was added first and so lies below the full-screen one. Without this step the bars
  // would cover it.
  container_->bringSubviewToFront("master");
  EXPECT_EQ(container_->subViewsKey(), (std::vector<std::string>{"peer1", "master"}));
  AVSingleFrameDispatcher dispatcher;
  dispatcher.setImageView(container_);
  const auto bars = colourBarsI420(640, 480);
  dispatcher.dispatchVideoFrame(frameOf("peer", 1, 1, bars, 640, 480), false);
  // The own camera: two planes, grey.
  const auto grey = yuvOf(0.5, 0.5, 0.5);
  // Grey has the same U and V, 128, so the order of the interleaved pair plays no part here.
  std::vector<uint8_t> nv12(64 * 48 * 3 / 2, grey[1]);
  std::fill(nv12.begin(), nv12.begin() + 64 * 48, grey[0]);
  AVGLImage own;
  own.width = 64;
  own.height = 48;
  own.data = nv12.data();
  own.angle = 270;
  own.isFullScreenShow = true;
  own.viewStatus = kAVGLViewStatusYUV;
  own.dataFormat = 0;
  master->setImage(own);
  container_->startDisplay();
  clock_->advanceSeconds(0.05);
  plat::ui::Image::Ptr picture = plat::ui::snapshotImage(*container_);
  // Only with this variable set is the picture also written to a file for looking at. The checks
  // below do not depend on it.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*container_, std::string(dir) + "/video_bars_and_own.png"));
  }
  ASSERT_NE(picture, nullptr);
  const double s = picture->scale();
  // The own picture lies on top of the bars.
  for (plat::ui::Point p : {plat::ui::Point{290, 90}, plat::ui::Point{250, 30}, plat::ui::Point{330, 150}}) {
    // The three points are the middle of the own view and two places 10 points inside opposite
    // corners. They are in points, and the scale turns them into bitmap pixels.
    EXPECT_TRUE(near(picture->pixelAt(static_cast<int>(p.x * s), static_cast<int>(p.y * s)), 0.5, 0.5, 0.5))
        << p.x << "," << p.y;
  }
  // Outside it, every sample is one of the bars, and every bar shows.
  std::array<int, 8> seen{};
  int samples = 0;
  // A grid of 64 × 36 = 2304 points. The own view's frame with 5 points around it takes out 16 ×
  // 12 = 192, which leaves 2112 samples.
  for (int y = 5; y < 640; y += 10) {
    for (int x = 5; x < 360; x += 10) {
      if (x >= 235 && x <= 345 && y >= 15 && y <= 165) continue;
      const plat::ui::Color c = picture->pixelAt(static_cast<int>(x * s), static_cast<int>(y * s));
      ++samples;
      for (size_t i = 0; i < kBars.size(); ++i) {
        // Any two bars differ by a whole 1 in some component, so with a tolerance of 0.1 a sample
        // counts for one bar at most.
        if (near(c, kBars[i][0], kBars[i][1], kBars[i][2], 0.1)) ++seen[i];
      }
    }
  }
  int matched = 0;
  for (int n : seen) matched += n;
  // Samples on a border between two bars may blend them.
  EXPECT_GT(matched, samples * 9 / 10);
  // Equal shares would be 264 of the 2112 samples for each bar. Half of that, 132, has to be
  // exceeded, which leaves room for cut edges and blended borders.
  for (size_t i = 0; i < kBars.size(); ++i) EXPECT_GT(seen[i], samples / 16) << "bar " << i;
}

}  // namespace
