#include "platform/ui/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/web/WebFetch.h"
#include "platform/ui/web/WebRenderer.h"
#include "platform/ui/web/wire/WebAddress.h"
#include "platform/ui/web/wire/WebWire.h"

namespace plat::ui {

const char* const kWebErrorDomain = "WebErrorDomain";
const char* const kWebFailureCannotConnect = "Cannot connect to the server.";
const char* const kWebFailureTimedOut = "The page took too long to load.";
const char* const kWebFailureTooLarge = "The page is too large to show.";
const char* const kWebFailureNotShown = "The page could not be shown.";

namespace {
namespace webview {
constexpr const char* kTitleScript = "document.title";
// The failure's words: centred, within the view's sides.
constexpr double kFailureFontSize = 16;
constexpr double kFailureInset = 24;
constexpr double kFailureHeight = 60;
// The most hosts a page's text is taken to name.
constexpr size_t kMostNamedHosts = 4096;

// The text with its runs of white space read as one space, none at its ends.
std::string collapsed(const std::string& in) {
  std::string out;
  bool space = false;
  for (char c : in) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

double secondsOf(Duration d) { return std::chrono::duration<double>(d).count(); }

// A sheet or picture as its page process is given it: had when it came
// with a status of success (an error page is no sheet nor picture).
webwire::Resource resourceOf(const std::string& url, webfetch::Result r) {
  webwire::Resource resource;
  resource.url = url;
  resource.had = r.ok && r.status >= 200 && r.status < 300;
  resource.charset = r.charset;
  if (resource.had) resource.bytes = std::move(r.bytes);
  return resource;
}
}  // namespace webview
}  // namespace

// Named rather than anonymous: the web view's page record, a class with
// external linkage, holds the page view.
namespace webviews {

// The page drawn: as large as the page, inside the web view's scroll view,
// drawing the tiles of the part the scroll view shows.
class PageView : public View {
 public:
  explicit PageView(std::function<void(GraphicsContext&, const Rect&)> draw) : draw_(std::move(draw)) {}
  void drawRect(GraphicsContext& context, const Rect& rect) override { draw_(context, rect); }

 private:
  std::function<void(GraphicsContext&, const Rect&)> draw_;
};

}  // namespace webviews

// One page: its load (the page's bytes, its sheets and pictures) and its
// process, and what the process last answered of it.
struct WebView::Page final : webrenderer::Listener, std::enable_shared_from_this<WebView::Page> {
  WebView* owner = nullptr;
  URLRequest request;
  // A page of a file may name files; a page from the web may not.
  bool ofFile = false;
  // The HTML it was given (loadHTMLString), kept to load it again.
  std::optional<std::string> html;
  // The hosts its page and sheets name, and its own: the only hosts its
  // process may have the view fetch from.
  std::set<std::string> hosts;
  bool toldOfInvented = false;
  // Loaded again by the view itself, its first process having ended after
  // it was shown: the delegate is neither asked nor told, and it is not
  // loaded again a second time.
  bool again = false;
  std::shared_ptr<webrenderer::Link> process;
  bool ready = false;
  // The page's bytes until they are handed to its process.
  std::optional<webfetch::Result> bytes;
  bool opened = false;
  std::shared_ptr<webfetch::Fetch> pageFetch;
  std::map<std::string, std::shared_ptr<webfetch::Fetch>> sheetFetches;
  std::vector<webwire::Resource> sheetsHad;
  std::map<std::string, std::shared_ptr<webfetch::Fetch>> pictureFetches;
  size_t picturesAsked = 0;
  std::vector<webwire::Resource> picturesHad;
  bool picturesPosted = false;
  uint64_t lastSent = 0;
  uint64_t through = 0;
  TimerId deadline = 0;
  MonoTime deadlineAt{};
  Size viewport;
  // What the process last answered.
  bool laidOut = false;
  uint32_t layout = 0;
  Size size;
  std::string title;
  std::vector<webwire::Link> links;
  std::vector<webwire::Block> blocks;
  std::map<webwire::TileKey, std::shared_ptr<Image>> tiles;
  std::set<webwire::TileKey> asked;

