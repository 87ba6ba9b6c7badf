// Movies (duration as value over scale, the first frame, the medium
// conversion on its own thread ending on the main loop), the picker's
// square crop and movie mode, the date picker's latest date and the input
// view that takes the keys' place.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageCropper.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/MovieTestFiles.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui::testing {
namespace {

// Gives each test a directory of its own. The process id and the test's name are both part of the
// path, so tests running side by side don't write over each other's movies.
class MovieTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("tavolen-movie-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Runs after a failed assertion too, so no movie files are left behind.
    std::filesystem::remove_all(dir_);
    UiTest::TearDown();
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(MovieTest, TheDurationIsTheContainersValueOverItsScale) {
  // seconds is the exact quotient of frames and rate, whole the same cut to an integer: 121 frames
  // at 2 a second last 60.5 seconds, and 60 whole ones.
  struct Case {
    int frames, fps;
    double seconds;
    int64_t whole;
  } cases[] = {{99, 10, 9.9, 9}, {10, 1, 10, 10}, {121, 2, 60.5, 60}, {61, 1, 61, 61}};
  for (const auto& c : cases) {
    const std::string path = file("m" + std::to_string(c.frames) + "-" + std::to_string(c.fps) + ".mp4");
    ASSERT_TRUE(movietest::writeMovie(path, c.frames, c.fps));
    auto asset = MovieAsset::assetWithPath(path);
    ASSERT_TRUE(asset->isReadable());
    const MovieTime d = asset->duration();
    ASSERT_TRUE(d.isValid());
    // The cast comes before the division; dividing the integers first would lose the fraction, as
    // the next check does on purpose.
    EXPECT_NEAR(static_cast<double>(d.value) / d.timescale, c.seconds, 1e-3) << c.seconds;
    EXPECT_EQ(d.value / d.timescale, c.whole) << c.seconds;
  }
  // A path with no file still gives an asset object. The absence shows in its answers: unreadable,
  // an invalid duration and a null frame.
  auto missing = MovieAsset::assetWithPath(file("none.mp4"));
  EXPECT_FALSE(missing->isReadable());
  EXPECT_FALSE(missing->duration().isValid());
  EXPECT_EQ(missing->copyFirstFrame(), nullptr);
}

TEST_F(MovieTest, TheFirstFrameIsThePictureAtTimeZero) {
  const std::string path = file("red-then-blue.mp4");
  // Twelve frames at four a second, red first and blue later, so a frame taken from further on
  // would show up as blue.
  ASSERT_TRUE(movietest::writeMovie(path, 12, 4, 64, 48, {255, 0, 0}, {0, 0, 255}));
  auto frame = MovieAsset::assetWithPath(path)->copyFirstFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pixelWidth(), 64);
  EXPECT_EQ(frame->pixelHeight(), 48);
  const Color c = frame->pixelAt(32, 24);
  // The bounds are loose because video compression shifts colours a little.
  EXPECT_GT(c.red, 0.8);
  EXPECT_LT(c.blue, 0.2);
}

TEST_F(MovieTest, TheMediumConversionShrinksThePicturesAndEndsOnTheMainLoop) {
  const std::string in = file("big.mp4");
  // Twenty frames at ten a second make the two seconds expected of the result.
  ASSERT_TRUE(movietest::writeMovie(in, 20, 10, 640, 480));
  auto session = std::make_shared<MovieExportSession>(MovieAsset::assetWithPath(in), kMovieExportPresetMediumQuality);
  session->setOutputPath(file("out.mp4"));
  int ended = 0;
  bool onMain = false;
  // The callback writes to locals by reference, so the test has to wait for it before they go out
  // of scope.
  session->exportAsynchronously([&] {
    ++ended;
    onMain = isMainThread();
  });
  // The callback arrives through the main loop, which therefore has to run while the other thread
  // converts. The minute is an upper limit: the wait ends as soon as the callback has come.
  ASSERT_TRUE(MainLoop::main().runUntil([&] { return ended > 0; }, plat::seconds(60)));
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(onMain);
  ASSERT_EQ(session->status(), MovieExportStatus::Completed) << session->error();
  EXPECT_FLOAT_EQ(session->progress(), 1);
  auto out = MovieAsset::assetWithPath(file("out.mp4"));
  ASSERT_TRUE(out->isReadable());
  EXPECT_NEAR(static_cast<double>(out->duration().value) / out->duration().timescale, 2.0, 0.15);
  auto frame = out->copyFirstFrame();
  ASSERT_TRUE(frame);
  // The picture keeps its 4:3 shape while its longer side comes down to the limit: a height of 360
  // belongs to a width of 480.
  EXPECT_EQ(frame->pixelWidth(), MovieExportSession::kMediumMaxSide);
  EXPECT_EQ(frame->pixelHeight(), 360);
  // Started once only.
  session->exportAsynchronously([&] { ++ended; });
  // Gives a callback from the second start the chance to arrive, so that an unchanged count means
  // something.
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(ended, 1);
}

TEST_F(MovieTest, AConversionOfAnUnreadableMovieFailsAndStillEnds) {
  // The file exists but holds plain text, so the failure comes from its content and not from a
  // missing path. The inner block closes it before the session reads it.
  std::filesystem::path bad = dir_ / "bad.mp4";
  { std::FILE* f = std::fopen(bad.c_str(), "wb"); ASSERT_TRUE(f); std::fputs("not a movie", f); std::fclose(f); }
  auto session = std::make_shared<MovieExportSession>(MovieAsset::assetWithPath(bad.string()),
                                                      kMovieExportPresetMediumQuality);
  session->setOutputPath(file("never.mp4"));
  bool ended = false;
  session->exportAsynchronously([&] { ended = true; });
  // A failure ends through the same callback as a success. The callback carries no result, so the
  // status and the error are read from the session afterwards.
  ASSERT_TRUE(MainLoop::main().runUntil([&] { return ended; }, plat::seconds(20)));
  EXPECT_EQ(session->status(), MovieExportStatus::Failed);
  EXPECT_FALSE(session->error().empty());
}

// Keeps a copy of every reported pick, in order, for the test to look at after the call.
class PickerRecorder : public ImagePickerControllerDelegate {
 public:
  void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const PickedMediaInfo& info) override {
    picks.push_back(info);
  }
  std::vector<PickedMediaInfo> picks;
};

