#include "platform/ui/web/WebView.h"

#include <algorithm>
#include <utility>

#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/web/WebDocument.h"

namespace plat::ui {

const char* const kWebErrorDomain = "WebErrorDomain";

namespace {
constexpr const char* kTitleScript = "document.title";
// The largest file a page or a picture is read from: a page names any
// path, the device's endless ones too.
constexpr size_t kLargestFile = 16 << 20;

std::map<std::string, WebPage>& pages() {
  static std::map<std::string, WebPage> registered;
  return registered;
}

// The text between <title> and </title>, if any.
std::string titleOf(const std::string& html) {
  const auto open = html.find("<title>");
  if (open == std::string::npos) return "";
  const auto from = open + 7;
  const auto close = html.find("</title>", from);
  return close == std::string::npos ? "" : html.substr(from, close - from);
}

// The page registered for an address, as a static page is served also
// for that address with a query or a fragment.
std::optional<WebPage> registeredPage(const std::string& url) {
  if (auto it = pages().find(url); it != pages().end()) return it->second;
  if (const size_t cut = url.find_first_of("?#"); cut != std::string::npos) {
    if (auto it = pages().find(url.substr(0, cut)); it != pages().end()) return it->second;
  }
  return std::nullopt;
}

bool isFileAddress(const std::string& url) { return plat::text::lowercaseAscii(url.substr(0, 5)) == "file:"; }

// The bytes of a file:// address's file: a regular file, within the bound.
std::optional<std::string> fileText(const std::string& url) {
  const std::optional<std::string> path = WebDocument::filePath(url);
  if (!path) return std::nullopt;
  return FileManager::contentsOfRegularFile(*path, kLargestFile);
}

bool isWebAddress(const std::string& url) {
  const std::string lower = plat::text::lowercaseAscii(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

uint64_t nextGeneration() {
  static uint64_t generation = 0;
  return ++generation;
}
}  // namespace

// Named rather than anonymous: the web view's page record, a class with
// external linkage, holds the page view.
namespace webview {

// The page drawn: as large as the page, inside the web view's scroll view,
// drawing only the part the scroll view shows.
class PageView : public View {
 public:
  explicit PageView(ScrollView* scroller) : scroller_(scroller) {}
  void setDocument(WebDocument* document) { document_ = document; }
  void drawRect(GraphicsContext& context, const Rect& rect) override {
    if (!document_) return;
    const Rect shown = scroller_ ? scroller_->bounds() : rect;
    document_->draw(context, shown);
  }

 private:
  ScrollView* scroller_;
  WebDocument* document_ = nullptr;
};

}  // namespace webview

// The page shown and the pictures it waits for.
struct WebView::Page final : WebDocument::Resources {
  WebView* owner = nullptr;
  uint64_t generation = 0;
  std::string url;
  // A page of a file may name files; a page from the web may not.
  bool ofFile = false;
  // Asked by the document, not yet started; started, not yet come.
  std::vector<std::string> queued;
  std::map<std::string, std::shared_ptr<net::ImageLoadOperation>> loads;
  bool startPosted = false;
  // Set while the queued fetches start, so that a picture answered at
  // once does not end the load before the others have started.
  bool starting = false;
  bool arrivedWhileStarting = false;
  Size laidOut;
  std::unique_ptr<WebDocument> document;

  size_t outstanding() const { return queued.size() + loads.size(); }

  void fetchImage(const std::string& picture) override {
    queued.push_back(picture);
    if (startPosted) return;
    startPosted = true;
    std::weak_ptr<Responder> weak = owner->weak_from_this();
    const uint64_t gen = generation;
    MainLoop::main().post([weak, gen] {
      auto self = weak.lock();
      if (!self) return;
      auto* web = static_cast<WebView*>(self.get());
      if (web->page_ && web->page_->generation == gen) web->startFetches();
    });
  }

  std::optional<std::string> styleSheet(const std::string& sheet) override {
    // A page from the web is served only what is registered, never a file.
    std::optional<WebPage> page;
    if (ofFile) {
      page = owner->pageFor(sheet);
    } else if (!isFileAddress(sheet)) {
      page = registeredPage(sheet);
    }
    if (page) return page->html;
    return std::nullopt;
  }
};

WebView::WebView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::whiteColor());
  scrollView_ = std::make_shared<ScrollView>(Rect(Point(), frame.size));
  scrollView_->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
  auto page = std::make_shared<webview::PageView>(scrollView_.get());
  pageView_ = page;
  pageView_->setFrame(Rect(Point(), frame.size));
  scrollView_->addSubview(pageView_);
  addSubview(scrollView_);
  auto tap = std::make_shared<TapGestureRecognizer>([](GestureRecognizer& g) {
    if (g.state() != GestureState::Recognized || !g.view()) return;
    for (View* v = g.view()->superview(); v; v = v->superview()) {
      if (auto* web = dynamic_cast<WebView*>(v)) return web->tapped(g.locationInView(g.view()));
    }
  });
  pageView_->addGestureRecognizer(tap);
}

WebView::~WebView() {
  if (pending_) MainLoop::main().cancel(pending_);
  cancelFetches();
}

void WebView::registerPage(const std::string& url, WebPage page) { pages()[url] = std::move(page); }

void WebView::registerHTML(const std::string& url, const std::string& html) { registerPage(url, {titleOf(html), html}); }

void WebView::resetPagesForTesting() { pages().clear(); }

std::optional<WebPage> WebView::pageFor(const std::string& url) const {
  if (auto page = registeredPage(url)) return page;
  if (auto text = fileText(url)) return WebPage{titleOf(*text), *text};
  return std::nullopt;
}

void WebView::loadRequest(const URLRequest& request) { start(request, WebViewNavigationType::Other, true); }

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  registerHTML(baseURL, html);
  start(URLRequest(baseURL), WebViewNavigationType::Other, true);
}

