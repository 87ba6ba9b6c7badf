#include "app/account/RegisterViewController.h"

#include <utility>

#include "app/account/LicenseAgreeMentViewController.h"
#include "app/account/LoginMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/NibUtil.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"

namespace {
namespace registration {
using plat::ui::Rect;
constexpr double kRowHeight = 50;
constexpr double kSide = 15;
// The status bar and the navigation bar over the screen's top.
constexpr double kBarBottom = 64;

std::shared_ptr<plat::ui::View> line(plat::ui::View& parent, double top, double width) {
  auto v = std::make_shared<plat::ui::View>(Rect{{kSide, top}, {width - 2 * kSide, 1}});
  v->setBackgroundColor(plat::ui::Color::fromBytes(221, 221, 221));
  parent.addSubview(v);
  return v;
}

std::vector<std::shared_ptr<plat::ui::View>> buildScreen(plat::ui::InterfaceFileLoad& load) {
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  const double w = screen.width();
  auto root = std::make_shared<plat::ui::View>(screen);
  auto scroll = std::make_shared<plat::ui::ScrollView>(screen);
  root->addSubview(scroll);
  load.outlet("scrollView", scroll);
  // A caption on its own row above its field, as wide as the form.
  auto label = [&](const char* name, double top) {
    auto l = std::make_shared<plat::ui::Label>(Rect{{kSide, top}, {w - 2 * kSide, kRowHeight}});
    l->setFont(plat::ui::Font::systemFontOfSize(15));
    scroll->addSubview(l);
    load.outlet(name, l);
  };
  auto field = [&](const char* name, double top, double width) {
    auto f = std::make_shared<plat::ui::TextField>(Rect{{w * 3 / 64, top}, {width, kRowHeight}});
    scroll->addSubview(f);
    load.outlet(name, f);
    return f;
  };
  auto button = [&](const char* name, const Rect& frame) {
    auto b = std::make_shared<plat::ui::Button>(frame);
    scroll->addSubview(b);
    load.outlet(name, b);
    return b;
  };
  // The scroll view fills the screen, under the bar too: the form starts
  // below the bar.
  const double top = kBarBottom + 20;
  label("phoneLabel", top);
  auto region = button("regionCodeBtn", {{kSide, top + kRowHeight}, {60, kRowHeight}});
  region->setTitleColor(plat::ui::Color::fromBytes(51, 51, 51), plat::ui::kControlStateNormal);
  auto phone = field("phoneText", top + kRowHeight, w - 190);
  phone->setFrame({{w * 3 / 64 + 60, top + kRowHeight}, {w - 190, kRowHeight}});
  phone->setKeyboardType(plat::ui::KeyboardType::PhonePad);
  auto send = button("sendBtn", {{w - kSide - 90, top + kRowHeight + 10}, {90, 30}});
  load.outlet("phoneLine", line(*scroll, top + 2 * kRowHeight, w));
  label("codeLabel", top + 2 * kRowHeight);
  field("codeText", top + 3 * kRowHeight, w - 60)->setKeyboardType(plat::ui::KeyboardType::NumberPad);
  load.outlet("codeLine", line(*scroll, top + 4 * kRowHeight, w));
  label("passwordLable", top + 4 * kRowHeight);
  field("passwordText", top + 5 * kRowHeight, w - 100);
  auto secure = button("secureBtn", {{w - kSide - 40, top + 5 * kRowHeight + 5}, {40, 40}});
  load.outlet("passwordLine", line(*scroll, top + 6 * kRowHeight, w));
  auto finish = button("loginBtn", {{kSide, top + 6 * kRowHeight + 40}, {w - 2 * kSide, 44}});

  // The file's wiring of the buttons to the screen's actions.
  auto* owner = dynamic_cast<RegisterViewController*>(load.owner());
  if (owner) {
    auto wire = [owner](plat::ui::Button& b, void (RegisterViewController::*action)()) {
      wireTouchUpInside(b, *owner, action);
    };
    wire(*send, &RegisterViewController::sendCode);
    wire(*finish, &RegisterViewController::doFinish);
    wire(*secure, &RegisterViewController::secureTextEntry);
    wire(*region, &RegisterViewController::regionBtnClick);
  }
  return {root};
}

void setLineSize(const std::shared_ptr<plat::ui::View>& v, double width, double height) {
  if (!v) return;
  Rect frame = v->frame();
  frame.size = {width, height};
  v->setFrame(frame);
}
}  // namespace registration
}  // namespace

