/*
 * Builds and runs the sign-in landing screen, a column of logo, caption and four sign-in buttons
 * over a register and a login button. The builder creates the views and hands them over by name,
 * viewDidLoad picks the gaps and stacks the column, and a language update sets the titles and
 * lines up the marks. The phone, login and register buttons push another screen, while a platform
 * button asks that platform for the user's profile and passes it to LoginMgr. The code in the
 * answer decides between an error tip and a registration. A successful answer closes nothing by
 * itself: the screen goes away when the user-info notification arrives.
 */
#include "app/account/LoginMainViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/LoginViewController.h"
#include "app/account/NicknameViewController.h"
#include "app/account/RegisterViewController.h"
#include "app/account/SignInForm.h"
#include "app/account/UserUtil.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TipsUtil.h"
#include "app/ui/NibUtil.h"
#include "platform/Text.h"
#include "platform/WeChatKit.h"
#include "platform/WeiboKit.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {
namespace signinentry {
using plat::ui::Rect;
// The second argument of langForKey: this one is used for the column's titles, the caption and the
// sign-in errors, kBrill for the loading and authorization tips.
constexpr const char* kTable = "quilm";
constexpr const char* kBrill = "brill";
constexpr double kButtonHeight = 44;
constexpr double kLogoWidth = 200;
constexpr double kLogoHeight = 126;
constexpr double kCaptionHeight = 20;
// The room between a sign-in button's mark and its title, which the
// screen's alignment of the buttons counts on.
constexpr double kMarkToTitle = 15;

// A sign-in button of the column: its mark, then its title, from the left
// of its content, which the screen shifts so that the marks of all four
// form one column and their titles another.
std::shared_ptr<plat::ui::Button> columnButton(plat::ui::View& root, plat::ui::InterfaceFileLoad& load,
                                               const char* name, const char* image, double width) {
  // The top is 0 because layoutColumn sets it later; only the left edge, width and height given
  // here last.
  auto b = std::make_shared<plat::ui::Button>(Rect{{30, 0}, {width - 60, kButtonHeight}});
  b->setContentHorizontalAlignment(plat::ui::ContentHorizontalAlignment::Left);
  // The inset opens the room between mark and title by pushing the title right. alignButtons reads
  // this value back and corrects it for each mark's width.
  b->setTitleEdgeInsets({0, kMarkToTitle, 0, 0});
  b->setImage(plat::ui::Image::imageNamed(image), plat::ui::kControlStateNormal);
  b->setTitleColor(plat::ui::Color::fromBytes(51, 51, 51), plat::ui::kControlStateNormal);
  b->layer().setBorderWidth(0.5);
  b->layer().setBorderColor(plat::ui::Color::fromBytes(0xDD, 0xDD, 0xDD));
  b->layer().setCornerRadius(4);
  root.addSubview(b);
  load.outlet(name, b);
  return b;
}

// Returns only the root view. The other views reach the controller through load.outlet, so each
// name used here has to match one that bindOutlet compares against.
std::vector<std::shared_ptr<plat::ui::View>> buildScreen(plat::ui::InterfaceFileLoad& load) {
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  const double w = screen.width();
  // A light screen (its status bar has dark content): white, with no
  // picture behind the column on the phone.
  auto root = std::make_shared<plat::ui::View>(screen);
  root->setBackgroundColor(plat::ui::Color::whiteColor());
  auto background = std::make_shared<plat::ui::ImageView>(screen);
  root->addSubview(background);
  load.outlet("backgroundView", background);
  // The logo in simplified Chinese; other languages set their own.
  auto logo = std::make_shared<plat::ui::ImageView>(Rect{{(w - kLogoWidth) / 2, 0}, {kLogoWidth, kLogoHeight}});
  logo->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
  logo->setImage(plat::ui::Image::imageNamed("logo_zh"));
  root->addSubview(logo);
  load.outlet("logoView", logo);
  auto caption = std::make_shared<plat::ui::Label>(Rect{{30, 0}, {w - 60, kCaptionHeight}});
  caption->setTextAlignment(plat::ui::TextAlignment::Center);
  caption->setFont(plat::ui::Font::systemFontOfSize(15));
  caption->setTextColor(plat::ui::Color::fromBytes(0x5A, 0x5A, 0x5A));
  root->addSubview(caption);
  load.outlet("chooseLabel", caption);
  // The phone's mark and the platforms' own.
  auto phone = columnButton(*root, load, "phoneBtn", "login_phone", w);
  auto wechat = columnButton(*root, load, "wechatBtn", "wechat", w);
  auto qq = columnButton(*root, load, "QQBtn", "qq", w);
  auto weibo = columnButton(*root, load, "weiboBtn", "weibo", w);
  // Two equal buttons with margins of 30 and a gap of 15 between them. For a width of 375 each is
  // 150 wide: the first spans 30 to 180, the second starts at 187.5 + 7.5 = 195 and ends at 345.
  // Their top is 64 above the screen's bottom, which leaves 24 under a height of 40. They are not
  // part of the column that layoutColumn moves.
  auto reg = std::make_shared<plat::ui::Button>(Rect{{30, screen.height() - 64}, {(w - 75) / 2, 40}});
  auto signIn = std::make_shared<plat::ui::Button>(Rect{{w / 2 + 7.5, screen.height() - 64}, {(w - 75) / 2, 40}});
  for (const auto& b : {reg, signIn}) {
    b->setBackgroundColor(plat::ui::Color::fromBytes(246, 171, 43));
    root->addSubview(b);
  }
  load.outlet("registerBtn", reg);
  load.outlet("loginBtn", signIn);

  // The file's wiring: the phone and sign-in buttons open the phone sign-in.
  auto* owner = dynamic_cast<LoginMainViewController*>(load.owner());
  // With an owner of another class the cast gives null, and the views are still built but no
  // button gets an action.
  if (owner) {
    auto wire = [owner](plat::ui::Button& b, void (LoginMainViewController::*action)()) {
      wireTouchUpInside(b, *owner, action);
    };
    wire(*phone, &LoginMainViewController::loginBtnClick);
    wire(*signIn, &LoginMainViewController::loginBtnClick);
    wire(*reg, &LoginMainViewController::registerBtnClick);
    wire(*wechat, &LoginMainViewController::wechatBtnClick);
    wire(*qq, &LoginMainViewController::qqBtnClick);
    wire(*weibo, &LoginMainViewController::weiboBtnClick);
  }
  return {root};
}

// Moves a view vertically and keeps its left edge and size. A null view is skipped, so a missing
// outlet does not stop the layout.
void placeAt(const std::shared_ptr<plat::ui::View>& v, double top) {
  if (!v) return;
  Rect f = v->frame();
  f.origin.y = top;
  v->setFrame(f);
}

// A missing view counts as 0, so whatever is stacked below it is placed from the top of the
// screen.
double bottomOf(const std::shared_ptr<plat::ui::View>& v) { return v ? v->frame().maxY() : 0; }
double heightOf(const std::shared_ptr<plat::ui::View>& v) { return v ? v->frame().height() : 0; }

std::string codeText(int code) { return plat::text::textFromInteger(code); }
}  // namespace signinentry
}  // namespace

