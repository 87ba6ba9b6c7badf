/*
 * Builds one comment row and keeps its views, the comment record and the shared audio player in
 * step. The views are made once with sample text; a comment then goes through one layout method,
 * which the row on screen and the sizing cell both use, so the measured height fits the drawn row.
 * The writer's profile and the end of a clip come back later through callbacks, which check that
 * the row still shows the same record before they touch its views. The playing state is kept in
 * the record, and the icon follows it.
 */
#include "app/feed/BQDynamicDetailCell.h"

#include <cmath>

#include "app/account/UserMgr.h"
#include "app/chat/BQAudioMgr.h"
#include "app/chat/BQChatSoundCell.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQCommentModel.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/ImageUtil.h"
#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace detailcell {
namespace ui = plat::ui;

constexpr const char* kNameColour = "#F2AD2E";
constexpr const char* kTimeColour = "#9F9F9F";
constexpr const char* kDurationColour = "#70A13F";
constexpr const char* kBubbleImage = "bubble6";
constexpr const char* kStillIcon = "voice10";
// The last frame is also the still icon, so a cycle ends on the picture shown at rest.
constexpr const char* kIconFrames[] = {"voice8", "voice9", "voice10"};
constexpr const char* kReplyKey = "reply";
// The reply word, the nickname and the content, in that order. The single space after the reply
// word is what setHeigetWithModel counts with its + 1, so the two must change together.
constexpr const char* kReplyFormat = "%@ %@: %@";
constexpr const char* kMissingReplyTarget = "获取不到个人信息，用户ID:%@动态ID：%@ 评论ID：%@";
constexpr const char* kSecondsMark = "\"";
constexpr const char* kTeacherType = "2";
constexpr double kIconCycleSeconds = 1;
constexpr double kNameGap = 10;
constexpr double kTextGap = 8;
constexpr double kTimeGap = 10;
constexpr double kBubbleGap = 5;
constexpr double kBottomGap = 10;
constexpr double kDurationInset = 10;
constexpr float kReselectSeconds = 0.3f;

// The name of a recording in `audio` is what makes a comment a voice one here; content_type is not
// consulted.
bool isVoice(const BQCommentModel& comment) { return !comment.audio.empty(); }
bool isReply(const BQCommentModel& comment) { return comment.parent_cid != kCommentNoParent; }

// Sets both badges either way, so a reused avatar loses those of its previous user. The first
// badge needs both conditions: vip_status 1 with another user_type does not show it.
void showBadges(BQHeadView& avatar, const UserModel& user) {
  avatar.vImageView()->setHidden(!(user.vip_status == 1 && user.user_type == kTeacherType));
  avatar.vipImageView()->setHidden(!user.had_superstudent_qualify);
}

void moveTop(ui::View& view, double y) { view.setFrame({{view.frame().origin.x, y}, view.frame().size}); }
}  // namespace detailcell

BQDynamicDetailCell::BQDynamicDetailCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  initViews();
}

BQDynamicDetailCell::~BQDynamicDetailCell() {
  // The notification handlers capture a bare `this`, so they have to go before the cell does.
  NotificationUtil::removeObserver(this);
  BQAudioMgr::sharedInstance().stopPlay();
  audioImg_->stopAnimating();
}

