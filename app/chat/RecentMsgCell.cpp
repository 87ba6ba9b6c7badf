/*
 * Fills and lays out one row of the recent list, either a chat or a notice. For a chat, the last
 * message element is turned into preview text, the labels are written, and the person or the
 * group's sender is then looked up through UserMgr. model_ and noticeModel_ are the shared state:
 * binding one clears the other, and late answers are checked against them. That check keeps a
 * reused cell from drawing data of its previous row, so both fields have to be set before a
 * request starts.
 */
#include "app/chat/RecentMsgCell.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQGroupHeadView.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/ChatNoticeModel.h"
#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/BadgeValue.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace recentcell {
constexpr const char* kChatTable = "Tolvar";
constexpr const char* kListTable = "varsk";
constexpr const char* kOfficialImage = "official";
constexpr const char* kImagesKey = "[images]";
constexpr const char* kVoiceKey = "yy";
constexpr const char* kLivingKey = "publish_lived_super";
constexpr const char* kGroupNameKey = "group_name";
constexpr const char* kGroupBulletinKey = "group_bulletin";
constexpr const char* kYouKey = "you";
constexpr const char* kJoinKey = "join";
constexpr const char* kUpdatedLookKey = "updatedLook";
constexpr const char* kExpiredKey = "give_me_all_money_0day";
constexpr const char* kExpiredBuyKey = "give_me_all_money_buy";

constexpr double kAvatarSide = 45;
constexpr double kAvatarCentre = 32.5;
constexpr double kGap = 10;
constexpr double kNameTop = 8;
constexpr double kNameFont = 16;
constexpr double kMsgFont = 14;
constexpr double kTimeFont = 11;
constexpr double kMsgGap = 8;
constexpr double kMsgRightGap = 40;
constexpr double kNameRightGap = 80;
constexpr double kBadgeInset = 15;
constexpr double kBadgeY = 48;
constexpr double kDotSide = 10;
constexpr double kDotY = 37;
constexpr double kLine = 0.5;
constexpr double kInsetLineX = 10;

// Kinds of chat row; the next constant, 2, is compared with a user's user_type instead and has
// nothing to do with the row kind.
constexpr int32_t kPersonType = 1;
constexpr int32_t kTeacherType = 2;
constexpr int32_t kVipConfirmed = 1;
constexpr int64_t kTipsJoined = 1;
constexpr int64_t kTipsInfoChanged = 6;
constexpr int64_t kInfoName = 1;
constexpr int64_t kInfoNotification = 3;

std::string chatText(const char* key) { return LangUtil::langForKey(key, kChatTable); }
std::string listText(const char* key) { return LangUtil::langForKey(key, kListTable); }

std::string avatarAddress(const std::string& avatar) {
  return ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(avatar));
}

// "%@:%@" of two texts.
std::string labelled(const std::string& a, const std::string& b) { return a + ":" + b; }

std::shared_ptr<plat::ui::Label> label(double size, const plat::ui::Color& color) {
  auto l = std::make_shared<plat::ui::Label>();
  l->setFont(plat::ui::Font::systemFontOfSize(size));
  l->setTextColor(color);
  return l;
}
}  // namespace recentcell

// Builds the subviews once; binding a model later changes just their content and visibility.
RecentMsgCell::RecentMsgCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  namespace ui = plat::ui;
  using namespace recentcell;
  headView_ = std::make_shared<BQHeadView>(ui::Rect(0, 0, kAvatarSide, kAvatarSide));
  headView_->setCenter(ui::Point{kAvatarCentre, kAvatarCentre});
  // Touches on the picture are not taken by the head view, so tapping it can select the row.
  headView_->setUserInteractionEnabled(false);
  contentView()->addSubview(headView_);
  groupHeadView_ = std::make_shared<BQGroupHeadView>();
  groupHeadView_->setCenter(ui::Point{kAvatarCentre, kAvatarCentre});
  groupHeadView_->setUserInteractionEnabled(false);
  // It has the same centre as headView_, so it stays hidden until showGroup needs it.
  groupHeadView_->setHidden(true);
  contentView()->addSubview(groupHeadView_);

  nameLabel_ = label(kNameFont, ui::Color::blackColor());
  contentView()->addSubview(nameLabel_);
  msgLabel_ = label(kMsgFont, ui::Color::fromBytes(155, 155, 155));
  contentView()->addSubview(msgLabel_);
  timeLabel_ = label(kTimeFont, ui::Color::fromBytes(178, 178, 178));
  timeLabel_->setTextAlignment(ui::TextAlignment::Right);
  contentView()->addSubview(timeLabel_);

  // The x of 0 is provisional; layoutSubviews sets the real centre from the width.
  badgeValue_ = BadgeValue::badgeValueWithCenter(ui::Point{0, kBadgeY});
  contentView()->addSubview(badgeValue_);
  unReadTips_ = std::make_shared<ui::View>(ui::Rect(0, 0, kDotSide, kDotSide));
  unReadTips_->setBackgroundColor(ui::Color::fromBytes(242, 173, 46));
  // Half the side makes the square a circle: side 10, radius 5.
  unReadTips_->layer().setCornerRadius(kDotSide / 2);
  unReadTips_->setClipsToBounds(true);
  unReadTips_->setHidden(true);
  contentView()->addSubview(unReadTips_);

  lineView_ = std::make_shared<ui::View>();
  lineView_->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  contentView()->addSubview(lineView_);
  longlineView_ = std::make_shared<ui::View>();
  longlineView_->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  contentView()->addSubview(longlineView_);
  // Comes last because it positions the views created above.
  layoutSubviews();
}