// The observer is registered under this pointer in viewDidLoad, so the entry has to go before the
// address becomes invalid.
LoginMainViewController::~LoginMainViewController() { NotificationUtil::removeObserver(this); }

void LoginMainViewController::registerInterfaceFile() {
  // loadView calls this on each load, which is why the builder is registered through the once-only
  // call.
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, signinentry::buildScreen);
}

void LoginMainViewController::loadView() {
  // Registration comes first, because the next line loads the view by the same file name.
  registerInterfaceFile();
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

// Stores a view of the built screen under its outlet name. A view of an unexpected type becomes
// null through the dynamic cast, which is why the code below tests each view before using it. An
// unknown name is ignored.
void LoginMainViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  auto button = [&] { return std::dynamic_pointer_cast<plat::ui::Button>(view); };
  auto image = [&] { return std::dynamic_pointer_cast<plat::ui::ImageView>(view); };
  if (name == "backgroundView") backgroundView_ = image();
  else if (name == "logoView") logoView_ = image();
  else if (name == "chooseLabel") chooseLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  else if (name == "phoneBtn") phoneBtn_ = button();
  else if (name == "wechatBtn") wechatBtn_ = button();
  else if (name == "QQBtn") QQBtn_ = button();
  else if (name == "weiboBtn") weiboBtn_ = button();
  else if (name == "registerBtn") registerBtn_ = button();
  else if (name == "loginBtn") loginBtn_ = button();
}

void LoginMainViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Set before the gaps and images below are chosen from it; updateViewForLanguage and
  // alignButtons read it too.
  isIpad_ = plat::ui::Screen::mainScreen().userInterfaceIdiom() == plat::ui::UserInterfaceIdiom::Pad;
  for (const auto& b : {registerBtn(), loginBtn()}) {
    if (b) b->layer().setCornerRadius(4);
  }
  isDismiss_ = false;
  const std::string model = DeviceMgr::sharedInstance().getCurrentDeviceModel();
  // The two named models only widen the gap under the logo. The tablet branch replaces images,
  // fonts and gaps, and any other phone keeps the default gaps.
  if (model == "iPhone 6") {
    gaps_.logoAndChooseLabelSpace += 10;
  } else if (model == "iPhone 6 Plus") {
    gaps_.logoAndChooseLabelSpace += 15;
  } else if (isIpad_) {
    if (auto bg = backgroundView_.lock()) bg->setImage(plat::ui::Image::imageNamed("bg_ipad"));
    if (auto caption = chooseLabel()) caption->setFont(plat::ui::Font::systemFontOfSize(25));
    const std::pair<std::shared_ptr<plat::ui::Button>, const char*> buttons[] = {
        {phoneBtn(), "phone_ipad"}, {wechatBtn(), "weixin_ipad"}, {QQBtn(), "QQ_ipad"}, {weiboBtn(), "weibo_ipad"}};
    for (const auto& [b, image] : buttons) {
      if (!b) continue;
      b->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(32));
      // The same mark is set for both states, so that it stays unchanged while the button is
      // pressed and only the background differs.
      b->setImage(plat::ui::Image::imageNamed(image), plat::ui::kControlStateNormal);
      b->setImage(plat::ui::Image::imageNamed(image), plat::ui::kControlStateHighlighted);
      b->setBackgroundImage(plat::ui::Image::imageNamed("Button_ipad"), plat::ui::kControlStateNormal);
      b->setBackgroundImage(plat::ui::Image::imageNamed("Button_hightlight_ipad"), plat::ui::kControlStateHighlighted);
    }
    gaps_.phoneAndWechatSpace = 30;
    gaps_.QQAndWeiboSpace = 30;
  }
  // The QQ button is placed from the phone button, not from the WeChat one. Hiding WeChat
  // therefore needs a smaller phoneAndQQSpace, which moves QQ up into the free slot.
  if (!plat::WeChatKit::shared().isWXAppInstalled()) {
    if (auto b = wechatBtn()) b->setHidden(true);
    gaps_.phoneAndQQSpace = isIpad_ ? 30 : 15;
  } else if (isIpad_) {
    // Leaves room for the WeChat button between phone and QQ: a gap of 30, one button height and
    // another 30. With a height of 44 this is 104. The Weibo button's height stands for that of
    // all four, which columnButton makes equal.
    gaps_.phoneAndQQSpace = signinentry::heightOf(weiboBtn()) + 60;
  }
  // The first pass only measures. The Weibo button is the lowest of the column, so its bottom
  // minus topSpace is the column's height, and the second pass then applies the centred top. For a
  // screen of 667, a topSpace of 50 and a bottom of 517, the height is 467 and the new top is (667
  // - 517 + 50) / 2 = 100, which leaves 100 below as well.
  layoutColumn();
  // Centres the column vertically.
  gaps_.topSpace =
      (plat::ui::Screen::mainScreen().bounds().height() - signinentry::bottomOf(weiboBtn()) + gaps_.topSpace) / 2;
  layoutColumn();
  // The handler holds the screen weakly, so a registered notification does not keep it alive.
  // shared_from_this needs the controller to be owned by a shared_ptr already.
  std::weak_ptr<LoginMainViewController> weakSelf =
      std::static_pointer_cast<LoginMainViewController>(shared_from_this());
  NotificationUtil::registerNotification(
      this, [weakSelf](const plat::Notification&) { if (auto s = weakSelf.lock()) s->locauserinfook(); },
      kNotificationUserInfoReady);
}