  ~Page() override { cancel(); }

  void cancel() {
    if (deadline) MainLoop::main().cancel(deadline);
    deadline = 0;
    if (pageFetch) pageFetch->cancel();
    pageFetch.reset();
    for (auto& [url, f] : sheetFetches) f->cancel();
    sheetFetches.clear();
    for (auto& [url, f] : pictureFetches) f->cancel();
    pictureFetches.clear();
  }

  void close() {
    cancel();
    if (process) process->close();
    process.reset();
  }

  void nameHostsOf(const std::string& url, std::string_view text) {
    if (const std::string own = webaddress::hostOf(url); !own.empty()) hosts.insert(own);
    webaddress::addNamedHosts(text, &hosts, webview::kMostNamedHosts);
  }

  // Whether its process may have the view fetch `url`: a web address of a
  // host the page or its sheets name (a file's address is the fetch's to
  // judge). A process taken over by its page could otherwise make the
  // application ask any server anything.
  bool mayAsk(const std::string& url) {
    if (!webaddress::isWebAddress(url) || hosts.count(webaddress::hostOf(url))) return true;
    if (!toldOfInvented) {
      toldOfInvented = true;
      ConsoleLog::logf("web view: the page process of %s asked for an address on a host its page does not name",
                       request.url.c_str());
    }
    return false;
  }

  double secondsLeft() const { return std::max(0.0, webview::secondsOf(deadlineAt - Clock::current().monotonicNow())); }

  uint64_t send(webwire::Kind kind, std::function<std::string(uint64_t)> encode) {
    if (!process) return 0;
    const uint64_t sequence = process->nextSequence();
    lastSent = sequence;
    process->send(kind, sequence, [encode = std::move(encode), sequence] { return encode(sequence); });
    return sequence;
  }

  void pageProcessAnswered(webrenderer::Link&, webrenderer::Answer answer) override {
    owner->answered(*this, std::move(answer));
  }
  void pageProcessEnded(webrenderer::Link&, webrenderer::Ending why) override {
    process.reset();
    owner->pageEnded(*this, why);
  }
};

WebView::WebView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::whiteColor());
  scrollView_ = std::make_shared<ScrollView>(Rect(Point(), frame.size));
  scrollView_->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
  pageView_ = std::make_shared<webviews::PageView>([this](GraphicsContext& context, const Rect& rect) {
    drawTiles(context, rect);
  });
  pageView_->setFrame(Rect(Point(), frame.size));
  scrollView_->addSubview(pageView_);
  addSubview(scrollView_);
  failure_ = std::make_shared<Label>();
  failure_->setFont(Font::systemFontOfSize(webview::kFailureFontSize));
  failure_->setTextColor(Color::fromBytes(110, 110, 115));
  failure_->setTextAlignment(TextAlignment::Center);
  failure_->setNumberOfLines(0);
  failure_->setHidden(true);
  addSubview(failure_);
  auto tap = std::make_shared<TapGestureRecognizer>([](GestureRecognizer& g) {
    if (g.state() != GestureState::Recognized || !g.view()) return;
    for (View* v = g.view()->superview(); v; v = v->superview()) {
      if (auto* web = dynamic_cast<WebView*>(v)) return web->tapped(g.locationInView(g.view()));
    }
  });
  pageView_->addGestureRecognizer(tap);
  scrollObserver_ = scrollView_->addScrollObserver([this](ScrollView&, ScrollView::ScrollEvent event) {
    if (event == ScrollView::ScrollEvent::DidScroll && shown_) askForSight(*shown_);
  });
}

WebView::~WebView() {
  scrollView_->removeScrollObserver(scrollObserver_);
  if (pending_) pending_->close();
  if (shown_) shown_->close();
}

void WebView::loadRequest(const URLRequest& request) {
  start(request, WebViewNavigationType::Other, true, nullptr);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  start(URLRequest(baseURL), WebViewNavigationType::Other, true, &html);
}

