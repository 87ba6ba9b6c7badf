/*
 * Builds the row shared by the follow, fans and label lists, and fills it from either a follow
 * record or a label. init() loads the interface file that buildFollowCell describes, and
 * bindOutlet keeps weak references to its views. setCellModel looks the user up in the user cache
 * by an id that depends on isFans_, so that flag has to be set before the record. The crown's
 * offset is worked out there and applied again by every layout pass, which keeps the crown
 * attached to the avatar.
 */
#include "app/home/follow/FollowCell.h"

#include <cmath>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/course/TagsMgr.h"
#include "app/home/follow/FollowCellModel.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace followcell {
namespace ui = plat::ui;

constexpr double kAvatarX = 15;
constexpr double kAvatarSide = 50;
constexpr double kTipSide = 10;
constexpr double kBadgeSide = 15;
constexpr double kCrownSide = 21;
constexpr double kNameX = 75;
constexpr double kCheckSide = 20;
constexpr double kRightSide = 15;
constexpr const char* kHeadImage = "head";
constexpr const char* kTipImage = "red-dot2";
constexpr const char* kAuthImage = "home_v_27";
constexpr const char* kCrownImage = "crown_42";
constexpr const char* kCheckImage = "check";
constexpr const char* kAllLabelImage = "world";
constexpr const char* kLabelImage = "filter_phone";
constexpr const char* kTeacherType = "2";
constexpr int kVerified = 1;

// Needs a square view whose frame is already set, since the radius is taken from its width: 25 for
// the avatar, 5 for the red mark.
void makeRound(ui::View& view) {
  view.layer().setCornerRadius(view.frame().size.width / 2);
  view.layer().setMasksToBounds(true);
  view.setClipsToBounds(true);
}

std::vector<std::shared_ptr<ui::View>> buildFollowCell(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<FollowCell>(ui::TableViewCellStyle::Default, FollowCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, FollowCell::kRowHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  const double avatarY = (FollowCell::kRowHeight - kAvatarSide) / 2;
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{kAvatarX, avatarY}, {kAvatarSide, kAvatarSide}});
  avatar->setImage(ui::Image::imageNamed(kHeadImage));
  content.addSubview(avatar);
  auto badge = std::make_shared<ui::ImageView>(ui::Rect{
      {kAvatarX + kAvatarSide - kBadgeSide, avatarY + kAvatarSide - kBadgeSide}, {kBadgeSide, kBadgeSide}});
  badge->setImage(ui::Image::imageNamed(kAuthImage));
  badge->setHidden(true);
  content.addSubview(badge);
  // The origin is only provisional; placeCrown moves the crown once its offset is known. It stays
  // hidden until a crowned user is shown.
  auto crown = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {kCrownSide, kCrownSide}});
  crown->setImage(ui::Image::imageNamed(kCrownImage));
  crown->setHidden(true);
  content.addSubview(crown);
  // Sits in the avatar's upper right corner, at x 15 + 50 - 10 = 55, opposite the badge in the
  // lower right. Being added after the avatar, it is drawn over it.
  auto tip = std::make_shared<ui::ImageView>(
      ui::Rect{{kAvatarX + kAvatarSide - kTipSide, avatarY}, {kTipSide, kTipSide}});
  tip->setImage(ui::Image::imageNamed(kTipImage));
  tip->setBackgroundColor(ui::Color::fromBytes(255, 59, 48));
  tip->setHidden(true);
  content.addSubview(tip);
  // Ends 10 before the check button: on a screen 375 wide the name is 255 wide and runs from 75 to
  // 330, and the button starts at 340.
  auto name = std::make_shared<ui::Label>(
      ui::Rect{{kNameX, 0}, {width - kNameX - kRightSide - kCheckSide - 10, FollowCell::kRowHeight}});
  name->setFont(ui::Font::systemFontOfSize(15));
  name->setTextColor(ui::Color::fromBytes(51, 51, 51));
  content.addSubview(name);
  auto check = std::make_shared<ui::Button>(ui::Rect{
      {width - kRightSide - kCheckSide, (FollowCell::kRowHeight - kCheckSide) / 2}, {kCheckSide, kCheckSide}});
  // The picture is set for the selected state only, so the owner shows a tick by selecting the
  // button. With interaction off, the button does not take touches itself.
  check->setImage(ui::Image::imageNamed(kCheckImage), ui::kControlStateSelected);
  check->setUserInteractionEnabled(false);
  content.addSubview(check);
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  content.addSubview(line);
  load.outlet("avatarView", avatar);
  load.outlet("tipView", tip);
  load.outlet("nicknameLabel", name);
  load.outlet("checkBtn", check);
  load.outlet("authImageView", badge);
  load.outlet("crownView", crown);
  load.outlet("bottomLine", line);
  return {cell};
}
}  // namespace followcell

void FollowCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, followcell::buildFollowCell);
}

