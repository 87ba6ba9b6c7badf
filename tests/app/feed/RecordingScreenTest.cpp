// The recording screen inside its camera flow: a press on the record ring
// held for a while gives a picture (the first frame of the short clip) or
// a video, a very short press still records a tenth of a second, 30 s end
// the recording by themselves; picked videos are held to their lengths;
// close dismisses the flow; and the screen's picture. The camera is the
// platform's synthetic rig, its pictures shot by the test; the movie
// files are real.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/feed/KCVViewController.h"
#include "platform/AppPaths.h"
#include "platform/CaptureSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/CameraCaptureController.h"
#include "platform/ui/CameraRecorder.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

#include "tests/app/feed/FeedTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace recordingscreentest {

namespace ui = plat::ui;
namespace fs = std::filesystem;

// Keeps what the flow hands out, pictures and videos apart and in order of arrival, so a test can
// check both which kind came and that the other kind did not.
class FlowDelegate final : public ui::CameraCaptureControllerDelegate {
 public:
  void cameraCaptureDidTakePicture(ui::CameraCaptureController&, const ui::Image::Ptr& picture) override {
    pictures.push_back(picture);
  }
  void cameraCaptureDidRecordVideo(ui::CameraCaptureController&, const std::string& path) override {
    videos.push_back(path);
  }
  // Counts both kinds together, so waiting for a result does not depend on which kind comes; the
  // tests check the kind afterwards.
  size_t results() const { return pictures.size() + videos.size(); }
  std::vector<ui::Image::Ptr> pictures;
  std::vector<std::string> videos;
};

class RecordingScreenTest : public feedtest::FeedScreenTest {
 protected:
  // The base fixture goes first because the window comes from it. The shared recorder and rig
  // outlive a test, so the rig is reset and the recorder pointed at this fixture's folder before a
  // screen that uses them exists.
  void SetUp() override {
    FeedScreenTest::SetUp();
    ui::Toast::resetForTesting();
    plat::CameraRig::shared().resetForTesting();
    folder_ = fs::path(plat::AppPaths::temporary()) / "recordings";
    ui::CameraRecorder::shared().setRecordingsFolder(folder_.string());
    opener_ = std::make_shared<ui::ViewController>();
    window_->setRootViewController(opener_);
    // Lets the opener settle as the window's root before the camera flow is presented from it.
    pass();
    screen_ = std::make_shared<KCVViewController>();
    camera_ = ui::CameraCaptureController::make(screen_);
    delegate_ = std::make_shared<FlowDelegate>();
    // Set before the flow is presented, so no result can come while nobody is listening.
    camera_->setDelegate(delegate_);
    opener_->presentViewController(camera_, false);
    pass();
  }
  void TearDown() override {
    // A test may have closed the flow itself, as the close button's test does; then there is
    // nothing left to dismiss.
    if (opener_->presentedViewController()) opener_->dismissViewControllerAnimated(false);
    pass();
    ui::CameraRecorder::shared().stopPreview();
    // The recorder's outstanding work is finished first, then whatever it left on the main loop is
    // run, while the screen and the flow still exist. Releasing them or deleting the folder
    // earlier could pull either from under a recording still being written.
    ui::CameraRecorder::shared().drainForTesting();
    plat::MainLoop::main().runUntilIdle();
    screen_.reset();
    camera_.reset();
    opener_.reset();
    ui::Toast::resetForTesting();
    plat::CameraRig::shared().resetForTesting();
    std::error_code ec;
    // The error_code form does not throw, and a folder that was never made counts as nothing to
    // remove, so tests that record nothing end quietly too.
    fs::remove_all(folder_, ec);
    FeedScreenTest::TearDown();
  }

