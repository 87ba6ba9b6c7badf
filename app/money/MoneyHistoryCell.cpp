/*
 * Builds and fills one row of a money list: picture, two text lines, signed amount and what stands
 * under it. The row's views are made in code by a registered builder, bound to weak outlets by
 * name, and given their fixed looks in awakeFromNib. Each of the three update methods starts with
 * setLayout, chooses its texts and picture from the bill, and reaches setOriginMoney, which lays
 * the row out again. The numbers that setLayout and setOriginMoney store take effect in
 * layoutSubviews. Rows are reused, so an update has to overwrite what the previous bill left
 * behind.
 */
#include "app/money/MoneyHistoryCell.h"

#include <algorithm>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/money/BillCell.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Device.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace {
namespace moneyhistorycell {
namespace ui = plat::ui;

// Two string tables are in use: kesa reads this one, tormi reads kTableQuilm, and plain names no
// table. A key has to be looked up through the helper whose table holds it.
constexpr const char* kTable = "varsk";
constexpr const char* kTableQuilm = "quilm";
constexpr double kSide = 15;
constexpr double kAvatarSide = 40;
// The text column starts at 15 + 40 + 10 = 65; both lines and the bottom line hang on it.
constexpr double kTextX = kSide + kAvatarSide + 10;
constexpr double kMoneyWidth = 130;
constexpr double kDotSide = 8;
constexpr double kBadgeSide = 14;
constexpr const char* kPhoneModel = "iPhone";
// Outlet names of the interface file.
constexpr const char* kOutlets[] = {"avatar", "name", "lab1", "money", "bottomLine", "readyToPayLabel",
                                    "skipPng", "tipsView", "vipIcon", "crownIcon", "originLab", "originStrike"};

ui::Color grey() { return ui::Color::fromBytes(153, 153, 153); }
ui::Color dark() { return ui::Color::fromBytes(51, 51, 51); }
ui::Color orange() { return ui::Color::fromBytes(242, 173, 46); }
ui::Color green() { return ui::Color::fromBytes(0, 184, 126); }
// Shared by the list price and the line through it, so that both read as one struck text.
ui::Color strikeGrey() { return ui::Color::fromBytes(159, 159, 159); }

std::string kesa(const char* key) { return LangUtil::langForKey(key, kTable); }
std::string tormi(const char* key) { return LangUtil::langForKey(key, kTableQuilm); }
std::string plain(const char* key) { return LangUtil::langForKey(key); }

// The kinds whose row reads the same wherever it is shown.
struct FixedReading {
  // Compared with a bill's order_src.
  int32_t kind;
  // `first` and `line` are keys of kTable, looked up when a row is read; only `icon` is used as it
  // stands.
  const char* first;
  const char* line;
  const char* icon;
};
constexpr FixedReading kFixedReadings[] = {
    {BillCell::kKindHongbao, "Hongbao", "Converted into Hongbao", "package.png"},
    {BillCell::kKindShare, "share", "share get coin", "live_share.png"},
    {BillCell::kKindBenefit, "Benefit", "Boss give Benefit", "welfare.png"},
    {BillCell::kKindTeacherWelfare, "Benefit", "The teacher welfare", "welfare.png"},
};

// The lines and icon of a fixed kind; nothing for another kind.
void readFixedKind(int32_t kind, std::string& first, std::string& line, std::string& icon) {
  // An unlisted kind leaves the three strings as the caller set them, so the caller's defaults
  // survive.
  for (const FixedReading& r : kFixedReadings) {
    if (r.kind != kind) continue;
    first = kesa(r.first);
    line = kesa(r.line);
    icon = r.icon;
    return;
  }
}

// A VIP-student bill: the other party became the user's VIP student
// (income), or the user became theirs (expense, with the kind's icon).
void readVipStudent(const BillCell& bill, bool income, std::string& first, std::string& line, std::string& icon) {
  // The heading is the same in both directions; only the sentence and the icon differ. For income
  // `icon` is not touched, and if it is still empty showReading loads the bill's picture instead.
  first = tormi("vip_student");
  if (income) {
    line = LangUtil::fill(kesa("%@ became your VIP student"), {bill.nickname});
  } else {
    line = LangUtil::fill(kesa("Become %@’s VIP student"), {bill.nickname});
    icon = "super.png";
  }
}

std::shared_ptr<ui::Label> label(double size, const ui::Color& color) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(color);
  return l;
}