RegisterViewController::~RegisterViewController() { NotificationUtil::removeObserver(this); }

void RegisterViewController::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, registration::buildScreen);
}

void RegisterViewController::loadView() {
  registerInterfaceFile();
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

void RegisterViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  auto label = [&] { return std::dynamic_pointer_cast<plat::ui::Label>(view); };
  auto field = [&] { return std::dynamic_pointer_cast<plat::ui::TextField>(view); };
  auto button = [&] { return std::dynamic_pointer_cast<plat::ui::Button>(view); };
  if (name == "phoneLabel") phoneLabel_ = label();
  else if (name == "phoneText") phoneText_ = field();
  else if (name == "sendBtn") sendBtn_ = button();
  else if (name == "codeLabel") codeLabel_ = label();
  else if (name == "codeText") codeText_ = field();
  else if (name == "passwordLable") passwordLable_ = label();
  else if (name == "passwordText") passwordText_ = field();
  else if (name == "secureBtn") secureBtn_ = button();
  else if (name == "loginBtn") loginBtn_ = button();
  else if (name == "regionCodeBtn") regionCodeBtn_ = button();
  else if (name == "scrollView") scrollView_ = std::dynamic_pointer_cast<plat::ui::ScrollView>(view);
  else if (name == "phoneLine") phoneLine_ = view;
  else if (name == "codeLine") codeLine_ = view;
  else if (name == "passwordLine") passwordLine_ = view;
}

void RegisterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("注册");
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  for (const auto& l : {phoneLine_.lock(), codeLine_.lock(), passwordLine_.lock()}) {
    registration::setLineSize(l, screen.width() - 30, 0.5);
  }
  auto self = std::static_pointer_cast<RegisterViewController>(shared_from_this());
  std::weak_ptr<RegisterViewController> weakSelf = self;
  for (const auto& f : {phoneText(), codeText(), passwordText()}) {
    if (!f) continue;
    f->setTextColor(plat::ui::Color::blackColor());
    std::weak_ptr<plat::ui::TextField> weakField = f;
    f->addTarget(
        this,
        [weakSelf, weakField](plat::ui::Control&) {
          auto s = weakSelf.lock();
          auto changed = weakField.lock();
          if (s && changed) s->textFieldDidChange(*changed);
        },
        plat::ui::kControlEventEditingChanged);
  }
  if (auto code = codeText()) code->setEnabled(false);
  if (auto send = sendBtn()) {
    send->setTitle(LangUtil::langForKey("send"), plat::ui::kControlStateNormal);
    send->layer().setCornerRadius(2.5);
    send->setClipsToBounds(true);
    paintFormButton(*send, false);
  }
  if (auto finish = loginBtn()) {
    finish->layer().setCornerRadius(2.5);
    finish->setClipsToBounds(true);
    paintFormButton(*finish, false);
  }
  if (auto password = passwordText()) {
    password->setClearsOnBeginEditing(false);
    password->setSecureTextEntry(true);
  }
  isSecure_ = true;
  isClickedSecureBtn_ = false;
  countdown_.setCanSetSendBtn(true);
  areaNumber_ = "86";
  if (auto region = regionCodeBtn()) region->setTitle("+" + areaNumber_, plat::ui::kControlStateNormal);
  if (auto scroll = scrollView()) {
    scroll->setBackgroundColor(plat::ui::Color::whiteColor());
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setScrollEnabled(true);
    scroll->setDelegate(std::static_pointer_cast<plat::ui::ScrollViewDelegate>(self));
    scroll->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
        [weakSelf](plat::ui::GestureRecognizer&) { if (auto s = weakSelf.lock()) s->endEditing(); }));
    agreement_ = std::make_shared<plat::ui::Label>();
    agreement_->setAttributedText(agreementLine("注册即代表同意", "用户协议"));
    agreement_->setTextAlignment(plat::ui::TextAlignment::Center);
    const double h = agreement_->sizeThatFits({screen.width(), screen.height()}).height;
    agreement_->setFrame({{0, screen.height() - h - 64 - 30}, {screen.width(), h}});
    agreement_->setUserInteractionEnabled(true);
    agreement_->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
        [weakSelf](plat::ui::GestureRecognizer&) { if (auto s = weakSelf.lock()) s->goLicenseAgreeMentView(); }));
    scroll->addSubview(agreement_);
  }
}

