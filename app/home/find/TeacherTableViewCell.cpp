/*
 * Builds a user's header card in code, in the manner of an interface file, and draws it for four
 * cases: teacher or not, oneself or another user. init registers buildTeacherHeader and loads it;
 * the builder hands its views over by outlet name, and bindOutlet keeps them in the cell's fields.
 * setUserModel fills in the avatar, name, sex button and stars, then runs drawByCase, which
 * overrides part of that. The drawing reads isTeacher_ and isSelf_ as they stand at that moment.
 * Taps leave through a weakly held delegate.
 */
#include "app/home/find/TeacherTableViewCell.h"

#include <cmath>

#include "app/core/LangUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace teacherheader {
namespace ui = plat::ui;

constexpr const char* kHeadImage = "head";
constexpr const char* kMaleImage = "male";
constexpr const char* kFemaleImage = "woman";
constexpr const char* kBirthdayFormat = "yyyy-MM-dd";
constexpr const char* kOnlineKey = "online";
constexpr const char* kOfflineKey = "offline";
constexpr const char* kPriceFormat = "%@/分钟";
constexpr const char* kStatusImage = "inserting-coil";
constexpr const char* kGoOnlineImage = "go-online";
constexpr const char* kUnfollowImage = "cancel-attention";
constexpr const char* kFollowImage = "close";
constexpr const char* kTeacherImage = "teacher";
constexpr const char* kCallImage = "phone";
constexpr const char* kMessageImage = "private-letter2";
constexpr const char* kStarImage = "evaluate";
constexpr const char* kFullStarImage = "evaluate2";
constexpr const char* kHalfStarImage = "evaluate3";
constexpr const char* kSwitchOffImage = "switch-off";
constexpr const char* kSwitchOnImage = "switch-on";
// Other status values can occur as well: the code tests for 1 and 9 separately, and the outcome
// for the rest differs from control to control.
constexpr int kOnline = 1;
constexpr int kOffline = 9;
constexpr int kFollowed = 1;
constexpr double kAvatarSide = 70;
constexpr double kAvatarRing = 3;
constexpr double kRingAlpha = 0.22;
constexpr double kStarSide = 14;

ui::Color maleColor() { return ui::Color::fromBytes(14, 172, 246); }
ui::Color femaleColor() { return ui::Color::fromBytes(255, 137, 229); }

std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Rect& frame, double font, ui::TextAlignment align) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(ui::Font::systemFontOfSize(font));
  l->setTextAlignment(align);
  l->setTextColor(ui::Color::whiteColor());
  parent.addSubview(l);
  return l;
}

std::shared_ptr<ui::Button> button(ui::View& parent, const ui::Rect& frame) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setFrame(frame);
  parent.addSubview(b);
  return b;
}

