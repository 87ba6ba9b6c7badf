/*
 * Draws one user row and keeps its follow button current. The constructor builds the views once
 * and starts observing follow changes; setdata then refills those same views for whichever user
 * the row shows and stores the uid in struid_. fav and datachance both act on that stored uid, so
 * setdata has to run before they can do anything useful. A follow change reaches the button
 * through showFollowed, whether it was made on this row or elsewhere.
 */
#include "app/home/search/aboutUserViewCell.h"

#include "app/account/LoginMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/search/SearchValues.h"
#include "app/ui/ImageUtil.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace aboutusercell {
namespace ui = plat::ui;

constexpr double kAvatarX = 10;
constexpr double kAvatarY = 7.5;
constexpr double kAvatarSide = 60;
// The crown starts this far left of and above the avatar, at x 6 and y 3.5, and so overlaps its
// upper left corner.
constexpr double kCrownOutside = 4;
constexpr double kCrownWidth = 16;
constexpr double kCrownHeight = 16.5;
constexpr double kVipSide = 17;
constexpr double kTextX = 80;
constexpr double kButtonSide = 29;
constexpr const char* kHeadImage = "head";
constexpr const char* kCrownImage = "crown";
constexpr const char* kVipImage = "authority2";
constexpr const char* kFollowFailedText = "关注失败！";
constexpr int64_t kOn = 1;

using searchvalues::hex;
using searchvalues::integerIn;
}  // namespace aboutusercell

aboutUserViewCell::aboutUserViewCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : plat::ui::TableViewCell(style, reuseIdentifier) {
  namespace ui = plat::ui;
  using namespace aboutusercell;
  const double width = ui::Screen::mainScreen().bounds().width();
  setFrame({{0, 0}, {width, 75}});
  auto& content = *contentView();
  imgview_ = std::make_shared<ui::ImageView>(ui::Rect{{kAvatarX, kAvatarY}, {kAvatarSide, kAvatarSide}});
  imgview_->layer().setCornerRadius(kAvatarSide / 2);
  imgview_->layer().setMasksToBounds(true);
  imgview_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imgview_->setClipsToBounds(true);
  content.addSubview(imgview_);
  crownimg_ = std::make_shared<ui::ImageView>(
      ui::Rect{{kAvatarX - kCrownOutside, kAvatarY - kCrownOutside}, {kCrownWidth, kCrownHeight}});
  crownimg_->setImage(ui::Image::imageNamed(kCrownImage));
  crownimg_->setHidden(true);
  content.addSubview(crownimg_);
  // Sits in the avatar's lower right corner: from x 52 to 69 and y 50.5 to 67.5, level with the
  // avatar's bottom edge.
  vipicon_ = std::make_shared<ui::ImageView>(ui::Rect{
      {kAvatarX + kAvatarSide - 18, kAvatarY + kAvatarSide - kVipSide}, {kVipSide, kVipSide}});
  vipicon_->setImage(ui::Image::imageNamed(kVipImage));
  vipicon_->setHidden(true);
  content.addSubview(vipicon_);
  // The name ends 62 points before the right edge and the button starts 44 before it, so a long
  // name stops 18 points short of the button.
  labname_ = std::make_shared<ui::Label>(ui::Rect{{kTextX, 17.5}, {width - 142, 15}});
  labname_->setFont(ui::Font::systemFontOfSize(14));
  labname_->setTextColor(hex("#333333"));
  content.addSubview(labname_);
  labtitle_ = std::make_shared<ui::Label>(ui::Rect{{kTextX, kAvatarY + kAvatarSide - 23}, {width - 130, 15}});
  labtitle_->setFont(ui::Font::systemFontOfSize(12));
  labtitle_->setTextColor(hex("#666666"));
  content.addSubview(labtitle_);
  btnfav_ = std::make_shared<ui::Button>(ui::Rect{{width - 44, 23}, {kButtonSide, kButtonSide}});
  btnfav_->addTarget(
      this, [this](ui::Control&) { fav(); }, ui::kControlEventTouchUpInside);
  content.addSubview(btnfav_);
  layer().setBorderWidth(0.25);
  layer().setBorderColor(hex("#F2F2F2"));
  // The handler holds a bare `this`, so the registration must not outlive the cell; the destructor
  // removes it.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { datachance(n); }, kAttentionChangeNotification);
}

