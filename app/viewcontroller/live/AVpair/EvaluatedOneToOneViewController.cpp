#include "app/viewcontroller/live/AVpair/EvaluatedOneToOneViewController.h"

#include <cmath>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/course/CourseMgr.h"
#include "app/course/EvaluationRecords.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/NibUtil.h"
#include "platform/Json.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace {
namespace evaluated {
using plat::ui::Rect;
constexpr const char* kCoinTable = "varsk";
constexpr const char* kProfileTable = "quilm";
constexpr const char* kTitleKey = "Evaluation details";
constexpr const char* kLessonKey = "OneToOne";
constexpr const char* kCostKey = "cost";
constexpr const char* kMinutesKey = "%@min";
constexpr const char* kUnpaidKey = "readyToPayLabel";
constexpr const char* kDefaultHead = "default_head.jpg";
constexpr const char* kUserImagePath = "user/image/";
constexpr const char* kStarEmpty = "star_empty";
constexpr const char* kStarFull = "star_full";
constexpr const char* kStarHalf = "star_half";
constexpr const char* kVip = "home_v_27";
constexpr const char* kCrown = "crown";
constexpr int kTeacherType = 2;
constexpr double kRingWidth = 80;

// Tag buttons.
constexpr double kTagFont = 12;
constexpr double kTagCorner = 12;
constexpr double kTagBorder = 0.5;
constexpr double kTagPadWidth = 16;
constexpr double kTagPadHeight = 10;
constexpr double kTagLeft = 5;
constexpr double kTagGap = 10;
constexpr double kTagRowGap = 20;

// The page's own layout below the 64-point title bar.
constexpr double kTop = 64;
constexpr double kRowHeight = 100;
constexpr double kSide = 15;

std::shared_ptr<plat::ui::Label> label(plat::ui::View& root, plat::ui::InterfaceFileLoad& load, const char* name,
                                       const Rect& frame, plat::ui::TextAlignment alignment) {
  auto l = std::make_shared<plat::ui::Label>(frame);
  l->setFont(plat::ui::Font::systemFontOfSize(15));
  l->setTextColor(plat::ui::Color::fromBytes(51, 51, 51));
  l->setTextAlignment(alignment);
  root.addSubview(l);
  load.outlet(name, l);
  return l;
}

std::vector<std::shared_ptr<plat::ui::View>> buildScreen(plat::ui::InterfaceFileLoad& load) {
  namespace ui = plat::ui;
  const Rect screen = ui::Screen::mainScreen().bounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  const double side = (w - kRingWidth) / 2;
  auto column = [&](const char* name, double x, double width) {
    auto v = std::make_shared<ui::View>(Rect{{x, kTop}, {width, kRowHeight}});
    root->addSubview(v);
    load.outlet(name, v);
    return v;
  };
  column("leftView", 0, side);
  auto centre = column("centerView", side, kRingWidth);
  column("rightView", side + kRingWidth, side);
  auto ring = std::make_shared<ui::View>(Rect{{0, 10}, {kRingWidth, kRingWidth}});
  centre->addSubview(ring);
  load.outlet("avatarBgView", ring);
  auto avatar = std::make_shared<ui::ImageView>(ring->bounds());
  ring->addSubview(avatar);
  load.outlet("avatar", avatar);
  auto vip = std::make_shared<ui::ImageView>(Rect{{side + kRingWidth - 18, kTop + 72}, {16, 16}});
  vip->setImage(ui::Image::imageNamed(kVip));
  root->addSubview(vip);
  load.outlet("vipIcon", vip);
  auto crown = std::make_shared<ui::ImageView>(Rect{{side + kRingWidth - 20, kTop + 2}, {20, 16}});
  crown->setImage(ui::Image::imageNamed(kCrown));
  root->addSubview(crown);
  load.outlet("crownIcon", crown);
  label(*root, load, "nameLab", {{kSide, kTop + kRowHeight + 4}, {w - 2 * kSide, 22}}, ui::TextAlignment::Center);
  const double rowsTop = kTop + kRowHeight + 40;
  label(*root, load, "timeTitle", {{kSide, rowsTop}, {w / 2 - kSide, 22}}, ui::TextAlignment::Left);
  label(*root, load, "timeLb", {{w / 2, rowsTop}, {w / 2 - kSide, 22}}, ui::TextAlignment::Right);
  label(*root, load, "costTitle", {{kSide, rowsTop + 32}, {w / 2 - kSide, 22}}, ui::TextAlignment::Left);
  label(*root, load, "moneyLab", {{w / 2, rowsTop + 32}, {w / 2 - kSide, 22}}, ui::TextAlignment::Right);
  label(*root, load, "unpayMoneyLab", {{w / 2, rowsTop + 56}, {w / 2 - kSide, 20}}, ui::TextAlignment::Right);
  label(*root, load, "originMoneyLab", {{w / 2, rowsTop + 78}, {w / 2 - kSide, 20}}, ui::TextAlignment::Right);
  auto stars = std::make_shared<ui::View>(Rect{{(w - 180) / 2, rowsTop + 112}, {180, 30}});
  root->addSubview(stars);
  load.outlet("starview", stars);
  for (int i = 0; i < EvaluatedOneToOneViewController::kStarCount; ++i) {
    auto star = std::make_shared<ui::Button>(Rect{{i * 37.5, 0}, {30, 30}});
    star->setTag(i);
    star->setImage(ui::Image::imageNamed(kStarEmpty), ui::kControlStateNormal);
    star->setImage(ui::Image::imageNamed(kStarFull), ui::kControlStateHighlighted);
    star->setImage(ui::Image::imageNamed(kStarHalf), ui::kControlStateSelected);
    stars->addSubview(star);
    load.outlet("starList", star);
  }
  auto tags = std::make_shared<ui::View>(Rect{{kSide, rowsTop + 160}, {w - 2 * kSide, 120}});
  root->addSubview(tags);
  load.outlet("tagview", tags);
  return {root};
}

}  // namespace evaluated
}  // namespace