void RegisterViewController::updateViewForLanguage() {
  // Each row's caption reads as its field asks.
  const std::pair<std::weak_ptr<plat::ui::Label>*, const char*> captions[] = {
      {&phoneLabel_, "phone"}, {&codeLabel_, "code"}, {&passwordLable_, "password"}};
  for (const auto& [caption, key] : captions) {
    if (auto l = caption->lock()) l->setText(LangUtil::langForKey(key));
  }
  auto place = [&](const std::shared_ptr<plat::ui::TextField>& f, const char* key) {
    if (f) f->setPlaceholder(LangUtil::langForKey(key));
  };
  place(phoneText(), "phone");
  place(codeText(), "code");
  place(passwordText(), "password");
  if (auto finish = loginBtn()) titleFormButton(*finish, "register");
}

void RegisterViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (auto scroll = scrollView()) {
    const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
    scroll->setFrame(view()->bounds());
    scroll->setContentSize({0, screen.height() - 63});
  }
}

void RegisterViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { endEditing(); }

void RegisterViewController::endEditing() {
  if (isViewLoaded()) view()->endEditing(true);
}

void RegisterViewController::textFieldDidChange(plat::ui::TextField& changed) {
  auto phone = phoneText();
  auto code = codeText();
  auto password = passwordText();
  if (password && isClickedSecureBtn_ && &changed == password.get()) {
    password->setText(oldPassword_ + password->text());
    isClickedSecureBtn_ = false;
  }
  if (password && plat::text::utf16Length(password->text()) > kRegisterPasswordMax) {
    plat::ui::Toast::tip(std::string("密码不能超过12位"));
    password->setText(plat::text::substringToIndex(password->text(), kRegisterPasswordMax));
  }
  const bool hasPhone = phone && !phone->text().empty();
  if (countdown_.canSetSendBtn()) {
    if (auto send = sendBtn()) {
      if (hasPhone) paintFormButton(*send, true);
      else if (countdown_.count() <= 0) paintFormButton(*send, false);
    }
  }
  const bool complete = hasPhone && code && !code->text().empty() && password && !password->text().empty();
  if (auto finish = loginBtn()) paintFormButton(*finish, complete);
}

void RegisterViewController::secureTextEntry() {
  auto password = passwordText();
  if (!password) return;
  password->setSecureTextEntry(!isSecure_);
  if (auto b = secureBtn()) b->setSelected(isSecure_);
  isSecure_ = !isSecure_;
  oldPassword_ = password->text();
  isClickedSecureBtn_ = isSecure_;
}

void RegisterViewController::regionBtnClick() {
  auto list = std::make_shared<CountryListViewController>();
  list->setListStyle(kAreaCodeListStyle);
  list->setDelegate(std::static_pointer_cast<CountryListViewDelegate>(
      std::static_pointer_cast<RegisterViewController>(shared_from_this())));
  pushViewController(list, true);
}

