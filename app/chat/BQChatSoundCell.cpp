/*
 * Shows one voice message and turns taps into fetching, playing or stopping its clip. setContent()
 * lays the row out from the model, whose isPlaying flag is the state the other methods share:
 * bubblePressed() flips it, playAudio() acts on it, and the finish, failure and notification paths
 * clear it. Fetched data stays on the model, so later taps skip the fetch. BQAudioMgr is shared
 * between rows, so a tapped row flips its flag, calls playAudio() and only then announces itself.
 */
#include "app/chat/BQChatSoundCell.h"

#include <algorithm>

#include "app/chat/BQAudioMgr.h"
#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/LangUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace chatsoundcell {
constexpr double kLabelFont = 13;
constexpr double kSecondWidth = 2;
constexpr double kLabelBase = 60;
// The label is centred in the bubble, so this leaves 15 on either side of it.
constexpr double kBubbleExtra = 30;
constexpr double kIconInset = 20;
constexpr double kAnimationSeconds = 1;
// Shown only until setContent() picks the still image for the message's direction.
constexpr const char* kStillIcon = "voice7";
constexpr const char* kRedDot = "red-dot4";
constexpr const char* kRedDotColour = "EB4D4B";
constexpr const char* kReceivedColour = "888888";
constexpr const char* kSentColour = "70a13f";
// The seconds sign after the number.
constexpr const char* kSecondsSign = "\"";
constexpr const char* kReceivedFrames[] = {"voice5", "voice6", "voice7"};
constexpr const char* kSentFrames[] = {"voice2", "voice3", "voice4"};
// Each still image is also the last frame of its side's animation.
constexpr const char* kReceivedStill = "voice7";
constexpr const char* kSentStill = "voice4";

double widest() { return plat::ui::Screen::mainScreen().bounds().width() - kChatTextInset; }

// An image that can't be loaded is left out, so the result may hold fewer than three frames but no
// null one.
std::vector<plat::ui::Image::Ptr> frames(const char* const (&names)[3]) {
  std::vector<plat::ui::Image::Ptr> images;
  for (const char* name : names) {
    if (auto image = plat::ui::Image::imageNamed(name)) images.push_back(image);
  }
  return images;
}
}  // namespace chatsoundcell

BQChatSoundCell::BQChatSoundCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BQChatMsgCell(style, std::move(reuseIdentifier)) {
  namespace ui = plat::ui;
  // The width is provisional, but the height stays: setContent() changes only the label's width
  // and takes the bubble's height from the label.
  contentLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, chatsoundcell::widest(), kChatVoiceBubbleHeight));
  contentLabel_->setFont(ui::Font::systemFontOfSize(chatsoundcell::kLabelFont));
  bubble()->addSubview(contentLabel_);

  audioImg_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(chatsoundcell::kStillIcon));
  audioImg_->setAnimationDuration(chatsoundcell::kAnimationSeconds);
  bubble()->addSubview(audioImg_);

  ui::Image::Ptr dot = ui::Image::imageNamed(chatsoundcell::kRedDot);
  // Template rendering makes the dot take the tint colour set next; if the image is missing, the
  // view is created without one.
  unReadImg_ = std::make_shared<ui::ImageView>(dot ? dot->imageWithRenderingMode(ui::ImageRenderingMode::AlwaysTemplate)
                                                   : nullptr);
  unReadImg_->setTintColor(ImageUtil::colorWithStr(chatsoundcell::kRedDotColour));
  unReadImg_->setHidden(true);
  bubble()->addSubview(unReadImg_);

  bubble()->setUserInteractionEnabled(true);
  bubble()->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { bubblePressed(); }));

  auto& center = plat::NotificationCenter::defaultCenter();
  center.addObserver(this, kNotificationPlayAudio,
                     [this](const plat::Notification& n) { playAudioNotification(n); });
  center.addObserver(this, kNotificationStopPlayAudio, [this](const plat::Notification&) { stopPlay(); });
}