// Makes the cell and its twelve parts, then reports each part under its outlet name. The cell's
// own fields are weak, so after this returns the parts live on through the view tree and not
// through those fields.
std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<MoneyHistoryCell>(ui::TableViewCellStyle::Default, MoneyHistoryCell::kReuseIdentifier);
  // A starting size only; layoutSubviews works from the content view's real bounds later.
  cell->setFrame({{0, 0}, {width, MoneyHistoryCell::kHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  auto avatar = std::make_shared<ui::ImageView>();
  // Faces, course covers and kind icons fill the circle at their own aspect.
  avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
  auto name = label(15, dark());
  auto lab1 = label(12, grey());
  auto money = label(16, dark());
  money->setTextAlignment(ui::TextAlignment::Right);
  auto ready = label(11, orange());
  ready->setTextAlignment(ui::TextAlignment::Right);
  auto origin = label(11, strikeGrey());
  origin->setTextAlignment(ui::TextAlignment::Right);
  auto strike = std::make_shared<ui::View>();
  strike->setBackgroundColor(strikeGrey());
  auto arrow = std::make_shared<ui::ImageView>();
  arrow->setImage(ui::Image::imageNamed("CellArrow"));
  auto dot = std::make_shared<ui::View>();
  dot->setBackgroundColor(ui::Color::fromBytes(255, 59, 48));
  auto vip = std::make_shared<ui::ImageView>();
  vip->setImage(ui::Image::imageNamed("home_v_27"));
  auto crown = std::make_shared<ui::ImageView>();
  crown->setImage(ui::Image::imageNamed("crown"));
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  // The order must match kOutlets entry by entry, because the loop pairs them by index: parts[5]
  // is `ready` and becomes "readyToPayLabel", parts[6] is `arrow` and becomes "skipPng". A part
  // added to one list needs its name at the same place in the other. The order is also the
  // stacking order, which puts the dot and both badges above the avatar.
  const std::vector<std::shared_ptr<ui::View>> parts{avatar, name, lab1, money, line, ready,
                                                     arrow,  dot,  vip,  crown, origin, strike};
  for (size_t i = 0; i < parts.size(); ++i) {
    content.addSubview(parts[i]);
    load.outlet(kOutlets[i], parts[i]);
  }
  return {cell};
}

}  // namespace moneyhistorycell
}  // namespace

// Called on every create, so it relies on the once form of registration.
void MoneyHistoryCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, moneyhistorycell::build);
}

std::shared_ptr<MoneyHistoryCell> MoneyHistoryCell::create() {
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<MoneyHistoryCell>(kInterfaceFile);
}

// Takes the views one by one as the builder reports them. An unknown name changes nothing. A view
// of the wrong class casts to null, which leaves the outlet empty; the accessors then return null,
// and this is why every use of an outlet tests it first.
void MoneyHistoryCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  using plat::ui::ImageView;
  using plat::ui::Label;
  if (name == "avatar") avatar_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "name") name_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "lab1") lab1_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "money") money_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "bottomLine") bottomLine_ = view;
  if (name == "readyToPayLabel") readyToPayLabel_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "skipPng") skipPng_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "tipsView") tipsView_ = view;
  if (name == "vipIcon") vipIcon_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "crownIcon") crownIcon_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "originLab") originLab_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "originStrike") originStrike_ = view;
}

