/*
 * Drives VideoCapture against a simulated camera rig and compares the delivered pictures with
 * bytes computed from the rig's pattern. A shot taken by CameraRig passes through the session and
 * the output's callback queue to the delegate, here a Recorder that copies it under a lock. Tests
 * wait on the recorder, or drain the queue when no picture is expected, before they look at
 * results. The rig is shared by the process and is reset around each test, and its settings are
 * made before the capture is opened because the setup reads them.
 */
#include "avkit/platform_client/Mobile/Common/VideoCapture/VideoCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/ConsoleLog.h"

namespace videocapture_test {

using plat::CameraRig;
using plat::CaptureDevicePosition;
using Position = plat::CaptureDevicePosition;

// One delivery, copied so that it outlives the buffer. The queue fields keep their defaults when
// the callback queue is already gone.
struct Picture {
  std::vector<uint8_t> bytes;
  size_t size = 0;
  int width = 0;
  int heightY = 0;
  bool onCaptureQueue = false;
  std::string queueName;
};

// Records every picture; can hold the queue inside a delivery until let go.
class Recorder : public VideoCaptureDelegate {
 public:
  // Owns the buffer and frees it on return, so the bytes are copied first. The picture is stored
  // and announced before the wait for release, which lets waitFor() see a picture whose delivery
  // is still being held.
  void transmitVideoData(std::unique_ptr<uint8_t[]> buffer, size_t size, int width, int heightY) override {
    std::unique_lock<std::mutex> lock(mutex_);
    Picture p;
    p.bytes.assign(buffer.get(), buffer.get() + size);
    p.size = size;
    p.width = width;
    p.heightY = heightY;
    if (auto q = queue.lock()) {
      p.onCaptureQueue = q->isCurrent();
      p.queueName = q->name();
    }
    pictures_.push_back(std::move(p));
    changed_.notify_all();
    // Waiting gives up the mutex, so release() and pictures() can still get in while the delivery
    // is blocked. With no hold in place it returns at once.
    changed_.wait(lock, [&] { return !holding_; });
  }
  // Waits (bounded) until `n` pictures have come.
  bool waitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so pictures that came before the call count too.
    // After ten seconds without enough of them the result is false and the test fails instead of
    // hanging.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return pictures_.size() >= n; });
  }
  // Takes effect on deliveries that reach their wait from now on, so it has to be called before
  // the shot that should block.
  void hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  // Returns a copy, so the caller can read it without the lock while more pictures arrive.
  std::vector<Picture> pictures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
  }
  // Set by open() before capture starts, since the delivery reads it on the queue's side. It is
  // weak so that the recorder does not keep the queue alive.
  std::weak_ptr<plat::WorkQueue> queue;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Picture> pictures_;
  bool holding_ = false;
};

// The NV12 bytes of test picture n, worked out from the rig's pattern.
std::vector<uint8_t> expectedNV12(int w, int h, int64_t n) {
  // A full luma plane plus a half-height chroma plane of the same row width: 640 x 480 gives
  // 307200 + 153600 = 460800 bytes.
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2);
  // The cast keeps the low eight bits: x = 200, y = 40 in picture 0 gives 280, stored as 24.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(x + 2 * y + 3 * n);
  uint8_t* c = out.data() + static_cast<size_t>(w) * h;
  for (int cy = 0; cy < h / 2; ++cy) {
    for (int cx = 0; cx < w / 2; ++cx) {
      // Two interleaved chroma bytes for each 2 x 2 block of pixels. The first falls and the
      // second rises with n: the first pair is 64, 192 in picture 0 and 63, 193 in picture 1.
      c[static_cast<size_t>(cy) * w + 2 * cx] = static_cast<uint8_t>(64 + cx - n);
      c[static_cast<size_t>(cy) * w + 2 * cx + 1] = static_cast<uint8_t>(192 - cy + n);
    }
  }
  return out;
}

class VideoCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { CameraRig::shared().resetForTesting(); }
  void TearDown() override { CameraRig::shared().resetForTesting(); }

  // Null when no camera could be used, in which case the recorder stays unconnected. Otherwise the
  // delegate and the queue are in place before the caller can start the capture, so the first
  // picture is recorded in full.
  std::shared_ptr<VideoCapture> open(const std::string& preset, int fps, Position position, bool discard = true) {
    auto capture = VideoCapture::initPreset(preset, plat::kPixelFormat420f, fps, discard, position);
    if (capture) {
      capture->setDelegate(recorder);
      recorder->queue = capture->videoOutput()->sampleBufferCallbackQueue();
    }
    return capture;
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(VideoCaptureTest, CameraChoiceFallsBackToTheDefault) {
  // The wanted position is used if the rig has it, even when it is not first in the list. If not,
  // the default camera is taken whatever its position, and only an empty rig makes no capture. The
  // last field is not read for that case.
  const struct {
    std::vector<Position> cameras;
    Position wanted;
    bool made;
    Position used;
  } cases[] = {
      {{Position::Back, Position::Front}, Position::Front, true, Position::Front},
      {{Position::Back, Position::Front}, Position::Back, true, Position::Back},
      {{Position::Back}, Position::Front, true, Position::Back},
      {{Position::Front}, Position::Back, true, Position::Front},
      {{Position::Unspecified, Position::Front, Position::Back}, Position::Back, true, Position::Back},
      {{Position::Unspecified}, Position::Front, true, Position::Unspecified},
      {{}, Position::Front, false, Position::Unspecified},
  };
  for (const auto& c : cases) {
    CameraRig::shared().setCameras(c.cameras);
    auto capture = open(plat::kCaptureSessionPreset640x480, 15, c.wanted);
    ASSERT_EQ(capture != nullptr, c.made) << c.cameras.size();
    if (!capture) continue;
    EXPECT_EQ(capture->videoInput()->device()->position(), c.used);
    EXPECT_EQ(capture->isFrontCamera(), c.used == Position::Front);
    auto session = capture->captureSession();
    EXPECT_EQ(session->sessionPreset(), plat::kCaptureSessionPreset640x480);
    EXPECT_FALSE(session->usesApplicationAudioSession());
    EXPECT_TRUE(capture->videoOutput()->alwaysDiscardsLateVideoFrames());
    EXPECT_EQ(capture->videoOutput()->pixelFormat(), 0x34323066u);
    EXPECT_EQ(capture->fps(), 15);
    EXPECT_EQ(capture->videoOutput()->sampleBufferCallbackQueue()->name(), "cameraProcessingQueue");
  }
}

TEST_F(VideoCaptureTest, FrameDurationsGoToTheConnectionOrTheOutput) {
  const plat::FrameDuration fifteenth{1, 15};
  {
    auto capture = open(plat::kCaptureSessionPreset640x480, 15, Position::Front);
    plat::CaptureConnection* connection = capture->videoOutput()->connectionWithMediaTypeVideo();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->videoMinFrameDuration(), fifteenth);
    EXPECT_EQ(connection->videoMaxFrameDuration(), fifteenth);
    EXPECT_DOUBLE_EQ(connection->videoMinFrameDuration().seconds(), 1.0 / 15);
    // A connection that accepts frame durations gets both of them, and the output's own duration
    // then stays unset.
    EXPECT_FALSE(capture->videoOutput()->minFrameDuration().valid());

    // setFps applies inside a configuration block; setCaptureFrameRate at
    // once and only for a new rate.
    auto session = capture->captureSession();
    // Opening the capture may already have used configuration blocks, so only the increase is
    // compared.
    const int blocks = session->configurationCount();
    capture->setFps(10);
    EXPECT_EQ(session->configurationCount(), blocks + 1);
    EXPECT_EQ(connection->videoMaxFrameDuration(), (plat::FrameDuration{1, 10}));
    // The rate is 10 already, so nothing happens. The call after it changes to 24 without opening
    // a block, which is why the count stays at blocks + 1.
    capture->setCaptureFrameRate(10);
    capture->setCaptureFrameRate(24);
    EXPECT_EQ(session->configurationCount(), blocks + 1);
    EXPECT_EQ(capture->fps(), 24);
    EXPECT_EQ(connection->videoMinFrameDuration(), (plat::FrameDuration{1, 24}));
  }
  // Two ways to be without a usable connection: none is offered, or one is offered that refuses
  // durations. Both must put the duration on the output.
  for (bool offered : {true, false}) {
    CameraRig::shared().setConnectionOffered(offered);
    CameraRig::shared().setConnectionTakesFrameDurations(false);
    auto capture = open(plat::kCaptureSessionPreset640x480, 15, Position::Front);
    EXPECT_EQ(capture->videoOutput()->minFrameDuration(), fifteenth) << offered;
    plat::CaptureConnection* connection = capture->videoOutput()->connectionWithMediaTypeVideo();
    EXPECT_EQ(connection != nullptr, offered);
    if (connection) {
      EXPECT_FALSE(connection->videoMinFrameDuration().valid());
    }
  }
}

