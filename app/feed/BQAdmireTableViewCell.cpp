/*
 * Shows one praise or comment in a table row and plays its voice comment. The views are built in
 * code, handed over by outlet name and kept as weak pointers, which must be bound before
 * awakeFromNib runs because it uses them unchecked. updateWithDic then fills the row at once, and
 * the user's name, marks and avatar follow when the profile arrives. Text changes lead to
 * modifyConstant, which stores a name width that layoutSubviews later turns into frames. Playback
 * turns on isPlaying_, which taps, the player's end callback, other rows' notifications and reuse
 * of the row all change.
 */
#include "app/feed/BQAdmireTableViewCell.h"

#include <algorithm>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQAudioMgr.h"
#include "app/chat/BQChatSoundCell.h"
#include "app/core/AppServerMgr.h"
#include "app/core/JOSN.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace admirecell {
namespace ui = plat::ui;

// The order must match the parts list in build, which pairs the two by index. The spellings must
// match those in bindOutlet, "voiceBgIamge" included.
constexpr const char* kOutlets[] = {"avatar",      "cover",     "centerView",   "name",         "tagsLab",
                                    "time",        "commentLab", "admireImage", "vipIcon",      "crownIcon",
                                    "voiceView",   "voiceBgIamge", "voiceImage", "voiceTimeLab", "bottomLine"};
constexpr const char* kCommentedKey = "Commented";
constexpr const char* kAdmiredKey = "Admired";
constexpr const char* kBubbleImage = "bubble6";
// The last frame is also the still picture shown while nothing plays.
constexpr const char* kIconFrames[] = {"voice8", "voice9", "voice10"};
constexpr const char* kHeartImage = "praise";
constexpr const char* kVipImage = "home_v_27";
constexpr const char* kCrownImage = "crown";
constexpr const char* kImageFolder = "user/image/";
constexpr const char* kSecondsMark = "\"";
constexpr const char* kTeacherType = "2";
constexpr int kCommentType = 1;
constexpr int kAdmireType = 2;
constexpr int kTextContent = 1;
constexpr int kVoiceContent = 2;
constexpr int kThumbnailCover = 1;
constexpr int kPlainCover = 2;
constexpr int kFullCover = 3;
constexpr double kIconCycleSeconds = 1;

// The row's layout, in points.
constexpr double kInset = 12;
constexpr double kAvatarSide = 44;
constexpr double kCoverSide = 72;
// 12 + 44 + 10 = 66: the text column starts 10 points right of the avatar.
constexpr double kColumnX = kInset + kAvatarSide + 10;
constexpr double kNameHeight = 20;
constexpr double kMarkSide = 14;
constexpr double kGap = 4;
constexpr double kSecondLineTop = 28;
constexpr double kBubbleHeight = 30;
constexpr double kHeartWidth = 20;
constexpr double kHeartHeight = 18;
constexpr double kTimeTop = 62;

ui::Color dark() { return ui::Color::fromBytes(51, 51, 51); }
ui::Color grey() { return ui::Color::fromBytes(153, 153, 153); }

std::shared_ptr<ui::Label> label(double size, const ui::Color& color) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(color);
  return l;
}

