// WebView: the system's web view. It loads a request as a browser does to
// the point the application sees: the delegate is asked whether to start,
// hears the start, and on a later turn of the main loop the finish (once
// the page and what it names have come or failed, and the page is drawn
// with them) or the failure.
//
// Pages come over HTTP (http and https, through the platform's HTTP
// engine, off the main thread) or from a file (file://), or are given as
// HTML (loadHTMLString). A page is laid out and drawn in a process of its
// own (WebRenderer.h), within a budget: the view shows what that process
// last answered (the page's size, pictures of the part in sight, where its
// links and texts are), so a load, a new width, a picture's arrival, a
// tap, a scroll and the host's look are answered from here within one
// turn, and a page that costs too much, or crashes the engine, fails its
// load (kWebErrorPageProcessEnded). A load that fails shows the view's
// own words for it in place of a page (never a white page). A page shown
// whose process ends later (ended from outside, or past its budget on a
// later answer) is loaded again once by the view itself, the delegate
// neither asked nor told; if that fails, or its process ends too, the
// view shows the failure.
//
// The page is drawn in a scroll view (scrollView()) as tall as the page. A
// tap on a link follows it as a navigation the delegate is asked about;
// navigate() does the same from code. No script runs: evaluating
// "document.title" answers the page's title, every other script the empty
// text. Main thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

class Image;
class Label;
class ScrollView;
class WebView;

namespace webrenderer {
struct Answer;
enum class Ending;
}  // namespace webrenderer
namespace webwire {
enum class Kind : uint32_t;
}  // namespace webwire

struct URLRequest {
  URLRequest(std::string address = {}) : url(std::move(address)) {}
  std::string url;
  std::string method = "GET";
  std::map<std::string, std::string> headers;
  // Seconds the whole load may take (the page, its style sheets and its
  // pictures, laid out and drawn): past it the load fails as timed out.
  double timeoutInterval = 60;
};

enum class WebViewNavigationType { LinkClicked = 0, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebError {
  int code = 0;
  std::string domain;
  std::string description;
};

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool webViewShouldStartLoadWithRequest(WebView&, const URLRequest&, WebViewNavigationType) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void webViewDidFailLoadWithError(WebView&, const WebError&) {}
};

extern const char* const kWebErrorDomain;  // "WebErrorDomain"
// What the view shows in place of a page whose load failed (a load
// cancelled shows nothing): it could not reach the server (-1003, -1004,
// -1005, -1202), the load took too long (-1001), the page was too large
// (-1103), or any other failure.
extern const char* const kWebFailureCannotConnect;
extern const char* const kWebFailureTimedOut;
extern const char* const kWebFailureTooLarge;
extern const char* const kWebFailureNotShown;
// The load failed, as a phone's web view tells it:
inline constexpr int kWebErrorCancelled = -999;          // a new load, or stopLoading
inline constexpr int kWebErrorTimedOut = -1001;          // past the request's timeoutInterval
inline constexpr int kWebErrorUnsupportedURL = -1002;    // not http, https or file (a redirect to one too)
inline constexpr int kWebErrorCannotFindHost = -1003;    // the host's name does not resolve
inline constexpr int kWebErrorCannotConnectToHost = -1004;  // refused, or a file that cannot be read
// The server closed the connection before its answer ended (its head, or
// a body shorter than it said).
inline constexpr int kWebErrorNetworkConnectionLost = -1005;
inline constexpr int kWebErrorHTTPTooManyRedirects = -1007;
// An answer that does not read as HTTP (no status line, a header line
// past the HTTP engine's bound, a body that does not decode).
inline constexpr int kWebErrorBadServerResponse = -1011;
// An https server whose certificate is not trusted.
inline constexpr int kWebErrorServerCertificateUntrusted = -1202;
// A page from the web asked for a file of the device.
inline constexpr int kWebErrorNoPermissionsToReadFile = -1102;
// The page is larger than a page may be (kLargestPage).
inline constexpr int kWebErrorDataLengthExceedsMaximum = -1103;
// Ours: the page's process ended (past its budget, or the engine crashed).
inline constexpr int kWebErrorPageProcessEnded = -1300;

