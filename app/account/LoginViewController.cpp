/*
 * Runs phone sign-in on a table whose single row is the form cell. viewDidLoad builds the cell,
 * wires its callbacks and fills in the stored phone and region; after that, edits repaint the
 * buttons, requestCode asks LoginMgr to send a code, and login posts the form and passes the reply
 * to answered. The region fields are shared state: showRegion and countryListDidSelected write
 * them, and requestCode and login read them. isRequesting_ lets one sign-in run at a time, and
 * countdown_ decides whether the send button may be repainted.
 */
#include "app/account/LoginViewController.h"

#include "app/account/LicenseAgreeMentViewController.h"
#include "app/account/LoginMgr.h"
#include "app/account/LoginTableViewCell.h"
#include "app/account/NicknameViewController.h"
#include "app/account/RegisterViewController.h"
#include "app/account/UserMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TipsUtil.h"
#include "app/ui/NibUtil.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {
namespace phonesignin {
// Text table passed to langForKey for some of this screen's texts; calls without it use that
// function's default.
constexpr const char* kTable = "quilm";
constexpr const char* kClassName = "LoginViewController";
// Height the keyboard is taken to have; the keyboard notifications' own contents are not read.
constexpr double kKeyboardHeight = 216;
// Vertical content offset at rest. It is negative because the table scrolls up into its top inset,
// which is this value negated, 64.
constexpr double kRestingOffset = -64;

// The table covers the whole screen, bar area included; the inset set in viewDidLoad is what moves
// the form down. "tableView" must match the name tested in bindOutlet.
std::vector<std::shared_ptr<plat::ui::View>> buildScreen(plat::ui::InterfaceFileLoad& load) {
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto root = std::make_shared<plat::ui::View>(screen);
  root->setBackgroundColor(plat::ui::Color::whiteColor());
  auto table = std::make_shared<plat::ui::TableView>(screen);
  table->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  table->setBackgroundColor(plat::ui::Color::whiteColor());
  root->addSubview(table);
  load.outlet("tableView", table);
  return {root};
}

// A number, null or any other non-string counts as empty, so a nickname of the wrong type is
// treated as no nickname.
std::string textOf(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }
}  // namespace phonesignin
}  // namespace

// Observers are registered under the raw this pointer, so the registration must not outlive the
// object. This also covers a screen that is destroyed without having disappeared.
LoginViewController::~LoginViewController() { NotificationUtil::removeObserver(this); }

void LoginViewController::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, phonesignin::buildScreen);
}

// Registration comes first because the load looks the file up by name.
void LoginViewController::loadView() {
  registerInterfaceFile();
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

void LoginViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "tableView") tableView_ = std::dynamic_pointer_cast<plat::ui::TableView>(view);
}