void WebView::navigate(const std::string& url, WebViewNavigationType type) {
  const std::shared_ptr<Page>& current = shown_ ? shown_ : pending_;
  if (current && !current->ofFile && webaddress::isFileAddress(url)) {
    // A page from the web may not open the device's files: as a browser
    // does, the navigation never starts and the page stays.
    if (auto d = delegate_.lock()) {
      d->webViewDidFailLoadWithError(*this, {kWebErrorNoPermissionsToReadFile, kWebErrorDomain,
                                             "The page may not open the device's files."});
    }
    return;
  }
  start(URLRequest(url), type, true, nullptr);
}

void WebView::reload() {
  if (request_) start(*request_, WebViewNavigationType::Reload, false, nullptr);
}

void WebView::goBack() {
  if (!canGoBack()) return;
  history_.pop_back();
  start(history_.back(), WebViewNavigationType::BackForward, false, nullptr);
}

void WebView::stopLoading() {
  if (!loading_) return;
  loading_ = false;
  state_ = "stopped";
  // A page already shown stays as far as it came.
  if (pending_ && pending_ == shown_) {
    pending_->cancel();
  } else if (pending_) {
    pending_->close();
  }
  pending_.reset();
}

void WebView::start(const URLRequest& request, WebViewNavigationType type, bool record, const std::string* html) {
  auto keep = shared();
  auto d = delegate_.lock();
  if (d && !d->webViewShouldStartLoadWithRequest(*this, request, type)) return;
  if (loading_) {
    // The load under way gives way to the new one (the delegate hears it
    // only of a load it heard begin).
    const bool told = pending_ && !pending_->again;
    dropPending();
    loading_ = false;
    if (d && told) d->webViewDidFailLoadWithError(*this, {kWebErrorCancelled, kWebErrorDomain, "cancelled"});
  }
  request_ = request;
  if (record) history_.push_back(request);
  loading_ = true;
  state_ = "loading";
  if (d) d->webViewDidStartLoad(*this);
  if (!loading_ || request_->url != request.url) return;
  begin(request, html, false);
}

void WebView::begin(const URLRequest& request, const std::string* html, bool again) {
  auto page = std::make_shared<Page>();
  page->owner = this;
  page->request = request;
  page->ofFile = webaddress::isFileAddress(request.url);
  page->again = again;
  if (html) page->html = *html;
  page->deadlineAt = Clock::current().monotonicNow() + seconds(std::max(0.0, request.timeoutInterval));
  pending_ = page;
  std::weak_ptr<Page> weak = page;
  page->deadline = MainLoop::main().postDelayed(seconds(std::max(0.0, request.timeoutInterval)), [weak] {
    auto p = weak.lock();
    if (!p) return;
    p->deadline = 0;
    if (p->owner->pending_ == p) p->owner->failLoad(kWebErrorTimedOut, "The page took too long.");
  });
  const bool web = webaddress::isWebAddress(request.url);
  if (!html && !web && !page->ofFile) {
    // No address the web view reaches (another scheme): failed on a later
    // turn, as any load.
    MainLoop::main().post([weak] {
      auto p = weak.lock();
      // A page shown stays: nothing was asked of any server (a link to a
      // telephone number, say), as a browser leaves its page for one.
      if (p && p->owner->pending_ == p) p->owner->failLoad(kWebErrorUnsupportedURL, "The address is not a web page's.", true);
    });
    return;
  }
  page->process = webrenderer::Link::start(std::weak_ptr<webrenderer::Listener>(page));
  if (html) {
    webfetch::Result given;
    given.ok = true;
    given.status = 200;
    given.url = request.url;
    given.bytes = *html;
    page->nameHostsOf(request.url, given.bytes);
    page->bytes = std::move(given);
    return;
  }
  page->pageFetch = webfetch::fetch(request.url, page->ofFile, kLargestPage, page->secondsLeft(), [weak](webfetch::Result r) {
    auto p = weak.lock();
    if (!p || p->owner->pending_ != p) return;
    p->pageFetch.reset();
    if (!r.ok) return p->owner->failLoad(r.error, r.description);
    p->nameHostsOf(p->request.url, r.bytes);
    p->nameHostsOf(r.url, "");
    p->bytes = std::move(r);
    p->owner->sendSight(*p);
  });
}

