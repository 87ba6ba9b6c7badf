/*
 * Draws the panel of a post's rewards: the count in a title over a centred grid of avatars.
 * Filling it drops the old avatars, builds new ones and then fits the grid, the panel and the
 * bottom line to them. Each avatar's profile is asked for separately and shown when it arrives.
 * The row height comes from a formula on the number of users, which has to agree with the size
 * that filling produces.
 */
#include "app/feed/BQDynamicDetailTopCell.h"

#include <algorithm>
#include <cmath>

#include "app/account/UserMgr.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/ImageUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace detailtopcell {
namespace ui = plat::ui;

constexpr const char* kBackgroundColour = "#F7F7F7";
constexpr const char* kTitleColour = "#9F9F9F";
constexpr const char* kCountColour = "#3B91C2";
constexpr const char* kLineColour = "#F2F2F2";
constexpr const char* kRewardedKey = "renDaShang";
constexpr const char* kTeacherType = "2";
constexpr double kTitleFont = 12;
constexpr double kLineHeight = 0.5;
// Goes into the panel's first height only; once userList has a list to show, kPanelBottom takes
// its place.
constexpr double kPanelBottomAtStart = 6;

// The user of a reward entry (an id as text or as a number).
std::string uidOf(const Json::Value& entry) { return plat::json::textForm(entry); }

// The badges of an avatar by the user's record.
void showBadges(BQHeadView& avatar, const UserModel& user) {
  avatar.vImageView()->setHidden(!(user.vip_status == 1 && user.user_type == kTeacherType));
  avatar.vipImageView()->setHidden(!user.had_superstudent_qualify);
}
}  // namespace detailtopcell

BQDynamicDetailTopCell::BQDynamicDetailTopCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(feedtexts::colour(detailtopcell::kBackgroundColour));
  contentView()->setBackgroundColor(feedtexts::colour(detailtopcell::kBackgroundColour));
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  initViews();
}

// At a width of 320 the grid starts at (320 - 246) / 2 = 37. The panel begins 25 + 30 + 6 = 61
// points high with its line at 60.5, and stays hidden until userList gets a list with users.
void BQDynamicDetailTopCell::initViews() {
  namespace ui = plat::ui;
  using namespace detailtopcell;
  const double width = frame().width();
  bgView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, 0}});
  title_ = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {width, kTitleHeight}});
  title_->setTextAlignment(ui::TextAlignment::Center);
  title_->setFont(ui::Font::systemFontOfSize(kTitleFont));
  title_->setTextColor(feedtexts::colour(kTitleColour));
  title_->setNumberOfLines(1);
  bgView_->addSubview(title_);
  // The grid's width is six pitches of 36 plus one avatar of 30, so the seventh column ends flush
  // with its edge. A change to the pitch, the side or the columns needs a new width.
  imageBgView_ = std::make_shared<ui::View>(
      ui::Rect{{(width - kGridWidth) / 2, title_->frame().maxY()}, {kGridWidth, kAvatarSide}});
  bgView_->addSubview(imageBgView_);
  bgView_->setFrame({{0, 0}, {width, imageBgView_->frame().maxY() + kPanelBottomAtStart}});
  line_ = std::make_shared<ui::View>(ui::Rect{{0, bgView_->frame().height() - kLineHeight}, {width, kLineHeight}});
  line_->setBackgroundColor(feedtexts::colour(kLineColour));
  bgView_->addSubview(line_);
  bgView_->setHidden(true);
  contentView()->addSubview(bgView_);
}

std::vector<std::shared_ptr<BQHeadView>> BQDynamicDetailTopCell::avatars() const {
  std::vector<std::shared_ptr<BQHeadView>> shown;
  for (const auto& view : imageBgView_->subviews()) {
    if (auto avatar = std::dynamic_pointer_cast<BQHeadView>(view)) shown.push_back(avatar);
  }
  return shown;
}