RecentMsgCell::~RecentMsgCell() = default;

// Vertical positions follow the fixed kRecentCellHeight and not the bounds; just the width is read
// from the cell. The order counts, since later frames are derived from earlier ones.
void RecentMsgCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  namespace ui = plat::ui;
  using namespace recentcell;
  const double width = bounds().width();
  const double height = kRecentCellHeight;
  // The picture is 45 wide and centred at 32.5, so it ends at 55 and the texts start at 65.
  const double left = UIViewMorlin::right(*headView_) + kGap;
  const double nameHeight = ui::Font::systemFontOfSize(kNameFont).lineHeight();
  nameLabel_->setFrame(ui::Rect(left, kNameTop, width - kNameRightGap - height, nameHeight));
  const double msgTop = UIViewMorlin::bottom(*nameLabel_) + kMsgGap;
  // At a width of 320 the message is 320 - 40 - 65 = 215 wide and ends 40 short of the right edge.
  msgLabel_->setFrame(ui::Rect(left, msgTop, width - kMsgRightGap - left,
                               ui::Font::systemFontOfSize(kMsgFont).lineHeight()));
  // Starts where the name starts but is 70 wider, and its text is right-aligned, so the time
  // appears beyond the end of the name.
  timeLabel_->setFrame(ui::Rect(left, kNameTop, width - height - kGap, nameHeight));
  const double timeRight = UIViewMorlin::right(*timeLabel_);
  badgeValue_->setCenter(ui::Point{timeRight - kBadgeInset, kBadgeY});
  unReadTips_->setCenter(ui::Point{timeRight - kBadgeInset, kDotY});
  lineView_->setFrame(ui::Rect(kInsetLineX, height - kLine, width - kInsetLineX, kLine));
  longlineView_->setFrame(ui::Rect(0, height - kLine, width, kLine));
}

// Compares pointers, not contents: a new model for the same chat counts as a different row, and an
// answer meant for the old one is not drawn.
bool RecentMsgCell::shows(const std::shared_ptr<BQChatModel>& model) const {
  return model && model_ == model && !noticeModel_;
}

// Binds a chat row. A null model clears the binding and leaves the views as they are.
void RecentMsgCell::setModel(const std::shared_ptr<BQChatModel>& model) {
  using namespace recentcell;
  noticeModel_.reset();
  // Set before setChatModel, because joinedPreview compares its argument with model_ to decide
  // whether it may ask for the user.
  model_ = model;
  if (!model) return;
  // Runs before the labels are written, since it can change both detailInfo and nickname, and
  // before showGroup, since it can clear the sender.
  setChatModel(*model, model->elem);
  unReadTips_->setHidden(true);
  // Badges and the group picture are hidden first, as showPeer and showGroup mostly turn them on
  // and a reused cell may still show them.
  headView_->vImageView()->setHidden(true);
  headView_->vipImageView()->setHidden(true);
  groupHeadView_->setHidden(true);
  timeLabel_->setText(
      TimeUtil::getDateStr1ByTimestamp(plat::text::format("%.0f", model->latestTimestamp * 1000)));
  msgLabel_->setText(model->detailInfo);
  badgeValue_->setValue(static_cast<int32_t>(model->unreadCount));
  nameLabel_->setText(model->nickname);

  if (model->type == kPersonType) {
    // A reused cell shows no face of the row it showed before: the
    // placeholder stands until this person's record comes (a person the
    // server does not know keeps it).
    headView_->imageView()->setImage(plat::ui::Image::imageNamed(kHeadPlaceholderImage));
    std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
    UserMgr::sharedInstance().getUserWithUid(model->user, [weak, model](const std::shared_ptr<UserModel>& user) {
      if (!user) return;
      // The model is updated even when the cell has moved on to another row, so the name is there
      // at the next binding. The views are touched only if this model is still shown.
      model->nickname = user->nickname;
      model->avatar = user->avatar;
      model->is_admin = user->is_admin;
      auto self = std::static_pointer_cast<RecentMsgCell>(weak.lock());
      if (self && self->shows(model)) self->showPeer(model, *user);
    });
  } else {
    showGroup(model);
  }
}