void WebView::dropPending() {
  if (!pending_) return;
  // Shown as far as it came: the view shows none of a page it gave up.
  if (pending_ == shown_) forgetShown();
  pending_->close();
  pending_.reset();
}

void WebView::forgetShown() {
  if (shown_) shown_->close();
  shown_.reset();
  title_.clear();
  scrollView_->setContentSize(Size());
  pageView_->setFrame(Rect(Point(), bounds().size));
  pageView_->setNeedsDisplay();
}

void WebView::failLoad(int code, const std::string& description, bool keepShown) {
  auto keep = shared();
  const bool told = !(pending_ && pending_->again);
  const bool pageStays = keepShown && shown_ && shown_ != pending_;
  dropPending();
  loading_ = false;
  state_ = "failed(" + std::to_string(code) + ")";
  if (!pageStays) showFailure(code);
  if (auto d = delegate_.lock(); d && told) d->webViewDidFailLoadWithError(*this, {code, kWebErrorDomain, description});
}

// The view's own words for a failed load, shown where the page would be
// (a page that fails is never a white page): no page is shown with them.
void WebView::showFailure(int code) {
  const char* text = kWebFailureNotShown;
  switch (code) {
    case kWebErrorCannotFindHost:
    case kWebErrorCannotConnectToHost:
    case kWebErrorNetworkConnectionLost:
    case kWebErrorServerCertificateUntrusted:
      text = kWebFailureCannotConnect;
      break;
    case kWebErrorTimedOut:
      text = kWebFailureTimedOut;
      break;
    case kWebErrorDataLengthExceedsMaximum:
      text = kWebFailureTooLarge;
      break;
    default:
      break;
  }
  forgetShown();
  failure_->setText(text);
  failure_->setHidden(false);
  setNeedsLayout();
}

const std::string& WebView::failureMessage() const {
  static const std::string none;
  return failure_->isHidden() ? none : failure_->text();
}

void WebView::pageEnded(Page& page, webrenderer::Ending why) {
  auto keep = shared();
  std::shared_ptr<Page> ended = page.shared_from_this();
  if (ended == pending_ && loading_) {
    failLoad(kWebErrorPageProcessEnded, std::string("The page's process ended: ") + webrenderer::describe(why) + ".");
    return;
  }
  if (ended == shown_) {
    // The page's process is gone, and its page with it: loaded again once,
    // by the view itself; a second time, the view says it is gone.
    ConsoleLog::logf("web view: %s is no longer shown (%s)", page.request.url.c_str(), webrenderer::describe(why));
    const URLRequest request = page.request;
    const std::optional<std::string> html = page.html;
    const bool again = page.again;
    forgetShown();
    if (again) {
      state_ = "failed(" + std::to_string(kWebErrorPageProcessEnded) + ")";
      showFailure(kWebErrorPageProcessEnded);
      return;
    }
    loading_ = true;
    state_ = "loading";
    begin(request, html ? &*html : nullptr, true);
  }
}

Rect WebView::sight() const {
  const Rect b = scrollView_->bounds();
  return Rect(b.x() - b.width() / 2, b.y() - b.height(), b.width() * 2, b.height() * 3);
}