// The order matters: the language flags come before showRegion, which picks a spelling by them;
// the cell comes before the steps that fill it; and the table gets its data source last. A null
// cell is tolerated throughout, leaving a screen without a form.
void LoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("");
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
  // shared_from_this needs the screen to be owned by a shared_ptr already. The callbacks below
  // capture weakSelf, because the screen owns the cell and views that store them and a strong
  // capture would close an ownership ring.
  auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
  std::weak_ptr<LoginViewController> weakSelf = self;
  navigationItem()->setLeftBarButtonItem(plat::ui::BarButtonItem::itemWithImage(
      UIImageUtils::imageWithTintColor(plat::ui::Image::imageNamed("return2"), plat::ui::Color::blackColor()),
      plat::ui::BarButtonItemStyle::Plain, [weakSelf](plat::ui::BarButtonItem&) {
        if (auto screen = weakSelf.lock()) screen->popView();
      }));
  view()->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
      [weakSelf](plat::ui::GestureRecognizer&) { if (auto screen = weakSelf.lock()) screen->endEditing(); }));

  // The table rests below the 64-point bar from its first layout on, where
  // the keyboard's going leaves it: one layout, so a tap lands on the
  // field it was aimed at before and after the keyboard.
  if (auto table = tableView()) {
    table->setContentInset({-phonesignin::kRestingOffset, 0, 0, 0});
    table->setContentOffset({0, phonesignin::kRestingOffset});
  }
  isChinese_ = LangUtil::isChinese();
  // The traditional flag can be true only together with isChinese_, so code that picks a name
  // tests isChinese_ first.
  isChineseTranditional_ = isChinese_ && LangUtil::isChineseTranditional();
  // A copy of the stored record as it was on loading; login() later compares the typed number with
  // this copy, not with a fresh read.
  loginModel_ = LoginMgr::sharedInstance().getLoginUserInfo();
  loginCell_ = LoginTableViewCell::create();
  if (loginCell_) {
    LoginTableViewCell& cell = *loginCell_;
    cell.setSendOption([weakSelf] { if (auto screen = weakSelf.lock()) screen->requestCode(); });
    cell.setLoginOption([weakSelf] { if (auto screen = weakSelf.lock()) screen->login(); });
    if (auto signIn = cell.loginBtn()) {
      signIn->setTitle(LangUtil::langForKey("login"), plat::ui::kControlStateNormal);
      signIn->layer().setCornerRadius(2.5);
      // Sign-in starts in its inactive colours and changes once textFieldDidChange finds both
      // fields filled.
      paintFormButton(*signIn, false);
    }
    if (auto send = cell.sendBtn()) {
      send->setTitle(LangUtil::langForKey("send"), plat::ui::kControlStateNormal);
      send->layer().setCornerRadius(2.5);
      send->setClipsToBounds(true);
    }
    // The whole region row acts as the button for the country list, so a tap on any of its labels
    // opens it.
    if (auto region = cell.codeView()) {
      region->setUserInteractionEnabled(true);
      region->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
          [weakSelf](plat::ui::GestureRecognizer&) { if (auto screen = weakSelf.lock()) screen->selectAreaNumber(); }));
    }
    cell.setCodeLineHeight(0.5);
    cell.setPhoneLineHeight(0.5);
    cell.setAuthCodeLineHeight(0.5);
  }
  // The default must be set before showRegion runs, since that replaces it only when the stored
  // region has a dialling number of its own.
  areaNumber_ = "86";
  countdown_.setCanSetSendBtn(true);
  isRequesting_ = false;
  // A returning user's number is filled in by code, so the send button is painted here directly
  // instead of waiting for an edit to trigger textFieldDidChange.
  if (loginCell_ && !loginModel_.phone.empty()) {
    if (auto phone = loginCell_->phoneText()) phone->setText(loginModel_.phone);
    if (auto send = loginCell_->sendBtn()) {
      paintFormButton(*send, true);
      titleFormButton(*send, "send");
    }
  }
  showRegion(LoginMgr::sharedInstance().getLoginLocalModel());
  if (loginCell_) {
    const plat::ui::Color dark = plat::ui::Color::fromBytes(51, 51, 51);
    // Both fields report each edit to the same handler, since the state of the sign-in button
    // depends on the two together.
    for (const auto& field : {loginCell_->phoneText(), loginCell_->codeText()}) {
      if (!field) continue;
      field->setTextColor(dark);
      field->addTarget(
          this, [weakSelf](plat::ui::Control&) { if (auto screen = weakSelf.lock()) screen->textFieldDidChange(); },
          plat::ui::kControlEventEditingChanged);
    }
    if (auto code = loginCell_->codeText()) code->setKeyboardType(plat::ui::KeyboardType::NumberPad);
    if (auto license = loginCell_->license()) {
      license->setAttributedText(agreementLine(LangUtil::langForKey("license_left", phonesignin::kTable),
                                               LangUtil::langForKey("license_right", phonesignin::kTable)));
      license->setTextAlignment(plat::ui::TextAlignment::Center);
      license->setUserInteractionEnabled(true);
      license->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
          [weakSelf](plat::ui::GestureRecognizer&) {
            if (auto screen = weakSelf.lock()) screen->goLicenseAgreeMentView();
          }));
    }
  }
  // A finished sign-in closes the screen through this observer: it dismisses what the navigation
  // controller presents or is presented in, not just the top screen.
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification&) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        if (auto* nav = screen->navigationController()) nav->dismissViewControllerAnimated(true);
      },
      kNotificationUserInfoReady);
  NotificationUtil::registerNotification(
      this, [weakSelf](const plat::Notification&) { if (auto screen = weakSelf.lock()) screen->keyboardWasShown(); },
      plat::ui::kKeyboardDidShowNotification);
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification&) { if (auto screen = weakSelf.lock()) screen->keyboardWillBeHidden(); },
      plat::ui::kKeyboardWillHideNotification);
  // Attached at the end, so that by the time the table asks for its row loginCell_ is already
  // built and filled.
  if (auto table = tableView()) {
    table->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  }
}