void WebView::navigate(const std::string& url, WebViewNavigationType type) {
  if (page_ && !page_->ofFile && isFileAddress(url)) {
    // A page from the web may not open the device's files: as a browser
    // does, the navigation never starts and the page stays.
    if (auto d = delegate_.lock()) {
      d->webViewDidFailLoadWithError(*this, {kWebErrorNoPermissionsToReadFile, kWebErrorDomain,
                                             "The page may not open the device's files."});
    }
    return;
  }
  start(URLRequest(url), type, true);
}

void WebView::reload() {
  if (request_) start(*request_, WebViewNavigationType::Reload, false);
}

void WebView::goBack() {
  if (!canGoBack()) return;
  history_.pop_back();
  start(history_.back(), WebViewNavigationType::BackForward, false);
}

void WebView::stopLoading() {
  if (!loading_) return;
  if (pending_) MainLoop::main().cancel(pending_);
  pending_ = 0;
  cancelFetches();
  loading_ = false;
}

void WebView::start(const URLRequest& request, WebViewNavigationType type, bool record) {
  auto keep = shared();
  auto d = delegate_.lock();
  if (d && !d->webViewShouldStartLoadWithRequest(*this, request, type)) return;
  if (loading_) {
    // The load under way gives way to the new one.
    if (pending_) MainLoop::main().cancel(pending_);
    pending_ = 0;
    cancelFetches();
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
    if (!web->loading_ || !web->request_) return;
    auto page = web->pageFor(web->request_->url);
    if (page) {
      web->title_ = page->title;
      web->show(*page, web->request_->url);
      web->finishWhenComplete();
      return;
    }
    web->loading_ = false;
    if (auto delegate = web->delegate_.lock()) {
      delegate->webViewDidFailLoadWithError(
          *web, {kWebErrorCannotConnectToHost, kWebErrorDomain, "Could not connect to the server."});
    }
  });
}

void WebView::show(const WebPage& page, const std::string& url) {
  cancelFetches();
  auto next = std::make_unique<Page>();
  next->owner = this;
  next->generation = nextGeneration();
  next->url = url;
  next->ofFile = isFileAddress(url);
  Page* resources = next.get();
  page_ = std::move(next);
  page_->document = std::make_unique<WebDocument>(page.html, url, resources);
  static_cast<webview::PageView*>(pageView_.get())->setDocument(page_->document.get());
  scrollView_->setContentOffset(scrollView_->minimumContentOffset());
  layOutPage();
}