// The layout: the avatar centred at the top with the name and the sex
// button under it, the stars and the level in the middle, and a bottom
// row with the wallet (or call, message) button on the left, the status
// label, money label and switch in the centre and the become (or follow)
// button on the right; the edit button at the top right.
std::vector<std::shared_ptr<ui::View>> buildTeacherHeader(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<TeacherTableViewCell>(ui::TableViewCellStyle::Default,
                                                     TeacherTableViewCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, TeacherTableViewCell::kHeight}});
  cell->setBackgroundColor(ui::Color::fromBytes(242, 173, 46));
  ui::View& content = *cell->contentView();
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{(width - kAvatarSide) / 2, 16}, {kAvatarSide, kAvatarSide}});
  avatar->setImage(ui::Image::imageNamed(kHeadImage));
  content.addSubview(avatar);
  auto edit = button(content, {{width - 44, 16}, {28, 28}});
  auto name = label(content, {{20, 92}, {width - 40, 20}}, 16, ui::TextAlignment::Center);
  auto sex = button(content, {{(width - 44) / 2, 116}, {44, 16}});
  sex->titleLabel()->setFont(ui::Font::systemFontOfSize(10));
  sex->layer().setCornerRadius(8);
  auto evaluate = std::make_shared<ui::View>(ui::Rect{{(width - 5 * kStarSide) / 2, 136}, {5 * kStarSide, kStarSide}});
  content.addSubview(evaluate);
  for (int i = 0; i < TeacherTableViewCell::kStars; ++i) {
    auto star = button(*evaluate, {{i * kStarSide, 0}, {kStarSide, kStarSide}});
    // The tag is the star's position from the left. drawStars compares it with the rating, so the
    // order in which stars are bound does not matter.
    star->setTag(i);
    star->setImage(ui::Image::imageNamed(kStarImage), ui::kControlStateNormal);
    // Highlighted stands for a full star and selected for a half one, so drawStars only switches
    // states and leaves the images alone.
    star->setImage(ui::Image::imageNamed(kFullStarImage), ui::kControlStateHighlighted);
    star->setImage(ui::Image::imageNamed(kHalfStarImage), ui::kControlStateSelected);
    load.outlet("starCollection", star);
  }
  auto level = label(content, {{20, 136}, {60, kStarSide}}, 11, ui::TextAlignment::Left);
  auto wallet = button(content, {{16, 158}, {34, 34}});
  auto status = label(content, {{(width - 160) / 2, 156}, {160, 18}}, 13, ui::TextAlignment::Center);
  auto money = label(content, {{(width - 160) / 2, 174}, {160, 18}}, 13, ui::TextAlignment::Center);
  auto online = button(content, {{width / 2 + 60, 158}, {40, 22}});
  online->setImage(ui::Image::imageNamed(kSwitchOffImage), ui::kControlStateNormal);
  online->setImage(ui::Image::imageNamed(kSwitchOnImage), ui::kControlStateSelected);
  auto become = button(content, {{width - 50, 158}, {34, 34}});
  // These names must match the strings in bindOutlet. A name that differs leaves its field empty,
  // and the drawing methods then skip that control without an error.
  load.outlet("avatarView", avatar);
  load.outlet("nicknameLabel", name);
  load.outlet("editBtn", edit);
  load.outlet("walletBtn", wallet);
  load.outlet("becomeBtn", become);
  load.outlet("MoneyLabel", money);
  load.outlet("onlineStatusLabel", status);
  load.outlet("onlineStatusBtn", online);
  load.outlet("levelLabel", level);
  load.outlet("evaluateView", evaluate);
  load.outlet("sexBtn", sex);
  // The file's wiring of the three buttons to the cell's actions.
  std::weak_ptr<TeacherTableViewCell> weak = cell;
  // The cell holds its buttons, so the handlers take the cell weakly; a shared pointer would form
  // a cycle and keep the cell alive.
  edit->addTarget(
      cell.get(), [weak](ui::Control& c) { if (auto self = weak.lock()) self->editAction(c); },
      ui::kControlEventTouchUpInside);
  wallet->addTarget(
      cell.get(), [weak](ui::Control& c) { if (auto self = weak.lock()) self->walletAction(c); },
      ui::kControlEventTouchUpInside);
  become->addTarget(
      cell.get(), [weak](ui::Control& c) { if (auto self = weak.lock()) self->becomeAction(c); },
      ui::kControlEventTouchUpInside);
  return {cell};
}

std::string yuanOf(const std::string& fen) {
  // Amounts come as text in fen, 100 to the yuan, so 1250 is 12.5 yuan. Text that reads as
  // infinity or NaN is converted as 0.
  const double value = plat::text::doubleValue(fen);
  return MoneyMgr::stringConverseMoneyFenToYuan(std::isfinite(value) ? value : 0);
}

}  // namespace teacherheader

void TeacherTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, teacherheader::buildTeacherHeader);
}

std::shared_ptr<TeacherTableViewCell> TeacherTableViewCell::init() {
  using namespace teacherheader;
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<TeacherTableViewCell>(kInterfaceFile);
  // Callers must expect null when the interface file yields no cell of this type.
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  if (auto avatar = cell->avatarView()) {
    avatar->setClipsToBounds(true);
    avatar->layer().setMasksToBounds(true);
    // Half the width as radius turns the square avatar into a circle, 35 for 70 points, and the
    // clipping set above cuts the picture to it. The radius comes from the frame and so follows a
    // new size.
    avatar->layer().setCornerRadius(avatar->frame().width() / 2);
    avatar->layer().setBorderWidth(kAvatarRing);
    avatar->layer().setBorderColor(ui::Color::fromBytes(0, 0, 0, kRingAlpha));
  }
  return cell;
}

