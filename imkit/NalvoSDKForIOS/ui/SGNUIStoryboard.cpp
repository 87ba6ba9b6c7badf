/*
 * Pairs each screen of the sign-in flow with one function that makes its controller and one that
 * lays out its view, and hands out new controllers by identifier. The layout half is registered as
 * an interface file, so it runs when that file is loaded, not when the controller is made. Loading
 * stacks the rows down a root view and publishes each as a named outlet, the name the controllers
 * use to find their fields and buttons. The table and the interface file registry are shared by
 * the whole process, so a storyboard object has no state of its own.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUIStoryboard.h"

#include <functional>
#include <map>

#include "imkit/NalvoSDKForIOS/ui/SGNUICountryViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUILoginViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUINavigationController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIRegViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdLoginViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdRegViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdVerifyViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIView.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

namespace {

using plat::ui::Rect;

// Every screen is laid out at this one size, which makes a row 375 - 2 * 20 = 335 wide.
constexpr double kSGNUIWidth = 375;
constexpr double kSGNUIHeight = 667;
constexpr double kSGNUIMargin = 20;
constexpr double kSGNUIRow = 44;

// Builds a screen's views: a root SGNUIView with the rows added in order
// down the screen, each named as an outlet.
class SGNUILayout {
 public:
  // `load_` is a reference, so a layout must not outlive the load callback it is made in; the root
  // is shared and can be returned from there.
  explicit SGNUILayout(plat::ui::InterfaceFileLoad& load)
      : load_(load), root_(plat::ui::make<SGNUIView>(Rect(0, 0, kSGNUIWidth, kSGNUIHeight))) {}

  template <class T>
  std::shared_ptr<T> add(const std::string& name, std::shared_ptr<T> view, double height = kSGNUIRow) {
    // Rows start at y = 20 with a gap of 8: at the default height of 44 they sit at 20, 72, 124,
    // 176 and so on. The 560 high country table ends at 580, inside the root's 667.
    view->setFrame(Rect(kSGNUIMargin, y_, kSGNUIWidth - 2 * kSGNUIMargin, height));
    y_ += height + 8;
    root_->addSubview(view);
    // The name must equal the string a controller passes to outlet(); the compiler does not catch
    // a mismatch.
    load_.outlet(name, view);
    return view;
  }
  std::shared_ptr<plat::ui::TextField> field(const std::string& name, const std::string& placeholder,
                                             bool secure = false) {
    auto f = add(name, plat::ui::make<plat::ui::TextField>());
    f->setPlaceholder(placeholder);
    f->setSecureTextEntry(secure);
    return f;
  }
  std::shared_ptr<plat::ui::Button> button(const std::string& name, const std::string& title) {
    auto b = add(name, plat::ui::Button::buttonWithType(plat::ui::ButtonType::System));
    b->setTitle(title, plat::ui::kControlStateNormal);
    return b;
  }
  std::shared_ptr<SGNUIView> root() const { return root_; }

 private:
  plat::ui::InterfaceFileLoad& load_;
  std::shared_ptr<SGNUIView> root_;
  double y_ = kSGNUIMargin;
};

using SGNUIScreenMaker = std::function<std::shared_ptr<SGNUIViewController>()>;
using SGNUIViewMaker = std::function<void(SGNUILayout&)>;

// `make` gives a controller without views; `layout` fills the root view later, during the load.
struct SGNUIScreen {
  SGNUIScreenMaker make;
  SGNUIViewMaker layout;
};

// The five rows take y = 20 to 272. The name of the last one is a parameter because the submit
// button is "loginButton" on the sign-in screen and "regButton" on the registration screen.
void SGNUISmsRows(SGNUILayout& l, const char* submitName, const char* submitTitle) {
  l.button("countryButton", "中国 +86");
  l.field("usernameField", "手机号");
  l.button("sendSMSButton", "获取验证码");
  l.field("verifyCodeField", "验证码");
  l.button(submitName, submitTitle);
}

// The table is built on the first call, once even if several threads make that call together. It
// is never deleted, so references to it stay valid while the process exits.
const std::map<std::string, SGNUIScreen>& SGNUIScreens() {
  static const auto* screens = new std::map<std::string, SGNUIScreen>{
      {SGNUIStoryboard::kLoginView,
       {[] { return std::make_shared<SGNUILoginViewController>(); },
        [](SGNUILayout& l) {
          SGNUISmsRows(l, "loginButton", "登录");
          // The extra rows follow the shared five at y = 280 and 332, and the toolbar at 384.
          // "regButton" stands beside the submit button here, while on the registration screen
          // that name is the submit button itself.
          l.button("regButton", "注册");
          l.button("pwdLoginButton", "帐号密码登录");
          auto bar = l.add("toolbar", plat::ui::make<plat::ui::Toolbar>());
          auto item = [](const char* title, int64_t tag) {
            auto i = plat::ui::BarButtonItem::itemWithTitle(title, plat::ui::BarButtonItemStyle::Plain, {});
            i->setTag(tag);
            return i;
          };
          auto space = [] {
            return plat::ui::BarButtonItem::itemWithSystemItem(
                plat::ui::BarButtonSystemItem::FlexibleSpace, {});
          };
          // Each sign-in item owns the items after it up to the next one.
          bar->setItems({item("QQ", SGNUILoginViewController::kQQItemTag), space(), space(), space(),
                         item("微信", SGNUILoginViewController::kWXItemTag), space(), space(), space(),
                         item("游客", SGNUILoginViewController::kGuestItemTag), space()});
        }}},
      {SGNUIStoryboard::kCountryView,
       {[] { return std::make_shared<SGNUICountryViewController>(); },
        [](SGNUILayout& l) { l.add("countryTable", plat::ui::make<plat::ui::TableView>(), 560); }}},
      {SGNUIStoryboard::kRegView,
       {[] { return std::make_shared<SGNUIRegViewController>(); },
        [](SGNUILayout& l) { SGNUISmsRows(l, "regButton", "注册"); }}},
      {SGNUIStoryboard::kStrPwdLoginView,
       {[] { return std::make_shared<SGNUIStrPwdLoginViewController>(); },
        [](SGNUILayout& l) {
          l.field("userText", "用户名");
          l.field("passwordText", "密码", true);
          l.button("loginButton", "登录");
          l.button("regButton", "注册");
          l.button("backButton", "返回");
        }}},
      {SGNUIStoryboard::kStrPwdRegView,
       {[] { return std::make_shared<SGNUIStrPwdRegViewController>(); },
        [](SGNUILayout& l) {
          l.field("userText", "用户名");
          l.field("passwordText", "密码", true);
          l.field("password2Text", "确认密码", true);
          l.button("regButton", "注册");
        }}},
      {SGNUIStoryboard::kStrPwdVerifyView,
       {[] { return std::make_shared<SGNUIStrPwdVerifyViewController>(); },
        [](SGNUILayout& l) {
          // The picture is taller than a row and covers y = 20 to 80, so the code field starts at
          // 88 and the button at 140.
          l.add("codeImage", plat::ui::make<plat::ui::ImageView>(), 60);
          l.field("codeText", "验证码");
          l.button("changeButton", "换一张");
        }}},
  };
  return *screens;
}

}  // namespace

std::optional<std::string> SGNUIStoryboard::bundlePath() {
  return plat::Bundle::main().pathForResource(kName, kBundleType);
}

std::shared_ptr<SGNUIStoryboard> SGNUIStoryboard::storyboardWithName(const std::string& name,
                                                                     const std::string& bundle) {
  // The name is compared first, so another name is turned away without looking at the file system.
  if (name != kName || !plat::FileManager::isDirectory(bundle))
    return nullptr;
  registerInterfaceFiles();
  return std::make_shared<SGNUIStoryboard>();
}

std::shared_ptr<SGNUIStoryboard> SGNUIStoryboard::main() {
  const std::optional<std::string> bundle = bundlePath();
  return bundle ? storyboardWithName(kName, *bundle) : nullptr;
}

std::string SGNUIStoryboard::interfaceFileFor(const std::string& identifier) {
  // For example, "LoginView" gives "SGNUI.LoginView".
  return std::string(kName) + "." + identifier;
}

void SGNUIStoryboard::registerInterfaceFiles() {
  auto& files = plat::ui::InterfaceFiles::shared();
  for (const auto& [identifier, screen] : SGNUIScreens()) {
    const std::string file = interfaceFileFor(identifier);
    // A file that is already there is left as it is, so repeated calls add nothing twice.
    if (files.hasFile(file)) continue;
    const SGNUIViewMaker layout = screen.layout;
    // The layout function is captured by copy. Each load builds a new root and rows, so two
    // controllers of the same identifier share no views.
    files.registerFile(file, [layout](plat::ui::InterfaceFileLoad& load) {
      SGNUILayout built(load);
      layout(built);
      return std::vector<std::shared_ptr<plat::ui::View>>{built.root()};
    });
  }
}

std::shared_ptr<SGNUIViewController> SGNUIStoryboard::instantiateViewControllerWithIdentifier(
    const std::string& identifier) const {
  const auto& screens = SGNUIScreens();
  auto it = screens.find(identifier);
  if (it == screens.end()) return nullptr;
  // Registering again here covers a registry that was reset after this storyboard was made.
  registerInterfaceFiles();
  // The views do not exist yet at this point, so a caller can still set data that viewDidLoad will
  // read, as is done with the picture of the picture code screen.
  std::shared_ptr<SGNUIViewController> screen = it->second.make();
  screen->setStoryboardIdentifier(identifier);
  return screen;
}

std::shared_ptr<SGNUINavigationController> SGNUIStoryboard::instantiateInitialViewController()
    const {
  auto navigation = std::make_shared<SGNUINavigationController>();
  // kLoginView is a key of the table, so the root controller is not null.
  navigation->setViewControllers({instantiateViewControllerWithIdentifier(kLoginView)});
  return navigation;
}
