// LicenseAgreeMentViewController: the user agreement page: a web view
// that loads the agreement from the resource base of the server set in
// use, in the user's language ("/system/protocol.html" simplified Chinese,
// "/system/protocol-ft.html" traditional Chinese,
// "/system/protocol-en.html" any other). Pushed by the sign-in screens;
// the page is inset by the bar's height, so that it starts below the
// see-through bar the view stands under. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/web/WebView.h"

class LicenseAgreeMentViewController : public BaseViewController, public plat::ui::WebViewDelegate {
 public:
  LicenseAgreeMentViewController();

  // The page's address for the language and server set in use.
  static std::string agreementAddress();
  // The screen's view once loaded.
  std::shared_ptr<plat::ui::WebView> webView() const { return webView_.lock(); }

  void loadView() override;
  void viewDidLoad() override;

 private:
  std::weak_ptr<plat::ui::WebView> webView_;
};