void BQDynamicDetailTopCell::userList(const Json::Value& list, int64_t count) {
  namespace ui = plat::ui;
  using namespace detailtopcell;
  // Anything other than an array counts as an empty list.
  const Json::ArrayIndex users = list.isArray() ? list.size() : 0;
  if (users == 0) {
    bgView_->setHidden(true);
    return;
  }
  bgView_->setHidden(false);
  const std::string digits = plat::text::format("%lld", static_cast<long long>(count));
  ui::TextAttributes rest;
  rest.font = ui::Font::systemFontOfSize(kTitleFont);
  rest.foregroundColor = feedtexts::colour(kTitleColour);
  ui::AttributedString words(digits + feedtexts::text(kRewardedKey), rest);
  ui::TextAttributes number;
  number.foregroundColor = feedtexts::colour(kCountColour);
  // For a count of 58 the range is {0, 2}: the digits take the count's colour and the words after
  // them keep the grey.
  words.addAttributes(number, {0, plat::text::utf16Length(digits)});
  title_->setAttributedText(words);

  // A copy: each removal changes the list being walked.
  const auto previous = imageBgView_->subviews();
  // Once the old avatars are released, profile answers still on their way to them find an expired
  // weak pointer and do nothing.
  for (const auto& view : previous) view->removeFromSuperview();
  ui::Rect grid = imageBgView_->frame();
  for (Json::ArrayIndex i = 0; i < users; ++i) {
    // Entry 9 lands in row 1, column 2, at x 72 and y 36. Entry 21 would open a fourth row and
    // ends the loop.
    const int row = static_cast<int>(i) / kColumns;
    const int column = static_cast<int>(i) % kColumns;
    if (row >= kMostRows) break;
    auto avatar = std::make_shared<BQHeadView>(
        ui::Rect{{column * kAvatarPitch, row * kAvatarPitch}, {kAvatarSide, kAvatarSide}});
    imageBgView_->addSubview(avatar);
    // The height follows the row of the newest avatar: 30 for one row, 66 for two, 102 for three.
    grid.size.height = avatar->frame().maxY();
    imageBgView_->setFrame(grid);
    std::weak_ptr<BQHeadView> weak = avatar;
    UserMgr::sharedInstance().getUserWithUid(uidOf(list[i]), [weak](const std::shared_ptr<UserModel>& user) {
      auto shown = weak.lock();
      if (!shown || !user) return;
      plat::net::setImageWithURL(*shown->imageView(), ImageUtil::getFullPath(user->avatar),
                                 ui::Image::imageNamed(kHeadPlaceholderImage));
      showBadges(*shown, *user);
    });
  }
  ui::Rect panel = bgView_->frame();
  // For nine users the title's 25, the grid's 66 and 12 below make 103, the same as
  // getHWithUserList gives. Change both together, or the panel no longer fits its row.
  panel.size.height = imageBgView_->frame().maxY() + kPanelBottom;
  bgView_->setFrame(panel);
  line_->setFrame({{0, panel.height() - kLineHeight}, line_->frame().size});
}

// Finds the index of the last row. Taking off half a user keeps a full row from opening another: 7
// users give floor(6.5 / 7) = 0, 8 give floor(7.5 / 7) = 1, and from 15 on the index stays at 2.
// Expects at least one user; the page checks that before it asks.
double BQDynamicDetailTopCell::getHWithUserList(const Json::Value& list) const {
  const double users = list.isArray() ? static_cast<double>(list.size()) : 0;
  const double rows = std::min<double>(std::floor((users - 0.5) / kColumns), kMostRows - 1);
  return rows * kAvatarPitch + kAvatarSide + title_->frame().height() + kPanelBottom;
}

double BQDynamicDetailTopCell::heightWithUserList(const Json::Value& list) {
  // This cell is never filled, since its title's height is all the formula takes from it.
  static const auto sizing = std::make_shared<BQDynamicDetailTopCell>();
  return sizing->getHWithUserList(list);
}