// Hands the process what it waits for: the page once both have come, a new
// viewport once it was laid out.
void WebView::sendSight(Page& page) {
  if (!page.process || !page.ready) return;
  const Size viewport = bounds().size;
  const Rect inSight = sight();
  const Rect visible = scrollView_->bounds();
  if (!page.opened) {
    if (!page.bytes) return;
    page.opened = true;
    page.viewport = viewport;
    auto bytes = std::make_shared<webfetch::Result>(std::move(*page.bytes));
    page.bytes.reset();
    const Screen& screen = Screen::mainScreen();
    const Size screenSize = screen.bounds().size;
    const double scale = std::clamp(screen.scale(), 1.0, webwire::kLargestScale);
    page.send(webwire::Kind::Open, [bytes, viewport, visible, inSight, screenSize, scale](uint64_t sequence) {
      webwire::Open open;
      open.sequence = sequence;
      open.url = bytes->url.substr(0, webwire::kLongestText);
      open.charset = bytes->charset;
      open.viewport = {std::min(viewport.width, webwire::kWidestPage), std::min(viewport.height, webwire::kWidestPage)};
      open.screen = {std::min(screenSize.width, webwire::kWidestPage), std::min(screenSize.height, webwire::kWidestPage)};
      open.scale = scale;
      open.visible = visible;
      open.sight = inSight;
      open.bytes = std::move(bytes->bytes);
      return webwire::encode(open);
    });
    return;
  }
  if (page.viewport != viewport && page.laidOut) {
    page.viewport = viewport;
    page.send(webwire::Kind::Resize, [viewport, visible, inSight](uint64_t sequence) {
      webwire::Resize resize;
      resize.sequence = sequence;
      resize.viewport = {std::min(viewport.width, webwire::kWidestPage), std::min(viewport.height, webwire::kWidestPage)};
      resize.visible = visible;
      resize.sight = inSight;
      return webwire::encode(resize);
    });
  }
}

void WebView::answered(Page& page, webrenderer::Answer answer) {
  auto keep = shared();
  std::shared_ptr<Page> self = page.shared_from_this();
  std::weak_ptr<Page> weak = self;
  page.through = std::max(page.through, answer.through);
  switch (answer.kind) {
    case webwire::Kind::Ready:
      page.ready = true;
      sendSight(page);
      break;
    case webwire::Kind::WantSheets: {
      // Sheets over HTTP; a page of a file reads its files too.
      page.sheetsHad.clear();
      for (const std::string& url : answer.sheets) {
        if (page.sheetFetches.count(url)) continue;
        if (!page.mayAsk(url)) {
          page.sheetsHad.push_back(webview::resourceOf(url, webfetch::Result()));
          continue;
        }
        page.sheetFetches[url] = webfetch::fetch(url, page.ofFile, kLargestSheet, page.secondsLeft(),
                                                 [weak, url](webfetch::Result r) {
          auto p = weak.lock();
          if (!p || !p->sheetFetches.erase(url)) return;
          // What a sheet names may be asked for too (its imports, its
          // pictures).
          p->nameHostsOf(url, r.bytes);
          p->sheetsHad.push_back(webview::resourceOf(url, std::move(r)));
          if (p->sheetFetches.empty()) p->owner->sendSheets(*p);
        });
      }
      if (page.sheetFetches.empty()) sendSheets(page);
      break;
    }
    case webwire::Kind::Laid: {
      page.laidOut = true;
      page.layout = answer.layout;
      page.size = answer.laid.size;
      page.title = std::move(answer.laid.title);
      page.links = std::move(answer.laid.links);
      page.blocks = std::move(answer.laid.blocks);
      page.tiles.clear();
      page.asked.clear();
      for (auto& tile : answer.tiles) page.tiles[tile.key] = std::move(tile.picture);
      for (const std::string& url : answer.laid.pictures) {
        if (page.picturesAsked >= webwire::kMostPictures || page.pictureFetches.count(url) || !page.mayAsk(url)) continue;
        ++page.picturesAsked;
        page.pictureFetches[url] = webfetch::fetch(url, page.ofFile, kLargestPicture, page.secondsLeft(),
                                                   [weak, url](webfetch::Result r) {
          auto p = weak.lock();
          if (!p || !p->pictureFetches.erase(url)) return;
          p->picturesHad.push_back(webview::resourceOf(url, std::move(r)));
          // Pictures that come within one turn go together: one layout.
          if (p->picturesPosted) return;
          p->picturesPosted = true;
          std::weak_ptr<Page> again = p;
          MainLoop::main().post([again] {
            if (auto q = again.lock()) q->owner->sendPictures(*q);
          });
        });
      }
      if (self == pending_ && shown_ != self) show(page);
      if (self == shown_) {
        title_ = page.title;
        pageView_->setFrame(Rect(0, 0, page.size.width, std::max(page.size.height, bounds().size.height)));
        scrollView_->setContentSize(page.size);
        // A page that became shorter keeps its offset within it.
        const Point lo = scrollView_->minimumContentOffset(), hi = scrollView_->maximumContentOffset();
        const Point at = scrollView_->contentOffset();
        scrollView_->setContentOffset({std::clamp(at.x, lo.x, std::max(lo.x, hi.x)), std::clamp(at.y, lo.y, std::max(lo.y, hi.y))});
        pageView_->setNeedsDisplay();
      }
      // The view's size may have changed while it was laid out.
      sendSight(page);
      break;
    }
    case webwire::Kind::Tiles:
      if (answer.layout == page.layout) {
        for (auto& tile : answer.tiles) page.tiles[tile.key] = std::move(tile.picture);
        if (self == shown_) pageView_->setNeedsDisplay();
      }
      break;
    default:
      break;
  }
  checkFinish();
}