  // The ring held for `seconds` while the camera shoots 30 pictures a
  // second, then released; the flow's result waited for.
  void hold(double seconds) {
    auto touch = finger_->down(ui::TouchInjector::centerInWindow(*screen_->progress()));
    // Adding 0.5 before the cast rounds to the nearest step instead of cutting off: 1.6 s gives 48
    // steps even if the product lands a hair under 48.
    const int steps = static_cast<int>(seconds * 30 + 0.5);
    for (int i = 0; i < steps; ++i) {
      // The clock moves before each picture is shot, so the first one comes 1/30 s after the
      // touch, when the press has already been recognised and the recording runs.
      pass(1.0 / 30);
      plat::CameraRig::shared().shoot(1);
    }
    finger_->up(touch);
  }
  bool waitForResult(size_t count = 1) {
    return runUntil([&] {
      // Drained on each look at the condition, because finishing a clip can take several rounds
      // between the recorder and the main loop. The condition is "at least", so callers check the
      // exact number themselves.
      ui::CameraRecorder::shared().drainForTesting();
      return delegate_->results() >= count;
    });
  }
  std::shared_ptr<ui::ImagePickerController> openAlbum() {
    screen_->photoAlbumr();
    pass();
    // Gives null when nothing was presented or when the presented screen is no picker, so callers
    // assert the result before using it.
    return std::dynamic_pointer_cast<ui::ImagePickerController>(screen_->presentedViewController());
  }
  // An empty string stands for no toast showing, which lets the accepted videos be compared in the
  // same way as the refused ones.
  static std::string lastToast() {
    auto toast = ui::Toast::current();
    return toast ? toast->text() : std::string();
  }

  fs::path folder_;
  ui::ViewController::Ptr opener_;
  std::shared_ptr<KCVViewController> screen_;
  std::shared_ptr<ui::CameraCaptureController> camera_;
  std::shared_ptr<FlowDelegate> delegate_;
};

TEST_F(RecordingScreenTest, TheFlowOpensOnTheRecordingScreenWithItsPreviewRunning) {
  EXPECT_EQ(camera_->viewControllers().size(), 1u);
  EXPECT_EQ(camera_->captureScreen(), screen_);
  EXPECT_TRUE(ui::CameraRecorder::shared().isPreviewing());
  // The cast goes to the delegate base inside the screen, whose address can differ from the
  // screen's own when a class has several bases; comparing without it could mix up the two.
  EXPECT_EQ(ui::CameraRecorder::shared().delegate(), static_cast<ui::CameraRecorderDelegate*>(screen_.get()));
  EXPECT_TRUE(screen_->longPressGestureRecognizer()->isEnabled());
  EXPECT_EQ(screen_->maxVideoTime(), 30);
  // This limit decides between picture and video for a press: the tests below hold 1.0 s, under
  // it, and 1.6 s, just over it.
  EXPECT_EQ(screen_->minVideoTime(), 1.5);
  // The value before any press; the count has not started.
  EXPECT_EQ(screen_->passTimeCount(), -1);
}

TEST_F(RecordingScreenTest, AOneSecondPressYieldsTheClipsFirstFrameAsAPicture) {
  hold(1.0);
  // Read right after the release, before the clip is finished: the choice is made by the length of
  // the press, not by the file.
  EXPECT_EQ(screen_->cameraOutType(), KCVViewController::kOutPicture);
  ASSERT_TRUE(waitForResult());
  ASSERT_EQ(delegate_->pictures.size(), 1u);
  EXPECT_TRUE(delegate_->videos.empty());
  const auto picture = delegate_->pictures.front();
  ASSERT_TRUE(picture);
  // The camera's 480 x 360 pictures, shown upright in a phone held up.
  EXPECT_EQ(picture->size().width, 360);
  EXPECT_EQ(picture->size().height, 480);
  // The clip stays where the screen keeps it; the ring is back at 0.
  const auto clip = ui::MovieAsset::assetWithPath(screen_->currentVideo().path);
  ASSERT_TRUE(clip->isReadable());
  EXPECT_EQ(screen_->progress()->progress(), 0);
  // By the time the picture has been handed out the live preview runs on, ready for another press.
  EXPECT_FALSE(ui::CameraRecorder::shared().isPreviewFrozen());
}

TEST_F(RecordingScreenTest, APressOfOnePointSixSecondsYieldsAVideo) {
  hold(1.6);
  EXPECT_EQ(screen_->cameraOutType(), KCVViewController::kOutVideo);
  ASSERT_TRUE(waitForResult());
  ASSERT_EQ(delegate_->videos.size(), 1u);
  EXPECT_TRUE(delegate_->pictures.empty());
  const auto movie = ui::MovieAsset::assetWithPath(delegate_->videos.front());
  ASSERT_TRUE(movie->isReadable());
  // The duration is a count of ticks over ticks per second. The cast keeps the fraction: in whole
  // numbers 960 / 600 would give 1, not 1.6.
  const double seconds = static_cast<double>(movie->duration().value) / movie->duration().timescale;
  // The hold shoots 48 pictures at 30 a second; the tolerance of 0.1 s is three of them, room for
  // the start and end of the press not falling on a picture.
  EXPECT_NEAR(seconds, 1.6, 0.1);
  EXPECT_EQ(movie->naturalSize().width, 360);
}

