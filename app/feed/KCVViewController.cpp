/*
 * Shows a square live camera preview with a ring that records while held, and turns a press, a
 * still photo or an album pick into a picture or a movie path for the enclosing capture flow. A
 * press starts the shared recorder and a tick timer; its release, or the timer reaching the limit,
 * leads to endLongPass(), which first settles picture or video and then has the recorder stopped.
 * The recorder's later finish report reads that choice and hands the result out. The recorder is
 * one shared object, so the screen claims it as delegate each time it appears.
 */
#include "app/feed/KCVViewController.h"

#include <algorithm>
#include <cmath>

#include "app/core/LangUtil.h"
#include "app/feed/FeedTexts.h"
#include "platform/ConsoleLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CameraCaptureController.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/CounterLabel.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

namespace kcvscreen {
namespace ui = plat::ui;

// The constructor and viewDidLoad() both lay out from these two heights; the preview and its bands
// meet only while both use the same values.
constexpr double kTopBarHeight = 48;
constexpr double kControlHeight = 140;
// Serves as both the timer's interval and the amount added per tick, which is what makes
// passTimeCount_ a number of seconds.
constexpr double kTick = 0.01;  // seconds between progress ticks
// A recording runs at least this long, however short the press.
constexpr double kShortestRecording = 0.1;
constexpr double kLargestSide = 640;
// Growing and freezing share this key, so adding one animation replaces the other on the same
// layer.
constexpr const char* kScaleKey = "scale-layer";
// These strings are looked up exactly as written, and the key itself is shown when the table lacks
// it, so a changed letter or line break loses the translation.
constexpr const char* kNoLibraryKey = "noCameraAndNoPhoto";
constexpr const char* kHintKey = "According to the video recording";
constexpr const char* kTooShortKey = "Video less than %d seconds\nPlease record again";
constexpr const char* kTooLongKey = "Video more than %d seconds\nPlease record again";

ui::Color colour(const char* hex) { return feedtexts::colour(hex); }

// A solid picture of one colour (the ring's inner square).
ui::Image::Ptr solid(const ui::Color& c, ui::Size size) {
  return ui::drawImage(size, true, 1, [&](ui::GraphicsContext& g) {
    g.setFillColor(c);
    g.fillRect(ui::Rect(0, 0, size.width, size.height));
  });
}

ui::CameraRecorder& recorder() { return ui::CameraRecorder::shared(); }

// The layer frozen where an animation shows it now.
void freezeScale(ui::Layer& layer) {
  if (!layer.animationForKey(kScaleKey)) return;
  const double now = layer.presentationValue(ui::kKeyPathScale);
  auto hold = ui::BasicAnimation::animationWithKeyPath(ui::kKeyPathScale);
  hold->fromValue = now;
  hold->toValue = now;
  // Long enough that the hold does not run out while the screen is in use.
  hold->duration = 1e9;
  hold->removedOnCompletion = false;
  hold->fillMode = ui::FillMode::Forwards;
  layer.addAnimation(hold, kScaleKey);
}

// The end scale stays on after the 1.5 seconds, because the animation is neither removed nor
// reset. A press held longer therefore keeps its full size, and freezeScale() still finds an
// animation to read.
void growScale(ui::Layer& layer, double from, double to) {
  auto grow = ui::BasicAnimation::animationWithKeyPath(ui::kKeyPathScale);
  grow->fromValue = from;
  grow->toValue = to;
  grow->duration = 1.5;
  grow->repeatCount = 1;
  grow->autoreverses = false;
  grow->removedOnCompletion = false;
  grow->fillMode = ui::FillMode::Forwards;
  layer.addAnimation(grow, kScaleKey);
}

std::string withNumber(const char* key, int number) {
  return LangUtil::fill(feedtexts::text(key), {std::to_string(number)});
}

}  // namespace kcvscreen

namespace ui = plat::ui;