// Needs the outlets bound already, since a missing one is silently skipped. Puts the row in its
// neutral state: no dot, no badges, no list price.
void MoneyHistoryCell::awakeFromNib() {
  using namespace moneyhistorycell;
  // Replaces the member's default of 1 before the first layout below.
  bottomLineHeight_ = 0.5;
  if (auto a = avatar()) {
    // Half the side, 20, turns the square into a circle; masking is needed as well, or the
    // picture's corners would stay visible.
    a->layer().setCornerRadius(kAvatarSide / 2);
    a->layer().setMasksToBounds(true);
  }
  if (auto dot = tipsView()) {
    dot->layer().setCornerRadius(kDotSide / 2);
    dot->layer().setMasksToBounds(true);
    dot->setHidden(true);
  }
  if (auto v = vipIcon()) v->setHidden(true);
  if (auto c = crownIcon()) c->setHidden(true);
  if (auto o = originLab()) o->setText("");
  if (auto s = originStrike()) s->setHidden(true);
  layoutSubviews();
}

// Computes every frame from the content size and the stored constants. For a wallet row 320 wide
// and 55 high, mid is 27.5 and moneyX is 320 - 25 - 130 = 165. The amount sits at y 17.5, or at
// 9.5 with the -8 offset, and the line under it then starts at 29.5.
void MoneyHistoryCell::layoutSubviews() {
  using namespace moneyhistorycell;
  plat::ui::TableViewCell::layoutSubviews();
  const plat::ui::Rect b = contentView()->bounds();
  // A row that has no size yet is laid out for the screen's width and the standard height, so
  // frames never come from zero bounds.
  const double w = b.width() > 0 ? b.width() : plat::ui::Screen::mainScreen().bounds().width();
  const double h = b.height() > 0 ? b.height() : kHeight;
  const double mid = h / 2;
  if (auto a = avatar()) a->setFrame({{kSide, mid - kAvatarSide / 2}, {kAvatarSide, kAvatarSide}});
  // Top right corner of the avatar's square: x is 15 + 40 - 8 = 47.
  if (auto dot = tipsView()) dot->setFrame({{kSide + kAvatarSide - kDotSide, mid - kAvatarSide / 2}, {kDotSide, kDotSide}});
  if (auto v = vipIcon()) {
    v->setFrame({{kSide + kAvatarSide - kBadgeSide, mid + kAvatarSide / 2 - kBadgeSide}, {kBadgeSide, kBadgeSide}});
  }
  // Reaches 4 points past the avatar's top left corner.
  if (auto c = crownIcon()) c->setFrame({{kSide - 4, mid - kAvatarSide / 2 - 4}, {kBadgeSide, kBadgeSide}});
  // Clamped because a narrow row would otherwise give the labels a negative width. At 320 wide
  // with view2Right_ at 100, 155 points remain.
  const double textWidth = std::max(0.0, w - kTextX - view2Right_);
  if (auto n = name()) n->setFrame({{kTextX, mid - 20}, {textWidth, 20}});
  // The leading moves the start and shortens the width by the same amount, so the right edge stays
  // in line with the name's.
  if (auto l = lab1()) l->setFrame({{kTextX + lab1Leading_, mid + 2}, {std::max(0.0, textWidth - lab1Leading_), 17}});
  const double moneyX = w - moneyRightLimit_ - kMoneyWidth;
  const double moneyY = mid - 10 + priceCenterConstraint_;
  if (auto m = money()) m->setFrame({{moneyX, moneyY}, {kMoneyWidth, 20}});
  if (auto r = readyToPayLabel()) r->setFrame({{moneyX, moneyY + 20}, {kMoneyWidth, 14}});
  if (auto o = originLab()) {
    o->setFrame({{moneyX, moneyY + 20}, {kMoneyWidth, 14}});
    if (auto s = originStrike()) {
      // The stroke is as long as the measured text, at most the label's width. The text is right
      // aligned, so a 40 point text is struck from moneyX + 90. The y of 27 is the label's top at
      // 20 plus half its height of 14.
      const double textW = std::min(kMoneyWidth, o->sizeThatFits({kMoneyWidth, 14}).width);
      s->setFrame({{moneyX + kMoneyWidth - textW, moneyY + 27}, {textW, 1}});
    }
  }
  // The arrow at its picture's own size: a chevron keeps its shape.
  if (auto arrow = skipPng()) {
    const plat::ui::Size side = arrow->sizeThatFits({});
    arrow->setFrame({{w - 10 - side.width, mid - side.height / 2}, side});
  }
  if (auto line = bottomLine()) line->setFrame({{kTextX, h - bottomLineHeight_}, {w - kTextX, bottomLineHeight_}});
}