// Runs once, from the constructor. Positions build on the views placed before, which is why the
// labels start with sample text: it gives them a height. In a 320-point cell the text column
// starts at 8 + 35 + 10 = 53 and is 320 - 53 - 10 = 257 wide.
void BQDynamicDetailCell::initViews() {
  namespace ui = plat::ui;
  using namespace detailcell;
  const double width = frame().width();
  headView_ = std::make_shared<BQHeadView>(ui::Rect{{kAvatarX, kAvatarY}, {kAvatarSide, kAvatarSide}});
  headView_->vImageView()->setHidden(true);
  contentView()->addSubview(headView_);
  const double x = headView_->frame().maxX() + kNameGap;
  const double textWidth = width - x - kNameGap;

  nameLabel_ = createLableWithText("name", 14);
  nameLabel_->setTextColor(feedtexts::colour(kNameColour));
  nameLabel_->setFrame({{x, headView_->frame().origin.y}, {textWidth, nameLabel_->frame().height()}});
  contentView()->addSubview(nameLabel_);

  msgLabel_ = createLableWithText("content", 14);
  // Zero means no limit on lines, so a long comment wraps instead of being cut.
  msgLabel_->setNumberOfLines(0);
  msgLabel_->setFrame({{x, nameLabel_->frame().maxY() + kTextGap}, {textWidth, msgLabel_->frame().height()}});
  contentView()->addSubview(msgLabel_);

  timeLabel_ = createLableWithText("01-09 19:00", 10);
  timeLabel_->setTextColor(feedtexts::colour(kTimeColour));
  timeLabel_->setFrame({{x, msgLabel_->frame().maxY() + kTimeGap}, {textWidth, timeLabel_->frame().height()}});
  contentView()->addSubview(timeLabel_);

  auto bubbleImage = ui::Image::imageNamed(kBubbleImage);
  // Without the image the size is zero and the bubble has no height, but the view still exists and
  // later code can use it unchecked.
  const ui::Size bubbleSize = bubbleImage ? bubbleImage->size() : ui::Size{};
  bubble_ = std::make_shared<ui::ImageView>(
      ui::Rect{{x, msgLabel_->frame().maxY() + kBubbleGap}, {kBubbleWidth, bubbleSize.height}});
  if (bubbleImage) {
    // Caps of half the width and height leave only the centre to stretch, so the corners keep
    // their shape when setModel widens the bubble.
    bubble_->setImage(bubbleImage->stretchableImageWithLeftCapWidth(static_cast<int>(bubbleSize.width / 2),
                                                                    static_cast<int>(bubbleSize.height / 2)));
  }
  bubble_->setUserInteractionEnabled(true);
  bubble_->setHidden(true);
  contentView()->addSubview(bubble_);

  durationLabel_ = std::make_shared<ui::Label>(
      ui::Rect{{0, 0}, {bubble_->frame().width() - kDurationInset, bubble_->frame().height()}});
  durationLabel_->setFont(ui::Font::systemFontOfSize(13));
  durationLabel_->setTextColor(feedtexts::colour(kDurationColour));
  durationLabel_->setTextAlignment(ui::TextAlignment::Right);
  // The label grows with the bubble, so the clip's length stays 10 points from the right edge at
  // any width.
  durationLabel_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
  bubble_->addSubview(durationLabel_);

  auto still = ui::Image::imageNamed(kStillIcon);
  const ui::Size iconSize = still ? still->size() : ui::Size{};
  audioImg_ = std::make_shared<ui::ImageView>(
      ui::Rect{{kIconInset, (bubble_->frame().height() - iconSize.height) / 2}, iconSize});
  audioImg_->setImage(still);
  std::vector<ui::Image::Ptr> frames;
  for (const char* name : kIconFrames) frames.push_back(ui::Image::imageNamed(name));
  audioImg_->setAnimationImages(std::move(frames));
  audioImg_->setAnimationDuration(kIconCycleSeconds);
  bubble_->addSubview(audioImg_);

  bubble_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { bubblePressed(); }));
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { playAudioNotification(n); }, kNotificationPlayAudio);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { stopPlay(); }, kNotificationStopPlayAudio);
}

double BQDynamicDetailCell::heightForContent(const std::shared_ptr<BQCommentModel>& model, const std::string& oid) {
  // Made once and never released: its layout serves every row's height.
  static const std::shared_ptr<BQDynamicDetailCell>& sizing =
      *new std::shared_ptr<BQDynamicDetailCell>(std::make_shared<BQDynamicDetailCell>());
  sizing->setOid(oid);
  // Runs the layout alone, not setModel. Measuring therefore starts no profile request, and the
  // sizing cell's model_ stays null, which makes it ignore the play notification it is registered
  // for.
  sizing->setHeigetWithModel(model);
  return sizing->myHeight();
}

// Lays out from the top down: the text, the bubble of a voice comment, then the time, whose lower
// edge plus kBottomGap is the height. If the text ends at 60, a text comment's time starts at 70;
// a voice comment with a 30-point bubble has it from 65 to 95 and the time at 105.
void BQDynamicDetailCell::setHeigetWithModel(const std::shared_ptr<BQCommentModel>& model) {
  namespace ui = plat::ui;
  using namespace detailcell;
  bubble_->setHidden(true);
  // sizeToFit below can leave the label narrower than the column. Without this reset a reused row
  // would wrap its new text at the old text's width.
  msgLabel_->setFrame({msgLabel_->frame().origin, {nameLabel_->frame().width(), msgLabel_->frame().height()}});
  if (!model) {
    msgLabel_->setText(std::string());
    myHeight_ = 0;
    return;
  }
  const bool voice = isVoice(*model);
  // This empties the content in the shared record, not in a copy, so later readers of the record
  // find no text either.
  if (voice) model->content.clear();
  msgLabel_->setText(model->content);
  if (isReply(*model)) {
    std::string nickname;
    // For a user not found here the ids are reported and the prefix is still laid out, with an
    // empty nickname.
    if (auto target = UserMgr::sharedInstance().getUserInfoById(model->to_uid)) {
      nickname = target->nickname;
    } else {
      BugMgr::sharedInstance().bugInfo(
          LangUtil::fill(kMissingReplyTarget, {model->to_uid, model->dynamic_id, model->comment_id}), className());
    }
    const std::string reply = feedtexts::text(kReplyKey);
    ui::TextAttributes plain;
    plain.font = msgLabel_->font();
    plain.foregroundColor = msgLabel_->textColor();
    ui::AttributedString words(LangUtil::fill(kReplyFormat, {reply, nickname, model->content}), plain);
    ui::TextAttributes name;
    name.foregroundColor = nameLabel_->textColor();
    // The range counts UTF-16 units, not bytes. In "Reply Tom: hi" the reply word has 5 units, so
    // the name's colour starts at 5 + 1 = 6 and covers 3.
    words.addAttributes(name, {plat::text::utf16Length(reply) + 1, plat::text::utf16Length(nickname)});
    msgLabel_->setAttributedText(words);
  }
  msgLabel_->sizeToFit();
  moveTop(*timeLabel_, msgLabel_->frame().maxY() + kTimeGap);
  if (voice) {
    bubble_->setHidden(false);
    moveTop(*bubble_, msgLabel_->frame().maxY() + kBubbleGap);
    moveTop(*timeLabel_, bubble_->frame().maxY() + kTimeGap);
  }
  myHeight_ = timeLabel_->frame().maxY() + kBottomGap;
}

