/*
 * Builds the recommended-user row in code, registers it as an interface file and fills it from a
 * record. A row comes from init(), which loads the file; buildRow lays out the views and names
 * them as outlets, and bindOutlet keeps them as weak references, since the content view owns them.
 * setCellModel then writes the record into whichever views were bound. The record is shared with
 * whoever supplied it, so a tap on the button changes that same object before the delegate hears
 * of it.
 */
#include "app/home/follow/FollowAllCell.h"

#include "app/home/follow/FollowListCellModel.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace recommendrow {
namespace ui = plat::ui;

constexpr double kRowHeight = 70;
constexpr double kAvatarX = 15;
constexpr double kAvatarSide = 50;
constexpr double kBadgeSide = 15;
constexpr double kTextX = 75;
constexpr double kFollowWidth = 60;
constexpr double kFollowHeight = 28;
constexpr double kRightGap = 15;
constexpr const char* kHeadImage = "head";
constexpr const char* kAuthImage = "home_v_27";
constexpr int32_t kVerified = 1;

std::vector<std::shared_ptr<ui::View>> buildRow(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<FollowAllCell>(ui::TableViewCellStyle::Default, "");
  cell->setFrame(ui::Rect(0, 0, width, kRowHeight));
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  // Centres the avatar vertically: (70 - 50) / 2 = 10. The badge then starts at x 15 + 50 - 15 =
  // 50 and y 45, flush with the avatar's lower right corner.
  const double avatarY = (kRowHeight - kAvatarSide) / 2;
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect(kAvatarX, avatarY, kAvatarSide, kAvatarSide));
  content.addSubview(avatar);
  auto badge = std::make_shared<ui::ImageView>(ui::Rect(
      kAvatarX + kAvatarSide - kBadgeSide, avatarY + kAvatarSide - kBadgeSide, kBadgeSide, kBadgeSide));
  badge->setImage(ui::Image::imageNamed(kAuthImage));
  content.addSubview(badge);
  // Leaves one gap on each side of the button. On a screen 375 wide the text is 375 - 75 - 60 - 30
  // = 210 wide and ends at 285, 15 short of the button at 300.
  const double textWidth = width - kTextX - kFollowWidth - 2 * kRightGap;
  auto name = std::make_shared<ui::Label>(ui::Rect(kTextX, 14, textWidth, 20));
  name->setFont(ui::Font::systemFontOfSize(15));
  name->setTextColor(ui::Color::fromBytes(51, 51, 51));
  content.addSubview(name);
  auto description = std::make_shared<ui::Label>(ui::Rect(kTextX, 38, textWidth, 18));
  description->setFont(ui::Font::systemFontOfSize(12));
  description->setTextColor(ui::Color::fromBytes(153, 153, 153));
  content.addSubview(description);
  auto follow = ui::Button::buttonWithType(ui::ButtonType::Custom);
  follow->setFrame(ui::Rect(width - kRightGap - kFollowWidth, (kRowHeight - kFollowHeight) / 2, kFollowWidth,
                            kFollowHeight));
  // The cell owns the button through its content view, so a strong capture in the button's action
  // would keep the cell alive for good.
  std::weak_ptr<FollowAllCell> weak = cell;
  follow->addTarget(cell.get(), [weak](ui::Control& sender) {
    if (auto row = weak.lock()) row->addFollow(static_cast<ui::Button&>(sender));
  }, ui::kControlEventTouchUpInside);
  content.addSubview(follow);
  // Gets no frame here; layoutSubviews places it, because its position depends on
  // bottomLineHeight_.
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  content.addSubview(line);
  // These names must match the strings in bindOutlet exactly; a view under an unknown name is
  // ignored there.
  load.outlet("avatarView", avatar);
  load.outlet("nicknameLabel", name);
  load.outlet("descriptionLabel", description);
  load.outlet("bottomLineHeight", line);
  load.outlet("followBtn", follow);
  load.outlet("authImageView", badge);
  return {cell};
}
}  // namespace recommendrow

void FollowAllCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, recommendrow::buildRow);
}

// Answers null when the file yields no cell. Registering on each call is harmless, as the file is
// registered only once.
std::shared_ptr<FollowAllCell> FollowAllCell::init() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<FollowAllCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (auto avatar = cell->avatarView()) {
    // Half the width makes a circle only because the avatar is square and already has its frame:
    // 50 / 2 = 25.
    avatar->layer().setCornerRadius(avatar->frame().width() / 2);
    avatar->layer().setMasksToBounds(true);
    avatar->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
    avatar->setClipsToBounds(true);
  }
  cell->setBottomLineHeight(0.5);
  return cell;
}

// A view of the wrong type casts to null, and the code that uses that outlet then skips it.
void FollowAllCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "avatarView") avatarView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "nicknameLabel") nicknameLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "descriptionLabel") descriptionLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "bottomLineHeight") bottomLine_ = view;
  if (name == "followBtn") followBtn_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
  if (name == "authImageView") authImageView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
}

void FollowAllCell::setBottomLineHeight(double h) {
  bottomLineHeight_ = h;
  // Called directly so the separator takes its new height at once.
  layoutSubviews();
}

void FollowAllCell::layoutSubviews() {
  BaseCell::layoutSubviews();
  auto line = bottomLine();
  if (!line) return;
  const plat::ui::Rect b = contentView()->bounds();
  // Before the content view has a size, the design height stands in: with a 0.5 line the separator
  // sits at 70 - 0.5 = 69.5.
  const double height = b.height() > 0 ? b.height() : recommendrow::kRowHeight;
  line->setFrame(plat::ui::Rect(0, height - bottomLineHeight_, b.width(), bottomLineHeight_));
}

// "a,,b" gives "#a #b ", with the trailing space kept; an empty text gives an empty result.
std::string FollowAllCell::tagsText(const std::string& tagsLabel) {
  std::string out;
  for (const std::string& piece : plat::text::componentsSeparatedByString(tagsLabel, ",")) {
    if (!piece.empty()) out += "#" + piece + " ";
  }
  return out;
}

// A null record is stored, which turns addFollow into a no-op, but the views keep what they last
// showed.
void FollowAllCell::setCellModel(const std::shared_ptr<FollowListCellModel>& model) {
  using namespace recommendrow;
  cellModel_ = model;
  if (!model) return;
  if (auto name = nicknameLabel()) name->setText(model->nickname);
  if (auto badge = authImageView()) badge->setHidden(model->vip_status != kVerified);
  if (auto description = descriptionLabel()) description->setText(tagsText(model->tagsLabel));
  if (auto follow = followBtn()) {
    follow->setImage(plat::ui::Image::imageNamed(model->isFollow ? kFollowedImage : kNotFollowedImage),
                     plat::ui::kControlStateNormal);
  }
  if (auto avatar = avatarView()) {
    plat::net::setImageWithURL(*avatar, ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(model->avatar)),
                               plat::ui::Image::imageNamed(kHeadImage));
  }
}

// Flips the record first, so the delegate already finds the new state in it. The call passes
// neither row nor record, and nothing is sent to a server from here.
void FollowAllCell::addFollow(plat::ui::Button& sender) {
  if (!cellModel_) return;
  cellModel_->isFollow = !cellModel_->isFollow;
  sender.setSelected(cellModel_->isFollow);
  if (auto d = delegate()) d->followListCellAddFollow();
}