KCVViewController::KCVViewController() {
  allowsEditing_ = true;
  maxVideoTime_ = 30;
  minVideoTime_ = 1.5;
  cameraOutType_ = kOutUndecided;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // Half of the height left once the bars and the square preview are taken off, used as a band
  // above and below the preview. A 375 x 667 screen gives (667 - 48 - 140 - 375) / 2 = 52; a 320 x
  // 480 one gives -14, which becomes 0, so no bands are built.
  halfViewHeight_ =
      std::max(0.0, (screen.size.height - kcvscreen::kTopBarHeight - kcvscreen::kControlHeight - screen.size.width) / 2);
}

KCVViewController::~KCVViewController() {
  // Recording turns the idle timer off, so a screen that goes away in the middle of a press must
  // give it back.
  ui::Application::sharedApplication().setIdleTimerDisabled(false);
  if (longPress_) longPress_->setDelegate({});
  // Another camera screen may have taken the component meanwhile.
  if (kcvscreen::recorder().delegate() == this || !kcvscreen::recorder().delegate()) kcvscreen::recorder().setDelegate({});
}

// Needs a shared_ptr that already owns the screen: shared_from_this() throws without one, so
// neither the constructor nor the destructor may call this.
std::shared_ptr<KCVViewController> KCVViewController::self() {
  return std::static_pointer_cast<KCVViewController>(shared_from_this());
}