// Only the cell gets a frame here; the parts get theirs in layoutSubviews. The cell itself keeps
// weak pointers to the parts, so they live on through the view tree they are added to.
std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<BQAdmireTableViewCell>(ui::TableViewCellStyle::Default,
                                                      BQAdmireTableViewCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, BQAdmireTableViewCell::kHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  auto avatar = std::make_shared<ui::ImageView>();
  auto cover = std::make_shared<ui::ImageView>();
  auto center = std::make_shared<ui::View>();
  auto name = label(15, dark());
  auto tags = label(12, dark());
  tags->setNumberOfLines(2);
  auto time = label(10, grey());
  auto comment = label(10, grey());
  auto heart = std::make_shared<ui::ImageView>();
  heart->setImage(ui::Image::imageNamed(kHeartImage));
  heart->setContentMode(ui::ContentMode::ScaleAspectFit);
  auto vip = std::make_shared<ui::ImageView>();
  vip->setImage(ui::Image::imageNamed(kVipImage));
  auto crown = std::make_shared<ui::ImageView>();
  crown->setImage(ui::Image::imageNamed(kCrownImage));
  auto voice = std::make_shared<ui::View>();
  auto voiceBg = std::make_shared<ui::ImageView>();
  auto voiceIcon = std::make_shared<ui::ImageView>();
  auto voiceTime = label(12, dark());
  voiceTime->setTextAlignment(ui::TextAlignment::Right);
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  content.addSubview(avatar);
  content.addSubview(cover);
  content.addSubview(center);
  content.addSubview(line);
  for (const auto& part : std::vector<std::shared_ptr<ui::View>>{name, vip, crown, comment, tags, heart, voice, time}) {
    center->addSubview(part);
  }
  // The background goes in before the icon and the time so that both are drawn over it.
  voice->addSubview(voiceBg);
  voice->addSubview(voiceIcon);
  voice->addSubview(voiceTime);
  const std::vector<std::shared_ptr<ui::View>> parts{avatar, cover,  center, name,    tags,      time,  comment, heart,
                                                     vip,    crown,  voice,  voiceBg, voiceIcon, voiceTime, line};
  // A part added to this list needs its name at the same position in kOutlets; otherwise the names
  // after it would bind to the wrong views.
  for (size_t i = 0; i < parts.size(); ++i) load.outlet(kOutlets[i], parts[i]);
  return {cell};
}

// A missing or null member reads as empty text, and other values, such as numbers, take their text
// form.
std::string item(const Json::Value& dic, const char* key) {
  const Json::Value* v = plat::json::find(dic, key);
  return v && !v->isNull() ? plat::json::textForm(*v) : std::string();
}

// A missing member reads as 0, which is none of the type values used here, so such an item falls
// to the default branches.
int itemInt(const Json::Value& dic, const char* key) {
  const Json::Value* v = plat::json::find(dic, key);
  return v ? plat::json::intValue(*v) : 0;
}

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

}  // namespace admirecell

BQAdmireTableViewCell::~BQAdmireTableViewCell() {
  if (auto icon = voiceImage()) icon->stopAnimating();
  // The observer registered in awakeFromNib captures a raw this, so it has to be removed before
  // the cell's memory goes away.
  NotificationUtil::removeObserver(this);
}

void BQAdmireTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, admirecell::build);
}

std::shared_ptr<BQAdmireTableViewCell> BQAdmireTableViewCell::create() {
  // Registering on every call is fine because registerFileOnce is used, and it ensures the file is
  // known before the load.
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<BQAdmireTableViewCell>(kInterfaceFile);
}

// An unknown name is ignored, and a view of the wrong type leaves its pointer empty because the
// cast fails. The accessors lock these weak pointers, so they return null once a view is gone.
void BQAdmireTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  using plat::ui::ImageView;
  using plat::ui::Label;
  if (name == "avatar") avatar_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "cover") cover_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "centerView") centerView_ = view;
  if (name == "name") name_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "tagsLab") tagsLab_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "time") time_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "commentLab") commentLab_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "admireImage") admireImage_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "vipIcon") vipIcon_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "crownIcon") crownIcon_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "voiceView") voiceView_ = view;
  if (name == "voiceBgIamge") voiceBgIamge_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "voiceImage") voiceImage_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "voiceTimeLab") voiceTimeLab_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "bottomLine") bottomLine_ = view;
}

void BQAdmireTableViewCell::awakeFromNib() {
  namespace ui = plat::ui;
  using namespace admirecell;
  // Replaces the initial height of 1 before the first layout at the end of this method.
  bottomLineHeight_ = 0.5;
  for (const auto& picture : {avatar(), cover()}) {
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
  }
  cover()->setImage(ui::Image::imageNamed(kCoverPlaceholder));
  vipIcon()->setHidden(true);
  crownIcon()->setHidden(true);
  if (auto bubble = ui::Image::imageNamed(kBubbleImage)) {
    const ui::Size size = bubble->size();
    // Caps of half the image's size keep the corners unstretched while the bubble grows from 46 to
    // 100 points. A 40 by 30 image would give caps of 20 and 15.
    voiceBgIamge()->setImage(bubble->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2),
                                                                      static_cast<int>(size.height / 2)));
  }
  std::vector<ui::Image::Ptr> frames;
  for (const char* frame : kIconFrames) frames.push_back(ui::Image::imageNamed(frame));
  // The still picture has to be taken before the next line moves the vector away.
  voiceImage()->setImage(frames.back());
  voiceImage()->setAnimationImages(std::move(frames));
  // One second for the whole cycle of three frames, so each shows for about a third of a second.
  voiceImage()->setAnimationDuration(kIconCycleSeconds);
  voiceView()->setUserInteractionEnabled(true);
  voiceView()->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { voiceViewClick(); }));
  // Each row listens to the notification that every row posts, its own included;
  // playAudioNotification sorts them out.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { playAudioNotification(n); }, kNotificationAdmirePlayAudio);
  layoutSubviews();
}