TEST_F(MovieTest, EditingPutsASquareCropBeforeTheDelegateAndACancelledCropReturnsToThePicker) {
  auto recorder = std::make_shared<PickerRecorder>();
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(recorder);
  picker->setAllowsEditing(true);
  // The sides differ, so an edited image with equal sides proves that it was cropped.
  auto picture = std::make_shared<Image>(300, 200);
  // With editing on, an accepted pick opens the cropper and the delegate hears nothing yet; it is
  // told when the crop is confirmed.
  ASSERT_TRUE(picker->pick(picture));
  ASSERT_TRUE(picker->cropper());
  EXPECT_EQ(picker->topViewController(), picker->cropper());
  EXPECT_TRUE(recorder->picks.empty());
  // Cancelling drops the cropper and reports no pick, and the picker is then ready for the same
  // picture again.
  picker->cropper()->cancel();
  EXPECT_TRUE(recorder->picks.empty());
  EXPECT_FALSE(picker->cropper());

  ASSERT_TRUE(picker->pick(picture));
  picker->cropper()->confirm();
  ASSERT_EQ(recorder->picks.size(), 1u);
  ASSERT_TRUE(recorder->picks[0].editedImage);
  EXPECT_EQ(recorder->picks[0].originalImage, picture);
  EXPECT_EQ(recorder->picks[0].editedImage->pixelWidth(), recorder->picks[0].editedImage->pixelHeight());
}