void KCVViewController::viewDidLoad() {
  using namespace kcvscreen;
  BaseViewController::viewDidLoad();
  auto root = view();
  const double width = root->bounds().size.width;
  const double height = root->bounds().size.height;
  root->setBackgroundColor(ui::Color::blackColor());
  root->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
  // The views and recognizers that the screen owns keep these callbacks. A strong pointer in them
  // would form a cycle, and the destructor would not run.
  auto weak = std::weak_ptr<KCVViewController>(self());

  // 1. The square preview.
  previewView_ = std::make_shared<ui::View>(ui::Rect(0, kTopBarHeight + halfViewHeight_, width, width));
  previewView_->setBackgroundColor(ui::Color::blackColor());
  root->addSubview(previewView_);
  auto layer = kcvscreen::recorder().previewLayer();
  // The recorder has a single preview layer, which may still hang in an earlier screen's view, so
  // it is detached before it is placed here.
  layer->removeFromSuperlayer();
  layer->setFrame(previewView_->bounds());
  previewView_->layer().addSublayer(layer);

  // 2. The top bar.
  topContainerView_ = std::make_shared<ui::View>(ui::Rect(0, 0, width, kTopBarHeight));
  topContainerView_->setBackgroundColor(colour("#333333"));
  root->addSubview(topContainerView_);
  closeButton_ = buildButton(ui::Rect(0, 0, 60, kTopBarHeight), "close5.png", "", "", [weak] {
    if (auto s = weak.lock()) s->dismissBtnPressed();
  }, *topContainerView_);
  flipButton_ = buildButton(ui::Rect(width - 60, 0, 60, kTopBarHeight), "switch.png", "", "", [weak] {
    if (auto s = weak.lock()) s->handleFlipButton();
  }, *topContainerView_);
  if (halfViewHeight_ > 0) {
    auto band = std::make_shared<ui::View>(ui::Rect(0, kTopBarHeight, width, halfViewHeight_));
    band->setBackgroundColor(colour("#333333"));
    root->addSubview(band);
  }

  // 3. The dark area under the preview and its controls.
  const double previewBottom = previewView_->frame().maxY();
  bottomContainerView_ =
      std::make_shared<ui::View>(ui::Rect(0, previewBottom, width, std::max(0.0, height - previewBottom)));
  bottomContainerView_->setBackgroundColor(colour("#333333"));
  root->addSubview(bottomContainerView_);
  // Measured from the bottom edge, not from the preview. Where no bands fit, the preview can reach
  // under this view, which is why it is clear and added later, on top.
  auto controls = std::make_shared<ui::View>(ui::Rect(0, height - kControlHeight, width, kControlHeight));
  controls->setBackgroundColor(ui::Color::clearColor());
  root->addSubview(controls);
  if (halfViewHeight_ > 0) {
    // Ends where the controls begin and starts at the preview's lower edge: at 375 x 667 that is
    // 667 - 140 - 52 = 475, the same as 48 + 52 + 375. This holds while the view has the size of
    // the screen measured in the constructor.
    auto band = std::make_shared<ui::View>(
        ui::Rect(0, height - kControlHeight - halfViewHeight_, width, halfViewHeight_));
    band->setBackgroundColor(colour("#333333"));
    root->addSubview(band);
  }
  progress_ = std::make_shared<ui::CircularProgressView>(ui::Rect((width - 80) / 2, 45, 80, 80));
  progress_->setProgressTintColor(colour("#F83E3F"));
  progress_->setTrackTintColor(ui::Color::whiteColor());
  progress_->setLineWidth(4);
  progress_->setProgress(0);
  // The ring is 80 wide with a line of 4, so the hole measures 80 - 2 * 4 = 72 and starts at 4, 4.
  auto inner = std::make_shared<ui::ImageView>(solid(colour("#333333"), ui::Size{72, 72}));
  inner->setFrame(ui::Rect(4, 4, 72, 72));
  inner->setUserInteractionEnabled(false);
  // Round, so that it fills the ring's hole and leaves the ring showing.
  inner->layer().setCornerRadius(36);
  inner->layer().setMasksToBounds(true);
  progress_->addSubview(inner);
  controls->addSubview(progress_);
  // Centred on the ring: 64 wide inside 80 leaves 8 on each side, hence y = 45 + 8 = 53. The red
  // circle below has the same frame.
  fontView_ = std::make_shared<ui::ImageView>(ui::Rect((width - 64) / 2, 53, 64, 64));
  fontView_->setBackgroundColor(colour("#F2AD2E"));
  fontView_->layer().setCornerRadius(32);
  fontView_->layer().setMasksToBounds(true);
  // The circles lie over the ring but are not its subviews; they take no touches, so that a press
  // on them reaches the ring's recognizer.
  fontView_->setUserInteractionEnabled(false);
  controls->addSubview(fontView_);
  touchImageView_ = std::make_shared<ui::ImageView>(ui::Rect((width - 64) / 2, 53, 64, 64));
  touchImageView_->setBackgroundColor(colour("#F83E3F"));
  touchImageView_->layer().setCornerRadius(32);
  touchImageView_->layer().setMasksToBounds(true);
  touchImageView_->setUserInteractionEnabled(false);
  touchImageView_->setHidden(true);
  controls->addSubview(touchImageView_);

  longPress_ = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->handleLongPress(g);
  });
  // Nearly zero, so that recording begins as the finger lands. The large allowed movement lets the
  // finger wander before the press is recognized.
  longPress_->setMinimumPressDuration(0.01);
  longPress_->setAllowableMovement(100);
  longPress_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
  progress_->addGestureRecognizer(longPress_);

  auto hint = std::make_shared<ui::Label>(ui::Rect(0, kControlHeight / 2 - 50 - 10, width, 20));
  hint->setText(feedtexts::text(kHintKey));
  hint->setFont(ui::Font::fontWithName("HelveticaNeue", 15));
  hint->setTextColor(ui::Color::whiteColor());
  hint->setTextAlignment(ui::TextAlignment::Center);
  controls->addSubview(hint);
  // Centred between the left edge and a point 45 left of the middle: at width 375 the x is (187.5
  // - 45 - 63) / 2 = 39.75.
  albumButton_ = buildButton(ui::Rect((width / 2 - 45 - 63) / 2, 60, 63, 50), "picture2.png", "", "", [weak] {
    if (auto s = weak.lock()) s->photoAlbumr();
  }, *controls);

  // 4. The counter, kept hidden.
  counterLabel_ = std::make_shared<ui::CounterLabel>(ui::Rect(0, 0, width, kTopBarHeight));
  counterLabel_->setBoldFont(ui::Font::fontWithName("HelveticaNeue-Medium", 55));
  counterLabel_->setRegularFont(ui::Font::fontWithName("HelveticaNeue-UltraLight", 55));
  counterLabel_->setFont(ui::Font::fontWithName("HelveticaNeue-UltraLight", 25));
  counterLabel_->setTextColor(ui::Color::whiteColor());
  counterLabel_->setTextAlignment(ui::TextAlignment::Center);
  counterLabel_->setHidden(true);
  topContainerView_->addSubview(counterLabel_);

  // Comes last, so that the recognizer and views used by the recorder's reports exist before the
  // screen becomes its delegate here.
  resetCapture();
}