// Fills the region fields and labels from a stored region. When name and code are both empty it
// falls back to China: the label shows the localized name and, with no dialling number stored,
// "+86". Otherwise a Chinese interface shows the name in the matching script and other languages
// show the code.
void LoginViewController::showRegion(const LocalModel& region) {
  std::string shown;
  if (region.name.empty() && region.code.empty()) {
    shown = LangUtil::langForKey("China", phonesignin::kTable);
    nationText_ = "中国";
    nationTextFanti_ = "中國";
  } else {
    shown = isChinese_ ? (isChineseTranditional_ ? region.name_fanti : region.name) : region.code;
    nationText_ = region.name;
    nationTextFanti_ = region.name_fanti;
  }
  // This fallback is separate from the one above: a region with a name but no code also gets
  // "China".
  nationCode_ = region.code.empty() ? "China" : region.code;
  if (!region.areanumber.empty()) areaNumber_ = region.areanumber;
  // The fields are set before this check, so the values login() sends are right even when there
  // are no labels to update.
  if (!loginCell_) return;
  if (auto label = loginCell_->regionValueLabel()) label->setText(shown);
  if (auto label = loginCell_->regionCodeLabel()) label->setText("+" + areaNumber_);
}

// Sets texts again without touching what the user typed or the region shown, so it can be repeated
// when the language changes.
void LoginViewController::updateViewForLanguage() {
  if (!loginCell_) return;
  LoginTableViewCell& cell = *loginCell_;
  if (auto l = cell.titleLabel()) l->setText(LangUtil::langForKey("login_title_label", phonesignin::kTable));
  if (auto l = cell.regionLabel()) l->setText(LangUtil::langForKey("login_region_label", phonesignin::kTable));
  if (auto f = cell.phoneText()) f->setPlaceholder(LangUtil::langForKey("login_phone_text", phonesignin::kTable));
  if (auto l = cell.codeLabel()) l->setText(LangUtil::langForKey("login_auth_label", phonesignin::kTable));
  if (auto f = cell.codeText()) f->setPlaceholder(LangUtil::langForKey("auth_code_placeholder", phonesignin::kTable));
  // A running countdown keeps its own title.
  if (auto b = cell.sendBtn(); b && countdown_.canSetSendBtn()) titleFormButton(*b, "send");
  if (auto b = cell.loginBtn()) b->setTitle(LangUtil::langForKey("login"), plat::ui::kControlStateNormal);
}

// Pairs with viewWillDisappear: dark bar items and the default status bar apply while this screen
// is in front, and the white ones come back when it leaves.
void LoginViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
  if (auto* nav = navigationController()) darkTitleBar(*nav);
  if (navBackgroudView) navBackgroudView->setAlpha(0);
}

void LoginViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
  if (auto* nav = navigationController()) nav->navigationBar()->setTintColor(plat::ui::Color::whiteColor());
  // Keyboard and "10007" observation end here for good.
  NotificationUtil::removeObserver(this);
}

int LoginViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 1; }

std::shared_ptr<plat::ui::TableViewCell> LoginViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
  // The one cell is kept by the screen and not taken from a reuse queue, so reloading the table
  // does not lose the typed number or code.
  return loginCell_;
}

