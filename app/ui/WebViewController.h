// WebViewController: the in-app page of the application server's activity
// and information pages. It tells the page what the signed-in user may
// apply for (two flags in the address), takes the page's title, offers the
// share panel for the page, and acts on the page's links of the
// application's own scheme "fernwickopen://" (a user's page, a live course,
// the teacher and verified-student applications) without navigating.
// It opens web addresses only (http, https): an address from a server or
// a sender that names a file of the device or another scheme is logged
// and opens nothing, whoever hands it over. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ui/web/WebView.h"

namespace plat::ui {
class Image;
}

inline constexpr const char* kAppLinkScheme = "fernwickopen://";

class WebViewController : public BaseViewController, public plat::ui::WebViewDelegate {
 public:
  static constexpr int64_t kToastMs = 3000;

  const std::string& strurl() const { return strurl_; }
  void setStrurl(const std::string& url) { strurl_ = url; }

  void viewDidLoad() override;
  void right();
  void share(const std::string& url, const std::shared_ptr<const plat::ui::Image>& image);

  bool webViewShouldStartLoadWithRequest(plat::ui::WebView& webView, const plat::ui::URLRequest& request,
                                         plat::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(plat::ui::WebView&) override {}
  void webViewDidFinishLoad(plat::ui::WebView& webView) override;

  static bool shouldHandleInternalURL(const std::string& url);
  void handleInternalURL(const std::string& url);
  static std::optional<Json::Value> paramerValue(const std::string& url);
  static std::optional<Json::Value> jsonValue(const std::string& text);
  static std::string URLDecodedString(const std::string& text);
  // The address with the user's two flags.
  static std::string pageAddress(const std::string& url);
  // Whether the screen opens `url`: a web address (http, https). Any other
  // is logged; its openers then push nothing.
  static bool opensAddress(const std::string& url);

  std::shared_ptr<plat::ui::WebView> webView() const { return webView_; }

 private:
  void becomeTeacher();
  void becomeVip();
  static void toast(const std::string& key, const std::string& table);

  std::string strurl_;
  std::shared_ptr<plat::ui::WebView> webView_;
};
