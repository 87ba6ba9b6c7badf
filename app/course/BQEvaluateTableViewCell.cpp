/*
 * Builds an evaluation row in code and fills it from a JSON item. A builder function creates the
 * cell and its views and publishes them by name; bindOutlet stores them as weak pointers, and
 * awakeFromNib, which needs them bound, styles them and gathers the stars. updateWithDic then
 * fills the row for an item, and has to cope with a cell that still shows an earlier one. It
 * doesn't place the name itself: it stores nameWidth_ and requests a layout, and layoutSubviews
 * applies the width and lines up the badges.
 */
#include "app/course/BQEvaluateTableViewCell.h"

#include <algorithm>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/TimeUtil.h"
#include "app/course/EvaluationRecords.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace evaluatecell {
namespace ui = plat::ui;

constexpr double kAvatarSide = 46;
constexpr double kLeft = 12;
// 12 + 46 + 10 = 68, the common left edge of the name, the labels and the hairline.
constexpr double kTextLeft = kLeft + kAvatarSide + 10;
constexpr double kStarSide = 14;
constexpr double kStarGap = 3;
constexpr double kIconSide = 14;
// The name's room: the screen less the stars and these margins.
constexpr double kNameMarginFit = 110;
// Used by awakeFromNib for the width that holds until a user is known; updateWithDic uses the
// smaller margin above.
constexpr double kNameMarginLoad = 150;

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// The layout of the file: the avatar on the left, the name with its two
// badges and the stars on the first line, the labels and the time under
// them, a hairline at the foot.
std::vector<std::shared_ptr<ui::View>> buildEvaluateCell(ui::InterfaceFileLoad& load) {
  const double width = screenWidth();
  const double h = BQEvaluateTableViewCell::kHeight;
  auto cell = std::make_shared<BQEvaluateTableViewCell>(ui::TableViewCellStyle::Default,
                                                        BQEvaluateTableViewCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, h}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  ui::View& content = *cell->contentView();
  // (70 - 46) / 2 = 12, so the gap above the avatar equals the one on its left.
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{kLeft, (h - kAvatarSide) / 2}, {kAvatarSide, kAvatarSide}});
  // The width of 100 is provisional, as is the badges' x of 0: layoutSubviews sets them.
  auto name = std::make_shared<ui::Label>(ui::Rect{{kTextLeft, 12}, {100, 20}});
  name->setTextColor(ui::Color::fromBytes(51, 51, 51));
  auto vip = std::make_shared<ui::ImageView>(ui::Rect{{0, 15}, {kIconSide, kIconSide}});
  vip->setImage(ui::Image::imageNamed("home_v_27"));
  auto crown = std::make_shared<ui::ImageView>(ui::Rect{{0, 15}, {kIconSide, kIconSide}});
  crown->setImage(ui::Image::imageNamed("crown"));
  // Gaps lie only between stars: five take 5 * 14 + 4 * 3 = 82, which on a screen 375 wide puts
  // the group at x = 281.
  const double starsWidth = evaluation::kStarCount * kStarSide + (evaluation::kStarCount - 1) * kStarGap;
  auto stars = std::make_shared<ui::View>(ui::Rect{{width - kLeft - starsWidth, 15}, {starsWidth, kStarSide}});
  for (int i = 0; i < evaluation::kStarCount; ++i) {
    auto star = ui::Button::buttonWithType(ui::ButtonType::Custom);
    star->setFrame({{i * (kStarSide + kStarGap), 0}, {kStarSide, kStarSide}});
    // The tag is the star's index, by which setStar finds its state.
    star->setTag(i);
    stars->addSubview(star);
  }
  auto tags = std::make_shared<ui::Label>(ui::Rect{{kTextLeft, 40}, {width - kTextLeft - 90, 16}});
  tags->setTextColor(ui::Color::fromBytes(242, 173, 46));
  auto time = std::make_shared<ui::Label>(ui::Rect{{width - kLeft - 80, 42}, {80, 14}});
  time->setTextAlignment(ui::TextAlignment::Right);
  time->setTextColor(ui::Color::fromBytes(159, 159, 159));
  auto line = std::make_shared<ui::View>(ui::Rect{{kTextLeft, h - 1}, {width - kTextLeft, 1}});
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  // These names must match the ones bindOutlet tests; a view under another name would stay unbound
  // and be skipped by the null checks.
  const std::vector<std::pair<const char*, std::shared_ptr<ui::View>>> outlets{
      {"avatar", avatar}, {"name", name},     {"vipIcon", vip},   {"crownIcon", crown},
      {"starView", stars}, {"tagsLab", tags}, {"time", time},     {"bottomLine", line}};
  for (const auto& [outlet, view] : outlets) {
    // The content view becomes the owner here; the cell's own members are weak and wouldn't keep
    // the view alive.
    content.addSubview(view);
    load.outlet(outlet, view);
  }
  return {cell};
}
}  // namespace evaluatecell

