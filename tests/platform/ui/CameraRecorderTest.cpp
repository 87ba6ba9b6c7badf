// The recording component over the synthetic cameras: the preview's
// reports, the back and the front camera, a recording of the pictures the
// rig shoots written as a real movie file (its length and upright size
// read back by MovieAsset), and a recording without pictures ending with
// an error and no file.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/CaptureSession.h"
#include "platform/MainLoop.h"
#include "platform/ui/CameraRecorder.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/MovieAsset.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace camerarecordertest {

namespace ui = plat::ui;
namespace fs = std::filesystem;

class Listener final : public ui::CameraRecorderDelegate {
 public:
  void cameraRecorderDidStartPreview(ui::CameraRecorder&) override { ++started; }
  void cameraRecorderWillStopPreview(ui::CameraRecorder&) override { ++stopping; }
  void cameraRecorderDidFinishRecording(ui::CameraRecorder&, const ui::CameraRecording& r,
                                        const std::string& e) override {
    recordings.push_back(r);
    errors.push_back(e);
  }
  int started = 0;
  int stopping = 0;
  std::vector<ui::CameraRecording> recordings;
  std::vector<std::string> errors;
};

class CameraRecorderTest : public plat::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    plat::CameraRig::shared().resetForTesting();
    folder_ = fs::temp_directory_path() / ("camera-recorder-" + std::to_string(::getpid()));
    recorder().setRecordingsFolder(folder_.string());
    listener_ = std::make_shared<Listener>();
    recorder().setDelegate(listener_);
  }
  void TearDown() override {
    recorder().stopPreview();
    finish();
    recorder().setDelegate({});
    recorder().setCameraPosition(plat::CaptureDevicePosition::Back);
    std::error_code ec;
    fs::remove_all(folder_, ec);
    UiTest::TearDown();
  }
  static ui::CameraRecorder& recorder() { return ui::CameraRecorder::shared(); }
  // Every picture and ending handled, the reports delivered.
  static void finish() {
    recorder().drainForTesting();
    plat::MainLoop::main().runUntilIdle();
  }
  fs::path folder_;
  std::shared_ptr<Listener> listener_;
};

TEST_F(CameraRecorderTest, ThePreviewReportsItsStartAndItsStop) {
  recorder().startPreview();
  EXPECT_TRUE(recorder().isPreviewing());
  finish();
  EXPECT_EQ(listener_->started, 1);
  recorder().startPreview();  // already running: no second report
  finish();
  EXPECT_EQ(listener_->started, 1);
  recorder().stopPreview();
  EXPECT_EQ(listener_->stopping, 1);
  EXPECT_FALSE(recorder().isPreviewing());
  EXPECT_FALSE(recorder().startVideoCapture());  // no recording without a preview
}

TEST_F(CameraRecorderTest, ARecordingBecomesAMovieFileOfItsPictures) {
  recorder().startPreview();
  ASSERT_TRUE(recorder().startVideoCapture());
  EXPECT_FALSE(recorder().startVideoCapture());
  plat::CameraRig::shared().shoot(45);  // a second and a half at 30 a second
  recorder().endVideoCapture();
  EXPECT_TRUE(recorder().isPreviewFrozen());
  finish();
  ASSERT_EQ(listener_->recordings.size(), 1u);
  EXPECT_EQ(listener_->errors.front(), "");
  const auto& r = listener_->recordings.front();
  EXPECT_EQ(r.frames, 45);
  EXPECT_NEAR(r.seconds, 1.5, 1e-9);
  ASSERT_TRUE(fs::exists(r.path));
  EXPECT_EQ(fs::path(r.path).parent_path(), folder_);
  const auto movie = ui::MovieAsset::assetWithPath(r.path);
  ASSERT_TRUE(movie->isReadable());
  EXPECT_NEAR(static_cast<double>(movie->duration().value) / movie->duration().timescale, 1.5, 0.05);
  // The rig's 480 x 360 pictures, shown upright for a phone held up.
  EXPECT_EQ(movie->naturalSize().width, 360);
  EXPECT_EQ(movie->naturalSize().height, 480);
  const auto first = movie->copyFirstFrame();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size().width, 360);
  recorder().unfreezePreview();
  EXPECT_FALSE(recorder().isPreviewFrozen());
}

TEST_F(CameraRecorderTest, ALandscapeRecordingKeepsTheCamerasSize) {
  recorder().setOrientation(ui::CameraRecorderOrientation::Landscape);
  recorder().startPreview();
  ASSERT_TRUE(recorder().startVideoCapture());
  plat::CameraRig::shared().shoot(3);
  recorder().endVideoCapture();
  finish();
  recorder().setOrientation(ui::CameraRecorderOrientation::Portrait);
  ASSERT_EQ(listener_->recordings.size(), 1u);
  const auto movie = ui::MovieAsset::assetWithPath(listener_->recordings.front().path);
  EXPECT_EQ(movie->naturalSize().width, 480);
  EXPECT_EQ(movie->naturalSize().height, 360);
}

TEST_F(CameraRecorderTest, ARecordingWithoutPicturesEndsWithAnErrorAndNoFile) {
  recorder().startPreview();
  ASSERT_TRUE(recorder().startVideoCapture());
  recorder().endVideoCapture();
  finish();
  ASSERT_EQ(listener_->errors.size(), 1u);
  EXPECT_EQ(listener_->errors.front(), "no pictures were recorded");
  EXPECT_EQ(listener_->recordings.front().path, "");
  EXPECT_TRUE(!fs::exists(folder_) || fs::is_empty(folder_));
  recorder().endVideoCapture();  // not recording: nothing more
  finish();
  EXPECT_EQ(listener_->errors.size(), 1u);
}

TEST_F(CameraRecorderTest, TheCameraSwitchesBetweenBackAndFront) {
  recorder().startPreview();
  const auto session = recorder().previewLayer()->session();
  ASSERT_EQ(session->inputs().size(), 1u);
  EXPECT_EQ(session->inputs().front()->device()->position(), plat::CaptureDevicePosition::Back);
  recorder().setCameraPosition(plat::CaptureDevicePosition::Front);
  ASSERT_EQ(session->inputs().size(), 1u);
  EXPECT_EQ(session->inputs().front()->device()->position(), plat::CaptureDevicePosition::Front);
  // A phone without a front camera: no pictures, so a recording fails.
  plat::CameraRig::shared().setCameras({plat::CaptureDevicePosition::Back});
  recorder().stopPreview();
  recorder().startPreview();
  EXPECT_TRUE(session->inputs().empty());
  ASSERT_TRUE(recorder().startVideoCapture());
  plat::CameraRig::shared().shoot(3);
  recorder().endVideoCapture();
  finish();
  ASSERT_EQ(listener_->errors.size(), 1u);
  EXPECT_EQ(listener_->errors.front(), "no pictures were recorded");
}

}  // namespace camerarecordertest