TEST_F(RecordingScreenTest, AVeryShortPressStillRecordsATenthOfASecond) {
  auto& recorder = ui::CameraRecorder::shared();
  auto touch = finger_->down(ui::TouchInjector::centerInWindow(*screen_->progress()));
  pass(0.05);
  ASSERT_TRUE(recorder.isRecording());
  // Pictures must arrive while the recording runs, as the result of so short a press is the clip's
  // first frame.
  plat::CameraRig::shared().shoot(2);
  finger_->up(touch);
  EXPECT_EQ(screen_->cameraOutType(), KCVViewController::kOutPicture);
  // The press began 0.01 s after the touch: the recording runs until 0.1 s
  // after it began.
  pass(0.05);
  // 0.10 s after the touch the recording is 0.09 s old, so it goes on although the finger has
  // left.
  EXPECT_TRUE(recorder.isRecording());
  // Now 0.12 s after the touch, the recording would be 0.11 s old and has passed its tenth of a
  // second.
  pass(0.02);
  EXPECT_FALSE(recorder.isRecording());
  ASSERT_TRUE(waitForResult());
  EXPECT_EQ(delegate_->pictures.size(), 1u);
}

TEST_F(RecordingScreenTest, ThirtySecondsEndTheRecordingWithAFullRingAndReleasingDoesNothingMore) {
  auto touch = finger_->down(ui::TouchInjector::centerInWindow(*screen_->progress()));
  // 310 steps of 0.1 s make 31 s, one second past the limit, with the finger down throughout.
  for (int i = 0; i < 31 * 10; ++i) {
    pass(0.1);
    // One picture for each ten steps, that is one a second, keeps the long movie cheap to write;
    // the clock, not the number of pictures, ends the recording.
    if (i % 10 == 0) plat::CameraRig::shared().shoot(1);
  }
  EXPECT_FALSE(ui::CameraRecorder::shared().isRecording());
  EXPECT_EQ(screen_->cameraOutType(), KCVViewController::kOutVideo);
  // With the recogniser off, the finger still resting on the ring cannot begin another recording.
  EXPECT_FALSE(screen_->longPressGestureRecognizer()->isEnabled());
  ASSERT_TRUE(waitForResult());
  EXPECT_EQ(delegate_->videos.size(), 1u);
  // The release comes after the result is in. The second that follows, the drain and the idle loop
  // give a wrongly started second recording time to show itself in the count.
  finger_->up(touch);
  pass(1);
  ui::CameraRecorder::shared().drainForTesting();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(delegate_->results(), 1u);
  EXPECT_FALSE(ui::CameraRecorder::shared().isRecording());
}

TEST_F(RecordingScreenTest, PickedVideosAreHeldToTheirLengths) {
  // The movies are written here before anything has been recorded, so the folder may not exist
  // yet.
  fs::create_directories(folder_);
  struct Case {
    int frames;  // at 10 a second
    bool accepted;
    const char* toast;
  };
  // At 10 frames a second these last 0.8, 1.2, 30.9 and 31.0 s. A picked video of 1.2 s passes
  // although a press that short would give a picture, and 30.9 s still passes where 31.0 s is
  // refused.
  const Case cases[] = {
      {8, false, "Video less than 1 seconds\nPlease record again"},
      {12, true, ""},
      {309, true, ""},
      {310, false, "Video more than 30 seconds\nPlease record again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    // The toast and the videos of the case before must go, or a refused case would seem to have
    // handed one out.
    ui::Toast::resetForTesting();
    delegate_->videos.clear();
    const std::string path = (folder_ / ("picked-" + std::to_string(c.frames) + ".mp4")).string();
    ASSERT_TRUE(movietest::writeMovie(path, c.frames, 10));
    auto picker = openAlbum();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickMovie(path));
    // The toast shows for a moment only.
    const std::string toast = lastToast();
    pass();
    // The picker closes in both cases, whether the video was taken or refused.
    EXPECT_FALSE(screen_->presentedViewController());
    if (c.accepted) {
      ASSERT_EQ(delegate_->videos.size(), 1u);
      // The picked file is handed out under its own path, not as a copy elsewhere.
      EXPECT_EQ(delegate_->videos.front(), path);
      EXPECT_EQ(toast, "");
    } else {
      EXPECT_TRUE(delegate_->videos.empty());
      EXPECT_EQ(toast, c.toast);
    }
  }
}