std::optional<double> LoginViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                            const plat::ui::IndexPath&) {
  // Together with the 64 inset the row fills the screen exactly: on a 667-high screen it is 603,
  // and 603 + 64 = 667.
  return plat::ui::Screen::mainScreen().bounds().height() - 64;
}

void LoginViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { endEditing(); }

void LoginViewController::endEditing() {
  // Checked first so that a call made before the view is loaded does not ask for it.
  if (isViewLoaded()) view()->endEditing(true);
}

// Recomputes both buttons from the present texts, so it does not matter which field changed. With
// a number and no code, send is active and sign-in is not; with both, each is active.
void LoginViewController::textFieldDidChange() {
  if (!loginCell_) return;
  auto phone = loginCell_->phoneText();
  auto code = loginCell_->codeText();
  const bool hasPhone = phone && !phone->text().empty();
  const bool hasCode = code && !code->text().empty();
  // While a countdown owns the send button, its colours and title are left alone.
  if (countdown_.canSetSendBtn()) {
    if (auto send = loginCell_->sendBtn()) {
      if (hasPhone) {
        paintFormButton(*send, true);
      } else if (countdown_.count() < 1) {
        paintFormButton(*send, false);
        titleFormButton(*send, "send");
      }
    }
  }
  // Not tied to the countdown: sign-in follows the two fields even while the send button is
  // counting.
  if (auto signIn = loginCell_->loginBtn()) paintFormButton(*signIn, hasPhone && hasCode);
}

// With an empty number it shows a tip, puts the button back to its inactive look and sends
// nothing; the countdown does not start either. Otherwise the request goes out with the current
// dialling number.
void LoginViewController::requestCode() {
  if (!loginCell_) return;
  auto phone = loginCell_->phoneText();
  const std::string number = phone ? phone->text() : std::string();
  if (number.empty()) {
    TipsUtil::showWithText(LangUtil::langForKey("tip_enter_phone_number"));
    if (auto send = loginCell_->sendBtn()) {
      paintFormButton(*send, false);
      titleFormButton(*send, "send");
    }
    return;
  }
  if (auto code = loginCell_->codeText()) code->setEnabled(true);
  // Neither callback captures the screen, so the tips still appear if it has been closed before
  // the answer comes.
  LoginMgr::sharedInstance().sendLoginAuthCode(
      number, areaNumber_,
      [](const Json::Value& envelope) {
        // A reply that is not an object, or whose code is missing or not a whole number, becomes
        // -1 and ends in the general failure tip. A code sent as the text "0" is therefore not a
        // success.
        const int code = envelope.isObject() && envelope["code"].isIntegral() ? envelope["code"].asInt() : -1;
        const char* key = code == 0     ? "tip_send_code_success"
                          : code == 103 ? "tip_send_code_too_much_time"
                          : code == 201 ? "tip_phone_format_error"
                                        : "tip_send_code_failed";
        TipsUtil::showWithText(LangUtil::langForKey(key));
      },
      [](const std::string& error) {
        BugMgr::sharedInstance().bugInfo(
            plat::text::replaceOccurrences("未知错误,发送短信失败 : %@", "%@", error), phonesignin::kClassName);
        TipsUtil::showWithText(LangUtil::langForKey("tip_send_code_error"));
      });
  // Starts as soon as the request is handed over, without waiting for the answer, so a failed send
  // also runs the countdown.
  countdown_.run(loginCell_->sendBtn());
}

// Offers the send button again as a resend. Setting the flag lets textFieldDidChange and
// updateViewForLanguage change the button once more.
void LoginViewController::resetStatus() {
  if (!loginCell_) return;
  if (auto send = loginCell_->sendBtn()) {
    titleFormButton(*send, "reSend");
    paintFormButton(*send, true);
  }
  countdown_.setCanSetSendBtn(true);
}