// Resets the row for a new bill and therefore has to run first: kinds handled later may indent the
// second line or show a badge, and those settings would be lost if this came after them. It only
// stores the numbers; the layout at the end of setOriginMoney applies them.
void MoneyHistoryCell::setLayout(double moneyRight, bool arrow, double textRight) {
  moneyRightLimit_ = moneyRight;
  if (auto a = skipPng()) a->setHidden(!arrow);
  view2Right_ = textRight;
  lab1Leading_ = 0;
  if (auto v = vipIcon()) v->setHidden(true);
  if (auto c = crownIcon()) c->setHidden(true);
}

// The icon name and the picture address exclude each other: whichever source is chosen clears the
// other.
void MoneyHistoryCell::showIcon(const std::string& name) {
  iconName_ = name;
  pictureURL_.clear();
  if (auto a = avatar()) {
    // Without the cancel, a picture still loading for the row's previous bill could arrive late
    // and cover the icon.
    plat::net::cancelCurrentImageLoad(*a);
    a->setImage(plat::ui::Image::imageNamed(name));
  }
}

void MoneyHistoryCell::download(const std::string& path) {
  // A bill that names no picture has nothing to load: the placeholder
  // stands, and no request goes to the bare resource address.
  if (path.empty()) return showPlaceholder();
  iconName_.clear();
  // The path is turned into its thumbnail form first and completed to a full address second; the
  // result is kept, so pictureURL tells exactly what was requested.
  pictureURL_ = ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(path));
  if (auto a = avatar()) {
    plat::net::setImageWithURL(*a, pictureURL_, plat::ui::Image::imageNamed(kPlaceholderImage));
  }
}

// Also the end state of a download without a path. Both names are cleared, since the row then
// shows neither a kind icon nor a requested picture.
void MoneyHistoryCell::showPlaceholder() {
  iconName_.clear();
  pictureURL_.clear();
  if (auto a = avatar()) {
    plat::net::cancelCurrentImageLoad(*a);
    a->setImage(plat::ui::Image::imageNamed(kPlaceholderImage));
  }
}

void MoneyHistoryCell::setSecondLine(const std::string& text, const plat::ui::Color& color) {
  if (auto l = lab1()) {
    l->setText(text);
    l->setTextColor(color);
  }
}

// The sign comes from `income` alone and is put in front of the formatted amount. Green needs both
// flags, so an expense stays dark whatever the caller asks.
void MoneyHistoryCell::setSignedAmount(bool income, double fen, bool greenIncome) {
  using namespace moneyhistorycell;
  if (auto m = money()) {
    m->setText((income ? "+" : "-") + MoneyUtil::getUnit(fen));
    m->setTextColor(income && greenIncome ? green() : dark());
  }
}

std::string MoneyHistoryCell::pendingText(bool income, double fen) {
  using namespace moneyhistorycell;
  const std::string amount = MoneyUtil::getUnit(fen);
  return income ? LangUtil::fill("%@ %@", {kesa("Have not collect"), amount})
                : LangUtil::fill(tormi("readyToPayLabel"), {amount});
}