void BQAdmireTableViewCell::layoutSubviews() {
  namespace ui = plat::ui;
  using namespace admirecell;
  ui::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  auto center = centerView();
  // A layout pass can only go on once the outlets are bound; this one check stands for all of
  // them, as the lines below use the others unchecked.
  if (!center) return;
  avatar()->setFrame({{kInset, kInset}, {kAvatarSide, kAvatarSide}});
  cover()->setFrame({{width - kInset - kCoverSide, kInset}, {kCoverSide, kCoverSide}});
  // On a width of 375 this is 375 - 66 - 24 - 72 = 213, so the column ends at 279, 12 points
  // before the cover at 291. On very narrow widths it stops at 0 instead of going negative.
  const double columnWidth = std::max(0.0, width - kColumnX - kInset * 2 - kCoverSide);
  center->setFrame({{kColumnX, kInset}, {columnWidth, kHeight - kInset * 2}});
  name()->setFrame({{0, 0}, {nameWidth_, kNameHeight}});
  // x runs along the first line, and only visible marks move it on. With a name width of 100 and
  // both marks shown, they sit at 104 and 122 and the action word at 140; with both hidden the
  // word sits at 104.
  double x = nameWidth_ + kGap;
  for (const auto& mark : {vipIcon(), crownIcon()}) {
    mark->setFrame({{x, (kNameHeight - kMarkSide) / 2}, {kMarkSide, kMarkSide}});
    if (!mark->isHidden()) x += kMarkSide + kGap;
  }
  // The word keeps the size that sizeToFit gave it in updateWithDic; only its position is set
  // here.
  const ui::Size word = commentLab()->frame().size;
  commentLab()->setFrame({{x, (kNameHeight - word.height) / 2}, word});
  // The text, the heart and the voice bubble share this second line, and updateWithDic shows at
  // most one of them.
  tagsLab()->setFrame({{0, kSecondLineTop}, {columnWidth, kBubbleHeight}});
  admireImage()->setFrame({{0, kSecondLineTop + (kBubbleHeight - kHeartHeight) / 2}, {kHeartWidth, kHeartHeight}});
  voiceView()->setFrame({{0, kSecondLineTop}, {voiceViewWidth_, kBubbleHeight}});
  voiceBgIamge()->setFrame({{0, 0}, {voiceViewWidth_, kBubbleHeight}});
  const auto icon = voiceImage()->image();
  // Without an image the icon falls back to 16 by 16, which puts it 7 points from the top of the
  // bubble.
  const ui::Size iconSize = icon ? icon->size() : ui::Size{16, 16};
  voiceImage()->setFrame({{10, (kBubbleHeight - iconSize.height) / 2}, iconSize});
  voiceTimeLab()->setFrame({{0, 0}, {std::max(0.0, voiceViewWidth_ - 8), kBubbleHeight}});
  time()->setFrame({{0, kTimeTop}, {columnWidth, 12}});
  bottomLine()->setFrame({{kInset, kHeight - bottomLineHeight_}, {width - kInset, bottomLineHeight_}});
}

double BQAdmireTableViewCell::bubbleWidth(int64_t seconds) {
  // A length below 0 from the server reads as 0: a bubble is never narrower
  // than its base.
  return std::min(static_cast<double>(std::max<int64_t>(seconds, 0)) + kBubbleBase, kBubbleMost);
}