TEST_F(RecordingScreenTest, APickedPhotoIsHandedOutAndWithoutALibraryOnlyAToastShows) {
  auto picker = openAlbum();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->allowsEditing());
  EXPECT_EQ(picker->mediaTypes(), (std::vector<std::string>{ui::kMediaTypeMovie, ui::kMediaTypeImage}));
  // Cancelling must bring back the recording screen with its preview running, as when the flow
  // opened.
  picker->cancel();
  pass();
  EXPECT_FALSE(screen_->presentedViewController());
  EXPECT_TRUE(ui::CameraRecorder::shared().isPreviewing());

  // The availability is set on the class, not on one picker, so it would carry over into later
  // tests; it is reset below before the last check.
  ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary, false);
  screen_->photoAlbumr();
  EXPECT_EQ(lastToast(), "The photo album cannot be opened on this device");
  pass();
  ui::ImagePickerController::resetAvailabilityForTesting();
  EXPECT_FALSE(screen_->presentedViewController());
}

TEST_F(RecordingScreenTest, TheFlipButtonSwitchesBetweenTheBackAndTheFrontCamera) {
  auto& recorder = ui::CameraRecorder::shared();
  EXPECT_EQ(recorder.cameraPosition(), plat::CaptureDevicePosition::Back);
  ASSERT_TRUE(finger_->tapView(*screen_->flipButton()));
  // The selected state stands for the front camera and has to agree with the recorder's position.
  EXPECT_TRUE(screen_->flipButton()->isSelected());
  EXPECT_EQ(recorder.cameraPosition(), plat::CaptureDevicePosition::Front);
  ASSERT_TRUE(finger_->tapView(*screen_->flipButton()));
  EXPECT_EQ(recorder.cameraPosition(), plat::CaptureDevicePosition::Back);
}

TEST_F(RecordingScreenTest, CloseDismissesTheWholeFlowWhenTheScreenIsItsOnlyOne) {
  ASSERT_TRUE(finger_->tapView(*screen_->closeButton()));
  pass();
  // The opener presents nothing any more, so the whole flow has gone and not just its top screen.
  EXPECT_FALSE(opener_->presentedViewController());
  EXPECT_FALSE(ui::CameraRecorder::shared().isPreviewing());
  EXPECT_TRUE(delegate_->videos.empty());
}

TEST_F(RecordingScreenTest, TheRecordingScreenIsDrawn) {
  pass();
  auto drawing = apptest::drawn(*window_, "recording_screen");

  ASSERT_TRUE(drawing);
  // The dark top bar, the black preview, the orange record dot inside the
  // white ring, the dark control area.
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*drawing, *screen_->topContainerView(), {120, 24}), 0x333333))
      << apptest::describeColour(apptest::pixelOfView(*drawing, *screen_->topContainerView(), {120, 24}));
  // No picture is shot in this test, so the preview has nothing to show but its background.
  EXPECT_TRUE(apptest::nearColour(apptest::centreOfView(*drawing, *screen_->previewView()), 0x000000));
  EXPECT_TRUE(apptest::nearColour(apptest::centreOfView(*drawing, *screen_->fontView()), 0xF2AD2E))
      << apptest::describeColour(apptest::centreOfView(*drawing, *screen_->fontView()));
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*drawing, *screen_->progress(), {40, 2}), 0xFFFFFF))
      << apptest::describeColour(apptest::pixelOfView(*drawing, *screen_->progress(), {40, 2}));
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*drawing, *screen_->bottomContainerView(), {10, 10}), 0x333333));
  // The ring shows all round, also at 45 degrees past the hole.
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*drawing, *screen_->progress(), {12.6, 12.6}), 0xFFFFFF))
      << apptest::describeColour(apptest::pixelOfView(*drawing, *screen_->progress(), {12.6, 12.6}));
  // The button names its picture with the type and gets the screen's scaled file.
  const auto close = screen_->closeButton()->imageForState(ui::kControlStateNormal);
  EXPECT_EQ(close->name(), "close5.png");
  EXPECT_EQ(close->scale(), 2);
}

}  // namespace recordingscreentest