TEST_F(MovieTest, AMoviePickNeedsThePickerToOfferMovies) {
  auto recorder = std::make_shared<PickerRecorder>();
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(recorder);
  // A new picker doesn't offer movies. The refused pick returns false and isn't reported, as the
  // count of one further down shows.
  EXPECT_FALSE(picker->pickMovie(file("a.mp4")));
  picker->setMediaTypes({kMediaTypeMovie});
  // The media types replace the earlier ones: with movies alone on offer, a picture is refused.
  EXPECT_FALSE(picker->pick(std::make_shared<Image>(10, 10)));
  // No file was written under this name: the pick passes the path on without needing the movie to
  // exist.
  EXPECT_TRUE(picker->pickMovie(file("a.mp4")));
  ASSERT_EQ(recorder->picks.size(), 1u);
  EXPECT_EQ(recorder->picks[0].mediaType, kMediaTypeMovie);
  EXPECT_EQ(recorder->picks[0].mediaURL, file("a.mp4"));
  // The camera's overlay shows only over the camera.
  auto overlay = std::make_shared<View>(Rect(10, 30, 100, 50));
  // The source isn't the camera yet, so the overlay is not put into any view.
  picker->setCameraOverlayView(overlay);
  EXPECT_EQ(overlay->superview(), nullptr);
  picker->setSourceType(ImagePickerSourceType::Camera);
  picker->setCameraOverlayView(overlay);
  EXPECT_EQ(overlay->superview(), picker->view().get());
}

TEST_F(MovieTest, TheDatePickerStaysAtOrBeforeItsLatestDateAndTellsOnlyTheUsersSpins) {
  auto picker = make<DatePicker>();
  int changes = 0;
  // Counts the change events, which tell the two setters apart: setDate is the program's and stays
  // silent, chooseDate stands for the user's spin and sends one.
  picker->addTarget(this, [&](Control&) { ++changes; }, kControlEventValueChanged);
  // Read once and reused, so the dates can be compared exactly.
  const WallTime now = Clock::current().wallNow();
  picker->setMaximumDate(now);
  picker->setDate(now + std::chrono::hours(48));
  EXPECT_EQ(picker->date(), now);
  EXPECT_EQ(changes, 0);
  picker->chooseDate(now - std::chrono::hours(24));
  EXPECT_EQ(picker->date(), now - std::chrono::hours(24));
  // An hour too late is brought back to the latest date. It still counts as the user's change, the
  // second one.
  picker->chooseDate(now + std::chrono::hours(1));
  EXPECT_EQ(picker->date(), now);
  EXPECT_EQ(changes, 2);
  // A latest date set later pulls the shown date back.
  picker->setMaximumDate(now - std::chrono::hours(72));
  EXPECT_EQ(picker->date(), now - std::chrono::hours(72));
}

TEST_F(MovieTest, AnInputViewTakesThePlaceOfTheKeysUnderTheAccessory) {
  auto window = make<Window>(Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  // The field lies outside the window's left edge, and it can still become first responder and
  // bring up its input view.
  auto field = make<TextField>(Rect(-10, 0, 1, 45));
  window->addSubview(field);
  auto wheels = make<View>(Rect(0, 0, 320, 216));
  auto bar = make<View>(Rect(0, 0, 320, 40));
  field->setInputView(wheels);
  field->setInputAccessoryView(bar);
  ASSERT_TRUE(field->becomeFirstResponder());
  Keyboard& keyboard = Keyboard::shared();
  EXPECT_TRUE(keyboard.isVisible());
  EXPECT_EQ(keyboard.inputView(), wheels.get());
  // The wheels' 216 and the bar's 40 add up to 256; the bar is on top and the wheels begin where
  // it ends.
  EXPECT_EQ(keyboard.frame().height(), 256);
  EXPECT_EQ(wheels->frame().minY(), bar->frame().maxY());
  EXPECT_EQ(wheels->superview(), keyboard.window());
  field->resignFirstResponder();
  // The clock has to move a little before the keyboard counts as hidden.
  advance(0.01);
  EXPECT_FALSE(keyboard.isVisible());
  EXPECT_EQ(keyboard.inputView(), nullptr);
  // The input view is taken out of the keyboard's window again, not just hidden with it.
  EXPECT_EQ(wheels->superview(), nullptr);
}

}  // namespace
}  // namespace plat::ui::testing