// Stacks the column from gaps_.topSpace downwards. Each step reads the bottom of a view placed
// before it, so the order of the calls matters. All gaps have to be final before the call, and it
// can be repeated after a gap changes.
void LoginMainViewController::layoutColumn() {
  using signinentry::bottomOf;
  using signinentry::placeAt;
  placeAt(logoView(), gaps_.topSpace);
  placeAt(chooseLabel(), bottomOf(logoView()) + gaps_.logoAndChooseLabelSpace);
  placeAt(phoneBtn(), bottomOf(chooseLabel()) + gaps_.chooseLabelAndPhoneSpace);
  placeAt(wechatBtn(), bottomOf(phoneBtn()) + gaps_.phoneAndWechatSpace);
  placeAt(QQBtn(), bottomOf(phoneBtn()) + gaps_.phoneAndQQSpace);
  placeAt(weiboBtn(), bottomOf(QQBtn()) + gaps_.QQAndWeiboSpace);
}

void LoginMainViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Dark status bar content for this light screen; viewWillDisappear switches back to light
  // content.
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
  if (navBackgroudView) navBackgroudView->setAlpha(0);
}

void LoginMainViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
}

void LoginMainViewController::updateViewForLanguage() {
  using signinentry::kTable;
  const std::pair<std::shared_ptr<plat::ui::Button>, const char*> titles[] = {
      {phoneBtn(), "login_phone_title"}, {wechatBtn(), "login_wechat_title"},
      {QQBtn(), "login_qq_title"},       {weiboBtn(), "login_weibo_title"}};
  for (const auto& [b, key] : titles) {
    if (b) b->setTitle(LangUtil::langForKey(key, kTable), plat::ui::kControlStateNormal);
  }
  if (auto b = registerBtn()) b->setTitle(LangUtil::langForKey("register"), plat::ui::kControlStateNormal);
  if (auto b = loginBtn()) b->setTitle(LangUtil::langForKey("login"), plat::ui::kControlStateNormal);
  if (auto caption = chooseLabel()) caption->setText(LangUtil::langForKey("login_choose_label", kTable));
  if (auto logo = logoView()) {
    const char* image = nullptr;
    if (LangUtil::isChinese() && !LangUtil::isChineseTranditional()) image = isIpad_ ? "logo_zh_ipad" : nullptr;
    else if (LangUtil::isChinese()) image = isIpad_ ? "logo_tr_ipad" : "logo_traditional";
    else image = isIpad_ ? "logo_en_ipad" : "logo_en";
    if (image) logo->setImage(plat::ui::Image::imageNamed(image));
  }
  // Has to follow the titles, because alignButtons measures the phone button's title in its
  // current language.
  alignButtons();
}

// Centres the phone button's mark and title as one block, then shifts the other three buttons so
// that their marks and titles line up with it. The phone button is the reference, so nothing is
// aligned without it.
void LoginMainViewController::alignButtons() {
  auto phone = phoneBtn();
  if (!phone) return;
  auto iconWidth = [](const std::shared_ptr<plat::ui::Button>& b) {
    auto image = b ? b->imageForState(plat::ui::kControlStateNormal) : nullptr;
    return image ? image->size().width : 0.0;
  };
  const double w = phone->frame().width();
  const double i = iconWidth(phone);
  const double t = phone->titleLabel()->sizeThatFits({w, phone->frame().height()}).width;
  // Half of the room left over beside mark, title and gap. On a phone with a button width of 315,
  // a mark of 24 and a title of 80, the shift is (315 - (24 + 80 + 15)) / 2 = 98.
  const double shift = (w - (i + t + (isIpad_ ? 45 : 15))) / 2;
  // The right inset is the negative of the left one, so the content area moves right without
  // getting narrower, and a long title is not cut by the shift.
  phone->setContentEdgeInsets({0, shift, 0, -shift});
  for (const auto& b : {wechatBtn(), QQBtn(), weiboBtn()}) {
    if (!b) continue;
    // Lines up the centres of marks of different widths. With a phone mark of 24 at 98, the centre
    // is at 110; a mark of 30 gives d = 3 and starts at 95, so its centre is at 110 too. A
    // narrower mark gives a negative d and starts further right.
    const double d = (iconWidth(b) - i) / 2;
    b->setContentEdgeInsets({0, shift - d, 0, -(shift - d)});
    const plat::ui::EdgeInsets title = b->titleEdgeInsets();
    // The wider mark has moved the title, and the inset takes that back. With a title inset of 15
    // and the numbers above, the title starts at 95 + 30 + 12 = 137, the same as the phone's 98 +
    // 24 + 15.
    b->setTitleEdgeInsets({0, title.left - d, 0, -d});
  }
}