// Puts the shared recorder into a known state, since its mode, camera side and focus may have been
// set by an earlier user.
void KCVViewController::resetCapture() {
  auto& r = kcvscreen::recorder();
  r.setDelegate(std::static_pointer_cast<ui::CameraRecorderDelegate>(self()));
  r.setCameraMode(ui::CameraRecorderMode::Video);
  r.setCameraPosition(plat::CaptureDevicePosition::Back);
  r.setOrientation(ui::CameraRecorderOrientation::Portrait);
  r.setAutoFocus(true);
}

void KCVViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  ui::Application::sharedApplication().setStatusBarHidden(true, true);
  // The component follows the screen that shows now.
  kcvscreen::recorder().setDelegate(std::static_pointer_cast<ui::CameraRecorderDelegate>(self()));
  // Follows the delegate change, so that the report of the preview's start, which enables the
  // press, comes to this screen.
  kcvscreen::recorder().startPreview();
}

void KCVViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  ui::Application::sharedApplication().setStatusBarHidden(false, true);
  kcvscreen::recorder().stopPreview();
}

void KCVViewController::cameraRecorderDidStartPreview(ui::CameraRecorder&) {
  if (longPress_) longPress_->setEnabled(true);
}

// With no preview running there is nothing to record, so the ring ignores presses until the start
// report enables it again.
void KCVViewController::cameraRecorderWillStopPreview(ui::CameraRecorder&) {
  if (longPress_) longPress_->setEnabled(false);
}

// ---- Recording ----