// Bounds of what a page brings: the page itself, each style sheet (at
// most webwire::kMostSheets) and each picture (at most kMostPictures).
inline constexpr size_t kLargestPage = size_t{8} << 20;
inline constexpr size_t kLargestSheet = size_t{1} << 20;
inline constexpr size_t kLargestPicture = size_t{8} << 20;

class WebView : public View {
 public:
  explicit WebView(const Rect& frame = Rect());
  ~WebView() override;

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  void loadRequest(const URLRequest& request);
  // Shows `html` as the page of `baseURL` (relative addresses start from
  // it; a file:// base makes it a page of a file).
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  // The user follows a link (or the page moves itself) to `url`. From a
  // page that is not a file's, a file:// address is refused: the delegate
  // hears the failure (kWebErrorNoPermissionsToReadFile) and the page stays.
  void navigate(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
  void reload();
  void stopLoading();
  bool canGoBack() const { return history_.size() > 1; }
  void goBack();

  bool isLoading() const { return loading_; }
  // The request of the page shown (or being loaded).
  const std::optional<URLRequest>& request() const { return request_; }
  const std::string& pageTitle() const { return title_; }
  bool scalesPageToFit() const { return scales_; }
  void setScalesPageToFit(bool on) { scales_ = on; }
  // "document.title" answers the title; other scripts the empty text.
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  // Scripts evaluated, in order (tests).
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

  // The scroll view the page is drawn in; its content is the page.
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  // The size of the page shown, as last laid out for the view's width
  // (zero before a page).
  Size pageSize() const;

  // Where the page shown draws `text`, in the page's coordinates (the
  // scroll view's content): the first place where the page's words, read
  // in order with one space between them (white space in `text` read as
  // one space too), hold it, as the box around the words it covers; none
  // when it does not show it.
  std::optional<Rect> rectOfText(const std::string& text) const;
  // The texts the page shown draws, block by block (a heading, a
  // paragraph, a list item), each with where its words are drawn, in the
  // page's coordinates; none before a page.
  struct DrawnText {
    std::string text;
    Rect rect;
  };
  std::vector<DrawnText> drawnTexts() const;

  // Whether the part of the page in sight is drawn as last laid out (true
  // without a page): after a scroll, the page process draws what came into
  // sight, and the view shows it once it comes.
  bool isSightDrawn() const;

  // Where the last load stands: "" before any, "loading", "finished",
  // "stopped", or "failed(CODE)".
  std::string loadState() const;
  // The words the view shows for its last load's failure; empty while it
  // shows a page (or nothing yet).
  const std::string& failureMessage() const;
  // The process of the page being loaded (else of the page shown), 0 when
  // there is none yet or any more: tests end it from outside.
  pid_t pageProcess() const;

  std::string dumpDetails() const override;

 protected:
  void layoutSubviews() override;

 private:
  struct Page;
  void start(const URLRequest& request, WebViewNavigationType type, bool record, const std::string* html);
  void begin(const URLRequest& request, const std::string* html, bool again);
  // `keepShown`: a page shown stays (else the failure's words take its
  // place).
  void failLoad(int code, const std::string& description, bool keepShown = false);
  void showFailure(int code);
  void dropPending();
  void forgetShown();
  void answered(Page& page, webrenderer::Answer answer);
  void pageEnded(Page& page, webrenderer::Ending why);
  void show(Page& page);
  void checkFinish();
  void sendSight(Page& page);
  void sendResources(Page& page, webwire::Kind kind);
  void sendSheets(Page& page);
  void sendPictures(Page& page);
  void drawTiles(GraphicsContext& context, const Rect& rect);
  void askForSight(Page& page);
  void tapped(Point point);
  Rect sight() const;

  std::weak_ptr<WebViewDelegate> delegate_;
  std::optional<URLRequest> request_;
  std::vector<URLRequest> history_;
  std::string title_;
  bool loading_ = false;
  std::string state_;
  bool scales_ = false;
  std::vector<std::string> scripts_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<View> pageView_;
  // The failure's words, over the page's place.
  std::shared_ptr<Label> failure_;
  uint64_t scrollObserver_ = 0;
  // The page being loaded, and the page shown (one page once it is laid out).
  std::shared_ptr<Page> pending_;
  std::shared_ptr<Page> shown_;
};

}  // namespace plat::ui