// Ignores taps while a request is running. The rest goes from local checks to the network: the
// case of a user already signed in, then an empty number, then an empty code, then the request.
void LoginViewController::login() {
  if (isRequesting_ || !loginCell_) return;
  auto signIn = loginCell_->loginBtn();
  // Painted inactive before the checks, so it stays that way after an early return until the next
  // edit repaints it.
  if (signIn) paintFormButton(*signIn, false);
  endEditing();
  auto phone = loginCell_->phoneText();
  auto code = loginCell_->codeText();
  const std::string number = phone ? phone->text() : std::string();
  const std::string authCode = code ? code->text() : std::string();
  auto& mgr = LoginMgr::sharedInstance();
  // The stored user is still signed in under this same number but has no nickname yet, so the
  // screen goes straight to the nickname editor and needs no new code. If a nickname is known, the
  // normal sign-in below goes on.
  if (!loginModel_.phone.empty() && loginModel_.phone == number && mgr.isLogin()) {
    auto user = UserMgr::sharedInstance().getUserInfoById(loginModel_.login_uid);
    if (!user || user->nickname.empty()) {
      pushViewController(std::make_shared<NicknameViewController>(), true);
      resetStatus();
      return;
    }
  }
  if (number.empty()) {
    TipsUtil::showWithText(LangUtil::langForKey("tip_enter_phone_number"));
    return;
  }
  if (authCode.empty()) {
    TipsUtil::showWithText(LangUtil::langForKey("tip_enter_code_number"));
    return;
  }
  // Two keys differ only in spelling: nation_code carries the dialling number, such as "86", while
  // nationCode carries the region's code, or "China" as the fallback.
  Json::Value params(Json::objectValue);
  params["phone"] = number;
  params["auth_code"] = authCode;
  params["nation_code"] = areaNumber_;
  params["nationText"] = nationText_;
  params["nationTextFanti"] = nationTextFanti_;
  params["nationCode"] = nationCode_;
  params["device_id"] = DeviceMgr::sharedInstance().getADID();
  // Set after the last early return; set any sooner, a missing number or code would block later
  // attempts, as only the two callbacks below clear it.
  isRequesting_ = true;
  std::weak_ptr<LoginViewController> weakSelf = std::static_pointer_cast<LoginViewController>(shared_from_this());
  mgr.login(
      params,
      [weakSelf](const Json::Value& envelope) {
        if (auto screen = weakSelf.lock()) screen->answered(envelope);
      },
      [weakSelf](const std::string& error) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        // Cleared before anything is shown, so the user can try again after a failed request. The
        // typed code is kept, unlike after a refusal in answered.
        screen->isRequesting_ = false;
        BugMgr::sharedInstance().bugInfo("登录时出错 - " + error, phonesignin::kClassName);
        TipsUtil::showWithText(LangUtil::langForKey("tip_login_error"));
      });
}

// Does not test loginCell_ itself; answered has done so before calling it.
void LoginViewController::clearCode() {
  if (auto code = loginCell_->codeText()) code->setText("");
  if (auto signIn = loginCell_->loginBtn()) paintFormButton(*signIn, false);
}