// Each view is cast to the type its field needs, so a view of another type leaves the field null.
// Names not listed are ignored.
void TeacherTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  namespace ui = plat::ui;
  if (name == "avatarView") avatarView_ = std::dynamic_pointer_cast<ui::ImageView>(view);
  if (name == "nicknameLabel") nicknameLabel_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "editBtn") editBtn_ = std::dynamic_pointer_cast<ui::Button>(view);
  if (name == "walletBtn") walletBtn_ = std::dynamic_pointer_cast<ui::Button>(view);
  if (name == "becomeBtn") becomeBtn_ = std::dynamic_pointer_cast<ui::Button>(view);
  if (name == "MoneyLabel") MoneyLabel_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "onlineStatusLabel") onlineStatusLabel_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "onlineStatusBtn") onlineStatusBtn_ = std::dynamic_pointer_cast<ui::Button>(view);
  if (name == "levelLabel") levelLabel_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "evaluateView") evaluateView_ = view;
  if (name == "sexBtn") sexBtn_ = std::dynamic_pointer_cast<ui::Button>(view);
  if (name == "starCollection") {
    // The stars share one name, so they are collected instead of replacing each other. Binding the
    // same stars twice would add them twice.
    if (auto star = std::dynamic_pointer_cast<ui::Button>(view)) starCollection_.push_back(star);
  }
}

void TeacherTableViewCell::awakeFromNib() {
  auto avatar = avatarView();
  if (!avatar) return;
  std::weak_ptr<TeacherTableViewCell> weak = std::static_pointer_cast<TeacherTableViewCell>(shared_from_this());
  avatar->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([weak](plat::ui::GestureRecognizer& r) {
    if (auto self = weak.lock()) self->avatarTap(r);
  }));
  avatar->setUserInteractionEnabled(true);
}

void TeacherTableViewCell::avatarTap(plat::ui::GestureRecognizer&) {
  if (auto delegate = delegate_.lock()) delegate->teacherInfoAvatar();
}

void TeacherTableViewCell::editAction(plat::ui::Control&) {
  if (auto delegate = delegate_.lock()) delegate->teacherInfoEdit();
}

// drawByCase gives this button a call or message picture for other users, yet the delegate call
// stays the same, so the delegate has to tell the cases apart. The same goes for becomeAction
// below, whose button also stands for following and going online.
void TeacherTableViewCell::walletAction(plat::ui::Control&) {
  if (auto delegate = delegate_.lock()) delegate->teacherInfoWallet();
}

void TeacherTableViewCell::becomeAction(plat::ui::Control&) {
  if (auto delegate = delegate_.lock()) delegate->becomeTeacher();
}

// A null model is stored, but the card keeps showing the previous user. Otherwise the order of
// steps matters: drawSex may show the sex button and drawStars may hide the stars before
// drawByCase hides the button for oneself and shows the stars for one's own teacher card.
void TeacherTableViewCell::setUserModel(const std::shared_ptr<UserModel>& model) {
  using namespace teacherheader;
  userModel_ = model;
  if (!model) return;
  const UserModel& m = *model;
  if (auto avatar = avatarView()) {
    // An empty path names no picture: the placeholder stays.
    if (m.avatar.empty()) {
      // Stops a picture still loading for the previous user, which could otherwise arrive later
      // and replace the placeholder.
      plat::net::cancelCurrentImageLoad(*avatar);
      avatar->setImage(ui::Image::imageNamed(kHeadImage));
    } else {
      plat::net::setImageWithURL(*avatar, ImageUtil::getFullPath(m.avatar), ui::Image::imageNamed(kHeadImage));
    }
  }
  if (auto name = nicknameLabel()) name->setText(m.nickname);
  drawSex(m);
  // Clear text keeps the level invisible, whatever the label holds.
  if (auto level = levelLabel()) level->setTextColor(ui::Color::clearColor());
  drawStars(m);
  drawByCase(m);
}

void TeacherTableViewCell::drawSex(const UserModel& m) {
  using namespace teacherheader;
  auto sex = sexBtn();
  if (!sex) return;
  const auto age = NSStringUtils::fromDateToAge(NSDateUtils::stringToDate(m.birthday, std::string(kBirthdayFormat)));
  sex->setTitle(age.value_or(""), ui::kControlStateNormal);
  if (m.gender.empty() && m.birthday.empty()) {
    sex->setHidden(true);
    return;
  }
  // Needed on a redraw: the previous user may have had neither gender nor birthday, which left the
  // button hidden.
  sex->setHidden(false);
  // Any number other than 0 counts as male, not just 1.
  const bool male = plat::text::intValue(m.gender) != 0;
  sex->setImage(ui::Image::imageNamed(male ? kMaleImage : kFemaleImage), ui::kControlStateNormal);
  sex->setBackgroundColor(male ? maleColor() : femaleColor());
  // These two checks come after the general settings and take back the part without data, so they
  // must stay last.
  if (m.birthday.empty()) sex->setTitle(std::string(), ui::kControlStateNormal);
  if (m.gender.empty()) sex->setImage(nullptr, ui::kControlStateNormal);
}

