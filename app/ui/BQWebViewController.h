// BQWebViewController: a plain in-app page with a loading overlay, shown
// until the page finishes or fails. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/web/WebView.h"

class BQWebViewController : public BaseViewController, public plat::ui::WebViewDelegate {
 public:
  const std::string& url() const { return url_; }
  void setUrl(const std::string& url) { url_ = url; }

  void viewDidLoad() override;
  void webViewDidFinishLoad(plat::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(plat::ui::WebView& webView, const plat::ui::WebError& error) override;

  std::shared_ptr<plat::ui::WebView> webView() const { return webView_; }
  std::shared_ptr<plat::ui::ProgressHUD> loading() const { return _loading; }

 private:
  void hideOverlay();

  std::string url_;
  std::shared_ptr<plat::ui::WebView> webView_;
};