// Stores the record first, because the profile callback compares model_ with the record it was
// started for. A null record gives an empty row of height 0 and ends there.
void BQDynamicDetailCell::setModel(std::shared_ptr<BQCommentModel> model) {
  namespace ui = plat::ui;
  using namespace detailcell;
  model_ = std::move(model);
  // Hidden until the profile arrives, so the previous writer's badge does not appear on this
  // comment.
  headView_->vImageView()->setHidden(true);
  setHeigetWithModel(model_);
  if (!model_) return;
  timeLabel_->setText(TimeUtil::getMyDateTimestamp(model_->create_time));
  std::weak_ptr<ui::Responder> weak = weak_from_this();
  const std::shared_ptr<BQCommentModel> shown = model_;
  UserMgr::sharedInstance().getUserWithUid(model_->from_uid, [weak, shown](const std::shared_ptr<UserModel>& user) {
    auto self = std::static_pointer_cast<BQDynamicDetailCell>(weak.lock());
    // A reused row shows another comment by now.
    if (!self || !user || self->model_ != shown) return;
    ImageUtil::showThumbnail(*self->headView_->imageView(), user->avatar,
                             ui::Image::imageNamed(kHeadPlaceholderImage));
    self->nameLabel_->setText(user->nickname);
    showBadges(*self->headView_, *user);
  });
  if (isVoice(*model_)) {
    durationLabel_->setText(std::to_string(model_->duration) + kSecondsMark);
    const ui::Rect frame = bubble_->frame();
    // A clip of 10 seconds gets 10 * 2 + 70 = 90 points. This follows the layout and keeps the
    // origin set there; the width has no effect on the row's height.
    bubble_->setFrame({frame.origin, {model_->duration * kBubblePerSecond + kBubbleBase, frame.height()}});
  }
  // Also stops an icon left running by the comment this row showed before.
  showPlaying(model_->isPlaying);
}

void BQDynamicDetailCell::showPlaying(bool playing) {
  if (playing) {
    audioImg_->startAnimating();
  } else {
    audioImg_->stopAnimating();
  }
}

// The flag is flipped first because playAudio decides by it. The notification goes last and names
// this cell as the sender; other playing rows then drop their state but leave the player alone,
// since it already has the new clip.
void BQDynamicDetailCell::bubblePressed() {
  if (!model_) return;
  model_->isPlaying = !model_->isPlaying;
  playAudio();
  NotificationUtil::postNotification(kNotificationPlayAudio, plat::NotificationObject::make(BQPlayAudioInfo{this}));
}

void BQDynamicDetailCell::playAudio() {
  if (!model_) return;
  if (!model_->isPlaying) {
    BQAudioMgr::sharedInstance().stopPlay();
    showPlaying(false);
    return;
  }
  showPlaying(true);
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  const std::shared_ptr<BQCommentModel> playing = model_;
  // The callback holds the record, so the end of the clip clears the flag even when the cell is
  // gone or shows another comment. The icon changes only if this cell still shows that record.
  BQAudioMgr::sharedInstance().playWithName(playing->audio, [weak, playing] {
    playing->isPlaying = false;
    auto self = std::static_pointer_cast<BQDynamicDetailCell>(weak.lock());
    if (self && self->model_ == playing) self->showPlaying(false);
  });
}

void BQDynamicDetailCell::playAudioNotification(const plat::Notification& notification) {
  auto info = notification.object.as<BQPlayAudioInfo>();
  // The sender skips its own notice, or it would stop the icon it has just started.
  if (!info || info->cell == this || !model_ || !model_->isPlaying) return;
  model_->isPlaying = false;
  showPlaying(false);
}

void BQDynamicDetailCell::stopPlay() {
  if (model_) model_->isPlaying = false;
  BQAudioMgr::sharedInstance().stopPlay();
  showPlaying(false);
}

// A change of selection can halt the icon's animation, so it is started again at once and once
// more after 0.3 seconds. The later call checks afresh, because by then the clip may have ended or
// the row may show another comment.
void BQDynamicDetailCell::setSelected(bool selected, bool animated) {
  BaseTableViewCell::setSelected(selected, animated);
  if (!model_ || !model_->isPlaying) return;
  showPlaying(true);
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  TimeUtil::delayCall(detailcell::kReselectSeconds, [weak] {
    auto self = std::static_pointer_cast<BQDynamicDetailCell>(weak.lock());
    if (self && self->model_ && self->model_->isPlaying) self->showPlaying(true);
  });
}