void RegisterViewController::countryListDidSelected(const LocalModel& country) {
  if (auto region = regionCodeBtn()) region->setTitle("+" + country.areanumber, plat::ui::kControlStateNormal);
  areaNumber_ = country.areanumber;
}

void RegisterViewController::sendCode() {
  auto phone = phoneText();
  if (!phone) return;
  std::weak_ptr<RegisterViewController> weakSelf =
      std::static_pointer_cast<RegisterViewController>(shared_from_this());
  LoginMgr::sharedInstance().ifRegisterWith(
      phone->text(), areaNumber_,
      [weakSelf](const Json::Value& envelope) {
        auto s = weakSelf.lock();
        if (!s || !envelope.isObject() || !envelope["code"].isIntegral() || envelope["code"].asInt() != 0) return;
        const Json::Value& content = envelope["content"];
        const int taken = content.isIntegral() ? content.asInt()
                          : content.isString() ? static_cast<int>(plat::text::integerValue(content.asString()))
                                               : -1;
        if (taken == 1) plat::ui::Toast::tip(LangUtil::langForKey("phoneisused"));
        else if (taken == 0) s->requestCode();
      },
      // An unanswered check ends the attempt without a word.
      [](const std::string&) {});
}

void RegisterViewController::requestCode() {
  auto phone = phoneText();
  if (!phone) return;
  if (auto code = codeText()) code->setEnabled(true);
  std::weak_ptr<RegisterViewController> weakSelf =
      std::static_pointer_cast<RegisterViewController>(shared_from_this());
  LoginMgr::sharedInstance().getCodeWithPhone(
      phone->text(), areaNumber_,
      [weakSelf](const Json::Value& content) {
        auto s = weakSelf.lock();
        if (!s) return;
        const int code = content.isObject() && content["code"].isIntegral() ? content["code"].asInt() : 0;
        if (code != 0) {
          plat::ui::Toast::tip(content["content"].isString() ? content["content"].asString() : std::string());
          return;
        }
        plat::ui::Toast::tip(std::string("发送验证码成功"));
        s->countdown_.run(s->sendBtn());
      },
      [](const std::string&) { plat::ui::Toast::tip(std::string("发送验证码失败，请重新再试")); });
}

void RegisterViewController::doFinish() {
  auto password = passwordText();
  const std::string typed = password ? password->text() : std::string();
  if (plat::text::utf16Length(typed) < kRegisterPasswordMin) {
    plat::ui::Toast::tip(std::string("密码长度不能小于6！"));
    return;
  }
  Json::Value params(Json::objectValue);
  params["phone"] = phoneText() ? phoneText()->text() : std::string();
  params["auth_code"] = codeText() ? codeText()->text() : std::string();
  params["nation_code"] = areaNumber_;
  params["password"] = NSStringUtils::secretRole(typed);
  std::weak_ptr<RegisterViewController> weakSelf =
      std::static_pointer_cast<RegisterViewController>(shared_from_this());
  LoginMgr::sharedInstance().registerWithParams(
      params, nullptr,
      [weakSelf](const Json::Value& envelope) {
        auto s = weakSelf.lock();
        if (!s) return;
        const int code = envelope.isObject() && envelope["code"].isIntegral() ? envelope["code"].asInt() : -1;
        if (code == 0) {
          if (auto* nav = s->navigationController()) nav->dismissViewControllerAnimated(true);
        } else if (code == 101) {
          plat::ui::Toast::tip(std::string("验证码不正确！"));
          if (auto c = s->codeText()) c->becomeFirstResponder();
        } else if (code == 102) {
          plat::ui::Toast::tip(std::string("验证码失效！"));
        } else {
          plat::ui::Toast::tip(std::string("注册失败"));
        }
      },
      [](const std::string&) { plat::ui::Toast::tip(std::string("网络不稳定，注册失败！")); });
}

void RegisterViewController::goLicenseAgreeMentView() {
  pushViewController(std::make_shared<LicenseAgreeMentViewController>(), true);
}