BQChatSoundCell::~BQChatSoundCell() {
  // The observers capture a bare this, so they have to be removed before the row is gone.
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  // Only the row that plays ends the clip: another row's clip goes on.
  if (auto model = soundModel(); model && model->isPlaying) {
    model->isPlaying = false;
    BQAudioMgr::sharedInstance().stopPlay();
  }
  audioImg_->stopAnimating();
}

std::shared_ptr<BQChatSoundModel> BQChatSoundCell::soundModel() const {
  return std::dynamic_pointer_cast<BQChatSoundModel>(model());
}

double BQChatSoundCell::labelWidthForSecond(int32_t second) {
  // Ten seconds give 10 × 2 + 60 = 80. On a screen 375 wide the cap is 375 − 121 = 254, reached at
  // 97 seconds; longer clips keep that width.
  return std::min(second * chatsoundcell::kSecondWidth + chatsoundcell::kLabelBase, chatsoundcell::widest());
}

void BQChatSoundCell::setContent(const std::shared_ptr<BQChatBaseModel>& model) {
  namespace ui = plat::ui;
  // The base call comes first because soundModel() reads the row's stored model, not the argument.
  // If that is no sound model, the row shows 0 seconds and no dot.
  BQChatMsgCell::setContent(model);
  auto sound = soundModel();
  const int32_t second = sound ? sound->second : 0;
  contentLabel_->setText(std::to_string(second) + chatsoundcell::kSecondsSign);
  UIViewMorlin::setWidth(*contentLabel_, labelWidthForSecond(second));

  // For ten seconds the label is 80 wide, the bubble 110 and the label's centre 55, so the label
  // spans 15 to 95.
  UIViewMorlin::setWidth(*bubble(), UIViewMorlin::width(*contentLabel_) + chatsoundcell::kBubbleExtra);
  UIViewMorlin::setHeight(*bubble(), UIViewMorlin::height(*contentLabel_));
  UIViewMorlin::setCenterX(*contentLabel_, UIViewMorlin::width(*bubble()) / 2);
  UIViewMorlin::setTop(*contentLabel_, 0);
  // Text and icon sit at opposite ends of the bubble.
  contentLabel_->setTextAlignment(inMsg() ? ui::TextAlignment::Right : ui::TextAlignment::Left);
  contentLabel_->setTextColor(
      ImageUtil::colorWithStr(inMsg() ? chatsoundcell::kReceivedColour : chatsoundcell::kSentColour));
  setBubbleImage();

  // A reused row may still be animating for the clip it showed before; the animation restarts
  // below only if the new model is playing.
  audioImg_->stopAnimating();
  if (inMsg()) {
    audioImg_->setImage(ui::Image::imageNamed(chatsoundcell::kReceivedStill));
    audioImg_->setAnimationImages(chatsoundcell::frames(chatsoundcell::kReceivedFrames));
  } else {
    audioImg_->setImage(ui::Image::imageNamed(chatsoundcell::kSentStill));
    audioImg_->setAnimationImages(chatsoundcell::frames(chatsoundcell::kSentFrames));
  }
  audioImg_->sizeToFit();
  UIViewMorlin::setCenterY(*audioImg_, UIViewMorlin::height(*bubble()) / 2);
  if (inMsg()) {
    UIViewMorlin::setLeft(*audioImg_, chatsoundcell::kIconInset);
  } else {
    UIViewMorlin::setRight(*audioImg_, UIViewMorlin::width(*bubble()) - chatsoundcell::kIconInset);
  }
  if (sound && sound->isPlaying) audioImg_->startAnimating();

  unReadImg_->sizeToFit();
  // The dot is a subview of the bubble, so a left equal to the bubble's width puts it just outside
  // the right edge.
  UIViewMorlin::setLeft(*unReadImg_, UIViewMorlin::width(*bubble()));
  UIViewMorlin::setTop(*unReadImg_, 0);
  const bool unplayed = inMsg() && sound && sound->msg && sound->msg->customInt() != kChatVoicePlayed;
  unReadImg_->setHidden(!unplayed);
}

