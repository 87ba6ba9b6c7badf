/*
 * Runs two settings pages. The notice page shows three switch rows that start on, then asks
 * LoginMgr for the account's settings and moves the switches to match; flipping a row writes that
 * one setting back, and the sound and shake rows also update IMMgr. The about page is laid out
 * from the screen's size when it loads, gets its scroll range when it appears, and loads a tel:
 * address when its phone button is tapped. Both take weak pointers to themselves while loading, so
 * a shared_ptr must already own them.
 */
#include "app/profile/SetNoticeViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/ConstantUtil.h"
#include "app/core/LangUtil.h"
#include "app/core/VersionMgr.h"
#include "app/ui/SimpleCell.h"
#include "platform/BuildSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/web/WebView.h"

namespace {
namespace noticepage {
namespace ui = plat::ui;
ui::Color grey() { return ui::Color::fromBytes(0xF2, 0xF2, 0xF2); }
std::string text(const char* key) { return LangUtil::langForKey(key); }
// The about page's mark: the application's logo, 80 points square, 88
// points from the top (24 below the bar), the version under it.
constexpr const char* kLogoImage = "live_common_logo";
constexpr double kLogoSide = 80;
constexpr double kLogoTop = 88;
// One account setting written; the answer is not awaited.
void writeSetting(const char* key, bool on) {
  Json::Value setting(Json::objectValue);
  // Written as the status text that settingOn() later turns back into a bool.
  setting[key] = ConstantUtil::getCommonStatusString(on);
  LoginMgr::sharedInstance().setUserSetting(setting, nullptr, nullptr);
}
// Accepts the status as text or as a number, where 1 means on. A missing key reads as null and
// gives false, so content without "voice_alert" turns that switch off. The content must be an
// object, which the caller checks first.
bool settingOn(const Json::Value& content, const char* key) {
  const Json::Value& v = content[key];
  if (v.isString()) return ConstantUtil::getCommonStausByString(v.asString());
  return v.isNumeric() && v.asInt64() == 1;
}
}  // namespace noticepage
}  // namespace

void SetNoticeViewController::viewDidLoad() {
  namespace np = noticepage;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(np::grey());
  plat::ui::Rect tableFrame = view()->bounds();
  // The top moves down and the height shrinks by the same amount, so the bottom edge stays: with a
  // top of 64 in a 667 high view, the table is 603 high.
  tableFrame.origin.y = viewTop();
  tableFrame.size.height -= viewTop();
  tableView_ = std::make_shared<plat::ui::TableView>(tableFrame);
  tableView_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleWidth | plat::ui::kAutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(np::grey());
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  // The rows stay on if the settings request fails. Their handlers capture nothing of the page, so
  // a row does not keep it alive.
  offNoticeCell_ = TableSwtichCell::initWIthTitle(np::text("Office line message"), true,
                                                  [](bool on) { np::writeSetting("push_alert", on); });
  soundCell_ = TableSwtichCell::initWIthTitle(np::text("voice"), true, [](bool on) {
    IMMgr::sharedInstance().setIsSound(on);
    np::writeSetting("voice_alert", on);
  });
  shakeCell_ = TableSwtichCell::initWIthTitle(np::text("shake"), true, [](bool on) {
    IMMgr::sharedInstance().setIsShock(on);
    np::writeSetting("shake_alert", on);
  });
  dataList_ = {offNoticeCell_, soundCell_, shakeCell_};
  for (size_t i = 0; i < dataList_.size(); ++i) {
    // The last row has no line under it; the 2 is tied to the three rows above and must change
    // with them.
    if (auto line = dataList_[i] ? dataList_[i]->bottomLine() : nullptr) line->setHidden(i == 2);
  }
  auto me = std::static_pointer_cast<SetNoticeViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(me));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(me));
  view()->addSubview(tableView_);
  std::weak_ptr<SetNoticeViewController> weak = me;
  // The answer may come after the page is gone; the weak pointer then fails to lock and the answer
  // is dropped.
  LoginMgr::sharedInstance().getUserSetting(
      [weak](const Json::Value& envelope) {
        auto s = weak.lock();
        if (!s || !envelope.isObject()) return;
        const Json::Value& code = envelope["code"];
        // Success is a code of 0, as a number or as the text "0"; a missing code is neither and
        // leaves the switches untouched.
        if (!(code.isNumeric() ? code.asInt64() == 0 : code.isString() && code.asString() == "0")) return;
        const Json::Value& content = envelope["content"];
        if (!content.isObject()) return;
        auto set = [](const std::shared_ptr<TableSwtichCell>& cell, bool on) {
          if (auto sw = cell ? cell->vexoSwitch() : nullptr) sw->setOn(on);
        };
        set(s->soundCell_, np::settingOn(content, "voice_alert"));
        set(s->shakeCell_, np::settingOn(content, "shake_alert"));
        set(s->offNoticeCell_, np::settingOn(content, "push_alert"));
      },
      nullptr);
}