// Sorts the reply into three outcomes: a success that still needs the nickname editor, a success
// that needs nothing more here, and a refusal that clears the code and shows a tip.
void LoginViewController::answered(const Json::Value& envelope) {
  // Comes before the cell check, so that returning early cannot leave sign-in blocked.
  isRequesting_ = false;
  if (!loginCell_) return;
  const int code = envelope.isObject() && envelope["code"].isIntegral() ? envelope["code"].asInt() : -1;
  // Each level is tested for being an object first, because looking up a key in a JSON text or
  // number is an error in JsonCpp. Anything unexpected becomes null.
  const Json::Value content = envelope.isObject() ? envelope["content"] : Json::Value();
  const Json::Value nickname = content.isObject() ? content["nickname"] : Json::Value();
  const bool hasIsFirst = content.isObject() && content.isMember("isFirst");
  // The mere presence of isFirst counts, not its value: a reply with a nickname and isFirst set to
  // false still opens the editor, with that nickname filled in.
  if (code == 0 && (phonesignin::textOf(nickname).empty() || hasIsFirst)) {
    LoginMgr::sharedInstance().setUserLang(nullptr, nullptr);
    auto editor = std::make_shared<NicknameViewController>();
    if (hasIsFirst) editor->setNickname(phonesignin::textOf(nickname));
    const Json::Value teachers = content.isObject() ? content["recommendTeacher"] : Json::Value();
    // A missing teacher list is passed on as an empty array, so the editor does not receive null.
    editor->setDataList(teachers.isNull() ? Json::Value(Json::arrayValue) : teachers);
    pushViewController(editor, true);
    resetStatus();
    return;
  }
  // A success with a nickname and no isFirst needs no step here; closing is left to the observer
  // set up in viewDidLoad.
  if (code == 0) return;
  clearCode();
  if (code == 101) {
    TipsUtil::showWithText(LangUtil::langForKey("tip_code_is_wrong"));
  } else if (code == 102) {
    TipsUtil::showWithText(LangUtil::langForKey("tip_code_is_expried"));
  } else if (code == 204) {
    TipsUtil::showWithText(LangUtil::langForKey("the_account_has_been_blocked", phonesignin::kTable));
  } else {
    // Unlisted codes are shown to the user: 500 gives "code:500 " followed by the localized
    // message, and an unreadable reply gives "code:-1 ".
    std::string tip = plat::text::replaceOccurrences("code:%d %@", "%d", plat::text::textFromInteger(code));
    tip = plat::text::replaceOccurrences(tip, "%@", LangUtil::langForKey("unknown_error_login_failed", phonesignin::kTable));
    TipsUtil::showWithText(tip);
  }
}

// The keyboard is put away before the list is pushed. The choice comes back through
// countryListDidSelected, as this screen is the list's delegate.
void LoginViewController::selectAreaNumber() {
  endEditing();
  auto list = std::make_shared<CountryListViewController>();
  list->setListStyle(kAreaCodeListStyle);
  list->setDelegate(std::static_pointer_cast<CountryListViewDelegate>(
      std::static_pointer_cast<LoginViewController>(shared_from_this())));
  pushViewController(list, true);
}

// Unlike showRegion, this takes the chosen country as it is, with no fallback for empty parts. The
// fields are stored before the cell check, so the next request uses them in any case.
void LoginViewController::countryListDidSelected(const LocalModel& country) {
  areaNumber_ = country.areanumber;
  nationCode_ = country.code;
  nationText_ = country.name;
  nationTextFanti_ = country.name_fanti;
  if (!loginCell_) return;
  const std::string shown = isChinese_ ? (isChineseTranditional_ ? country.name_fanti : country.name) : country.code;
  if (auto label = loginCell_->regionValueLabel()) label->setText(shown);
  if (auto label = loginCell_->regionCodeLabel()) label->setText("+" + country.areanumber);
}

void LoginViewController::goLicenseAgreeMentView() {
  pushViewController(std::make_shared<LicenseAgreeMentViewController>(), true);
}

// With no navigation controller there is nowhere to push, and the tap does nothing.
void LoginViewController::registerClick() {
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<RegisterViewController>(), true);
}

void LoginViewController::popView() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void LoginViewController::keyboardWasShown() {
  auto table = tableView();
  if (!table || !loginCell_) return;
  auto signIn = loginCell_->loginBtn();
  if (!signIn) return;
  // The button's frame is converted to the screen view's coordinates, so the table's current
  // scrolling is already counted in.
  const plat::ui::Rect inView = signIn->convertRectToView(signIn->bounds(), view().get());
  // Room left between the button's lower edge and the keyboard's top. In a 667-high view with the
  // button ending at 398, it is 667 - 216 - 398 = 53, so nothing moves; a negative value means the
  // button is covered.
  const double o = view()->bounds().height() - phonesignin::kKeyboardHeight - inView.maxY();
  if (o >= 0) return;
  plat::ui::View::animateWithDuration(0.25, [table, o] { table->setContentOffset({0, -o}); });
}

// Returns to the offset set in viewDidLoad, whether or not keyboardWasShown had moved the table.
void LoginViewController::keyboardWillBeHidden() {
  if (auto table = tableView()) table->setContentOffset({0, phonesignin::kRestingOffset});
}