// Hands the process the sheets, or the pictures, that came: one request
// for all of them.
void WebView::sendResources(Page& page, webwire::Kind kind) {
  std::vector<webwire::Resource>& had = kind == webwire::Kind::Sheets ? page.sheetsHad : page.picturesHad;
  auto resources = std::make_shared<std::vector<webwire::Resource>>(std::move(had));
  had.clear();
  page.send(kind, [kind, resources](uint64_t sequence) {
    if (kind == webwire::Kind::Sheets) return webwire::encode(webwire::Sheets{sequence, std::move(*resources)});
    return webwire::encode(webwire::Pictures{sequence, std::move(*resources)});
  });
}

void WebView::sendSheets(Page& page) {
  sendResources(page, webwire::Kind::Sheets);
  checkFinish();
}

void WebView::sendPictures(Page& page) {
  page.picturesPosted = false;
  if (!page.picturesHad.empty()) sendResources(page, webwire::Kind::Pictures);
}

// The page laid out for the first time takes the place of the one shown.
void WebView::show(Page& page) {
  if (shown_ && shown_.get() != &page) shown_->close();
  shown_ = page.shared_from_this();
  if (!failure_->isHidden()) failure_->setHidden(true);
  scrollView_->setContentOffset(scrollView_->minimumContentOffset());
}

void WebView::checkFinish() {
  Page* page = pending_.get();
  if (!loading_ || !page || page != shown_.get() || !page->laidOut || page->pageFetch ||
      !page->sheetFetches.empty() || !page->pictureFetches.empty() || !page->picturesHad.empty() ||
      page->through < page->lastSent) {
    return;
  }
  auto keep = shared();
  loading_ = false;
  state_ = "finished";
  if (page->deadline) MainLoop::main().cancel(page->deadline);
  page->deadline = 0;
  if (page->process) page->process->loaded();
  const bool told = !page->again;
  pending_.reset();
  if (auto delegate = delegate_.lock(); delegate && told) delegate->webViewDidFinishLoad(*this);
}

void WebView::layoutSubviews() {
  scrollView_->setFrame(Rect(Point(), bounds().size));
  const double inset = webview::kFailureInset;
  const double height = webview::kFailureHeight;
  const Rect words(inset, std::max(0.0, (bounds().height() - height) / 2), std::max(0.0, bounds().width() - 2 * inset),
                   height);
  if (failure_->frame() != words) failure_->setFrame(words);
  if (shown_) sendSight(*shown_);
  if (pending_ && pending_ != shown_) sendSight(*pending_);
}

void WebView::drawTiles(GraphicsContext& context, const Rect& rect) {
  if (!shown_ || !shown_->laidOut) return;
  Page& page = *shown_;
  const Rect visible = scrollView_->bounds().intersection(rect);
  bool missing = false;
  for (const webwire::TileKey& key : webwire::tilesMeeting(visible, page.size)) {
    auto it = page.tiles.find(key);
    if (it != page.tiles.end() && it->second) {
      context.drawImage(*it->second, webwire::tileRect(key, page.size));
    } else {
      missing = true;
    }
  }
  if (missing) askForSight(page);
}