// Sets both marks in either direction, so nothing remains from an earlier user. Both require
// user_type 2; for another type they are hidden even if the status fields are set.
void MoneyHistoryCell::updateUserIcons(const BillCell& bill) {
  const bool teacher = bill.user_type == 2;
  if (auto v = vipIcon()) v->setHidden(!(teacher && bill.vip_status == 1));
  if (auto c = crownIcon()) c->setHidden(!(teacher && bill.had_superstudent_qualify == 1));
}

std::string MoneyHistoryCell::getLiveText(const BillCell& bill) {
  return bill.title.empty() ? "《》" : "《" + bill.title + "》";
}

// Strikes the list price only when it exceeds what was paid plus what is still owed. With
// original_price 1000, amount 500 and unpay_price 300, 1000 > 800 and it is struck; with 300 and
// 700 the sums are equal and it is not.
void MoneyHistoryCell::setOriginMoney(const std::string& pending, const BillCell& model) {
  using namespace moneyhistorycell;
  auto origin = originLab();
  auto strike = originStrike();
  if (model.original_price > 0 && model.original_price > model.amount + model.unpay_price) {
    if (origin) origin->setText(MoneyUtil::getUnit(model.original_price));
    if (strike) strike->setHidden(false);
    priceCenterConstraint_ = kOffsetWithLine;
  } else {
    if (origin) origin->setText("");
    if (strike) strike->setHidden(true);
    // A pending text alone also lifts the amount by 8 to make room; with nothing under it, the
    // amount returns to the middle.
    priceCenterConstraint_ = pending.empty() ? 0 : kOffsetWithLine;
  }
  if (auto ready = readyToPayLabel()) {
    ready->setText(pending);
    // The label is only ever unhidden here. An empty text leaves its visibility as the caller set
    // it.
    if (!pending.empty()) ready->setHidden(false);
  }
  // Must follow the texts and the offset: the stroke's length is measured from the text just set,
  // and the new constants have to reach the frames at once.
  setNeedsLayout();
  layoutSubviews();
}

// Leaves the first line as the caller has it.
void MoneyHistoryCell::readGift(const BillCell& bill, std::string& line, plat::ui::Color& second) {
  using namespace moneyhistorycell;
  line = kesa("Gift");
  second = orange();
  updateUserIcons(bill);
}

void MoneyHistoryCell::showReading(const std::string& first, const std::string& line, const plat::ui::Color& second,
                                   const std::string& icon, const std::string& picture) {
  if (auto n = name()) n->setText(first);
  setSecondLine(line, second);
  // A kind icon wins over the picture. Without an icon the picture is loaded, and an empty path
  // there ends in the placeholder.
  if (icon.empty()) {
    download(picture);
  } else {
    showIcon(icon);
  }
}