aboutUserViewCell::~aboutUserViewCell() { NotificationUtil::removeObserver(this); }

// Walks the text from comma to comma and writes the separating space only once something has been
// written. For "a,,b" the pieces are 0 to 1, an empty one at 2, and 3 to 4, giving "#a #b". An
// empty text passes through the loop once and gives an empty result.
std::string aboutUserViewCell::tagsText(const std::string& label) {
  std::string out;
  size_t at = 0;
  while (at <= label.size()) {
    size_t end = label.find(',', at);
    if (end == std::string::npos) end = label.size();
    if (end > at) out += (out.empty() ? "#" : " #") + label.substr(at, end - at);
    at = end + 1;
  }
  return out;
}

// A followed user's button takes no taps, so this row can follow but not unfollow. Picture and
// interaction are set for either value, because a reused cell still carries those of its previous
// user.
void aboutUserViewCell::showFollowed(bool followed) {
  btnfav_->setImage(plat::ui::Image::imageNamed(followed ? kFollowedImage : kFollowImage),
                    plat::ui::kControlStateNormal);
  btnfav_->setUserInteractionEnabled(!followed);
}

void aboutUserViewCell::setdata(const Json::Value& dic) {
  using namespace aboutusercell;
  struid_ = ToolObject::getStringValueInDic(dic, "uid");
  labname_->setText(ToolObject::getStringValueInDic(dic, "nickname"));
  labtitle_->setText(tagsText(ToolObject::getStringValueInDic(dic, "label")));
  plat::net::setImageWithURL(*imgview_, ImageUtil::getFullPath(ToolObject::getStringValueInDic(dic, "avatar")),
                             plat::ui::Image::imageNamed(kHeadImage));
  const int64_t loginUid = plat::text::integerValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  // The uids are compared as numbers, not as texts. Both branches set the hidden flag, since the
  // cell may last have shown the signed-in user or somebody else.
  if (plat::text::integerValue(struid_) == loginUid) {
    btnfav_->setHidden(true);
  } else {
    btnfav_->setHidden(false);
    showFollowed(integerIn(dic, "isNoticed") == kOn);
  }
  vipicon_->setHidden(integerIn(dic, "vip_status") != kOn);
  crownimg_->setHidden(integerIn(dic, "had_superstudent_qualify") != kOn);
}

void aboutUserViewCell::fav() {
  // Stops a second tap from sending the same follow again while the request is out.
  btnfav_->setUserInteractionEnabled(false);
  // The answer may arrive after the cell is gone. The weak reference lets it be ignored then,
  // without keeping the button alive for it.
  std::weak_ptr<plat::ui::Button> button = btnfav_;
  FollowMgr::sharedInstance().addFollowById(
      struid_,
      [button](const Json::Value&) {
        if (auto b = button.lock()) {
          b->setImage(plat::ui::Image::imageNamed(kFollowedImage), plat::ui::kControlStateNormal);
        }
      },
      [](const std::string&) { plat::ui::Toast::tip(std::string(aboutusercell::kFollowFailedText)); });
}

void aboutUserViewCell::datachance(const plat::Notification& notification) {
  auto change = notification.object.as<Json::Value>();
  // A cell that has not been filled has no uid. Without this test the empty text would count as 0
  // and match a change whose target also reads as 0.
  if (!change || struid_.empty()) return;
  if (plat::text::integerValue(ToolObject::getStringValueInDic(*change, "target_uid")) !=
      plat::text::integerValue(struid_)) {
    return;
  }
  // Works in both directions: 1 shows the user as followed and locks the button, any other value
  // opens it again.
  showFollowed(aboutusercell::integerIn(*change, "content") == aboutusercell::kOn);
}