// ---- The page ----

void EvaluatedOneToOneViewController::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, evaluated::buildScreen);
}

void EvaluatedOneToOneViewController::loadView() {
  registerInterfaceFile();
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

void EvaluatedOneToOneViewController::bindOutlet(const std::string& name,
                                                 const std::shared_ptr<plat::ui::View>& view) {
  namespace ui = plat::ui;
  auto label = [&] { return std::dynamic_pointer_cast<ui::Label>(view); };
  auto image = [&] { return std::dynamic_pointer_cast<ui::ImageView>(view); };
  if (name == "leftView") leftView_ = view;
  else if (name == "centerView") centerView_ = view;
  else if (name == "rightView") rightView_ = view;
  else if (name == "avatarBgView") avatarBgView_ = view;
  else if (name == "avatar") avatar_ = image();
  else if (name == "vipIcon") vipIcon_ = image();
  else if (name == "crownIcon") crownIcon_ = image();
  else if (name == "nameLab") nameLab_ = label();
  else if (name == "timeTitle") timeTitle_ = label();
  else if (name == "timeLb") timeLb_ = label();
  else if (name == "costTitle") costTitle_ = label();
  else if (name == "moneyLab") moneyLab_ = label();
  else if (name == "unpayMoneyLab") unpayMoneyLab_ = label();
  else if (name == "originMoneyLab") originMoneyLab_ = label();
  else if (name == "starview") starview_ = view;
  else if (name == "tagview") tagview_ = view;
  else if (name == "starList") {
    if (auto b = std::dynamic_pointer_cast<ui::Button>(view)) starList_.push_back(b);
  }
}

double EvaluatedOneToOneViewController::leftViewWidth() const { return leftView_ ? leftView_->frame().width() : 0; }
double EvaluatedOneToOneViewController::centerViewWidth() const {
  return centerView_ ? centerView_->frame().width() : 0;
}
double EvaluatedOneToOneViewController::rightViewWidth() const {
  return rightView_ ? rightView_->frame().width() : 0;
}

void EvaluatedOneToOneViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey(evaluated::kTitleKey, evaluated::kCoinTable));
  view()->setBackgroundColor(plat::ui::Color::whiteColor());
  layoutPage();
  if (courseId_.empty()) return;
  std::weak_ptr<EvaluatedOneToOneViewController> weak =
      std::static_pointer_cast<EvaluatedOneToOneViewController>(shared_from_this());
  CourseMgr::sharedInstance().getOneToOneByCourseID(
      courseId_,
      [weak](const Json::Value& record) {
        if (auto self = weak.lock()) self->fillWithRecord(record);
      },
      [](const Json::Value&) {});
}

