// The rig's pictures from elsewhere (a browser's camera in the host's
// live view): a source's picture in place of the test picture, the test
// picture again without one, and the running sessions' picture size told
// as sessions start, change and stop.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/CaptureSession.h"
#include "platform/WorkQueue.h"

namespace camera_rig_source_test {

using plat::CameraRig;

// Fills every picture with one luma and one chroma pair.
class Flat : public plat::CameraPictureSource {
 public:
  explicit Flat(bool has) : has_(has) {}
  bool fill(uint8_t* luma, size_t lumaRow, uint8_t* chroma, size_t chromaRow, int width, int height) override {
    ++asked;
    if (!has_) return false;
    for (int y = 0; y < height; ++y) std::fill(luma + y * lumaRow, luma + y * lumaRow + width, uint8_t{200});
    for (int y = 0; y < height / 2; ++y) {
      for (int x = 0; x < width / 2; ++x) {
        chroma[y * chromaRow + 2 * x] = 90;
        chroma[y * chromaRow + 2 * x + 1] = 160;
      }
    }
    return true;
  }
  int asked = 0;

 private:
  bool has_;
};

// What the output's delegate was handed: each picture's first luma and
// chroma bytes, and its size.
class Taker : public plat::SampleBufferDelegate {
 public:
  void captureOutputDidOutputSampleBuffer(plat::CaptureVideoDataOutput&, const plat::SampleBuffer& buffer,
                                          plat::CaptureConnection*) override {
    std::lock_guard<std::mutex> lock(mutex);
    auto& picture = *buffer.imageBuffer;
    seen.push_back({picture.pictureStart(0)[0], picture.pictureStart(1)[0], picture.pictureStart(1)[1], picture.width()});
    changed.notify_all();
  }
  struct Seen {
    uint8_t luma, cb, cr;
    int width;
  };
  bool waitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= n; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Seen> seen;
};

class CameraRigSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { CameraRig::shared().resetForTesting(); }
  void TearDown() override { CameraRig::shared().resetForTesting(); }
};

TEST_F(CameraRigSourceTest, ASourcesPicturesTakeTheTestPicturesPlaceAndTheRunningSizeIsTold) {
  std::vector<std::pair<int, int>> sizes;
  CameraRig::shared().setRunningWatcher([&](int w, int h) { sizes.emplace_back(w, h); });
  auto session = plat::CaptureSession::create();
  session->setSessionPreset(plat::kCaptureSessionPreset640x480);
  session->addInput(plat::CaptureDeviceInput::deviceInputWithDevice(plat::CaptureDevice::defaultVideoDevice()));
  auto output = plat::CaptureVideoDataOutput::create();
  // Each shot is a picture the test waits for: the delegate tells of it
  // before the output counts it handed over, so a shot right after could
  // otherwise be dropped as late.
  output->setAlwaysDiscardsLateVideoFrames(false);
  auto taker = std::make_shared<Taker>();
  output->setSampleBufferDelegate(taker, std::make_shared<plat::WorkQueue>("camera-rig-source-test"));
  session->addOutput(output);
  EXPECT_TRUE(sizes.empty()) << "nothing runs yet";
  session->startRunning();
  session->startRunning();  // running already: nothing new to tell
  ASSERT_EQ(sizes, (std::vector<std::pair<int, int>>{{640, 480}}));

  // A source with no picture yet: the test picture.
  auto none = std::make_shared<Flat>(false);
  CameraRig::shared().setPictureSource(none);
  CameraRig::shared().shoot();
  ASSERT_TRUE(taker->waitFor(1));
  EXPECT_EQ(none->asked, 1);
  EXPECT_EQ(taker->seen[0].luma, CameraRig::lumaAt(0, 0, 0));
  // A source with one: its picture, at the session's size.
  auto flat = std::make_shared<Flat>(true);
  CameraRig::shared().setPictureSource(flat);
  CameraRig::shared().shoot();
  ASSERT_TRUE(taker->waitFor(2));
  EXPECT_EQ(taker->seen[1].luma, 200);
  EXPECT_EQ(taker->seen[1].cb, 90);
  EXPECT_EQ(taker->seen[1].cr, 160);
  EXPECT_EQ(taker->seen[1].width, 640);
  // None again: the test picture.
  CameraRig::shared().setPictureSource(nullptr);
  CameraRig::shared().shoot();
  ASSERT_TRUE(taker->waitFor(3));
  EXPECT_EQ(taker->seen[2].luma, CameraRig::lumaAt(2, 0, 0));

  // A second, smaller session: the larger is told while both run; the
  // smaller once the larger stops; nothing once both stopped, or went.
  auto small = plat::CaptureSession::create();
  small->addInput(plat::CaptureDeviceInput::deviceInputWithDevice(plat::CaptureDevice::defaultVideoDevice()));
  small->startRunning();
  session->stopRunning();
  small.reset();
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{640, 480}, {640, 480}, {480, 360}, {0, 0}}));
}

}  // namespace camera_rig_source_test