// Gathers the reading in locals and puts it on the views in one go afterwards. A case that sets no
// icon gets the bill's avatar.
void MoneyHistoryCell::updateForMoneyMainView(const BillCell& bill) {
  using namespace moneyhistorycell;
  setLayout(25, true, 100);
  if (auto ready = readyToPayLabel()) ready->setHidden(false);
  plat::ui::Color second = grey();
  std::string first;
  std::string line;
  std::string icon;
  const bool income = bill.isIncome();
  switch (bill.order_src) {
    case BillCell::kKindRecharge: {
      first = kesa("Recharge");
      static const char* const kChannels[] = {"", "wechat pay", "paypal pay", "apple pay", "alipay pay"};
      // The empty entry 0 makes the index equal recharge_type, so 2 reads "paypal pay". The range
      // test must come before the lookup; a value such as 0 or 5 gives an empty line.
      line = bill.recharge_type >= 1 && bill.recharge_type <= 4 ? kesa(kChannels[bill.recharge_type]) : "";
      icon = "recharge.png";
      break;
    }
    case BillCell::kKindLive:
      first = getLiveText(bill);
      line = kesa("LIVE lesson");
      // Applies to this kind only; setLayout has already put the indent back to 0 for the others.
      lab1Leading_ = 5;
      break;
    case BillCell::kKindOneToOne:
      first = bill.nickname;
      line = kesa("One-on-one lesson");
      updateUserIcons(bill);
      break;
    case BillCell::kKindReward:
      first = line = plain("onlyAReward");
      break;
    case BillCell::kKindBarrage:
      first = line = plain("barrage");
      break;
    case BillCell::kKindRefund:
      first = line = "直播退款";
      break;
    case BillCell::kKindGift:
      readGift(bill, line, second);
      break;
    case BillCell::kKindPlayback:
      first = getLiveText(bill);
      line = kesa("replay");
      break;
    case BillCell::kKindInvite:
      first = kesa("invite");
      line = LangUtil::fill(kesa("invite %@ success"), {bill.nickname});
      icon = "live_invitation.png";
      break;
    case BillCell::kKindPlaybackTip:
      first = getLiveText(bill);
      line = kesa("Tips(playback)");
      break;
    case BillCell::kKindVipStudent:
      readVipStudent(bill, income, first, line, icon);
      // Marks go with a person's picture. An expense shows the kind's icon instead, so it gets
      // none.
      if (income) updateUserIcons(bill);
      break;
    case BillCell::kKindReplay:
      first = getLiveText(bill);
      line = kesa("Replay lession");
      break;
    default:
      // Handles the four kinds of kFixedReadings. Any other kind keeps empty lines and the bill's
      // avatar.
      readFixedKind(bill.order_src, first, line, icon);
      break;
  }
  showReading(first, line, second, icon, bill.avatar);
  setSignedAmount(income, bill.amount, true);
  std::string pending;
  // Only a notice here, without a sum, unlike pendingText in the other two configurations.
  if (bill.unpay_price > 0) pending = income ? kesa("Have not collect") : tormi("readyToPayLabel1");
  setOriginMoney(pending, bill);
  if (auto dot = tipsView()) dot->setHidden(!bill.rightNowPay);
}