std::shared_ptr<plat::ui::TableViewCell> SetNoticeViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
  // The page keeps its own cells instead of reusing them, so each switch holds its state; at()
  // throws for a row beyond the list.
  return dataList_.at(path.row);
}

std::string AboutAppViewController::serviceTel() {
  // The button's title and the dialled address both come from here, so they show and call the same
  // number.
  return plat::BuildSettings::shared().string(kServiceTelSetting);
}

void AboutAppViewController::viewDidLoad() {
  namespace np = noticepage;
  BaseViewController::viewDidLoad();
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  view()->setBackgroundColor(plat::ui::Color::whiteColor());
  scrollView_ = std::make_shared<plat::ui::ScrollView>(screen);
  plat::ui::Rect sf = screen;
  sf.size.height -= 68;
  scrollView_->setFrame(sf);
  contentView_ = std::make_shared<plat::ui::View>(
      plat::ui::Rect{{0, 0}, {screen.width(), std::floor(screen.height() - tabBarHeight())}});
  scrollView_->addSubview(contentView_);
  view()->addSubview(scrollView_);
  auto label = [&](double y, double size, uint32_t grey) {
    auto l = std::make_shared<plat::ui::Label>(plat::ui::Rect{{0, y}, {screen.width(), 24}});
    l->setFont(plat::ui::Font::systemFontOfSize(size));
    l->setTextColor(plat::ui::Color::fromBytes(grey, grey, grey));
    l->setTextAlignment(plat::ui::TextAlignment::Center);
    contentView_->addSubview(l);
    return l;
  };
  // The application's mark heads the page, between the bar and the
  // version.
  logoView_ = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect{{(screen.width() - np::kLogoSide) / 2, np::kLogoTop}, {np::kLogoSide, np::kLogoSide}});
  logoView_->setImage(plat::ui::Image::imageNamed(np::kLogoImage));
  contentView_->addSubview(logoView_);
  labVersion_ = label(180, 15, 0x5A);
  labVersion_->setText(LangUtil::fill("%@:%@", {np::text("version"), VersionMgr::sharedInstance().getAppCurrentVersion()}));
  detailLab_ = label(210, 14, 0x9F);
  detailLab_->setText(np::text("Slogan"));
  // This line and the phone row are placed from the bottom edge: on a 667 high screen they span
  // 517 to 541 and 542 to 566, within the scroll view's 599.
  l1_ = label(screen.height() - 150, 13, 0x9F);
  l1_->setText(np::text("maker_name"));
  bottomView_ = std::make_shared<plat::ui::View>();
  telLab_ = std::make_shared<plat::ui::Label>();
  telLab_->setFont(plat::ui::Font::systemFontOfSize(13));
  telLab_->setTextColor(plat::ui::Color::fromBytes(0x9F, 0x9F, 0x9F));
  telLab_->setText(np::text("Service Tel:"));
  telBtn_ = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  telBtn_->setTitle(serviceTel(), plat::ui::kControlStateNormal);
  telBtn_->setTitleColor(plat::ui::Color::fromBytes(0xF6, 0xAB, 0x2B), plat::ui::kControlStateNormal);
  telBtn_->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(13));
  std::weak_ptr<AboutAppViewController> weak = std::static_pointer_cast<AboutAppViewController>(shared_from_this());
  telBtn_->addTarget(this, [weak](plat::ui::Control&) {
    if (auto s = weak.lock()) s->telBtn();
  }, plat::ui::kControlEventTouchUpInside);
  // Measured after the texts and fonts are set, since both decide the widths. The pair is then
  // centred as one: with widths 70 and 90 on a 375 point screen it starts at 107.5.
  const double labW = std::ceil(telLab_->sizeThatFits({screen.width(), 24}).width);
  const double btnW = std::ceil(telBtn_->titleLabel()->sizeThatFits({screen.width(), 24}).width);
  const double bottomViewWidth = labW + btnW;
  bottomView_->setFrame({{(screen.width() - bottomViewWidth) / 2, screen.height() - 125}, {bottomViewWidth, 24}});
  telLab_->setFrame({{0, 0}, {labW, 24}});
  telBtn_->setFrame({{labW, 0}, {btnW, 24}});
  bottomView_->addSubview(telLab_);
  bottomView_->addSubview(telBtn_);
  contentView_->addSubview(bottomView_);
}

void AboutAppViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  // Five points more than the scroll view's own height, which leaves the page a little to scroll:
  // 604 against 599 on a 667 high screen.
  if (scrollView_) scrollView_->setContentSize({screen.width(), screen.height() - 68 + 5});
}

void AboutAppViewController::telBtn() {
  lastCallURL_ = LangUtil::fill("tel:%@", {serviceTel()});
  // The web view gets no frame, as it serves just to load the tel: address. Adding it to the page
  // keeps it alive after this local pointer goes.
  auto web = std::make_shared<plat::ui::WebView>();
  view()->addSubview(web);
  web->loadRequest(plat::ui::URLRequest(lastCallURL_));
}