void LoginMainViewController::registerBtnClick() { pushViewController(std::make_shared<RegisterViewController>(), true); }

void LoginMainViewController::loginBtnClick() { pushViewController(std::make_shared<LoginViewController>(), true); }

void LoginMainViewController::wechatBtnClick() { loginWithType(plat::SharePlatform::kWeChat, kPlatformWeChat); }

void LoginMainViewController::qqBtnClick() { loginWithType(plat::SharePlatform::kQQ, kPlatformQQ); }

void LoginMainViewController::weiboBtnClick() { loginWithType(plat::SharePlatform::kSinaWeibo, kPlatformWeibo); }

void LoginMainViewController::facebookBtnClick() { loginWithType(plat::SharePlatform::kFacebook, kPlatformFacebook); }

void LoginMainViewController::loginWithType(plat::SharePlatform platform, int partyType) {
  auto& kit = plat::ShareKit::shared();
  // Drops the platform's earlier authorization before a new one is asked for; after the request,
  // the call could hit the new one.
  kit.cancelAuthorize(platform);
  std::weak_ptr<LoginMainViewController> weakSelf =
      std::static_pointer_cast<LoginMainViewController>(shared_from_this());
  // Both ways of asking below share this callback. It holds the screen weakly, so an answer that
  // comes after the screen has gone is dropped.
  auto report = [weakSelf, platform, partyType](plat::ShareResponseState state, const plat::ShareUser& user,
                                               const std::string& error) {
    if (auto s = weakSelf.lock()) s->dealWithStateChanged(platform, partyType, state, user, error);
  };
  // Weibo with its app installed goes through authorize, so that a scope can be sent along. All
  // other cases, Weibo without the app included, ask for the user's profile directly.
  if (platform == plat::SharePlatform::kSinaWeibo && plat::WeiboKit::shared().isWeiboAppInstalled()) {
    Json::Value settings(Json::objectValue);
    settings["scopes"] = Json::Value(Json::arrayValue);
    settings["scopes"].append("follow_app_official_microblog");
    kit.authorize(platform, settings, report);
    return;
  }
  kit.getUserInfo(platform, report);
}

void LoginMainViewController::dealWithStateChanged(plat::SharePlatform platform, int partyType,
                                                   plat::ShareResponseState state, const plat::ShareUser& user,
                                                   const std::string&) {
  // The begin state is only progress and a later state follows, so it shows nothing. Every state
  // other than begin and success ends the attempt with the same tip.
  if (state == plat::ShareResponseState::kBegin) return;
  if (state != plat::ShareResponseState::kSuccess) {
    TipsUtil::showWithText(LangUtil::langForKey("authorization failed", signinentry::kBrill));
    return;
  }
  showTips(LangUtil::langForKey("Loading...", signinentry::kBrill));
  const Json::Value info = dealWithUserInfo(platform, user);
  std::weak_ptr<LoginMainViewController> weakSelf =
      std::static_pointer_cast<LoginMainViewController>(shared_from_this());
  // The callbacks copy info, because a first sign-in needs the same profile again for the
  // registration after this method has returned.
  LoginMgr::sharedInstance().loginWithType(
      partyType, info,
      [weakSelf, partyType, info](const Json::Value& envelope) {
        if (auto s = weakSelf.lock()) s->answered(partyType, info, envelope);
      },
      [weakSelf](const std::string&) {
        auto s = weakSelf.lock();
        if (!s) return;
        s->hideTips();
        TipsUtil::showWithText(LangUtil::langForKey("unknown_error_login_failed", signinentry::kTable));
      });
}

void LoginMainViewController::answered(int partyType, const Json::Value& info, const Json::Value& envelope) {
  hideTips();
  // A missing code or one that is not a whole number becomes -1, which ends in the unknown-error
  // tip. The object test comes first because looking up a key in a JSON value of another kind is
  // an error.
  const int code = envelope.isObject() && envelope["code"].isIntegral() ? envelope["code"].asInt() : -1;
  // Nothing more to do on success: locauserinfook closes the screen once the user info is ready.
  if (code == 0) return;
  // This code leads to a registration with the profile just received instead of an error tip.
  if (code == 203) {
    registerWithUserInfo(partyType, info);
    return;
  }
  const char* key = code == 204   ? "the_account_has_been_blocked"
                    : code == 216 ? "third_party_authorization_failed"
                                  : "unknown_error_login_failed";
  TipsUtil::showWithText(LangUtil::langForKey(key, signinentry::kTable));
}