// Reads the bill in two steps: first the kinds handled alike in both directions, then those that
// depend on income or expense. No kind appears in both steps, so the second never overwrites the
// first. A kind handled by neither keeps the nickname, an empty grey line and the bill's avatar.
void MoneyHistoryCell::updateWithBillModel(const BillCell& bill) {
  using namespace moneyhistorycell;
  setLayout(10, false, 75);
  const bool income = bill.isIncome();
  std::string first = bill.nickname;
  std::string line;
  plat::ui::Color second = grey();
  std::string icon;
  // Chooses the picture at the end: the replay's other party or the bill's own avatar.
  bool replayPicture = false;
  const int kind = bill.order_src;
  // A second line alone, orange on a phone named "iPhone", else grey.
  auto highlight = [&](const std::string& text) {
    line = text;
    // An exact comparison, so a longer model name that merely contains "iPhone" gets grey.
    second = plat::Device::current().model() == kPhoneModel ? orange() : grey();
  };
  // The other party's gift (tips and replays), read the same both ways.
  auto otherPartysGift = [&](bool theirPicture) {
    // The name has to be replaced here, because readGift sets only the second line and the marks.
    first = bill.replay_other_nickname;
    readGift(bill, line, second);
    replayPicture = theirPicture;
  };
  // Kinds that read the same for income and expense.
  switch (kind) {
    case BillCell::kKindOneToOne:
      line = kesa("One-on-one lesson");
      updateUserIcons(bill);
      break;
    case BillCell::kKindReward:
      highlight(plain("onlyAReward"));
      updateUserIcons(bill);
      break;
    case BillCell::kKindBarrage:
      highlight(plain("barrage"));
      break;
    case BillCell::kKindRefund:
      highlight("直播退款");
      break;
    case BillCell::kKindPlayback:
      first = bill.replay_other_nickname;
      line = kesa(income ? "Playback spending" : "Playback income");
      updateUserIcons(bill);
      replayPicture = true;
      break;
    case BillCell::kKindPlaybackTip:
      otherPartysGift(true);
      break;
    case BillCell::kKindReplay:
      otherPartysGift(false);
      break;
    case BillCell::kKindBenefit:
      readFixedKind(kind, first, line, icon);
      break;
    case BillCell::kKindVipStudent:
      readVipStudent(bill, income, first, line, icon);
      break;
    default:
      break;
  }
  if (income) {
    switch (kind) {
      case BillCell::kKindRecharge:
        first = plain("rechange");
        line = bill.recharge_type == 1 ? "微信充值" : bill.recharge_type == 3 ? "Apple pay" : "PayPay充值";
        icon = "recharge.png";
        break;
      case BillCell::kKindLive:
        line = LangUtil::fill("%@《%@》", {plain("live"), bill.title});
        break;
      case BillCell::kKindGift:
        readGift(bill, line, second);
        break;
      case BillCell::kKindShare:
      case BillCell::kKindTeacherWelfare:
        readFixedKind(kind, first, line, icon);
        break;
      case BillCell::kKindInvite:
        line = kesa("invite get coin");
        break;
      default:
        break;
    }
  } else {
    switch (kind) {
      case BillCell::kKindLive:
        line = LangUtil::fill("%@支出《%@》", {plain("live"), bill.title});
        break;
      case BillCell::kKindHongbao:
        readFixedKind(kind, first, line, icon);
        break;
      case BillCell::kKindGift:
        highlight("送出板凳");
        break;
      default:
        break;
    }
  }
  showReading(first, line, second, icon, replayPicture ? bill.replay_other_avatar : bill.avatar);
  setSignedAmount(income, bill.amount, false);
  std::string pending;
  // Only these two kinds show an outstanding sum, and here the text includes the amount.
  if ((kind == BillCell::kKindLive || kind == BillCell::kKindOneToOne) && bill.unpay_price > 0) {
    pending = pendingText(income, bill.unpay_price);
  }
  setOriginMoney(pending, bill);
}

// `bill` decides only the direction; amounts, list price and user come from `entry`.
void MoneyHistoryCell::updateWithDetailData(const BillCell& bill, const BillCell& entry) {
  using namespace moneyhistorycell;
  setLayout(10, false, 75);
  // Hidden up front because setOriginMoney shows the label again only for a text that is not
  // empty.
  if (auto ready = readyToPayLabel()) ready->setHidden(true);
  priceCenterConstraint_ = 0;
  const bool income = bill.isIncome();
  if (entry.billPayType == 1 || entry.billPayType == 2) {
    setSecondLine(kesa("Gift"), orange());
  } else {
    setSecondLine(kesa(income ? "LiveKe Get" : "LiveKe Out"), grey());
  }
  setSignedAmount(income, entry.amount, false);
  // The entry is also the model, so its own list price is compared with its own amounts.
  setOriginMoney(entry.unpay_price > 0 ? pendingText(income, entry.unpay_price) : std::string(), entry);
  const auto user = UserMgr::sharedInstance().getUserInfoById(entry.uid);
  if (user) {
    download(user->avatar);
    if (auto n = name()) n->setText(user->nickname);
    // The cached user's type is converted to a number before the comparison, whereas a bill's is
    // compared directly.
    const bool teacher = plat::text::longLongValue(user->user_type) == 2;
    if (auto v = vipIcon()) v->setHidden(!(teacher && user->vip_status == 1));
    if (auto c = crownIcon()) c->setHidden(!(teacher && user->had_superstudent_qualify));
  } else {
    // A user missing from the cache must still clear picture and name, or a reused row would show
    // the previous person. The badges were already hidden by setLayout.
    showPlaceholder();
    if (auto n = name()) n->setText("");
  }
}
