/*
 * Shows a box in the middle of the screen while a voice message is recorded, and does the
 * recording itself. Three panes of equal size lie on one another in the box, and setIsOut and
 * setIsSmall choose between them by hiding. Calls go in the order initRecord, startRecord,
 * stopRecordWithBlock. Between the last two a repeating timer runs meter, which turns the
 * recorder's peak power into a level, and setVoice shows that much of the level image.
 */
#include "app/chat/BQImAudioRecordView.h"

#include <algorithm>
#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/chat/BQAudioMgr.h"
#include "app/core/LangUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/AppPaths.h"
#include "platform/AudioRecorder.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace audiorecordview {
constexpr const char* kMicrophoneImage = "microphone";
constexpr const char* kLevelImage = "audio";
constexpr const char* kCancelImage = "undo2";
constexpr const char* kShortImage = "error";
constexpr const char* kRecordingKey = "chatTooldowntit";
constexpr const char* kReleaseKey = "charTooluptit";
constexpr const char* kShortKey = "charToolupsmall";
constexpr const char* kCaptionColour = "e4e4e4";
constexpr const char* kSelectedColour = "9F3836";
constexpr double kCaptionFont = 14;
constexpr double kCaptionHeight = 25;
constexpr double kCaptionBelow = 6;
constexpr double kLevelBelow = 59;
constexpr double kMicrophoneX = 42;
constexpr double kMicrophoneY = 32;
constexpr double kLevelGap = 8;
// The level that full scale, 0 dB, gives in levelForPower.
constexpr double kLevelSteps = 10;
constexpr double kSampleRate = 44100;
}  // namespace audiorecordview

BQImAudioRecordView::BQImAudioRecordView() : plat::ui::View(plat::ui::Screen::mainScreen().bounds()) {
  namespace ui = plat::ui;
  namespace rv = audiorecordview;
  // Made before the panes, because pane adds each one to bgView_.
  bgView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kVoiceBoxSide, kVoiceBoxSide));
  bgView_->setCenter(ui::Point{bounds().width() / 2, bounds().height() / 2});
  bgView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  bgView_->layer().setCornerRadius(5);
  addSubview(bgView_);

  view1_ = pane(nullptr, rv::kRecordingKey, false, false);
  auto microphone = std::make_shared<ui::ImageView>(ui::Image::imageNamed(rv::kMicrophoneImage));
  UIViewMorlin::setLeft(*microphone, rv::kMicrophoneX);
  UIViewMorlin::setTop(*microphone, rv::kMicrophoneY);
  view1_->addSubview(microphone);
  levelImage_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(rv::kLevelImage));
  // The height of one level step. mutableView_ is a clipping window onto the level image, and
  // setVoice makes it a number of these steps tall.
  mh_ = UIViewMorlin::height(*levelImage_) / kVoiceLevelSteps;
  mutableView_ = std::make_shared<ui::View>(
      ui::Rect(UIViewMorlin::right(*microphone) + rv::kLevelGap, 0, UIViewMorlin::width(*levelImage_), mh_));
  mutableView_->setClipsToBounds(true);
  mutableView_->addSubview(levelImage_);
  view1_->addSubview(mutableView_);

  view2_ = pane(rv::kCancelImage, rv::kReleaseKey, true, true);
  view3_ = pane(rv::kShortImage, rv::kShortKey, false, true);
  view2_->setHidden(true);
  view3_->setHidden(true);
  // Comes last, since it needs mh_, mutableView_ and levelImage_; it starts the display at its
  // lowest step.
  setVoice(0);
}

// Adding to the window is done here and not in the constructor, where no shared_ptr to the view
// exists yet. With no key window the view is still returned, but attached to nothing.
std::shared_ptr<BQImAudioRecordView> BQImAudioRecordView::make() {
  auto view = std::make_shared<BQImAudioRecordView>();
  if (plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow()) window->addSubview(view);
  return view;
}

// The timer's callback holds a bare pointer to this view, so the timer is ended first.
BQImAudioRecordView::~BQImAudioRecordView() {
  timer_.invalidate();
  if (recorder_ && recorder_->isRecording()) recorder_->stop();
}

// The caption is as wide as its measured text plus 5 and centred: a text of 95 gives a label of
// 100, with its left edge at half the side less 50. The width matters most where `selected` paints
// a background behind it.
std::shared_ptr<plat::ui::View> BQImAudioRecordView::pane(const char* image, const char* captionKey, bool selected,
                                                          bool centredImage) {
  namespace ui = plat::ui;
  namespace rv = audiorecordview;
  auto view = std::make_shared<ui::View>(ui::Rect(0, 0, kVoiceBoxSide, kVoiceBoxSide));
  if (image) {
    auto picture = std::make_shared<ui::ImageView>(ui::Image::imageNamed(image));
    if (centredImage) picture->setCenter(ui::Point{kVoiceBoxSide / 2, kVoiceBoxSide / 2});
    view->addSubview(picture);
  }
  auto caption = std::make_shared<ui::Label>();
  caption->setFont(ui::Font::systemFontOfSize(rv::kCaptionFont));
  caption->setTextColor(ImageUtil::colorWithStr(rv::kCaptionColour));
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setText(LangUtil::langForKey(captionKey, kChatMediaTable));
  const double width = NSStringUtils::sizeWithFont(caption->text(), caption->font()).width + 5;
  caption->setFrame(ui::Rect((kVoiceBoxSide - width) / 2, kVoiceBoxSide - rv::kCaptionBelow - rv::kCaptionHeight,
                             width, rv::kCaptionHeight));
  if (selected) caption->setBackgroundColor(ImageUtil::colorWithStr(rv::kSelectedColour));
  view->addSubview(caption);
  bgView_->addSubview(view);
  return view;
}