BQEvaluateTableViewCell::~BQEvaluateTableViewCell() = default;

void BQEvaluateTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, evaluatecell::buildEvaluateCell);
}

void BQEvaluateTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  namespace ui = plat::ui;
  // A view of the wrong type casts to null, which later code treats like a missing outlet.
  if (name == "avatar") avatar_ = std::dynamic_pointer_cast<ui::ImageView>(view);
  if (name == "name") name_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "vipIcon") vipIcon_ = std::dynamic_pointer_cast<ui::ImageView>(view);
  if (name == "crownIcon") crownIcon_ = std::dynamic_pointer_cast<ui::ImageView>(view);
  if (name == "starView") starView_ = view;
  if (name == "tagsLab") tagsLab_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "time") time_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "bottomLine") bottomLine_ = view;
}

void BQEvaluateTableViewCell::awakeFromNib() {
  namespace ui = plat::ui;
  using namespace evaluatecell;
  if (auto a = avatar()) {
    // Half the width makes a circle, 23 for the 46-point avatar. Clipping is needed as well,
    // because aspect fill can draw past the frame.
    a->layer().setCornerRadius(a->frame().width() / 2);
    a->setContentMode(ui::ContentMode::ScaleAspectFill);
    a->setClipsToBounds(true);
    a->setImage(ui::Image::imageNamed(kPlaceholderImage));
  }
  bottomLineHeight_ = 0.5;
  if (auto line = bottomLine()) {
    ui::Rect frame = line->frame();
    // The bottom edge stays put while the line gets thinner: y 69 and height 1 become y 69.5 and
    // height 0.5.
    frame.origin.y = frame.maxY() - bottomLineHeight_;
    frame.size.height = bottomLineHeight_;
    line->setFrame(frame);
  }
  const double starsWidth = starView() ? starView()->frame().width() : 0;
  nameWidth_ = screenWidth() - (starsWidth + kNameMarginLoad);
  if (auto v = vipIcon()) v->setHidden(true);
  if (auto n = name()) n->setFont(ui::Font::systemFontOfSize(15));
  if (auto t = tagsLab()) t->setFont(ui::Font::systemFontOfSize(12));
  if (auto t = time()) t->setFont(ui::Font::systemFontOfSize(10));
  // Emptied first so that a second run wouldn't list the stars twice.
  starList_.clear();
  if (auto stars = starView()) {
    for (const auto& sub : stars->subviews()) {
      if (auto b = std::dynamic_pointer_cast<ui::Button>(sub)) starList_.push_back(b);
    }
  }
}

