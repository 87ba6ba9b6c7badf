#include "app/account/LicenseAgreeMentViewController.h"

#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace {
constexpr const char* kLicenseTitleKey = "license";
constexpr const char* kLicenseTitleTable = "quilm";
constexpr const char* kLicensePathSimplified = "/system/protocol.html";
constexpr const char* kLicensePathTraditional = "/system/protocol-ft.html";
constexpr const char* kLicensePathOther = "/system/protocol-en.html";
}  // namespace

LicenseAgreeMentViewController::LicenseAgreeMentViewController() = default;

std::string LicenseAgreeMentViewController::agreementAddress() {
  const char* path = kLicensePathOther;
  if (LangUtil::isChinese()) path = LangUtil::isChineseTranditional() ? kLicensePathTraditional : kLicensePathSimplified;
  return AppServerMgr::sharedInstance().getResUrl() + path;
}

void LicenseAgreeMentViewController::loadView() {
  auto web = std::make_shared<plat::ui::WebView>(plat::ui::Screen::mainScreen().bounds());
  webView_ = web;
  setView(web);
}

void LicenseAgreeMentViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(plat::ui::Color::whiteColor());
  setTitle(LangUtil::langForKey(kLicenseTitleKey, kLicenseTitleTable));
  auto web = webView();
  if (!web) return;
  // The web view is the screen's whole view, under the see-through bar:
  // its page starts below the bar and scrolls up under it.
  const double top = viewTop();
  web->scrollView()->setContentInset({top, 0, 0, 0});
  web->scrollView()->setContentOffset({0, -top});
  web->setDelegate(std::static_pointer_cast<LicenseAgreeMentViewController>(shared_from_this()));
  web->loadRequest(plat::ui::URLRequest(agreementAddress()));
}