// A rating of "3.5" gives whole 3 and half true: tags 0 to 2 turn full, tag 3 turns half and tag 4
// stays empty. "4" gives four full stars and no half. Any fraction counts as a half, so 3.1 and
// 3.9 look the same.
void TeacherTableViewCell::drawStars(const UserModel& m) {
  const int whole = plat::text::intValue(m.evaluate_star);
  const double rating = plat::text::doubleValue(m.evaluate_star);
  // The finite check keeps infinity and NaN, which is unequal to every number, from counting as a
  // fraction.
  const bool half = std::isfinite(rating) && rating != static_cast<double>(whole);
  for (const auto& star : starCollection_) {
    if (!isTeacher_) {
      star->setHidden(true);
      continue;
    }
    star->setUserInteractionEnabled(false);
    // Both states are cleared first, so a star lit for an earlier rating does not stay lit.
    star->setHighlighted(false);
    star->setSelected(false);
    const int64_t tag = star->tag();
    if (tag < whole) star->setHighlighted(true);
    if (half && tag == whole) star->setSelected(true);
  }
}

// The two flags choose one of four branches. A branch touches only the controls named in it; the
// rest keep the state they got from the builder or an earlier draw.
void TeacherTableViewCell::drawByCase(const UserModel& m) {
  using namespace teacherheader;
  const int s = plat::text::intValue(m.online_status);
  auto status = onlineStatusLabel();
  auto online = onlineStatusBtn();
  auto become = becomeBtn();
  auto wallet = walletBtn();
  auto money = MoneyLabel();
  auto sex = sexBtn();
  auto image = [](const char* name) { return ui::Image::imageNamed(name); };
  if (isTeacher_ && isSelf_) {
    // drawStars hides the stars for a user who is no teacher, so a cell drawn for such a user
    // before needs them shown again.
    for (const auto& star : starCollection_) star->setHidden(false);
    if (sex) sex->setHidden(true);
    if (status) {
      status->setHidden(false);
      status->setText(LangUtil::langForKey(s == kOnline ? kOfflineKey : kOnlineKey));
    }
    if (online) {
      online->setHidden(false);
      // A status that is neither 1 nor 9 leaves the switch in its last position.
      if (s == kOnline) online->setSelected(true);
      if (s == kOffline) online->setSelected(false);
    }
    if (become) {
      become->setHidden(false);
      become->setImage(image(s == kOffline ? kGoOnlineImage : kStatusImage), ui::kControlStateNormal);
    }
    if (money) money->setText(yuanOf(m.moeny));
  } else if (isTeacher_) {
    if (status) {
      status->setHidden(true);
      if (s == kOnline) status->setText(LangUtil::langForKey(kOfflineKey));
      if (s == kOffline) status->setText(LangUtil::langForKey(kOnlineKey));
    }
    if (online) {
      online->setHidden(false);
      online->setHighlighted(false);
      if (s == kOnline) {
        online->setSelected(true);
      } else if (s == kOffline) {
        online->setSelected(false);
      } else {
        online->setHighlighted(true);
      }
    }
    if (become) {
      become->setHidden(false);
      become->setImage(image(m.notice_status == kFollowed ? kUnfollowImage : kFollowImage), ui::kControlStateNormal);
    }
    // The left button offers a call only while the teacher is online; in every other status it
    // offers a message.
    if (wallet) wallet->setImage(image(s == kOnline ? kCallImage : kMessageImage), ui::kControlStateNormal);
    if (money) {
      // The price shows only while the teacher is online. A charging_standard of 200 fen is 2
      // yuan, which takes the place of %@ in kPriceFormat.
      money->setHidden(s != kOnline);
      if (s == kOnline) money->setText(LangUtil::fill(kPriceFormat, {yuanOf(m.charging_standard)}));
    }
  } else if (isSelf_) {
    // For oneself without being a teacher, the status label and the right button both turn to
    // becoming one, and the switch is hidden.
    if (sex) sex->setHidden(true);
    if (status) {
      status->setHidden(false);
      status->setText(kBecomeTeacherText);
    }
    if (online) online->setHidden(true);
    if (become) {
      become->setHidden(false);
      become->setImage(image(kTeacherImage), ui::kControlStateNormal);
    }
  } else {
    // For another user who is no teacher, the message button is all that remains of the bottom
    // row.
    if (status) status->setHidden(true);
    if (online) online->setHidden(true);
    if (become) become->setHidden(true);
    if (wallet) wallet->setImage(image(kMessageImage), ui::kControlStateNormal);
    if (money) money->setHidden(true);
  }
}