void BQEvaluateTableViewCell::layoutSubviews() {
  plat::ui::TableViewCell::layoutSubviews();
  auto n = name();
  if (!n) return;
  plat::ui::Rect frame = n->frame();
  // On a very narrow screen the computed room can be negative, and a frame needs a width of at
  // least zero.
  frame.size.width = std::max(0.0, nameWidth_);
  n->setFrame(frame);
  // The badges follow the name.
  double x = frame.maxX() + 4;
  // Hidden badges take no space. With the name ending at 128, the first visible badge goes to 132
  // and ends at 146, and the next goes to 149; if the first is hidden, the crown moves up to 132.
  for (const auto& icon : {vipIcon(), crownIcon()}) {
    if (!icon || icon->isHidden()) continue;
    plat::ui::Rect f = icon->frame();
    f.origin.x = x;
    icon->setFrame(f);
    x = f.maxX() + 3;
  }
}

void BQEvaluateTableViewCell::updateWithDic(const Json::Value& item) {
  namespace ui = plat::ui;
  using namespace evaluatecell;
  const std::string uid = evaluation::textOf(item, "from_uid");
  // Without a user the whole block below is skipped, layout request included, but the stars,
  // labels and time are still refreshed.
  auto user = uid.empty() ? nullptr : UserMgr::sharedInstance().getUserInfoById(uid);
  if (user) {
    if (auto a = avatar()) {
      ImageUtil::showThumbnail(*a, user->avatar, ui::Image::imageNamed(kPlaceholderImage));
      a->layer().setCornerRadius(a->frame().width() / 2);
      a->setClipsToBounds(true);
    }
    // Both badges require user type 2, and each then depends on its own flag, so a teacher may
    // show both, one or neither.
    const bool teacher = plat::text::integerValue(user->user_type) == 2;
    if (auto v = vipIcon()) v->setHidden(!(teacher && user->vip_status == 1));
    if (auto c = crownIcon()) c->setHidden(!(teacher && user->had_superstudent_qualify));
    if (auto n = name()) {
      n->setText(user->nickname);
      const double starsWidth = starView() ? starView()->frame().width() : 0;
      // With 82 points of stars on a screen 375 wide, the room is 375 - (82 + 110) = 183. A name
      // measuring 200 is held to 183, while one measuring 100 gets 105.
      const double room = screenWidth() - (starsWidth + kNameMarginFit);
      const double w = NSStringUtils::sizeWithFont(user->nickname, n->font(), screenWidth()).width;
      nameWidth_ = w > room ? room : w + 5;
    }
    // The new width and badge visibility only affect positions in layoutSubviews; without this a
    // reused cell could keep the earlier name's arrangement.
    setNeedsLayout();
  }
  const Json::Value* star = plat::json::find(item, "star");
  // A missing rating is passed on as a null value rather than skipped, so the stars are repainted
  // and don't keep the previous row's.
  setStar(star ? *star : Json::Value());
  if (auto t = tagsLab()) {
    const Json::Value* tag = plat::json::find(item, "tag");
    t->setText(tag ? evaluation::tagsLine(*tag) : "");
  }
  if (auto t = time()) t->setText(TimeUtil::getDateStr1ByTimestamp(evaluation::textOf(item, "create_time")));
}

void BQEvaluateTableViewCell::setStar(const Json::Value& star) {
  namespace ui = plat::ui;
  const auto states = evaluation::starStates(evaluation::starValue(star));
  for (const auto& button : starList_) {
    // Touches are turned off this way, not by disabling the button, so it stays in the normal
    // state for which the image is set.
    button->setUserInteractionEnabled(false);
    button->setEnabled(true);
    const int64_t tag = button->tag();
    const char* image = kEmptyStar;
    // Guards the index into states; a button with a tag outside the range gets the empty star.
    if (tag >= 0 && tag < evaluation::kStarCount) {
      const auto state = states[static_cast<size_t>(tag)];
      image = state == evaluation::StarState::Full ? kFullStar
              : state == evaluation::StarState::Half ? kHalfStar
                                                     : kEmptyStar;
    }
    button->setBackgroundImage(ui::Image::imageNamed(image), ui::kControlStateNormal);
  }
}