void WebView::layOutPage() {
  if (!page_ || !page_->document) return;
  const Size viewport = bounds().size;
  if (viewport.width <= 0) return;
  scrollView_->setFrame(Rect(Point(), viewport));
  const Size size = page_->document->layout(viewport);
  page_->laidOut = viewport;
  pageView_->setFrame(Rect(0, 0, size.width, std::max(size.height, viewport.height)));
  scrollView_->setContentSize(size);
  // A page that became shorter keeps its offset within it.
  const Point lo = scrollView_->minimumContentOffset(), hi = scrollView_->maximumContentOffset();
  const Point at = scrollView_->contentOffset();
  scrollView_->setContentOffset({std::clamp(at.x, lo.x, hi.x), std::clamp(at.y, lo.y, hi.y)});
  pageView_->setNeedsDisplay();
}

void WebView::layoutSubviews() {
  if (page_ && page_->laidOut != bounds().size) layOutPage();
}

std::optional<Rect> WebView::rectOfText(const std::string& text) const {
  if (!page_ || !page_->document) return std::nullopt;
  return page_->document->rectOfText(text);
}

std::vector<WebView::DrawnText> WebView::drawnTexts() const {
  std::vector<DrawnText> out;
  if (!page_ || !page_->document) return out;
  for (auto& t : page_->document->texts()) out.push_back({std::move(t.text), t.rect});
  return out;
}

Size WebView::pageSize() const { return page_ && page_->document ? page_->document->size() : Size(); }

void WebView::startFetches() {
  if (!page_) return;
  Page& page = *page_;
  page.startPosted = false;
  page.starting = true;
  const std::vector<std::string> asked = std::exchange(page.queued, {});
  const uint64_t gen = page.generation;
  std::weak_ptr<Responder> weak = weak_from_this();
  for (const std::string& url : asked) {
    if (!page_ || page_->generation != gen) break;
    if (isWebAddress(url)) {
      // The image kit may answer before it returns (a memory hit): the
      // load is in the list first. A picture that failed before is asked
      // again, as a page loaded again asks for its pictures again.
      page.loads[url] = nullptr;
      auto operation = net::ImageLoader::sharedInstance().loadImage(
          url, net::kImageLoadRetryFailed, nullptr, [weak, gen, url](const net::ImageResult& result) {
            auto self = weak.lock();
            if (!self) return;
            std::shared_ptr<const Image> picture;
            if (result.image) picture = Image::imageWithData(*result.image);
            static_cast<WebView*>(self.get())->pictureArrived(gen, url, std::move(picture));
          });
      if (page_ && page_->generation == gen && page.loads.count(url)) page.loads[url] = operation;
    } else if (auto bytes = page.ofFile ? fileText(url) : std::nullopt) {
      pictureArrived(gen, url, Image::imageWithData(std::vector<uint8_t>(bytes->begin(), bytes->end())));
    } else {
      // Other schemes, and files named by a page from the web, are not
      // fetched.
      pictureArrived(gen, url, nullptr);
    }
  }
  if (page_ && page_->generation == gen) {
    page_->starting = false;
    // Pictures answered at once were laid out together.
    if (std::exchange(page_->arrivedWhileStarting, false)) layOutPage();
    finishWhenComplete();
  }
}

void WebView::pictureArrived(uint64_t generation, const std::string& url, std::shared_ptr<const Image> picture) {
  if (!page_ || page_->generation != generation) return;
  page_->loads.erase(url);
  if (picture) {
    page_->document->setImage(url, std::move(picture));
    if (page_->starting) {
      page_->arrivedWhileStarting = true;
    } else {
      layOutPage();
    }
  }
  finishWhenComplete();
}

void WebView::finishWhenComplete() {
  if (!loading_ || !page_ || page_->starting || page_->outstanding() > 0) return;
  loading_ = false;
  if (auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(*this);
}

void WebView::cancelFetches() {
  if (!page_) return;
  page_->queued.clear();
  auto loads = std::exchange(page_->loads, {});
  for (auto& [url, operation] : loads) {
    if (operation) operation->cancel();
  }
}

void WebView::tapped(Point point) {
  if (!page_ || !page_->document) return;
  const std::optional<std::string> link = page_->document->tap(point);
  if (!link) return;
  // No script runs: a script address goes nowhere.
  if (plat::text::lowercaseAscii(link->substr(0, 11)) == "javascript:") return;
  navigate(*link, WebViewNavigationType::LinkClicked);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  return script == kTitleScript ? title_ : "";
}

std::string WebView::dumpDetails() const {
  std::string details = "url=\"" + (request_ ? request_->url : std::string()) + "\" title=\"" + title_ + "\"";
  if (page_ && page_->document) details += " page=" + toString(page_->document->size());
  return details;
}

}  // namespace plat::ui
