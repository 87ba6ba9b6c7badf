/*
 * Shows one address in a web view and turns links of the application's own scheme into native
 * actions. viewDidLoad checks strurl_, rewrites it with the user's flags and starts the load, so
 * setStrurl has to run before the view loads; the share button later passes on the rewritten
 * address. Load requests reach webViewShouldStartLoadWithRequest, which lets the web view go on or
 * hands the link to handleInternalURL and cancels it. There the path picks a user's page, a live
 * course or one of the two application flows, which read the signed-in user afresh on each call.
 */
#include "app/ui/WebViewController.h"

#include <cstdlib>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/core/LangUtil.h"
#include "app/core/shareView.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/VOauthViewController.h"
#include "app/live/LiveUtil.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/web/wire/WebAddress.h"

namespace webscreen {
constexpr const char* kMyViewPath = "fernwickopen://myview";
constexpr const char* kLivePath = "fernwickopen://live";
constexpr const char* kBecomeTeacherPath = "fernwickopen://becometeacher";
constexpr const char* kBecomeVipPath = "fernwickopen://becomevip";
constexpr const char* kArgumentKey = "key";
constexpr const char* kShareKey = "share";
constexpr const char* kKesraTable = "kesra";
constexpr const char* kQuilmTable = "quilm";
// Looked up in kQuilmTable, unlike the other language keys here, which belong to kKesraTable.
constexpr const char* kApplyingKey = "VERIFY_STATUS_APPLY";
constexpr const char* kAlreadyTeacherKey = "noneedaddteacher";
constexpr const char* kAlreadyVerifiedKey = "noneedaddv";
constexpr const char* kTeacherMayApplyKey = "canaddv";
constexpr const char* kShareText = "Tavolen";
constexpr const char* kShareLogo = "live_common_logo";
constexpr const char* kTitleScript = "document.title";
constexpr int32_t kTeacherType = 1;  // user_type of a teacher
// Space left free above the web view. It is also taken off the height, so the view ends at the
// screen's bottom: a screen 667 high gives a web view of 603.
constexpr double kNavigationTop = 64;

// Gives 0 to 15, or -1 for any other character, which is how URLDecodedString recognises a
// malformed escape. 'c' gives 2 + 10 = 12.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isTeacher(const UserModel& user) { return plat::text::intValue(user.user_type) == kTeacherType; }
}  // namespace webscreen

// At most one flag is 1, because the teacher test comes first: a teacher with vip_status 2 gets
// btnVipShow=0 and btnIdtShow=1, anyone else with -1 or 2 gets 1 and 0. Without a signed-in user
// both are 0. The flags are appended to whatever comes in, so an address must pass through here
// once only.
std::string WebViewController::pageAddress(const std::string& url) {
  auto user = UserMgr::sharedInstance().userModel();
  int vip = 0;
  int idt = 0;
  if (user && webscreen::isTeacher(*user)) {
    idt = 1;
  } else if (user && (user->vip_status == -1 || user->vip_status == 2)) {
    vip = 1;
  }
  return plat::text::format("%s?btnVipShow=%d?btnIdtShow=%d", url.c_str(), vip, idt);
}

bool WebViewController::opensAddress(const std::string& url) {
  if (plat::ui::webaddress::isWebAddress(url)) return true;
  plat::ConsoleLog::logf("web page screen: \"%s\" is no web address; nothing opens", url.c_str());
  return false;
}

void WebViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  webView_ = plat::ui::make<plat::ui::WebView>(
      plat::ui::Rect(0, webscreen::kNavigationTop, screen.size.width,
                     screen.size.height - webscreen::kNavigationTop));
  view()->addSubview(webView_);
  // The check looks at the address as the caller gave it, before the flags are added. Its result
  // only decides the load below; a refused address still leaves a complete screen with its share
  // button.
  const bool opens = opensAddress(strurl_);
  strurl_ = pageAddress(strurl_);
  // Set before the load starts, so that the first request already passes through the link filter.
  // shared_from_this requires the controller to be owned by a shared_ptr by now.
  webView_->setDelegate(std::static_pointer_cast<WebViewController>(shared_from_this()));
  if (opens) webView_->loadRequest(plat::ui::URLRequest(strurl_));
  // The button's handler holds the controller weakly: it does not keep the screen alive, and a tap
  // after the screen is gone does nothing.
  std::weak_ptr<WebViewController> weak = std::static_pointer_cast<WebViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(webscreen::kShareKey, webscreen::kKesraTable),
      plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->right();
      }));
}

void WebViewController::right() { share(strurl_, plat::ui::Image::imageNamed(webscreen::kShareLogo)); }

void WebViewController::share(const std::string& url, const std::shared_ptr<const plat::ui::Image>& image) {
  // The panel is hosted by the navigation controller's view when there is one, else by this
  // controller's own view, so sharing also works outside a navigation stack.
  plat::ui::NavigationController* nav = navigationController();
  std::shared_ptr<plat::ui::View> host = nav ? nav->view() : view();
  shareView::sharedInstance()->showsharealvwithimage(image, webscreen::kShareText, url, title(), true,
                                                     host);
}