// Gets a new recorder ready without starting it; false means that it could not be made or
// prepared. The path is built from the documents directory and the login uid alone, so a user's
// next recording goes to the same file, and a recorder still running is stopped before the new one
// is created.
bool BQImAudioRecordView::initRecord() {
  BQAudioMgr::sharedInstance().activeSessionCategoryRecord();
  plat::AudioRecorderSettings settings;
  settings.formatID = plat::kAudioFormatMPEG4AAC;
  settings.sampleRate = audiorecordview::kSampleRate;
  settings.numberOfChannels = 1;
  settings.linearPCMBitDepth = 16;
  settings.encoderQuality = plat::kAudioQualityHigh;
  recordUrlKey_ = plat::text::format(kVoiceRecordingFormat, plat::AppPaths::documents().c_str(),
                                     LoginMgr::sharedInstance().getLoginUserInfo().login_uid.c_str());
  BQAudioMgr::sharedInstance().setRecordUrlKey(recordUrlKey_);
  timer_.invalidate();
  if (recorder_ && recorder_->isRecording()) recorder_->stop();
  recorder_ = plat::AudioRecorder::create(recordUrlKey_, settings);
  if (!recorder_) return false;
  // Without metering switched on, updateMeters would have no power values for meter to read.
  recorder_->setMeteringEnabled(true);
  return recorder_->prepareToRecord();
}

bool BQImAudioRecordView::startRecord() {
  if (!recorder_) return false;
  // The callback captures this and not a shared_ptr, so the timer doesn't keep the view alive. If
  // recording fails to start, the timer is ended again at once.
  timer_ = plat::Timer(plat::seconds(kVoiceMeterSeconds), true, [this] { meter(); });
  const bool started = recorder_->record();
  if (!started) timer_.invalidate();
  return started;
}

// Turns decibels into a linear amplitude from 0 to 1 and scales it to ten steps: 0 dB gives 10, -6
// dB gives 5.01 and so 5, -20 dB gives 1, and -40 dB gives 0.1 and so 0.
int BQImAudioRecordView::levelForPower(double decibels) {
  // std::lround rounds halves away from zero.
  return static_cast<int>(std::lround(audiorecordview::kLevelSteps * std::pow(10.0, decibels / 20)));
}

void BQImAudioRecordView::meter() {
  if (!recorder_) return;
  // The peak power read next is the value taken at this update, so the update has to come first.
  recorder_->updateMeters();
  setVoice(levelForPower(recorder_->peakPowerForChannel(0)));
}

// The elapsed time is read before the stop, while the recorder is still counting. It is rounded to
// whole seconds: 1.5 is reported as 2, 0.4 as 0. The block runs after the stop, and also when
// there is no recorder, then with a time of 0.
void BQImAudioRecordView::stopRecordWithBlock(StopBlock block) {
  const double elapsed = recorder_ ? recorder_->currentTime() : 0;
  timer_.invalidate();
  if (recorder_) recorder_->stop();
  if (block) block(recordUrlKey_, static_cast<uint64_t>(std::llround(elapsed)));
}

// Swaps the recording pane and the cancel pane; view3_ is left as it is.
void BQImAudioRecordView::setIsOut(bool isOut) {
  isOut_ = isOut;
  view1_->setHidden(isOut);
  view2_->setHidden(!view1_->isHidden());
}

// Swaps the recording pane and the too-short pane; view2_ is left as it is.
void BQImAudioRecordView::setIsSmall(bool isSmall) {
  isSmall_ = isSmall;
  view1_->setHidden(isSmall);
  view3_->setHidden(!isSmall);
}

void BQImAudioRecordView::setVoice(double level) {
  const double bottom = kVoiceBoxSide - audiorecordview::kLevelBelow;
  // Never less than one step, so silence still shows a little. With steps of 6, level 0 gives 6
  // and level 3 gives 18. The height is set before the bottom edge, so that the edge is placed for
  // the final size.
  const double height = std::max(mh_ * level, mh_);
  UIViewMorlin::setHeight(*mutableView_, height);
  UIViewMorlin::setBottom(*mutableView_, bottom);
  // The level image stays anchored to the display's bottom, so that more of
  // it shows from the bottom up as the level rises.
  UIViewMorlin::setBottom(*levelImage_, height);
}