void BQChatSoundCell::bubblePressed() {
  for (plat::ui::Responder* r = this; r != nullptr; r = r->nextResponder()) {
    if (auto* screen = dynamic_cast<BQChatViewController*>(r)) screen->dismissKeyBoard();
  }
  // Checked before any flag changes, so a refused tap leaves the model and the red dot as they
  // were.
  if (from_type_ == kChatFromLiveRoom) {
    plat::ui::Toast::tip(LangUtil::langForKey(kStopThisFunctionKey, kChatMediaTable));
    return;
  }
  auto sound = soundModel();
  if (!sound) return;
  sound->isPlaying = !sound->isPlaying;
  sound->isPlayed = true;
  playAudio();
  plat::NotificationCenter::defaultCenter().postNotificationName(
      kNotificationPlayAudio, plat::NotificationObject::make(BQPlayAudioInfo{this}));
  // Marked at the tap, without waiting for a fetch or for the clip's end.
  if (sound->msg) sound->msg->setCustomInt(kChatVoicePlayed);
  unReadImg_->setHidden(true);
  sound->isRead = true;
}

void BQChatSoundCell::playData(const std::shared_ptr<BQChatSoundModel>& model) {
  audioImg_->startAnimating();
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  // The block holds the model strongly and the row weakly, so the flag is cleared even when the
  // row is gone by the end of the clip.
  BQAudioMgr::sharedInstance().playWithData(model->data, [weak, model] {
    model->isPlaying = false;
    if (auto self = std::static_pointer_cast<BQChatSoundCell>(weak.lock())) self->audioImg_->stopAnimating();
  });
}

void BQChatSoundCell::playAudio() {
  auto sound = soundModel();
  if (!sound) return;
  if (!sound->isPlaying) {
    BQAudioMgr::sharedInstance().stopPlay();
    audioImg_->stopAnimating();
    return;
  }
  if (!sound->data.empty()) {
    playData(sound);
    return;
  }
  auto elem = std::dynamic_pointer_cast<ZELSoundElem>(sound->elem);
  if (!elem) {
    sound->isPlaying = false;
    return;
  }
  // During the fetch isPlaying is already true while the icon stands still; playData() starts the
  // icon once there is something to play.
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  elem->getSound(
      [weak, sound](const std::string& data) {
        // An empty answer counts as a failure and is not stored, so the next tap fetches again.
        if (data.empty()) {
          sound->isPlaying = false;
          return;
        }
        sound->data = data;
        auto self = std::static_pointer_cast<BQChatSoundCell>(weak.lock());
        // Stopped (a second tap, another row, a recording) while it came:
        // the data is kept for the next tap, nothing plays.
        if (!sound->isPlaying || !self || self->model() != sound) return;
        self->playData(sound);
      },
      [sound](int, const std::string&) { sound->isPlaying = false; });
}

void BQChatSoundCell::playAudioNotification(const plat::Notification& notification) {
  auto info = notification.object.as<BQPlayAudioInfo>();
  // The sender gets its own notification too and must not stop itself. A notification without the
  // info struct is treated as coming from another row.
  if (info && info->cell == this) return;
  auto sound = soundModel();
  if (sound && sound->isPlaying) {
    // BQAudioMgr is left alone: it is shared, and stopping it here would end the clip the sender
    // has just started.
    sound->isPlaying = false;
    audioImg_->stopAnimating();
  }
}

void BQChatSoundCell::stopPlay() {
  if (auto sound = soundModel()) sound->isPlaying = false;
  BQAudioMgr::sharedInstance().stopPlay();
  audioImg_->stopAnimating();
}

bool BQChatSoundCell::canPerformAction(const std::string& action, const plat::ui::Responder* sender) const {
  if (action == kChatMenuDelete) return true;
  return BQChatMsgCell::canPerformAction(action, sender);
}

void BQChatSoundCell::delete2() { delete_(); }