// Returning false cancels the navigation and leaves the current page in place. That holds for
// every link of the application's scheme, even one whose path handleInternalURL does not know.
bool WebViewController::webViewShouldStartLoadWithRequest(plat::ui::WebView&,
                                                          const plat::ui::URLRequest& request,
                                                          plat::ui::WebViewNavigationType) {
  if (shouldHandleInternalURL(request.url)) {
    handleInternalURL(request.url);
    return false;
  }
  return true;
}

// The title is asked of the page's own document, so it is taken when a load finishes, and again
// after each further page.
void WebViewController::webViewDidFinishLoad(plat::ui::WebView& webView) {
  setTitle(webView.stringByEvaluatingJavaScriptFromString(webscreen::kTitleScript));
}

bool WebViewController::shouldHandleInternalURL(const std::string& url) {
  return plat::text::hasPrefix(url, kAppLinkScheme);
}

void WebViewController::handleInternalURL(const std::string& url) {
  const size_t mark = url.find('?');
  const std::string path = mark == std::string::npos ? url : url.substr(0, mark);
  // The two applications take no argument, so they are settled before the query is parsed and work
  // without one.
  if (path == webscreen::kBecomeTeacherPath) {
    becomeTeacher();
    return;
  }
  if (path == webscreen::kBecomeVipPath) {
    becomeVip();
    return;
  }
  if (path != webscreen::kMyViewPath && path != webscreen::kLivePath) return;
  const std::optional<Json::Value> params = paramerValue(url);
  // The object test has to come before isMember, which jsoncpp allows only on an object or null. A
  // missing or unreadable query ends here without any action.
  if (!params || !params->isObject() || !params->isMember(webscreen::kArgumentKey)) return;
  const Json::Value& key = (*params)[webscreen::kArgumentKey];
  // Pages may send the key as a string or as another JSON value such as a number; both end up as
  // text.
  const std::string argument = key.isString() ? key.asString() : plat::json::textForm(key);
  if (argument.empty()) return;
  if (path == webscreen::kMyViewPath) {
    if (plat::ui::NavigationController* nav = navigationController()) {
      UserUtil::sharedInstance().goUserIndexWithVc(*nav, argument);
    }
  } else {
    LiveUtil::sharedInstance().onCourseClickWithCourseID(argument, this, false);
  }
}

// The part after the '?' is one JSON value, not name=value pairs. The address is decoded first:
// "?%7B%22key%22%3A12%7D" becomes "?{"key":12}" and the text from the brace on is parsed. Without
// a '?' the result is nullopt.
std::optional<Json::Value> WebViewController::paramerValue(const std::string& url) {
  const std::string decoded = URLDecodedString(url);
  const size_t mark = decoded.find('?');
  if (mark == std::string::npos) return std::nullopt;
  return jsonValue(decoded.substr(mark + 1));
}

std::optional<Json::Value> WebViewController::jsonValue(const std::string& text) {
  return plat::json::parse(text);
}

// Works byte by byte in a single pass, so UTF-8 sequences come together again and "%2541" yields
// "%41", not "A". Malformed escapes are copied as they stand, and '+' stays '+'.
std::string WebViewController::URLDecodedString(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text; a '%' with fewer than two characters after it is
    // copied literally.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = webscreen::hexDigit(text[i + 1]);
      const int lo = webscreen::hexDigit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits; the loop's own step passes the '%'. For "%41" the byte pushed is 4
        // * 16 + 1 = 65, 'A'.
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

void WebViewController::toast(const std::string& key, const std::string& table) {
  auto t = plat::ui::Toast::makeText(LangUtil::langForKey(key, table));
  t->setDurationMs(kToastMs);
  t->show();
}

void WebViewController::becomeTeacher() {
  auto user = UserMgr::sharedInstance().userModel();
  // Status 0 and 1 only show a message. Any other value, including the -1 used when nobody is
  // signed in, opens the application screen.
  const int64_t status = user ? plat::text::intValue(user->verify_status) : -1;
  auto screen = std::make_shared<BQBecomeTeacherViewController>();
  screen->setUserModel(user);
  if (status == 0) {
    toast(webscreen::kApplyingKey, webscreen::kQuilmTable);
  } else if (status == 1) {
    toast(webscreen::kAlreadyTeacherKey, webscreen::kKesraTable);
  } else if (plat::ui::NavigationController* nav = navigationController()) {
    nav->pushViewController(screen, true);
  }
}

// The order of the tests matters: vip_status 0 or 1 ends with its own message whatever the user's
// type. Only then is a teacher looked at, who gets a message unless verify_status is 0. Everybody
// else, also without a signed-in user, goes on to the application screen.
void WebViewController::becomeVip() {
  auto user = UserMgr::sharedInstance().userModel();
  const int32_t vip = user ? user->vip_status : -1;
  if (vip == 0) {
    toast(webscreen::kApplyingKey, webscreen::kQuilmTable);
  } else if (vip == 1) {
    toast(webscreen::kAlreadyVerifiedKey, webscreen::kKesraTable);
  } else if (user && webscreen::isTeacher(*user) && plat::text::intValue(user->verify_status) != 0) {
    toast(webscreen::kTeacherMayApplyKey, webscreen::kKesraTable);
  } else if (plat::ui::NavigationController* nav = navigationController()) {
    auto screen = std::make_shared<VOauthViewController>();
    // Set before the push, so the screen knows its type by the time it is shown.
    screen->setOauth_type(kOauthTypeVerifiedStudent);
    nav->pushViewController(screen, true);
  }
}
