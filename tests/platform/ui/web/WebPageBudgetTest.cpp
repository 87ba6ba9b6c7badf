// The web view against pages a hostile server sends: each is read by its
// page process within a budget while the main loop keeps turning, fails
// with the page process's own code (or, for what the HTTP side bounds,
// with its code) and leaves nothing of itself shown, and the next ordinary
// page loads and draws. Also a page process ended from outside, and the HTTP side's answers: statuses, redirects,
// a page that never ends, a refused connection, a host not found, bodies
// over the bound and character sets.
#include <signal.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "platform/ui/web/WebRenderer.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/web/wire/WebWire.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/web/WebRawServers.h"
#include "tests/platform/ui/web/WebTestSupport.h"


namespace plat::ui {
namespace {

namespace fs = std::filesystem;

class LoadRecorder : public WebViewDelegate {
 public:
  std::vector<int> failures;
  int finishes = 0;
  void webViewDidFinishLoad(WebView&) override { ++finishes; }
  void webViewDidFailLoadWithError(WebView&, const WebError& e) override {
    EXPECT_EQ(e.domain, kWebErrorDomain);
    failures.push_back(e.code);
  }
};

// The bytes of `text` compressed as a gzip stream.
std::string gzipped(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string repeated(const std::string& part, size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// The CPU seconds a process has used (0 when it cannot be read).
double cpuSecondsOf(pid_t pid) {
  FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (!file) return 0;
  char buffer[1024] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  const std::string text(buffer, n);
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long long fields[13] = {};
  char state = 0;
  std::sscanf(text.c_str() + close + 1, " %c %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu", &state,
              &fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &fields[5], &fields[6], &fields[7],
              &fields[8], &fields[9], &fields[10], &fields[11]);
  return static_cast<double>(fields[10] + fields[11]) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

const Color kOrdinary = Color::fromBytes(16, 32, 192);

class WebPageBudgetTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    home_ = std::make_unique<ScopedTestHome>();
    window_ = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    window_->makeKeyAndVisible();
    web_ = std::make_shared<WebView>(window_->bounds());
    window_->addSubview(web_);
    recorder_ = std::make_shared<LoadRecorder>();
    web_->setDelegate(recorder_);
    server_.serve("/ordinary.html",
                  "<html><head><title>Ordinary</title></head><body style=\"margin:0\">"
                  "<p style=\"color:#1020c0;font-size:40px;margin:0\">An ordinary page</p></body></html>");
  }
  void TearDown() override {
    web_.reset();
    window_.reset();
    UiTest::TearDown();
    home_.reset();
  }
  // Loads `url` with a whole-load deadline of `seconds` (on the test's
  // clock) and waits for its end.
  bool load(const std::string& url, double seconds = 60) {
    URLRequest request(url);
    request.timeoutInterval = seconds;
    web_->loadRequest(request);
    return webtest::waitForLoad(*web_);
  }
  int lastFailure() const { return recorder_->failures.empty() ? 0 : recorder_->failures.back(); }
  std::shared_ptr<Image> picture() {
    window_->layoutIfNeeded();
    return snapshotImage(*window_, 1);
  }
  int inkOf(const Color& color) { return webtest::findColor(*picture(), color).count; }
  // The ordinary page loads and draws.
  void expectOrdinaryPageLoads() {
    const int finishes = recorder_->finishes;
    ASSERT_TRUE(load(server_.url("/ordinary.html")));
    EXPECT_EQ(recorder_->finishes, finishes + 1);
    EXPECT_EQ(web_->pageTitle(), "Ordinary");
    EXPECT_GT(inkOf(kOrdinary), 200) << "the next page is drawn";
    EXPECT_TRUE(web_->rectOfText("An ordinary page"));
    EXPECT_EQ(web_->failureMessage(), "") << "the failure's words go once a page is shown";
  }
  // The view shows `message` for its failed load: its words in grey in
  // the middle of the view, nothing above or below them.
  void expectFailureShown(const char* message) {
    EXPECT_EQ(web_->failureMessage(), message);
    const auto shot = picture();
    const Color grey = Color::fromBytes(110, 110, 115);
    const auto ink = webtest::findColor(*shot, grey, Rect(0, 0, 320, 480));
    EXPECT_GT(ink.count, 40) << "the words are drawn";
    EXPECT_GT(ink.box.y(), 180);
    EXPECT_LT(ink.box.maxY(), 300);
  }

  std::unique_ptr<ScopedTestHome> home_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<WebView> web_;
  std::shared_ptr<LoadRecorder> recorder_;
  webtest::PageServer server_;
};

// Each page a hostile server may send, over loopback HTTP. While each is
// read a timer of the main loop keeps firing (the page is never read on
// the main thread); each ends within its budget and shows nothing of
// itself (the view says it failed), and the next ordinary page loads and
// draws.
TEST_F(WebPageBudgetTest, HostilePagesEndWithinTheirBudgetAndTheNextPageLoads) {
  std::string formatting = "<p>";
  for (int i = 0; i < 250; ++i) formatting += "<b id=" + std::to_string(i) + ">";
  formatting += repeated("<p>x", 1000);
  struct Case {
    const char* what;
    std::string page;
    int failure;  // 0: it loads
  } cases[] = {
      {"twenty nested tables", repeated("<table><tr><td>", 20) + "x", kWebErrorPageProcessEnded},
      {"formatting elements rebuilt for every paragraph", formatting, kWebErrorPageProcessEnded},
      {"half a million line breaks", "<html><body>" + repeated("<br>", 524288), kWebErrorPageProcessEnded},
      {"one word of six million letters", "<p>" + std::string(6u << 20, 'x'), kWebErrorPageProcessEnded},
      {"a page over the largest page", "<p>" + std::string(10u << 20, 'x'), kWebErrorDataLengthExceedsMaximum},
      // Read once, a script of any length costs little.
      {"a script of two million tags", "<script>" + std::string(2u << 20, '<') + "</script>", 0},
      {"a font a billion points tall", "<div style=\"font-size:1000000000pt\">x</div>", 0},
      {"cells spanning past HTML's bounds",
       "<table><tr><td colspan=\"4294967297\">x</td><td rowspan=\"99999999999\">y</td></tr><tr><td>z</td></tr>"
       "</table>",
       0},
  };
  expectOrdinaryPageLoads();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.serve("/hostile.html", c.page);
    recorder_->failures.clear();
    int ticks = 0;
    const TimerId timer = MainLoop::main().addTimer(millis(50), true, [&] { ++ticks; });
    URLRequest request(server_.url("/hostile.html"));
    // The test's clock runs on below: only the page's budget may end it.
    request.timeoutInterval = 1e6;
    web_->loadRequest(request);
    int turns = 0;
    const bool ended = nettest::runUntil([&] {
      advance(0.05);
      ++turns;
      return !web_->isLoading();
    }, 60);
    MainLoop::main().cancel(timer);
    ASSERT_TRUE(ended);
    EXPECT_GE(ticks, turns - 1) << "the main loop's timer fired at every turn while the page was read";
    if (c.failure) {
      EXPECT_EQ(lastFailure(), c.failure);
      EXPECT_EQ(web_->loadState(), "failed(" + std::to_string(c.failure) + ")");
      // Nothing of the page is shown: the view says the load failed.
      EXPECT_TRUE(web_->drawnTexts().empty());
      EXPECT_EQ(web_->pageTitle(), "");
      EXPECT_EQ(web_->failureMessage(),
                c.failure == kWebErrorDataLengthExceedsMaximum ? kWebFailureTooLarge : kWebFailureNotShown);
      EXPECT_EQ(inkOf(kOrdinary), 0) << "the page shown before is gone with the failed load";
    } else {
      EXPECT_TRUE(recorder_->failures.empty());
      EXPECT_EQ(web_->loadState(), "finished");
      EXPECT_LE(web_->pageSize().height, webwire::kTallestPage);
      EXPECT_LE(web_->pageSize().width, webwire::kWidestPage);
    }
    expectOrdinaryPageLoads();
  }
}

// The font of a billion points: the page is laid out within the tallest
// page the view is told of, and its letter drawn within the largest font.
TEST_F(WebPageBudgetTest, AFontOfABillionPointsLeavesThePageWithinItsBounds) {
  server_.serve("/huge.html", "<div style=\"font-size:1000000000pt;color:#1020c0\">x</div><p>after</p>");
  ASSERT_TRUE(load(server_.url("/huge.html")));
  EXPECT_EQ(web_->loadState(), "finished");
  EXPECT_GT(web_->pageSize().height, 480);
  EXPECT_LE(web_->pageSize().height, webwire::kTallestPage);
  EXPECT_EQ(web_->pageSize().width, 320);
}

// A page process ended from outside while it lays a page out: the load
// fails with the page process's code and the next page starts a new
// process and loads.
TEST_F(WebPageBudgetTest, APageProcessEndedFromOutsideFailsTheLoadAndTheNextPageLoads) {
  server_.serve("/slow.html", repeated("<table><tr><td>", 20) + "x");
  URLRequest request(server_.url("/slow.html"));
  web_->loadRequest(request);
  // Its process has the page and works on it.
  pid_t pid = 0;
  ASSERT_TRUE(nettest::runUntil([&] {
    pid = web_->pageProcess();
    return pid > 0 && cpuSecondsOf(pid) > 0.3;
  }));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(webtest::waitForLoad(*web_));
  EXPECT_EQ(recorder_->failures, std::vector<int>{kWebErrorPageProcessEnded});
  EXPECT_EQ(web_->pageProcess(), 0);
  expectOrdinaryPageLoads();
  EXPECT_NE(web_->pageProcess(), 0);
  EXPECT_NE(web_->pageProcess(), pid);
}

// Pages whose sheets import themselves or each other, over HTTP: the
// cycles are cut, each page finishes and draws its text in its sheets'
// colour.
TEST_F(WebPageBudgetTest, PagesWhoseSheetsImportThemselvesOrEachOtherAreDrawn) {
  server_.serve("/self.css", "@import 'self.css'; p { color: #1020c0; font-size: 40px; margin: 0 }", "text/css");
  server_.serve("/one.css", "@import url(two.css); p { color: #1020c0; font-size: 40px; margin: 0 }", "text/css");
  server_.serve("/two.css", "@import \"one.css\";", "text/css");
  struct Case {
    const char* what;
    std::string page;
  } cases[] = {
      {"a sheet importing itself", "<link rel=stylesheet href=self.css><p>Cut where it began</p>"},
      {"two sheets importing each other", "<link rel=stylesheet href=one.css><p>Cut where it began</p>"},
      {"the page's own sheet importing a sheet that imports itself",
       "<style>@import 'self.css';</style><p>Cut where it began</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.serve("/cycle.html", c.page);
    recorder_->failures.clear();
    ASSERT_TRUE(load(server_.url("/cycle.html")));
    EXPECT_TRUE(recorder_->failures.empty());
    EXPECT_EQ(web_->loadState(), "finished");
    EXPECT_TRUE(web_->rectOfText("Cut where it began"));
    EXPECT_GT(inkOf(kOrdinary), 200) << "drawn in the sheet's colour";
  }
}

// A page shown whose process ends later (ended from outside) is loaded
// again by the view itself, the delegate neither asked nor told, and
// drawn; its process ending once more, the view says the page could not
// be shown, and the tree's state names the failure. The same for a page
// given as HTML.
TEST_F(WebPageBudgetTest, AShownPageWhoseProcessEndsIsLoadedAgainOnceThenSaysItIsGone) {
  class Starts : public LoadRecorder {
   public:
    int starts = 0;
    void webViewDidStartLoad(WebView&) override { ++starts; }
  };
  auto starts = std::make_shared<Starts>();
  web_->setDelegate(starts);
  const std::string html =
      "<html><head><title>Given</title></head><body style=\"margin:0\">"
      "<p style=\"color:#1020c0;font-size:40px;margin:0\">A given page</p></body></html>";
  struct Case {
    const char* what;
    bool given;
    const char* text;
  } cases[] = {{"a page over HTTP", false, "An ordinary page"}, {"a page given as HTML", true, "A given page"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.given) {
      web_->loadHTMLString(html, server_.url("/given.html"));
    } else {
      web_->loadRequest(URLRequest(server_.url("/ordinary.html")));
    }
    ASSERT_TRUE(webtest::waitForLoad(*web_));
    ASSERT_EQ(web_->loadState(), "finished");
    const int told = starts->starts + starts->finishes + static_cast<int>(starts->failures.size());
    const pid_t first = web_->pageProcess();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(nettest::runUntil([&] {
      const pid_t now = web_->pageProcess();
      return now > 0 && now != first && web_->loadState() == "finished";
    }));
    EXPECT_TRUE(web_->rectOfText(c.text)) << "the page is shown again";
    EXPECT_GT(inkOf(kOrdinary), 200) << "and drawn";
    EXPECT_EQ(web_->failureMessage(), "");
    EXPECT_NE(web_->dumpDetails().find("state=finished"), std::string::npos);
    const pid_t second = web_->pageProcess();
    ASSERT_EQ(::kill(second, SIGKILL), 0);
    ASSERT_TRUE(nettest::runUntil([&] { return web_->loadState() != "finished"; }));
    EXPECT_EQ(web_->loadState(), "failed(" + std::to_string(kWebErrorPageProcessEnded) + ")");
    EXPECT_NE(web_->dumpDetails().find("state=failed(-1300)"), std::string::npos) << web_->dumpDetails();
    EXPECT_FALSE(web_->rectOfText(c.text)) << "the page is gone";
    expectFailureShown(kWebFailureNotShown);
    EXPECT_EQ(starts->starts + starts->finishes + static_cast<int>(starts->failures.size()), told)
        << "the delegate was neither asked nor told";
  }
}

// What the HTTP side answers: an answer of any status is a page (the
// server's body shown, as a browser shows it); a redirect is followed
// within http and https only, and not for ever; a refused connection, a
// name that does not resolve, a body over the bound (counted as it is
// decoded), a connection closed before the answer ended, an answer that
// is not HTTP and a certificate nobody trusts fail with their own codes.
TEST_F(WebPageBudgetTest, TheHttpSideAnswersWithTheCodesOfAWebView) {
  server_.serve("/b.html", "<html><head><title>B</title></head><body><p>Page b</p></body></html>");
  server_.serve("/gone.html", "<html><head><title>Gone</title></head><body><p>No such page</p></body></html>",
                "text/html", 404);
  server_.serve("/broken.html", "<p>The server broke</p>", "text/html", 500);
  server_.redirect("/to-b", "/b.html");
  server_.redirect("/to-file", "file:///etc/passwd");
  server_.redirect("/loop", "/loop");
  server_.serve("/large.html", "<p>" + std::string(kLargestPage, 'x'));
  server_.serve("/grows.html", gzipped("<p>" + std::string(kLargestPage, 'x')), "text/html", 200,
                {{"Content-Encoding", "gzip"}});
  server_.serve("/small.html", gzipped("<p>Small once decoded</p>"), "text/html", 200, {{"Content-Encoding", "gzip"}});
  nettest::LoopbackPort refusing(false);
  webtest::FixedAnswerServer nothing("");
  webtest::FixedAnswerServer headCut("HTTP/1.1 200 OK\r\nContent-Type: text/ht");
  webtest::FixedAnswerServer bodyCut("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<p>Cut short");
  webtest::FixedAnswerServer notHttp("Hello, this is no web server.\r\n\r\n");
  webtest::FixedAnswerServer longHeader("HTTP/1.1 200 OK\r\nX-Long: " + std::string(200000, 'a') + "\r\n\r\n<p>x</p>");
  webtest::UntrustedTlsServer untrusted;
  ASSERT_TRUE(untrusted.ready());
  struct Case {
    const char* what;
    std::string url;
    int failure;              // 0: it loads
    const char* shows;        // a text the page shows, when it loads
    const char* message = nullptr;  // the view's words for its failure
  } cases[] = {
      {"a page", server_.url("/b.html"), 0, "Page b"},
      {"a page the server does not have", server_.url("/gone.html"), 0, "No such page"},
      {"a server's failure", server_.url("/broken.html"), 0, "The server broke"},
      {"a redirect", server_.url("/to-b"), 0, "Page b"},
      {"a compressed page", server_.url("/small.html"), 0, "Small once decoded"},
      {"a redirect to a file", server_.url("/to-file"), kWebErrorUnsupportedURL, nullptr, kWebFailureNotShown},
      {"a redirect to itself", server_.url("/loop"), kWebErrorHTTPTooManyRedirects, nullptr, kWebFailureNotShown},
      {"a refused connection", refusing.url("/page.html"), kWebErrorCannotConnectToHost, nullptr, kWebFailureCannotConnect},
      {"a host not found", "http://page.invalid/", kWebErrorCannotFindHost, nullptr, kWebFailureCannotConnect},
      {"a body over the bound", server_.url("/large.html"), kWebErrorDataLengthExceedsMaximum, nullptr, kWebFailureTooLarge},
      {"a body over the bound once decoded", server_.url("/grows.html"), kWebErrorDataLengthExceedsMaximum, nullptr, kWebFailureTooLarge},
      // The connection closed before the answer ended: lost.
      {"a server that closes saying nothing", nothing.url("/"), kWebErrorNetworkConnectionLost, nullptr, kWebFailureCannotConnect},
      {"a server that closes before its head ends", headCut.url("/"), kWebErrorNetworkConnectionLost, nullptr, kWebFailureCannotConnect},
      {"a server that closes before its body ends", bodyCut.url("/"), kWebErrorNetworkConnectionLost, nullptr, kWebFailureCannotConnect},
      // An answer that does not read as HTTP: a bad answer.
      {"an answer that is not HTTP", notHttp.url("/"), kWebErrorBadServerResponse, nullptr, kWebFailureNotShown},
      {"a header line past the HTTP engine's bound", longHeader.url("/"), kWebErrorBadServerResponse, nullptr, kWebFailureNotShown},
      {"a certificate nobody trusts", untrusted.secureUrl("/"), kWebErrorServerCertificateUntrusted, nullptr, kWebFailureCannotConnect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_->failures.clear();
    ASSERT_TRUE(load(c.url));
    if (c.failure) {
      EXPECT_EQ(recorder_->failures, std::vector<int>{c.failure});
      EXPECT_FALSE(web_->rectOfText("root")) << "nothing of a file shows";
      expectFailureShown(c.message);
    } else {
      EXPECT_TRUE(recorder_->failures.empty());
      EXPECT_EQ(web_->loadState(), "finished");
      EXPECT_TRUE(web_->rectOfText(c.shows));
    }
  }
  // A compressed body is stopped as soon as it passes the bound: the
  // server sent a few kilobytes, not the page.
  EXPECT_LT(gzipped("<p>" + std::string(kLargestPage, 'x')).size(), kLargestPage / 100);
}

// A page that comes a byte at a time and never whole fails once the
// request's whole-load deadline passes, though bytes keep the connection
// alive.
TEST_F(WebPageBudgetTest, APageThatNeverEndsTimesOut) {
  webtest::TricklingServer trickling;
  URLRequest request(trickling.url("/slow.html"));
  request.timeoutInterval = 2;
  web_->loadRequest(request);
  ASSERT_TRUE(nettest::runUntil([&] { return trickling.trickled(); }));
  EXPECT_TRUE(web_->isLoading());
  advance(1);
  EXPECT_TRUE(web_->isLoading()) << "within its deadline";
  advance(1.5);
  ASSERT_TRUE(webtest::waitForLoad(*web_));
  EXPECT_EQ(recorder_->failures, std::vector<int>{kWebErrorTimedOut});
  expectFailureShown(kWebFailureTimedOut);
  expectOrdinaryPageLoads();
}

// A page's character set: the answer's Content-Type, else its <meta>,
// else UTF-8; bytes that read as no character are one replacement each.
TEST_F(WebPageBudgetTest, APageIsReadInItsCharacterSet) {
  struct Case {
    const char* what;
    std::string contentType;
    std::string body;
    std::string text;
  } cases[] = {
      {"named by the answer", "text/html; charset=iso-8859-1", "<p>caf\xE9 cr\xE8me</p>", "caf\xC3\xA9 cr\xC3\xA8me"},
      {"named by a meta", "text/html",
       "<html><head><meta charset=\"windows-1251\"></head><body><p>\xCF\xF0\xE8\xE2\xE5\xF2</p></body></html>",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"named by a meta's content", "text/html",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><p>\xD6\xD0\xCE\xC4</p>",
       "\xE4\xB8\xAD\xE6\x96\x87"},
      {"the answer over the meta", "text/html; charset=utf-8",
       "<meta charset=\"iso-8859-1\"><p>\xE4\xB8\xAD</p>", "\xE4\xB8\xAD"},
      {"named by none", "text/html", "<p>\xE4\xB8\xAD\xE6\x96\x87</p>", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"bytes of no character", "text/html", "<p>a\xFF" "b</p>", "a\xEF\xBF\xBD" "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.serve("/charset.html", c.body, c.contentType);
    ASSERT_TRUE(load(server_.url("/charset.html")));
    ASSERT_EQ(web_->drawnTexts().size(), 1u);
    EXPECT_EQ(web_->drawnTexts()[0].text, c.text);
  }
}

}  // namespace
}  // namespace plat::ui