void EvaluatedOneToOneViewController::layoutPage() {
  namespace ui = plat::ui;
  namespace ev = evaluated;
  if (!leftView_ || !centerView_ || !rightView_ || !avatarBgView_ || !avatar_) return;
  const double w = ui::Screen::mainScreen().bounds().width();
  const double ring = avatarBgView_->frame().width();
  const double side = w / 2 - ring / 2;
  ui::Rect l = leftView_->frame();
  l.origin.x = 0;
  l.size.width = side;
  leftView_->setFrame(l);
  ui::Rect c = centerView_->frame();
  c.origin.x = side;
  c.size.width = ring;
  centerView_->setFrame(c);
  ui::Rect r = rightView_->frame();
  r.origin.x = side + ring;
  r.size.width = side;
  rightView_->setFrame(r);

  avatarBgView_->layer().setCornerRadius(ring / 2);
  avatarBgView_->layer().setBorderWidth(1);
  avatarBgView_->layer().setBorderColor(ui::Color::fromBytes(246, 171, 43));
  avatarBgView_->setClipsToBounds(true);
  avatar_->setFrame(avatarBgView_->bounds());
  avatar_->layer().setCornerRadius(avatar_->frame().width() / 2);
  avatar_->setClipsToBounds(true);
  avatar_->setContentMode(ui::ContentMode::ScaleAspectFill);

  if (timeTitle_) timeTitle_->setText(LangUtil::langForKey(ev::kLessonKey, ev::kCoinTable));
  if (costTitle_) costTitle_->setText(LangUtil::langForKey(ev::kCostKey, ev::kCoinTable));
  if (vipIcon_) vipIcon_->setHidden(true);
  for (const auto& lab : {timeLb_, moneyLab_, unpayMoneyLab_, originMoneyLab_}) {
    if (lab) lab->setText("");
  }
}

void EvaluatedOneToOneViewController::fillWithRecord(const Json::Value& record) {
  std::weak_ptr<EvaluatedOneToOneViewController> weak =
      std::static_pointer_cast<EvaluatedOneToOneViewController>(shared_from_this());
  UserMgr::sharedInstance().loadUserInfoWithId(
      evaluation::textOf(record, "teacher_uid"),
      [weak](const std::shared_ptr<UserModel>& user) {
        if (auto self = weak.lock()) self->showTeacher(user);
      },
      [](const std::string&) {});
  showRecord(record);
}

void EvaluatedOneToOneViewController::showRecord(const Json::Value& record) {
  namespace ui = plat::ui;
  namespace ev = evaluated;
  const Json::Value none;
  const Json::Value* star = record.isObject() ? plat::json::find(record, "evaluate_star") : nullptr;
  const Json::Value* tag = record.isObject() ? plat::json::find(record, "evaluate_tag") : nullptr;
  setStar(star ? *star : none);
  if (timeLb_) {
    timeLb_->setText(LangUtil::fill(LangUtil::langForKey(ev::kMinutesKey, ev::kCoinTable),
                                    {evaluation::textOf(record, "duration")}));
  }
  setupTag(tag ? *tag : none);

  if (!moneyLab_ || !unpayMoneyLab_ || !originMoneyLab_) return;
  const evaluation::MoneyLines money = evaluation::moneyLines(record);
  const std::string shown = MoneyUtil::getUnit(money.first);
  if (money.struck) {
    ui::TextAttributes strike;
    strike.strikethroughStyle = 1;
    strike.strikethroughColor = ui::Color::rgba(1, 0, 0, 1);
    strike.foregroundColor = moneyLab_->textColor();
    strike.font = moneyLab_->font();
    moneyLab_->setAttributedText(ui::AttributedString(shown, strike));
    unpayMoneyLab_->setText(MoneyUtil::getUnit(money.total));
  } else {
    moneyLab_->setText(shown);
  }
  if (money.hasUnpaid) {
    const std::string note =
        "(" +
        LangUtil::fill(LangUtil::langForKey(ev::kUnpaidKey, ev::kProfileTable), {MoneyUtil::getUnit(money.unpaid)}) +
        ")";
    (money.struck ? originMoneyLab_ : unpayMoneyLab_)->setText(note);
  }
}