// Padded rows and extended pixels never reach the copy: rows of exactly
// the width, NV12 of width x height x 3/2 bytes, on the capture queue.
TEST_F(VideoCaptureTest, PicturesArriveTightlyPacked) {
  // In the third case each row has 8 extra pixels at both ends and 32 bytes of padding, with 4
  // extra rows above and below. What must arrive is still 1280 x 720 x 3/2 = 1382400 bytes.
  const struct {
    const char* preset;
    int w, h;
    size_t padding;
    int left, right, top, bottom;
  } cases[] = {
      {plat::kCaptureSessionPreset640x480, 640, 480, 0, 0, 0, 0, 0},
      {plat::kCaptureSessionPreset640x480, 640, 480, 64, 0, 0, 0, 0},
      {plat::kCaptureSessionPreset1280x720, 1280, 720, 32, 8, 8, 4, 4},
      {plat::kCaptureSessionPreset960x540, 960, 540, 0, 16, 0, 8, 2},
      {plat::kCaptureSessionPresetMedium, 480, 360, 16, 0, 0, 6, 0},
  };
  for (const auto& c : cases) {
    // Also starts the rig's picture numbers again, so the two shots of each case match patterns 0
    // and 1.
    CameraRig::shared().resetForTesting();
    CameraRig::shared().setRowPadding(c.padding);
    CameraRig::shared().setExtendedPixels(c.left, c.right, c.top, c.bottom);
    // A new recorder starts empty; with the old one waitFor(1) would be satisfied by the previous
    // case.
    recorder = std::make_shared<Recorder>();
    auto capture = open(c.preset, 15, Position::Front);
    capture->startCapture();
    // One at a time: a picture taken while one is in flight would be late.
    CameraRig::shared().shoot();
    ASSERT_TRUE(recorder->waitFor(1)) << c.preset;
    // waitFor() returns once the picture is recorded, possibly before the callback has ended.
    // Draining closes that gap, so the next shot is not discarded as late.
    capture->videoOutput()->sampleBufferCallbackQueue()->drain();
    CameraRig::shared().shoot();
    ASSERT_TRUE(recorder->waitFor(2)) << c.preset;
    const auto pictures = recorder->pictures();
    for (int n = 0; n < 2; ++n) {
      const Picture& p = pictures[n];
      EXPECT_EQ(p.size, static_cast<size_t>(c.w) * c.h * 3 / 2) << c.preset;
      EXPECT_EQ(p.width, c.w);
      EXPECT_EQ(p.heightY, c.h);
      EXPECT_TRUE(p.onCaptureQueue);
      EXPECT_EQ(p.queueName, "cameraProcessingQueue");
      EXPECT_TRUE(p.bytes == expectedNV12(c.w, c.h, n)) << c.preset << " padding " << c.padding << " picture " << n;
    }
  }
}

TEST_F(VideoCaptureTest, StoppedSessionsTakeNoPictures) {
  auto capture = open(plat::kCaptureSessionPreset640x480, 15, Position::Front);
  CameraRig::shared().shoot();  // not started yet
  capture->startCapture();
  EXPECT_TRUE(capture->captureSession()->isRunning());
  capture->startCapture();  // restarts
  EXPECT_TRUE(capture->captureSession()->isRunning());
  CameraRig::shared().shoot();
  ASSERT_TRUE(recorder->waitFor(1));
  capture->stopCapture();
  EXPECT_FALSE(capture->captureSession()->isRunning());
  CameraRig::shared().shoot();
  // Lets anything still queued be delivered first; a picture taken after the stop would otherwise
  // be missed by the count.
  capture->videoOutput()->sampleBufferCallbackQueue()->drain();
  const auto pictures = recorder->pictures();
  ASSERT_EQ(pictures.size(), 1u);
  // Pattern 0 shows that the shot before the start did not use up a picture number.
  EXPECT_TRUE(pictures[0].bytes == expectedNV12(640, 480, 0));

  capture->releaseVideo();
  EXPECT_TRUE(capture->captureSession()->inputs().empty());
  EXPECT_TRUE(capture->captureSession()->outputs().empty());
  // With its input removed the capture has no camera, and that counts as not front.
  EXPECT_FALSE(capture->isFrontCamera());
}

TEST_F(VideoCaptureTest, SwappingTwiceReturnsToTheFirstCamera) {
  auto capture = open(plat::kCaptureSessionPreset640x480, 15, Position::Front);
  const auto first = capture->videoInput()->device();
  capture->startCapture();
  capture->swapFrontAndBackCameras();
  EXPECT_FALSE(capture->isFrontCamera());
  EXPECT_EQ(capture->videoInput()->device(), capture->backFacingCamera());
  // The new input replaces the old one instead of joining it.
  EXPECT_EQ(capture->captureSession()->inputs().size(), 1u);
  capture->swapFrontAndBackCameras();
  EXPECT_TRUE(capture->isFrontCamera());
  EXPECT_EQ(capture->videoInput()->device(), first);
  EXPECT_EQ(capture->fps(), 15);
  // Fetched after both swaps, so this checks that the frame rate is carried by the connection in
  // use now.
  plat::CaptureConnection* connection = capture->videoOutput()->connectionWithMediaTypeVideo();
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->videoMinFrameDuration(), (plat::FrameDuration{1, 15}));
  EXPECT_EQ(connection->videoMaxFrameDuration(), (plat::FrameDuration{1, 15}));
  CameraRig::shared().shoot();
  EXPECT_TRUE(recorder->waitFor(1));

  // setCamera switches only on a change: 0 asks for the back camera, bit 0
  // for the front one.
  const struct {
    int arg;
    bool front;
  } steps[] = {{1, true}, {2, true}, {0, false}, {0, false}, {2, false}, {3, true}};
  for (const auto& s : steps) {
    capture->setCamera(s.arg);
    EXPECT_EQ(capture->isFrontCamera(), s.front) << s.arg;
  }
}