// What a scroll brought into sight, and what lies around it, is asked for
// (once a layout); it is drawn once it comes. Tiles far from sight are let
// go of.
void WebView::askForSight(Page& page) {
  if (!page.laidOut || !page.process) return;
  const Rect inSight = sight();
  std::vector<webwire::TileKey> missing;
  for (const webwire::TileKey& key : webwire::tilesMeeting(inSight, page.size)) {
    if (!page.tiles.count(key) && !page.asked.count(key)) missing.push_back(key);
  }
  const Rect keepArea = inSight.insetBy(-scrollView_->bounds().width(), -2 * scrollView_->bounds().height());
  std::erase_if(page.tiles, [&](const auto& entry) {
    if (webwire::tileRect(entry.first, page.size).intersects(keepArea)) return false;
    page.asked.erase(entry.first);
    return true;
  });
  if (missing.empty()) return;
  page.asked.insert(missing.begin(), missing.end());
  const uint32_t layout = page.layout;
  const Rect visible = scrollView_->bounds();
  page.send(webwire::Kind::Draw, [layout, visible, inSight, missing](uint64_t sequence) {
    webwire::Draw draw;
    draw.sequence = sequence;
    draw.layout = layout;
    draw.visible = visible;
    draw.sight = inSight;
    draw.tiles = missing;
    return webwire::encode(draw);
  });
}

bool WebView::isSightDrawn() const {
  if (!shown_ || !shown_->laidOut) return true;
  for (const webwire::TileKey& key : webwire::tilesMeeting(scrollView_->bounds(), shown_->size)) {
    if (!shown_->tiles.count(key)) return false;
  }
  return true;
}

std::optional<Rect> WebView::rectOfText(const std::string& text) const {
  if (!shown_ || text.empty()) return std::nullopt;
  const std::string wanted = webview::collapsed(text);
  if (wanted.empty()) return std::nullopt;
  // The page's words in order, one space between blocks; each block's
  // start in it.
  std::string all;
  std::vector<size_t> starts;
  for (const webwire::Block& block : shown_->blocks) {
    if (!all.empty()) all += ' ';
    starts.push_back(all.size());
    all += block.text;
  }
  const size_t at = all.find(wanted);
  if (at == std::string::npos) return std::nullopt;
  const size_t end = at + wanted.size();
  std::optional<Rect> found;
  for (size_t b = 0; b < shown_->blocks.size(); ++b) {
    const webwire::Block& block = shown_->blocks[b];
    if (starts[b] >= end || starts[b] + block.text.size() <= at) continue;
    for (const webwire::Word& word : block.words) {
      const size_t from = starts[b] + word.start;
      if (from >= end || from + word.length <= at) continue;
      found = found ? found->unionWith(word.rect) : word.rect;
    }
  }
  return found;
}

std::vector<WebView::DrawnText> WebView::drawnTexts() const {
  std::vector<DrawnText> out;
  if (!shown_) return out;
  for (const webwire::Block& block : shown_->blocks) out.push_back({block.text, block.rect});
  return out;
}

Size WebView::pageSize() const { return shown_ && shown_->laidOut ? shown_->size : Size(); }

std::string WebView::loadState() const { return state_; }

pid_t WebView::pageProcess() const {
  const std::shared_ptr<Page>& page = pending_ ? pending_ : shown_;
  return page && page->process ? page->process->processId() : 0;
}

void WebView::tapped(Point point) {
  if (!shown_) return;
  // The last link drawn there (a later one lies over an earlier one).
  const webwire::Link* hit = nullptr;
  for (const webwire::Link& link : shown_->links) {
    for (const Rect& r : link.rects) {
      if (r.contains(point)) hit = &link;
    }
  }
  if (!hit) return;
  const std::string url = hit->url;
  // No script runs: a script address goes nowhere.
  if (plat::text::lowercaseAscii(url.substr(0, 11)) == "javascript:") return;
  navigate(url, WebViewNavigationType::LinkClicked);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  return script == webview::kTitleScript ? title_ : "";
}

std::string WebView::dumpDetails() const {
  std::string details = "url=\"" + (request_ ? request_->url : std::string()) + "\" title=\"" + title_ + "\"";
  if (!state_.empty()) details += " state=" + state_;
  if (shown_ && shown_->laidOut) details += " page=" + toString(shown_->size);
  return details;
}

}  // namespace plat::ui
