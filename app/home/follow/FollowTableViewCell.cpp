/*
 * Builds a follow row in code under an interface-file name and fills it from a follow record.
 * loadFromFile registers the builder and then loads by that name; the views it hands over as
 * outlets reach bindOutlet, which keeps weak pointers to them. updateWithFollowCellModel reads the
 * fans flag to choose the user, so setIsFans has to come before it. The separator is placed in
 * layoutSubviews alone, from the stored line height.
 */
#include "app/home/follow/FollowTableViewCell.h"

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/home/follow/FollowCellModel.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace followrow {
namespace ui = plat::ui;

constexpr double kAvatarX = 15;
constexpr double kAvatarSide = 60;
constexpr double kNameGap = 15;
constexpr double kNameFont = 16;
constexpr const char* kHeadImage = "head";

std::vector<std::shared_ptr<ui::View>> buildRow(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  const double height = FollowTableViewCell::kRowHeight;
  auto cell = std::make_shared<FollowTableViewCell>(ui::TableViewCellStyle::Default,
                                                    FollowTableViewCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, width, height));
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  auto avatar = std::make_shared<ui::ImageView>(
      ui::Rect(kAvatarX, (height - kAvatarSide) / 2, kAvatarSide, kAvatarSide));
  content.addSubview(avatar);
  // The name starts at 15 + 60 + 15 = 90 and keeps the avatar's left margin on its right: on a
  // screen 320 wide it is 320 - 90 - 15 = 215 wide.
  const double nameX = kAvatarX + kAvatarSide + kNameGap;
  auto name = std::make_shared<ui::Label>(ui::Rect(nameX, 0, width - nameX - kAvatarX, height));
  name->setFont(ui::Font::systemFontOfSize(kNameFont));
  name->setTextColor(ui::Color::fromBytes(51, 51, 51));
  content.addSubview(name);
  // Gets no frame here, since its place depends on the line height and on the content view's size
  // at layout.
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  content.addSubview(line);
  // These names must match the strings tested in bindOutlet, which ignores a name it does not
  // know.
  load.outlet("avatarImage", avatar);
  load.outlet("labName", name);
  load.outlet("lineHeight", line);
  return {cell};
}
}  // namespace followrow

void FollowTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, followrow::buildRow);
}

std::shared_ptr<FollowTableViewCell> FollowTableViewCell::loadFromFile(plat::ui::Responder* owner) {
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<FollowTableViewCell>(kInterfaceFile, owner);
}

// A view of another type casts to null, so the getter then returns null and the code that fills
// the row skips that part.
void FollowTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "avatarImage") avatarImage_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "labName") labName_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "lineHeight") separator_ = view;
}

void FollowTableViewCell::setLineHeight(double h) {
  lineHeight_ = h;
  layoutSubviews();
}

void FollowTableViewCell::layoutSubviews() {
  plat::ui::TableViewCell::layoutSubviews();
  auto line = separator();
  if (!line) return;
  const plat::ui::Rect b = contentView()->bounds();
  // A content view without a height yet falls back to the row height: with a line of 0.5 the
  // separator then sits at 88 - 0.5 = 87.5.
  const double height = b.height() > 0 ? b.height() : kRowHeight;
  line->setFrame(plat::ui::Rect(0, height - lineHeight_, b.width(), lineHeight_));
}

void FollowTableViewCell::updateWithFollowCellModel(const std::shared_ptr<FollowCellModel>& model) {
  // Comes before the null check, so a row without a record also gets the thin line in place of the
  // default height of 1.
  setLineHeight(0.5);
  if (!model) return;
  const std::string& shown = isFans_ ? model->uid : model->targetUid;
  const auto user = UserMgr::sharedInstance().getUserInfoById(shown);
  if (auto name = labName()) {
    // Cleared first so that a reused row does not keep the previous user's name when this user is
    // not cached or has no nickname.
    name->setText("");
    if (user && !user->nickname.empty()) name->setText(user->nickname);
  }
  if (auto avatar = avatarImage()) {
    avatar->layer().setMasksToBounds(true);
    // Half the width makes a circle, 30 for the 60 point avatar; the image is cut to it because
    // masking is on.
    avatar->layer().setCornerRadius(avatar->frame().width() / 2);
    const std::string path = user ? user->avatar : std::string();
    plat::net::setImageWithURL(*avatar, ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(path)),
                               plat::ui::Image::imageNamed(followrow::kHeadImage));
  }
}