std::shared_ptr<FollowCell> FollowCell::init() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<FollowCell>(kInterfaceFile);
  if (!cell) return nullptr;
  if (auto avatar = cell->avatarView()) followcell::makeRound(*avatar);
  if (auto tip = cell->tipView()) followcell::makeRound(*tip);
  // Must follow the load, because it runs a layout that needs the separator and avatar outlets.
  cell->setBottomLineHeight(0.5);
  // Neither setCellModel nor setTagsModel shows the button again; a screen that wants it has to
  // unhide it.
  if (auto check = cell->checkBtn()) check->setHidden(true);
  return cell;
}

// Names must match those given in buildFollowCell. A view of another type leaves its outlet null,
// and users of that outlet skip it.
void FollowCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "avatarView") avatarView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "tipView") tipView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "nicknameLabel") nicknameLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "checkBtn") checkBtn_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
  if (name == "authImageView") authImageView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "crownView") crownView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "bottomLine") bottomLine_ = view;
}

void FollowCell::awakeFromNib() {
  if (auto avatar = avatarView()) {
    avatar->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
    avatar->setClipsToBounds(true);
  }
}

void FollowCell::setBottomLineHeight(double h) {
  bottomLineHeight_ = h;
  layoutSubviews();
}

// The first term is the distance along one axis from the avatar's centre to its circle at 45
// degrees; the second pushes the crown further out, less 2 points of overlap. For widths 50 and
// 21: h is 14.85, so the result is -17.68 - 5.42 = -23.10. Negative on both axes means up and to
// the left.
double FollowCell::crownCenterOffset(double avatarWidth, double crownWidth) {
  const double h = std::hypot(crownWidth / 2, crownWidth / 2);
  return -(0.7071067811865475 * avatarWidth / 2) - (h / 2 - 2);
}

// Both views share the content view as parent, so their centres can be added directly. With the
// avatar centred at (40, 35.5), the crown's centre lands near (16.9, 12.4).
void FollowCell::placeCrown() {
  auto crown = crownView();
  auto avatar = avatarView();
  if (!crown || !avatar) return;
  const plat::ui::Point c = avatar->center();
  crown->setCenter({c.x + crownCenterX_, c.y + crownCenterY_});
}

void FollowCell::layoutSubviews() {
  plat::ui::TableViewCell::layoutSubviews();
  if (auto line = bottomLine()) {
    const plat::ui::Rect b = contentView()->bounds();
    // A content view without a height yet falls back to the row height, giving 71 - 0.5 = 70.5 for
    // the separator's top.
    const double height = b.height() > 0 ? b.height() : kRowHeight;
    line->setFrame({{0, height - bottomLineHeight_}, {b.width(), bottomLineHeight_}});
  }
  placeCrown();
}

// A null record is kept but leaves the views unchanged. A user missing from the cache gives an
// empty name, no crown and no badge.
void FollowCell::setCellModel(const std::shared_ptr<FollowCellModel>& model) {
  cellModel_ = model;
  if (!model) return;
  // In the fans list the red mark is left as it is, so its visibility is up to the owner of the
  // row.
  if (!isFans_) {
    if (auto tip = tipView()) tip->setHidden(true);
  }
  // In a fans row the person to show is the one who follows (uid); otherwise it is the one being
  // followed (targetUid).
  const std::string& shown = isFans_ ? model->uid : model->targetUid;
  auto user = UserMgr::sharedInstance().getUserInfoById(shown);
  auto crown = crownView();
  auto avatar = avatarView();
  if (crown && avatar) {
    const bool crowned = user && user->had_superstudent_qualify;
    crown->setHidden(!crowned);
    if (crowned) {
      crownCenterX_ = crownCenterY_ = crownCenterOffset(avatar->frame().size.width, crown->frame().size.width);
      placeCrown();
    }
  }
  if (auto badge = authImageView()) {
    // Both conditions are required: a verified user of another type gets no badge. Note that the
    // type is compared as text and the status as a number.
    badge->setHidden(!(user && user->user_type == followcell::kTeacherType && user->vip_status == followcell::kVerified));
  }
  if (avatar) {
    const std::string path = user ? user->avatar : std::string();
    plat::net::setImageWithURL(*avatar, ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(path)),
                               plat::ui::Image::imageNamed(followcell::kHeadImage));
  }
  if (auto name = nicknameLabel()) name->setText(user ? user->nickname : std::string());
}

// Keeps its own copy, so the caller's label may go away. Badge, crown and red mark are not
// touched; they stay hidden as built unless the cell showed a user before.
void FollowCell::setTagsModel(const TagsModel& model) {
  tagsModel_ = std::make_shared<TagsModel>(model);
  if (auto avatar = avatarView()) {
    const char* placeholder = model.label_id == kAllLabelId ? followcell::kAllLabelImage : followcell::kLabelImage;
    // A reused row may still be loading its former picture; without the cancel, that picture could
    // arrive later and replace the placeholder.
    if (model.label_picture.empty()) {
      // No picture to fetch (the "all" row): the resource base alone names
      // no picture.
      plat::net::cancelCurrentImageLoad(*avatar);
      avatar->setImage(plat::ui::Image::imageNamed(placeholder));
    } else {
      plat::net::setImageWithURL(*avatar, AppServerMgr::sharedInstance().getResUrl() + model.label_picture,
                                 plat::ui::Image::imageNamed(placeholder));
    }
  }
  if (auto name = nicknameLabel()) name->setText(model.label_name);
}