std::string BQAdmireTableViewCell::coverURL(const Json::Value& dic) {
  using namespace admirecell;
  // "dynamic_content" is expected as a string that itself holds JSON. Any other form, or text that
  // does not parse, makes the model from a null value.
  const Json::Value* post = plat::json::find(dic, "dynamic_content");
  std::shared_ptr<BQDynamicModel> model;
  if (post && post->isString()) {
    const auto body = JOSN::stringToJson(post->asString());
    model = BQDynamicModel::withItem(body.value_or(Json::Value()));
  } else {
    model = BQDynamicModel::withItem(Json::Value());
  }
  const std::string& base = AppServerMgr::sharedInstance().getResUrl();
  // For an image "a.jpg", kind 1 gives the base, "user/image/" and the thumbnail name; kind 2 the
  // base and "a.jpg"; kind 3 the base, "user/image/" and "a.jpg".
  switch (itemInt(dic, "data_type")) {
    case kThumbnailCover:
      return base + kImageFolder + NSStringUtils::getThumbnailImageURL(model->image);
    case kPlainCover:
      return base + model->image;
    case kFullCover:
      return base + kImageFolder + model->image;
    default:
      return std::string();
  }
}

void BQAdmireTableViewCell::updateWithDic(const Json::Value& dic) {
  namespace ui = plat::ui;
  using namespace admirecell;
  // The row may be reused while its old item is marked as playing. Without this reset the icon
  // would go on moving and the first tap on the new item would count as a stop.
  if (isPlaying_) {
    isPlaying_ = false;
    stopIcon();
  }
  // Only a voice comment sets the path again below, so no other item keeps the previous row's
  // recording.
  voicePath_.clear();
  const int type = itemInt(dic, "type");
  if (type == kCommentType) {
    commentLab()->setText(feedtexts::text(kCommentedKey));
    admireImage()->setHidden(true);
    const int content = itemInt(dic, "content_type");
    if (content == kVoiceContent) {
      // For a voice, "content" is JSON text with the recording's name and length. A "duration" of
      // 12 shows as 12\" and makes the bubble 58 points wide.
      const auto voice = JOSN::stringToJson(item(dic, "content")).value_or(Json::Value());
      voicePath_ = item(voice, "audio");
      const int64_t seconds = itemInt(voice, "duration");
      voiceTimeLab()->setText(std::to_string(seconds) + kSecondsMark);
      voiceViewWidth_ = bubbleWidth(seconds);
      tagsLab()->setHidden(true);
      voiceView()->setHidden(false);
    } else {
      // A comment of a kind other than text or voice gets an empty, hidden label, so only the
      // action word remains.
      tagsLab()->setText(content == kTextContent ? item(dic, "content") : std::string());
      tagsLab()->setHidden(content != kTextContent);
      voiceView()->setHidden(true);
    }
  } else if (type == kAdmireType) {
    commentLab()->setText(feedtexts::text(kAdmiredKey));
    admireImage()->setHidden(false);
    tagsLab()->setHidden(true);
    voiceView()->setHidden(true);
  } else {
    commentLab()->setText(std::string());
    admireImage()->setHidden(true);
    tagsLab()->setHidden(true);
    voiceView()->setHidden(true);
  }
  // Must come before modifyConstant, which takes this label's width off the room left for the
  // name.
  commentLab()->sizeToFit();
  // Name and marks are cleared now so that the previous user's do not show while the profile is
  // being fetched.
  name()->setText(std::string());
  vipIcon()->setHidden(true);
  crownIcon()->setHidden(true);
  modifyConstant();

  // Set before the request so that the check in the callback also holds if the answer comes at
  // once.
  shownUid_ = item(dic, "from_uid");
  std::weak_ptr<ui::Responder> weak = weak_from_this();
  const std::string uid = shownUid_;
  UserMgr::sharedInstance().getUserWithUid(uid, [weak, uid](const std::shared_ptr<UserModel>& user) {
    auto self = std::static_pointer_cast<BQAdmireTableViewCell>(weak.lock());
    // Drops a profile when the row is gone, when there is no user, or when the row has moved on.
    // If the row asked for user A and was then reused for B, A's late answer no longer matches
    // shownUid_.
    if (!self || !user || self->shownUid_ != uid) return;
    auto avatarView = self->avatar();
    std::weak_ptr<ui::ImageView> weakAvatar = avatarView;
    const std::string address = AppServerMgr::sharedInstance().getResUrl() + kImageFolder +
                                NSStringUtils::getThumbnailImageURL(user->avatar);
    plat::net::setImageWithURL(*avatarView, address, ui::Image::imageNamed(kAvatarPlaceholder), 0, {},
                               [weakAvatar](ui::Image::Ptr, const plat::net::ImageResult&) {
                                 auto shown = weakAvatar.lock();
                                 if (!shown) return;
                                 // Half the width makes the square avatar a circle: 44 points give
                                 // a radius of 22. The mask is what cuts the picture to that
                                 // shape.
                                 shown->layer().setCornerRadius(shown->frame().width() / 2);
                                 shown->layer().setMasksToBounds(true);
                               });
    // Both marks are for teachers only: a user of another type with vip_status 1 still shows
    // neither.
    const bool teacher = user->user_type == kTeacherType;
    self->vipIcon()->setHidden(!(teacher && user->vip_status == 1));
    self->crownIcon()->setHidden(!(teacher && user->had_superstudent_qualify));
    self->name()->setText(user->nickname);
    // The nickname is set by now, so the width must be measured again; the layout this requests
    // also makes room for the marks just shown.
    self->modifyConstant();
  });

  time()->setText(TimeUtil::getDateStr1ByTimestamp(item(dic, "create_time")));
  const std::string address = coverURL(dic);
  // A kind without an address starts no load and leaves coverAddress_ unchanged.
  if (!address.empty()) {
    coverAddress_ = address;
    plat::net::setImageWithURL(*cover(), address, ui::Image::imageNamed(kCoverPlaceholder));
  }
  setNeedsLayout();
}