// Draws what depends on the user record. The caller has already checked that the cell still shows
// this model.
void RecentMsgCell::showPeer(const std::shared_ptr<BQChatModel>& model, const UserModel& user) {
  using namespace recentcell;
  nameLabel_->setText(model->nickname);
  const auto placeholder = plat::ui::Image::imageNamed(kHeadPlaceholderImage);
  // An admin gets the bundled official picture and the V mark, so the avatar address is not used.
  if (user.is_admin) {
    headView_->imageView()->setImage(plat::ui::Image::imageNamed(kOfficialImage));
    headView_->vImageView()->setHidden(false);
  } else {
    plat::net::setImageWithURL(*headView_->imageView(), avatarAddress(user.avatar), placeholder);
  }
  // Both conditions are needed: a teacher whose status is not confirmed gets no mark from this
  // test. It never hides the mark, so an admin keeps the one set above.
  if (plat::text::intValue(user.user_type) == kTeacherType && user.vip_status == kVipConfirmed) {
    headView_->vImageView()->setHidden(false);
  }
  headView_->vipImageView()->setHidden(!user.had_superstudent_qualify);
}

void RecentMsgCell::showGroup(const std::shared_ptr<BQChatModel>& model) {
  using namespace recentcell;
  // One member is drawn in the ordinary head view; from two on the group view takes over and the
  // single picture is cleared from under it.
  if (model->members.size() == 1) {
    const std::string avatar = model->members.front() ? model->members.front()->avatar : std::string();
    plat::net::setImageWithURL(*headView_->imageView(), avatarAddress(avatar),
                               plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  } else if (model->members.size() >= 2) {
    headView_->imageView()->setImage(nullptr);
    groupHeadView_->setHidden(false);
    // The members are copied into a vector of UserModel pointers; the users themselves are shared,
    // not copied.
    groupHeadView_->setMembers(
        std::vector<std::shared_ptr<UserModel>>(model->members.begin(), model->members.end()));
  }
  // Empty for one's own messages and for an expired group, where setChatModel clears it, so those
  // previews get no name in front.
  if (model->sender.empty()) return;
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  UserMgr::sharedInstance().getUserWithUid(model->sender, [weak, model](const std::shared_ptr<UserModel>& user) {
    auto self = std::static_pointer_cast<RecentMsgCell>(weak.lock());
    if (!user || !self || !self->shows(model)) return;
    // Only the label gets the prefix, as in "Ann:Hello". detailInfo stays bare, so binding the
    // model again does not add the name twice.
    self->msgLabel_->setText(labelled(user->nickname, model->detailInfo));
  });
}

// Writes the preview of the element into model.detailInfo. A null element leaves the earlier
// preview in place, and the expiry test at the end can replace whatever was chosen.
void RecentMsgCell::setChatModel(BQChatModel& model, const std::shared_ptr<ZELElem>& elem) {
  using namespace recentcell;
  if (auto text = std::dynamic_pointer_cast<ZELTextElem>(elem)) {
    auto parsed = IMMgr::sharedInstance().getImTextTypeWithJosn(text->text.value_or(""));
    if (parsed) {
      switch (parsed->textType) {
        case BQImTextTypeText:
        case BQImTextTypeGroupCreated:
          model.detailInfo = parsed->text;
          break;
        case BQImTextTypeJoined:
          // The reader's text ends with the join words and the group's name completes it. parsed
          // is created anew at each call, so the name does not pile up.
          parsed->text += model.nickname;
          model.detailInfo = parsed->text;
          break;
        case BQImTextTypeRemainDays:
          // The list shows plain text, so the tail's colour is dropped here.
          model.detailInfo = parsed->attributedText.string();
          break;
        case BQImTextTypeLiving:
          model.detailInfo = chatText(kLivingKey);
          break;
        case BQImTextTypeAdvert: {
          BQChatAdvertModel advert;
          advert.setAttributesFromText(parsed->text);
          model.detailInfo = advert.title;
          break;
        }
        // Other kinds, such as a record, keep the preview the model already had.
        default:
          break;
      }
    }
  } else if (std::dynamic_pointer_cast<ZELImageElem>(elem)) {
    model.detailInfo = listText(kImagesKey);
  } else if (std::dynamic_pointer_cast<ZELSoundElem>(elem)) {
    model.detailInfo = chatText(kVoiceKey);
  } else if (auto tips = std::dynamic_pointer_cast<ZELGroupTipsElem>(elem)) {
    const std::string groupName = tips->groupName.value_or("");
    // Just the first change is looked at, and it is checked for null before use.
    if (tips->type == kTipsInfoChanged && !tips->groupChangeList.empty() && tips->groupChangeList.front()) {
      const auto& change = *tips->groupChangeList.front();
      if (change.type == kInfoName) {
        model.detailInfo = labelled(chatText(kGroupNameKey), groupName);
        // A renamed group also changes the row's title, which setModel writes after this call
        // returns.
        model.nickname = groupName;
      } else if (change.type == kInfoNotification) {
        model.detailInfo = labelled(chatText(kGroupBulletinKey), change.value.value_or(""));
      }
    } else if (tips->type == kTipsJoined && !tips->userList.empty()) {
      joinedPreview(model, tips->userList.front(), groupName);
    }
    // The general notice fills in only when there is no preview yet; an earlier one is kept for
    // tips not handled above.
    if (model.detailInfo.empty()) model.detailInfo = chatText(kUpdatedLookKey);
  } else if (elem) {
    if (model.detailInfo.empty()) model.detailInfo = chatText(kUpdatedLookKey);
  }

  // Expiry outranks the last message. The sender is cleared so that showGroup does not put a
  // member's name before this notice.
  if (model.groupInfo && model.groupInfo->is_expired) {
    model.sender.clear();
    model.detailInfo = LangUtil::fill(chatText(kExpiredKey), {model.groupInfo->nickname, model.groupInfo->name}) +
                       chatText(kExpiredBuyKey);
  }
}

// Tries three sources in turn: the logged-in user becomes "you", a user already known gives the
// nickname at once, and otherwise the uid stands in until UserMgr answers.
void RecentMsgCell::joinedPreview(BQChatModel& model, const std::string& uid, const std::string& groupName) {
  using namespace recentcell;
  const std::string join = chatText(kJoinKey);
  if (uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid) {
    model.detailInfo = chatText(kYouKey) + join + groupName;
    return;
  }
  if (auto known = UserMgr::sharedInstance().getUserOldInfoByUid(uid)) {
    model.detailInfo = known->nickname + join + groupName;
    return;
  }
  model.detailInfo = uid + join + groupName;
  // The cell's own model is the one the preview is written for; the answer
  // fills that model, and the label only while this cell still shows it.
  std::shared_ptr<BQChatModel> forModel = model_.get() == &model ? model_ : nullptr;
  // The callback needs shared ownership of the model, which a plain reference cannot give, so for
  // a model other than the cell's own the uid stays.
  if (!forModel) return;
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  UserMgr::sharedInstance().getUserWithUid(uid, [weak, forModel, join, groupName](const std::shared_ptr<UserModel>& user) {
    if (!user) return;
    // Stored in the model first, so the name is kept even if the cell now shows another row.
    forModel->detailInfo = user->nickname + join + groupName;
    auto self = std::static_pointer_cast<RecentMsgCell>(weak.lock());
    if (self && self->shows(forModel)) self->msgLabel_->setText(forModel->detailInfo);
  });
}

// Binds a notice row. Clearing model_ makes shows() fail for the previous chat, so its late
// answers leave this row alone.
void RecentMsgCell::setNoticeModel(const std::shared_ptr<ChatNoticeModel>& model) {
  model_.reset();
  noticeModel_ = model;
  if (!model) return;
  headView_->vImageView()->setHidden(true);
  headView_->vipImageView()->setHidden(true);
  groupHeadView_->setHidden(true);
  unReadTips_->setHidden(!model->showTips);
  // A notice signals news with the dot and not with a number, so a count left by a chat row is
  // reset.
  badgeValue_->setValue(0);
  // For a notice, avatar is the name of a bundled image and not an address to load.
  headView_->imageView()->setImage(plat::ui::Image::imageNamed(model->avatar));
  nameLabel_->setText(model->nickname);
  msgLabel_->setText(model->detailInfo);
  // create_time is passed on as it is, without the conversion from seconds that chat rows need.
  timeLabel_->setText(TimeUtil::getDateStr1ByTimestamp(model->create_time));
}
