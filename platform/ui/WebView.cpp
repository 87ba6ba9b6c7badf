#include "platform/ui/WebView.h"

#include <fstream>
#include <sstream>

#include "platform/MainLoop.h"

namespace plat::ui {

const char* const kWebErrorDomain = "WebErrorDomain";

namespace {
constexpr const char* kFileScheme = "file://";
constexpr const char* kTitleScript = "document.title";

std::map<std::string, WebPage>& pages() {
  static std::map<std::string, WebPage> registered;
  return registered;
}

// The text between <title> and </title>, if any.
std::string titleOf(const std::string& html) {
  const auto open = html.find("<title>");
  if (open == std::string::npos) return "";
  // 7 is the length of the opening tag; a title that never closes counts as none.
  const auto from = open + 7;
  const auto close = html.find("</title>", from);
  return close == std::string::npos ? "" : html.substr(from, close - from);
}
}  // namespace

WebView::WebView(const Rect& frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

WebView::~WebView() {
  if (pending_) MainLoop::main().cancel(pending_);
}

void WebView::registerPage(const std::string& url, WebPage page) { pages()[url] = std::move(page); }

void WebView::registerHTML(const std::string& url, const std::string& html) { registerPage(url, {titleOf(html), html}); }

void WebView::resetPagesForTesting() { pages().clear(); }

// An exact entry wins: "page?x=1#y" is looked up whole, then as "page". No result makes the load
// fail.
std::optional<WebPage> WebView::pageFor(const std::string& url) const {
  if (auto it = pages().find(url); it != pages().end()) return it->second;
  // A page registered for an address is served, as a static page is, also
  // for that address with a query or a fragment.
  if (const size_t cut = url.find_first_of("?#"); cut != std::string::npos) {
    if (auto it = pages().find(url.substr(0, cut)); it != pages().end()) return it->second;
  }
  if (url.rfind(kFileScheme, 0) == 0) {
    std::ifstream in(url.substr(std::string(kFileScheme).size()), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    WebPage page;
    page.html = text.str();
    page.title = titleOf(page.html);
    return page;
  }
  return std::nullopt;
}

void WebView::loadRequest(const URLRequest& request) { start(request, WebViewNavigationType::Other, true); }

// The HTML is registered under its base address, replacing any page there, because the posted part
// of the load looks pages up by address; a later reload() finds it the same way.
void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  registerHTML(baseURL, html);
  start(URLRequest(baseURL), WebViewNavigationType::Other, true);
}

void WebView::navigate(const std::string& url, WebViewNavigationType type) { start(URLRequest(url), type, true); }

void WebView::reload() {
  if (request_) start(*request_, WebViewNavigationType::Reload, false);
}

// The last history entry is the current one: with A, B the B is dropped and A loaded unrecorded,
// since it is already the last entry.
void WebView::goBack() {
  if (!canGoBack()) return;
  history_.pop_back();
  start(history_.back(), WebViewNavigationType::BackForward, false);
}

// Unlike a load replaced in start(), a stopped one is not reported to the delegate.
void WebView::stopLoading() {
  if (!loading_) return;
  if (pending_) MainLoop::main().cancel(pending_);
  pending_ = 0;
  loading_ = false;
}

void WebView::start(const URLRequest& request, WebViewNavigationType type, bool record) {
  // Keeps the view alive through the delegate calls, which may drop the last other reference.
  auto keep = shared();
  auto d = delegate_.lock();
  // A refusal returns before start() changes any state, so a load under way goes on.
  if (d && !d->webViewShouldStartLoadWithRequest(*this, request, type)) return;
  if (loading_) {
    // The load under way gives way to the new one.
    if (pending_) MainLoop::main().cancel(pending_);
    pending_ = 0;
    if (d) d->webViewDidFailLoadWithError(*this, {kWebErrorCancelled, kWebErrorDomain, "cancelled"});
  }
  request_ = request;
  if (record) history_.push_back(request);
  loading_ = true;
  if (d) d->webViewDidStartLoad(*this);
  std::weak_ptr<Responder> weak = weak_from_this();
  pending_ = MainLoop::main().postDelayed(Duration(0), [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto* web = static_cast<WebView*>(self.get());
    web->pending_ = 0;
    // A delegate may call stopLoading() from webViewDidStartLoad, before this task is posted and
    // can be cancelled; the cleared flag then stops it here.
    if (!web->loading_ || !web->request_) return;
    // Cleared before the delegate is told, so a load it starts from there does not report this one
    // as cancelled.
    web->loading_ = false;
    auto page = web->pageFor(web->request_->url);
    auto delegate = web->delegate_.lock();
    if (page) {
      web->title_ = page->title;
      if (delegate) delegate->webViewDidFinishLoad(*web);
    } else if (delegate) {
      delegate->webViewDidFailLoadWithError(
          *web, {kWebErrorCannotConnectToHost, kWebErrorDomain, "Could not connect to the server."});
    }
  });
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  return script == kTitleScript ? title_ : "";
}

std::string WebView::dumpDetails() const {
  return "url=\"" + (request_ ? request_->url : std::string()) + "\" title=\"" + title_ + "\"";
}

}  // namespace plat::ui