void BQAdmireTableViewCell::modifyConstant() {
  namespace ui = plat::ui;
  const double screen = admirecell::screenWidth();
  const double measured =
      ui::measureText(name()->text(), name()->font(), ui::Size{screen, name()->font().lineHeight()}, 0, 1).width;
  // On a 375-point screen with a 40-point action word the limit is 375 - 195 = 180. A name
  // measuring 200 is held to 180, while one of 100 gets 103, the 3 extra points being slack.
  const double limit = screen - (commentLab()->frame().width() + kNameReserve);
  nameWidth_ = measured > limit ? limit : measured + 3;
  setNeedsLayout();
}

void BQAdmireTableViewCell::voiceViewClick() {
  // The flag is flipped first because playAudio reads it to decide between starting and stopping.
  isPlaying_ = !isPlaying_;
  playAudio();
  // Sent for a stop as well as a start. The row passes itself so that receivers can tell their own
  // message from another row's.
  NotificationUtil::postNotification(kNotificationAdmirePlayAudio, plat::NotificationObject::make(BQPlayAudioInfo{this}));
}

void BQAdmireTableViewCell::playAudio() {
  if (!isPlaying_) {
    BQAudioMgr::sharedInstance().stopPlay();
    stopIcon();
    return;
  }
  voiceImage()->startAnimating();
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  // The player holds the row weakly, so playback does not keep it alive. When this callback runs,
  // it brings flag and icon back to rest, and the next tap starts the voice again.
  BQAudioMgr::sharedInstance().playWithName(voicePath_, [weak] {
    auto self = std::static_pointer_cast<BQAdmireTableViewCell>(weak.lock());
    if (!self) return;
    self->isPlaying_ = false;
    self->stopIcon();
  });
}

void BQAdmireTableViewCell::playAudioNotification(const plat::Notification& notification) {
  const auto info = notification.object.as<BQPlayAudioInfo>();
  // The row that posted ignores its own message, or it would reset itself right after starting;
  // rows that are not playing have nothing to undo.
  if (!info || info->cell == this || !isPlaying_) return;
  // Only the flag and the icon change here. Calling stopPlay would act on the shared player, which
  // the posting row has already started on its own voice: if A plays and B is tapped, B's sound
  // must go on while A goes quiet.
  isPlaying_ = false;
  stopIcon();
}

void BQAdmireTableViewCell::stopIcon() {
  if (auto icon = voiceImage()) icon->stopAnimating();
}