void KCVViewController::handleLongPress(ui::GestureRecognizer& recognizer) {
  switch (recognizer.state()) {
    case ui::GestureState::Began: {
      // The count, ring and outcome of the previous press are all cleared before the recorder
      // starts; an old outcome would make the release below do nothing.
      counterLabel_->reset();
      counterLabel_->start();
      passTimeCount_ = 0;
      progress_->setProgress(0);
      auto weak = std::weak_ptr<KCVViewController>(self());
      timer_ = plat::Timer(plat::Duration(static_cast<int64_t>(kcvscreen::kTick * 1e9)), true, [weak] {
        if (auto s = weak.lock()) s->rerecordTime();
      });
      cameraOutType_ = kOutUndecided;
      ui::Application::sharedApplication().setIdleTimerDisabled(true);
      kcvscreen::recorder().startVideoCapture();
      beginAimate();
      fontView_->setHidden(true);
      progress_->setTrackTintColor(kcvscreen::colour("#4D4D4D"));
      break;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
    case ui::GestureState::Failed:
      // The outcome is still open only when the time limit has not already ended this press. The
      // check keeps a release after the limit from stopping the recording twice.
      if (cameraOutType_ == kOutUndecided) endLongPass();
      break;
    default:
      break;
  }
}

// Tests the limit before adding a tick. With a limit of 30 the count reaches 30 on tick 3000, the
// ring shows full, and tick 3001 ends the recording.
void KCVViewController::rerecordTime() {
  if (passTimeCount_ >= maxVideoTime_) {
    progress_->setProgress(1);
    timer_.invalidate();
    // Settles the outcome before the recognizer is disabled, so a cancel state caused by disabling
    // it finds the press already ended.
    endLongPass();
    // Until the preview starts again.
    longPress_->setEnabled(false);
    return;
  }
  // Counts ticks and does not read a clock, so late or missed ticks make the count fall behind the
  // real time.
  passTimeCount_ += kcvscreen::kTick;
  // The sum of hundredths drifts below the whole: round to the tick.
  passTimeCount_ = std::round(passTimeCount_ / kcvscreen::kTick) * kcvscreen::kTick;
  progress_->setProgress(passTimeCount_ / maxVideoTime_);
}

// Ends a press, whether by release or by the limit. The outcome is chosen before the recorder is
// told to stop, because the finish report reads it.
void KCVViewController::endLongPass() {
  timer_.invalidate();
  // Logged before the counter is reset below, which would lose its value.
  plat::ConsoleLog::logf("..... %f,%f,%f", static_cast<double>(counterLabel_->currentValue()) / 1000.0,
                         passTimeCount_, minVideoTime_);
  if (passTimeCount_ != -1) {
    // The bound belongs to the picture: with a minimum of 1.5, a press of 1.5 seconds gives a
    // picture and one of 1.51 a video.
    cameraOutType_ = passTimeCount_ >= 0 && passTimeCount_ <= minVideoTime_ ? kOutPicture : kOutVideo;
  }
  if (passTimeCount_ > kcvscreen::kShortestRecording) {
    endCapture();
  } else {
    // A very short press is recorded on until the shortest length is reached: after 0.04 seconds
    // the stop waits another 0.06. Even a picture needs this clip, since it is the clip's first
    // frame.
    const double wait = kcvscreen::kShortestRecording - std::max(0.0, passTimeCount_);
    auto weak = std::weak_ptr<KCVViewController>(self());
    delayedStop_ = plat::Timer(plat::Duration(static_cast<int64_t>(std::llround(wait * 1e9))), false, [weak] {
      if (auto s = weak.lock()) s->stopCapture();
    });
  }
  counterLabel_->stop();
  counterLabel_->reset();
  endAimate();
  // Marks that no press is running. It must follow the wait computed above, which still needs the
  // real count.
  passTimeCount_ = -1;
}

void KCVViewController::endCapture() {
  ui::Application::sharedApplication().setIdleTimerDisabled(false);
  kcvscreen::recorder().endVideoCapture();
}

void KCVViewController::stopCapture() { kcvscreen::recorder().endVideoCapture(); }

void KCVViewController::beginAimate() {
  kcvscreen::growScale(progress_->layer(), 1.0, 1.2);
  // Grows from nothing, and is shown only after the animation is in place, so that it does not
  // appear at full size first. Any hold left by the last press is replaced through the shared key.
  kcvscreen::growScale(touchImageView_->layer(), 0, 1.2);
  touchImageView_->setHidden(false);
}

void KCVViewController::endAimate() {
  kcvscreen::freezeScale(progress_->layer());
  kcvscreen::freezeScale(touchImageView_->layer());
}

// Arrives after endLongPass() has set the outcome. A clip that ends while the outcome is still
// open is kept in currentVideo_ but handed to nobody.
void KCVViewController::cameraRecorderDidFinishRecording(ui::CameraRecorder& r, const ui::CameraRecording& recording,
                                                         const std::string& error) {
  if (!error.empty()) {
    plat::ConsoleLog::logf("encounted an error in video capture (%s)", error.c_str());
    return;
  }
  currentVideo_ = recording;
  const std::string path = recording.path;
  if (cameraOutType_ == kOutVideo) {
    outPutVideo(path);
  } else if (cameraOutType_ == kOutPicture) {
    // A clip whose first frame can't be read yields null, and then no picture is handed out.
    if (auto image = getImage("file://" + path)) outPutImage(image);
  }
  if (progress_) progress_->setProgress(0);
  r.unfreezePreview();
}

// The photo is turned to the right and then pushed into a square cropper as wide as the screen;
// the result comes back through imageCropperDidFinished(). A null photo still unfreezes the
// preview, then stops here.
void KCVViewController::didCapturePhoto(const ui::Image::Ptr& photo) {
  kcvscreen::recorder().unfreezePreview();
  if (!photo) return;
  plat::ConsoleLog::logf("999999999 1 %f,%f", photo->size().width, photo->size().height);
  auto turned = ui::Image::imageWithImage(photo, 1.0, ui::ImageOrientation::Right);
  if (!turned) return;
  plat::ConsoleLog::logf("999999999 2 %f,%f", turned->size().width, turned->size().height);
  const double width = view()->bounds().size.width;
  auto cropper = std::make_shared<ui::ImageCropperViewController>(turned, ui::Rect(0, 100, width, width), 3);
  cropper->setDelegate(std::static_pointer_cast<ui::ImageCropperDelegate>(self()));
  if (auto* nav = navigationController()) nav->pushViewController(cropper, true);
}

void KCVViewController::imageCropperDidFinished(ui::ImageCropperViewController&, ui::Image::Ptr editedImage) {
  outPutImage(editedImage);
}

void KCVViewController::imageCropperDidCancel(ui::ImageCropperViewController&) {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results ----

void KCVViewController::outPutImage(const ui::Image::Ptr& image) {
  // The cast gives null both without a navigation controller and with one of another type, so
  // outside the capture flow the result is dropped silently. outPutVideo() works the same way.
  auto* camera = dynamic_cast<ui::CameraCaptureController*>(navigationController());
  if (camera && image) camera->takePicture(image);
}

void KCVViewController::outPutVideo(const std::string& path) {
  auto* camera = dynamic_cast<ui::CameraCaptureController*>(navigationController());
  if (camera && !path.empty()) camera->recordVideo(path);
}

// ---- Album ----

void KCVViewController::photoAlbumr() {
  if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) {
    ui::Toast::tip(feedtexts::text(kcvscreen::kNoLibraryKey));
    return;
  }
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
  picker->setAllowsEditing(allowsEditing_);
  picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
  picker->setMediaTypes({ui::kMediaTypeMovie, ui::kMediaTypeImage});
  presentViewController(picker, true);
}

void KCVViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                          const ui::PickedMediaInfo& info) {
  // Handing out a result may make the flow close and release this screen, so a strong pointer
  // keeps it alive until the method returns.
  auto keep = self();
  if (info.mediaType.find("movie") != std::string::npos) {
    const auto asset = ui::MovieAsset::assetWithPath(info.mediaURL);
    const ui::MovieTime d = asset ? asset->duration() : ui::MovieTime{};
    // Whole seconds, cut.
    const int64_t seconds = d.isValid() ? d.value / d.timescale : 0;
    // The bound is one second below the recording minimum, because the length was cut. With 1.5 it
    // is 0.5, so a movie of 0.9 seconds counts as 0 and is refused with the number 1, while one of
    // 1.2 counts as 1 and passes.
    if (static_cast<double>(seconds) < minVideoTime_ - 1) {
      ui::Toast::tip(kcvscreen::withNumber(kcvscreen::kTooShortKey, static_cast<int>(minVideoTime_ - 1 + 0.5)));
    } else if (static_cast<double>(seconds) > maxVideoTime_) {
      ui::Toast::tip(kcvscreen::withNumber(kcvscreen::kTooLongKey, static_cast<int>(maxVideoTime_)));
    } else {
      outPutVideo(info.mediaURL);
    }
  } else if (info.mediaType.find("image") != std::string::npos) {
    // The edited picture wins only if editing is allowed and the picker supplied one; otherwise
    // the original goes out.
    outPutImage(allowsEditing_ && info.editedImage ? info.editedImage : info.originalImage);
  }
  picker.dismissViewControllerAnimated(true);
}

void KCVViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
  auto keep = self();
  picker.dismissViewControllerAnimated(true);
  kcvscreen::recorder().startPreview();
}

// ---- Bars ----

void KCVViewController::dismissBtnPressed() {
  // Leaves in the way the screen was shown: presented alone it dismisses itself, as the root of a
  // stack it dismisses the whole stack, and above another screen it is popped.
  auto* nav = navigationController();
  if (!nav) {
    dismissViewControllerAnimated(true);
  } else if (nav->viewControllers().size() <= 1) {
    nav->dismissViewControllerAnimated(true);
  } else {
    nav->popViewControllerAnimated(true);
  }
}

void KCVViewController::handleFlipButton() {
  flipButton_->setSelected(!flipButton_->isSelected());
  auto& r = kcvscreen::recorder();
  // The new side is derived from the recorder, not from the button's selected state, so the two
  // needn't agree for the switch to work.
  r.setCameraPosition(r.cameraPosition() == plat::CaptureDevicePosition::Back ? plat::CaptureDevicePosition::Front
                                                                             : plat::CaptureDevicePosition::Back);
}

void KCVViewController::setCameraMode(ui::CameraRecorderMode mode) {
  if (kcvscreen::recorder().cameraMode() != mode) kcvscreen::recorder().setCameraMode(mode);
}