void EvaluatedOneToOneViewController::showTeacher(const std::shared_ptr<UserModel>& user) {
  namespace ev = evaluated;
  if (!user) return;
  if (avatar_) {
    const std::string url = AppServerMgr::sharedInstance().getResUrl() + ev::kUserImagePath +
                            NSStringUtils::getThumbnailImageURL(user->avatar);
    plat::net::setImageWithURL(*avatar_, url, plat::ui::Image::imageNamed(ev::kDefaultHead));
  }
  const bool teacher = plat::text::intValue(user->user_type) == ev::kTeacherType;
  if (vipIcon_) vipIcon_->setHidden(!(teacher && user->vip_status == 1));
  if (crownIcon_) crownIcon_->setHidden(!(teacher && user->had_superstudent_qualify));
  if (nameLab_) {
    nameLab_->setText(user->nickname);
    const plat::ui::Point centre = nameLab_->center();
    nameLab_->sizeToFit();
    nameLab_->setCenter(centre);
  }
}

void EvaluatedOneToOneViewController::setStar(const Json::Value& value) {
  const auto looks = evaluation::starStates(evaluation::starValue(value));
  for (const auto& star : starList_) {
    star->setUserInteractionEnabled(false);
    star->setHidden(false);
    star->setEnabled(true);
    const int64_t tag = star->tag();
    const auto look = tag >= 0 && tag < kStarCount ? looks[static_cast<size_t>(tag)] : evaluation::StarState::Empty;
    star->setHighlighted(look == evaluation::StarState::Full);
    star->setSelected(look == evaluation::StarState::Half);
  }
}

void EvaluatedOneToOneViewController::setupTag(const Json::Value& value) {
  namespace ui = plat::ui;
  namespace ev = evaluated;
  if (!tagview_) return;
  const ui::Font font = ui::Font::systemFontOfSize(ev::kTagFont);
  double x = ev::kTagLeft, y = 0;
  for (const std::string& part : evaluation::tagChips(value)) {
    const ui::Size text = NSStringUtils::sizeWithFont(part, font);
    const double width = text.width + ev::kTagPadWidth;
    const double height = text.height + ev::kTagPadHeight;
    if (x + width > tagview_->frame().width()) {
      x = ev::kTagLeft;
      y += ev::kTagRowGap + text.height;
    }
    auto b = std::make_shared<ui::Button>(ui::Rect{{x, y}, {width, height}});
    b->setBackgroundColor(ui::Color::clearColor());
    b->setTitle(part, ui::kControlStateNormal);
    b->titleLabel()->setFont(font);
    b->setTitleColor(ui::Color::fromBytes(159, 159, 159), ui::kControlStateDisabled);
    b->layer().setBorderWidth(ev::kTagBorder);
    b->layer().setBorderColor(ui::Color::fromBytes(205, 205, 205));
    b->layer().setCornerRadius(ev::kTagCorner);
    b->setEnabled(false);
    tagview_->addSubview(b);
    x += width + ev::kTagGap;
  }
}

std::vector<plat::ui::Button*> EvaluatedOneToOneViewController::tagButtons() const {
  std::vector<plat::ui::Button*> out;
  if (!tagview_) return out;
  for (const auto& v : tagview_->subviews()) {
    if (auto* b = dynamic_cast<plat::ui::Button*>(v.get())) out.push_back(b);
  }
  return out;
}
