/*
 * Shows one web page under a loading overlay. viewDidLoad builds the web view, starts the request
 * and puts up the overlay, and either end of the load hides it. The address is read only there, so
 * setUrl has to come first.
 */
#include "app/ui/BQWebViewController.h"

#include "platform/ui/ProgressHUD.h"

void BQWebViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const plat::ui::Rect bounds = view()->frame();
  const double top = viewTop();
  webView_ = plat::ui::make<plat::ui::WebView>(
      plat::ui::Rect(bounds.origin.x, top, bounds.size.width, bounds.size.height - top));
  // shared_from_this needs the controller to be held by a shared pointer before its view loads.
  webView_->setDelegate(std::static_pointer_cast<BQWebViewController>(shared_from_this()));
  view()->addSubview(webView_);
  webView_->loadRequest(plat::ui::URLRequest(url_));
  _loading = plat::ui::ProgressHUD::showHUDAddedTo(view().get(), true);
}

void BQWebViewController::webViewDidFinishLoad(plat::ui::WebView&) { hideOverlay(); }

void BQWebViewController::webViewDidFailLoadWithError(plat::ui::WebView&, const plat::ui::WebError&) {
  hideOverlay();
}

void BQWebViewController::hideOverlay() {
  if (_loading) _loading->hide(true);
}