void KCVViewController::openTouch() {
  if (longPress_) longPress_->setEnabled(true);
}

// ---- Helpers ----

std::shared_ptr<ui::Button> KCVViewController::buildButton(const ui::Rect& frame, const std::string& normalImgStr,
                                                           const std::string& highlightImgStr,
                                                           const std::string& selectedImgStr,
                                                           std::function<void()> action, ui::View& parentView) {
  auto button = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
  // An empty name leaves that state without a picture of its own; the callers here give only the
  // normal one.
  if (!normalImgStr.empty()) button->setImage(ui::Image::imageNamed(normalImgStr), ui::kControlStateNormal);
  if (!highlightImgStr.empty()) button->setImage(ui::Image::imageNamed(highlightImgStr), ui::kControlStateHighlighted);
  if (!selectedImgStr.empty()) button->setImage(ui::Image::imageNamed(selectedImgStr), ui::kControlStateSelected);
  button->addTarget(this, [action](ui::Control&) { if (action) action(); }, ui::kControlEventTouchUpInside);
  parentView.addSubview(button);
  return button;
}

ui::Image::Ptr KCVViewController::getImage(const std::string& url) {
  const std::string prefix = "file://";
  // The prefix is cut only at the very start, so a plain path passes through unchanged.
  const std::string path = url.rfind(prefix, 0) == 0 ? url.substr(prefix.size()) : url;
  const auto asset = ui::MovieAsset::assetWithPath(path);
  return asset && asset->isReadable() ? asset->copyFirstFrame() : nullptr;
}

void KCVViewController::convertVideoQuailtyWithInputURL(
    const std::string& input, const std::string& output,
    std::function<void(const std::shared_ptr<ui::MovieExportSession>&)> handler) {
  auto session = std::make_shared<ui::MovieExportSession>(ui::MovieAsset::assetWithPath(input),
                                                          ui::kMovieExportPresetMediumQuality);
  session->setOutputPath(output);
  session->setOutputFileType(ui::kMovieFileTypeQuickTime);
  // The callback captures the session, because the local pointer is gone by the time the export
  // ends.
  session->exportAsynchronously([session, handler] {
    if (session->status() == ui::MovieExportStatus::Completed && handler) handler(session);
  });
}

ui::Image::Ptr KCVViewController::imageByScalingToMaxSize(const ui::Image::Ptr& image) {
  if (!image) return nullptr;
  const ui::Size size = image->size();
  // Only the width decides, so a picture of 600 x 2000 comes back as it is.
  if (size.width < kcvscreen::kLargestSide) return image;
  ui::Size target;
  if (size.width > size.height) {
    // The longer side follows in proportion: 1280 x 960 becomes about 853 x 640, and the portrait
    // case below turns 960 x 1280 into 640 x 853.
    target = {size.width * kcvscreen::kLargestSide / size.height, kcvscreen::kLargestSide};
  } else {
    target = {kcvscreen::kLargestSide, size.height * kcvscreen::kLargestSide / size.width};
  }
  return imageByScalingAndCroppingForSourceImage(image, target);
}

ui::Image::Ptr KCVViewController::imageByScalingAndCroppingForSourceImage(const ui::Image::Ptr& image,
                                                                         ui::Size target) {
  // Rejecting empty sizes here keeps the divisions below from dividing by zero.
  if (!image || image->size().width <= 0 || image->size().height <= 0) return nullptr;
  const ui::Size size = image->size();
  // The larger factor fills the whole target, and what sticks out is cut evenly on both sides. For
  // 1000 x 500 into 640 x 640 the factors are 0.64 and 1.28; 1.28 gives 1280 x 640, drawn from x =
  // -320.
  const double factor = std::max(target.width / size.width, target.height / size.height);
  const double w = size.width * factor;
  const double h = size.height * factor;
  auto scaled = ui::drawImage(target, false, 1, [&](ui::GraphicsContext& g) {
    g.drawImage(*image, ui::Rect((target.width - w) / 2, (target.height - h) / 2, w, h));
  });
  if (!scaled) plat::ConsoleLog::log("could not scale image");
  return scaled;
}