// Turns the platform's user into the fields sent to LoginMgr. A value the platform did not give is
// left out, except gender and birthday, which are always present as text.
Json::Value LoginMainViewController::dealWithUserInfo(plat::SharePlatform platform, const plat::ShareUser& user) {
  Json::Value info(Json::objectValue);
  if (user.nickname) info["nickname"] = *user.nickname;
  if (user.icon) info["avatar"] = *user.icon;
  if (user.credential) info["access_token"] = user.credential->token;
  // Only male gives "1"; every other value, an unknown gender included, gives "0".
  info["gender"] = signinentry::codeText(user.gender == plat::ShareGender::kMale ? 1 : 0);
  // Whole seconds, as "%.0f" rounds them.
  info["birthday"] = user.birthday ? plat::text::textFromInteger(static_cast<int64_t>(std::llround(*user.birthday)))
                                   : std::string("0");
  if (user.uid) info["open_id"] = *user.uid;
  // Reads a field of the platform's raw answer as text, or nothing if it is absent or null. A
  // value that is not a string is written as JSON and trimmed, because toStyledString ends with a
  // line break: the number 1 becomes "1".
  auto raw = [&](const char* key) -> std::optional<std::string> {
    if (!user.rawData.isObject() || !user.rawData.isMember(key)) return std::nullopt;
    const Json::Value& v = user.rawData[key];
    if (v.isString()) return v.asString();
    if (v.isNull()) return std::nullopt;
    return plat::text::trimWhitespaceAndNewlines(v.toStyledString());
  };
  if (platform == plat::SharePlatform::kSinaWeibo) {
    if (auto v = raw("verified_type")) info["verified"] = *v;
  }
  if (platform == plat::SharePlatform::kWeChat) {
    if (auto v = raw("unionid")) info["union_id"] = *v;
  }
  return info;
}

// Registers a platform user who has no account yet. If the nickname is missing or not accepted, no
// registration is sent from here and the editor receives the platform type and the profile.
// Otherwise the picture is loaded first, the registration follows, and the editor opens after it
// succeeds.
void LoginMainViewController::registerWithUserInfo(int partyType, const Json::Value& info) {
  auto editor = std::make_shared<NicknameViewController>();
  const std::string nickname = info["nickname"].isString() ? info["nickname"].asString() : std::string();
  editor->setNickname(nickname);
  if (!UserUtil::sharedInstance().isEnableSubmit(nickname)) {
    hideTips();
    editor->setThreeParty(partyType);
    editor->setDic(info);
    pushViewController(editor, true);
    return;
  }
  // The image view is hidden and serves only to load the picture. It is created once and reused on
  // further attempts.
  if (!avatarView_) {
    avatarView_ = std::make_shared<plat::ui::ImageView>();
    avatarView_->setHidden(true);
    view()->addSubview(avatarView_);
  }
  const std::string avatar = info["avatar"].isString() ? info["avatar"].asString() : std::string();
  std::weak_ptr<LoginMainViewController> weakSelf =
      std::static_pointer_cast<LoginMainViewController>(shared_from_this());
  // The callbacks own the editor until it is pushed, but hold the screen weakly. If the screen has
  // gone when the picture arrives, the registration is still sent and only the tips and the push
  // are skipped.
  plat::net::setImageWithURL(
      *avatarView_, avatar, nullptr, 0, {},
      [weakSelf, partyType, info, editor](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
        // With or without a picture, the registration goes.
        LoginMgr::sharedInstance().registerWithType(
            partyType, info, image,
            [weakSelf, editor](const Json::Value&) {
              auto s = weakSelf.lock();
              if (!s) return;
              s->hideTips();
              s->pushViewController(editor, true);
            },
            [weakSelf](const std::string&) { if (auto s = weakSelf.lock()) s->hideTips(); });
      });
}

// Runs when the user info is ready and closes the whole sign-in flow: the navigation controller
// with the screens pushed on it, or just this screen if there is none.
void LoginMainViewController::locauserinfook() {
  hideTips();
  // The flag lets a repeated notification pass without a second dismissal; viewDidLoad clears it.
  if (isDismiss_) return;
  if (auto* nav = navigationController()) nav->dismissViewControllerAnimated(true);
  else dismissViewControllerAnimated(true);
  isDismiss_ = true;
}