// With one camera a swap keeps it (and says why) and capture goes on.
TEST_F(VideoCaptureTest, SwapWithoutAnotherCameraKeepsTheCurrentOne) {
  CameraRig::shared().setCameras({Position::Front});
  auto capture = open(plat::kCaptureSessionPreset640x480, 15, Position::Front);
  capture->startCapture();
  plat::ConsoleLog::Capture log;
  capture->swapFrontAndBackCameras();
  EXPECT_TRUE(log.contains("Couldn't add video output"));
  EXPECT_TRUE(capture->isFrontCamera());
  EXPECT_EQ(capture->captureSession()->inputs().size(), 1u);
  CameraRig::shared().shoot();
  EXPECT_TRUE(recorder->waitFor(1));
}

TEST_F(VideoCaptureTest, FailedCopyDropsOnePictureAndCaptureGoesOn) {
  auto capture = open(plat::kCaptureSessionPreset640x480, 15, Position::Front);
  capture->startCapture();
  plat::ConsoleLog::Capture log;
  CameraRig::shared().failFrameAllocations(1);
  CameraRig::shared().shoot();
  // The failed picture never reaches the recorder, so there is nothing to wait for; draining the
  // queue shows the attempt is over.
  capture->videoOutput()->sampleBufferCallbackQueue()->drain();
  EXPECT_TRUE(log.contains("new buffer exception:captureOutput ;size:460800"));
  EXPECT_TRUE(recorder->pictures().empty());
  CameraRig::shared().shoot();
  ASSERT_TRUE(recorder->waitFor(1));
  // The lost picture used number 0, so the one that arrives carries pattern 1.
  EXPECT_TRUE(recorder->pictures()[0].bytes == expectedNV12(640, 480, 1));
}

// While the delegate is busy, later pictures are dropped when asked and
// queued otherwise.
TEST_F(VideoCaptureTest, LatePicturesAreDiscardedWhenAsked) {
  for (bool discard : {true, false}) {
    recorder = std::make_shared<Recorder>();
    auto capture = open(plat::kCaptureSessionPresetMedium, 15, Position::Back, discard);
    capture->startCapture();
    // Holding before the shot keeps the first delivery inside the delegate, and waiting for that
    // picture makes sure the queue is occupied when the next three are taken.
    recorder->hold();
    CameraRig::shared().shoot();
    ASSERT_TRUE(recorder->waitFor(1));
    CameraRig::shared().shoot(3);
    recorder->release();
    if (!discard) {
      ASSERT_TRUE(recorder->waitFor(4));
    }
    capture->videoOutput()->sampleBufferCallbackQueue()->drain();
    // Discarding keeps the held picture and counts three drops; queueing delivers 1 + 3 = 4 and
    // drops none.
    EXPECT_EQ(recorder->pictures().size(), discard ? 1u : 4u);
    EXPECT_EQ(capture->videoOutput()->droppedFrames(), discard ? 3 : 0);
  }
}

TEST_F(VideoCaptureTest, PresetChangesInsideAConfigurationBlock) {
  auto capture = open(plat::kCaptureSessionPreset640x480, 10, Position::Back);
  auto session = capture->captureSession();
  const int blocks = session->configurationCount();
  capture->setPreset(plat::kCaptureSessionPreset1280x720);
  EXPECT_EQ(session->sessionPreset(), plat::kCaptureSessionPreset1280x720);
  EXPECT_EQ(session->configurationCount(), blocks + 1);
  EXPECT_FALSE(session->isConfiguring());
  // Capturing after the change shows that the new preset reaches the picture size as well as the
  // session's setting.
  capture->startCapture();
  CameraRig::shared().shoot();
  ASSERT_TRUE(recorder->waitFor(1));
  EXPECT_EQ(recorder->pictures()[0].width, 1280);
  EXPECT_EQ(recorder->pictures()[0].heightY, 720);
}

}  // namespace videocapture_test
