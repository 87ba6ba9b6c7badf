// WebView: the system's web view. It loads a request as a browser does to
// the point the application sees: the delegate is asked whether to start,
// hears the start, and on a later turn of the main loop the finish (once
// the page and the pictures it names have come or failed) or the failure.
// Pages come from what tests and the host registered for an address (also
// asked with a query or a fragment added), or from a file for a file://
// address; any other address fails as an unreachable host.
//
// A page is laid out (HTML and CSS) for the view's width and drawn in a
// scroll view (scrollView()) as tall as the page; its pictures come
// through the image kit (http, https; file:// for a page of a file) and
// are drawn when they arrive. A tap on a link follows it as a navigation
// the delegate is asked about; navigate() does the same from code. No
// script runs: evaluating "document.title" answers the page's title,
// every other script the empty text. Main thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

class Image;
class ScrollView;
class WebView;

struct URLRequest {
  URLRequest(std::string address = {}) : url(std::move(address)) {}
  std::string url;
  std::string method = "GET";
  std::map<std::string, std::string> headers;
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

// A page as the web view serves it.
struct WebPage {
  std::string title;
  std::string html;
};

extern const char* const kWebErrorDomain;  // "WebErrorDomain"
inline constexpr int kWebErrorCannotConnectToHost = -1004;
inline constexpr int kWebErrorCancelled = -999;
// A page from the web asked for a file of the device.
inline constexpr int kWebErrorNoPermissionsToReadFile = -1102;

class WebView : public View {
 public:
  explicit WebView(const Rect& frame = Rect());
  ~WebView() override;

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  void loadRequest(const URLRequest& request);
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
  // The size of the page shown, as laid out for the view's width (zero
  // before a page).
  Size pageSize() const;

  // Where the page shown draws `text`, in the page's coordinates (the
  // scroll view's content); none when it does not show it.
  std::optional<Rect> rectOfText(const std::string& text) const;
  // The texts the page shown draws, block by block (a heading, a
  // paragraph, a list item), each with where its words are drawn, in the
  // page's coordinates; none before a page.
  struct DrawnText {
    std::string text;
    Rect rect;
  };
  std::vector<DrawnText> drawnTexts() const;

  // Pages served for addresses (tests and the host).
  static void registerPage(const std::string& url, WebPage page);
  // The same for a page's HTML, titled by its <title>.
  static void registerHTML(const std::string& url, const std::string& html);
  static void resetPagesForTesting();

  std::string dumpDetails() const override;

 protected:
  void layoutSubviews() override;

 private:
  struct Page;
  void start(const URLRequest& request, WebViewNavigationType type, bool record);
  std::optional<WebPage> pageFor(const std::string& url) const;
  void show(const WebPage& page, const std::string& url);
  void layOutPage();
  void startFetches();
  void pictureArrived(uint64_t generation, const std::string& url, std::shared_ptr<const Image> picture);
  void finishWhenComplete();
  void cancelFetches();
  void tapped(Point point);

  std::weak_ptr<WebViewDelegate> delegate_;
  std::optional<URLRequest> request_;
  std::vector<URLRequest> history_;
  std::string title_;
  bool loading_ = false;
  bool scales_ = false;
  uint64_t pending_ = 0;
  std::vector<std::string> scripts_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<View> pageView_;
  std::unique_ptr<Page> page_;
};

}  // namespace plat::ui
