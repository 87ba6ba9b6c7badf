// The web view: loading and the delegate's questions, pages over loopback
// HTTP and from files drawn from their HTML and CSS (text, pictures from
// files and over HTTP, backgrounds, borders, clips, lists, tables) by their
// page process, links followed by a tap, scrolling, and the page laid out
// again for the view's width.
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "platform/ui/web/WebView.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/web/WebTestSupport.h"

namespace plat::ui {
namespace {

namespace fs = std::filesystem;

// A delegate that writes down what it is told and refuses the
// application's own scheme, as the application's page screens do.
class Browser : public WebViewDelegate {
 public:
  std::vector<std::string> events;
  int finished = 0;
  Size pageAtFinish;
  bool webViewShouldStartLoadWithRequest(WebView&, const URLRequest& r, WebViewNavigationType type) override {
    events.push_back("should " + r.url + (type == WebViewNavigationType::LinkClicked ? " (link)" : ""));
    return r.url.rfind("appscheme://", 0) != 0;
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(WebView& w) override {
    ++finished;
    pageAtFinish = w.pageSize();
    events.push_back("finish " + w.stringByEvaluatingJavaScriptFromString("document.title"));
  }
  void webViewDidFailLoadWithError(WebView&, const WebError& e) override {
    events.push_back("fail " + std::to_string(e.code));
  }
};

using webtest::findColor;
using webtest::pictureBytes;
using Found = webtest::FoundColor;

// How often files were opened since it began watching them: the kernel
// tells each opening of a watched file as it happens.
class OpenCounter {
 public:
  OpenCounter() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool watch(const fs::path& file) { return fd_ >= 0 && inotify_add_watch(fd_, file.c_str(), IN_OPEN) >= 0; }
  int opened() {
    alignas(struct inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opened_;
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      }
    }
    return opened_;
  }

 private:
  int fd_;
  int opened_ = 0;
};

const Color kSun = Color::fromBytes(250, 200, 30);
const Color kHeading = Color::fromBytes(16, 32, 192);
const Color kScriptLink = Color::fromBytes(200, 0, 0);
const Color kAppLink = Color::fromBytes(0, 150, 0);
const Color kNextLink = Color::fromBytes(140, 0, 160);

class WebViewTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    home_ = std::make_unique<ScopedTestHome>();
    folder_ = fs::path(home_->path()) / "pages";
    fs::create_directories(folder_);
    window_ = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    window_->makeKeyAndVisible();
    web_ = std::make_shared<WebView>(window_->bounds());
    window_->addSubview(web_);
    browser_ = std::make_shared<Browser>();
    web_->setDelegate(browser_);
  }
  void TearDown() override {
    web_.reset();
    window_.reset();
    UiTest::TearDown();
    home_.reset();
  }
  std::string fileURL(const std::string& name) const { return "file://" + (folder_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const { nettest::writeFile(folder_ / name, bytes); }
  // Loads the address and waits for the delegate's finish (or failure).
  bool load(const std::string& url) {
    const size_t before = browser_->events.size();
    web_->loadRequest(URLRequest(url));
    return waitForEnd(before);
  }
  // Shows `html` as the page of `base` and waits for its finish.
  bool show(const std::string& html, const std::string& base) {
    const size_t before = browser_->events.size();
    web_->loadHTMLString(html, base);
    return waitForEnd(before);
  }
  bool waitForEnd(size_t before) {
    return nettest::runUntil([&] {
      for (size_t i = before; i < browser_->events.size(); ++i) {
        if (browser_->events[i].rfind("finish", 0) == 0 || browser_->events[i].rfind("fail", 0) == 0) return true;
      }
      return false;
    });
  }
  std::shared_ptr<Image> picture() {
    window_->layoutIfNeeded();
    return snapshotImage(*window_, 1);
  }

  std::unique_ptr<ScopedTestHome> home_;
  fs::path folder_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<WebView> web_;
  std::shared_ptr<Browser> browser_;
};

TEST_F(WebViewTest, AsksStartsAndFinishesNavigationsOverHttp) {
  webtest::PageServer server;
  server.serve("/a", "<html><head><title>Page A</title></head><body><p>a</p></body></html>");
  const std::string a = server.url("/a");
  web_->loadRequest(URLRequest{a});
  EXPECT_TRUE(web_->isLoading());
  EXPECT_EQ(web_->loadState(), "loading");
  ASSERT_TRUE(waitForEnd(0));
  EXPECT_EQ(browser_->events, (std::vector<std::string>{"should " + a, "start", "finish Page A"}));
  EXPECT_EQ(web_->loadState(), "finished");
  browser_->events.clear();
  // A link of the application's own scheme is refused by the delegate.
  web_->navigate("appscheme://myview");
  EXPECT_EQ(browser_->events, (std::vector<std::string>{"should appscheme://myview (link)"}));
  EXPECT_EQ(web_->request()->url, a);
  // A page the server does not have shows what the server says, as a
  // browser shows it.
  browser_->events.clear();
  const std::string missing = server.url("/missing");
  web_->navigate(missing);
  ASSERT_TRUE(waitForEnd(0));
  EXPECT_EQ(browser_->events, (std::vector<std::string>{"should " + missing + " (link)", "start", "finish "}));
  EXPECT_TRUE(web_->rectOfText("Not Found"));
  EXPECT_TRUE(web_->canGoBack());
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("location.href"), "");
  // The server reads the page's path: a query or a fragment added to its
  // address asks for the same page.
  for (const std::string& address : {a + "?from=chat?x=1", a + "#top"}) {
    browser_->events.clear();
    web_->navigate(address);
    ASSERT_TRUE(waitForEnd(0));
    EXPECT_EQ(browser_->events, (std::vector<std::string>{"should " + address + " (link)", "start", "finish Page A"}));
  }
  // An address of no scheme the view reaches fails on a later turn.
  browser_->events.clear();
  web_->navigate("tel:4008");
  EXPECT_EQ(browser_->events, (std::vector<std::string>{"should tel:4008 (link)", "start"}));
  ASSERT_TRUE(waitForEnd(0));
  EXPECT_EQ(browser_->events.back(), "fail " + std::to_string(kWebErrorUnsupportedURL));
  EXPECT_EQ(web_->loadState(), "failed(-1002)");
  EXPECT_EQ(web_->request()->url, "tel:4008");
  EXPECT_TRUE(web_->rectOfText("a")) << "the page shown stays";
}

// A page of a heading, a picture, three links and a long body: drawn,
// scrolled by a finger, its links followed by taps where they are drawn.
TEST_F(WebViewTest, DrawsThePageScrollsItAndFollowsATappedLink) {
  write("sun.png", pictureBytes({100, 50}, kSun));
  write("second.html", "<html><head><title>Second</title></head><body><p>Two</p></body></html>");
  std::string body;
  for (int i = 0; i < 40; ++i) body += "<p>Two weeks of conversation by the sea, with a topic for each day.</p>";
  write("first.html",
        "<html><head><title>Camp</title><style>"
        "body { margin: 0 } h1 { color: #1020c0; font-size: 28px; margin: 10px }"
        "img { display: block; margin: 10px } a { display: block; margin: 10px; font-size: 22px }"
        ".script { color: #c80000 } .app { color: #009600 } .next { color: #8c00a0 }"
        "</style></head><body><h1>Summer camp</h1><img src=\"sun.png\">"
        "<a class=\"script\" href=\"javascript:void(0)\">Nothing here</a>"
        "<a class=\"app\" href=\"appscheme://open?%7B%22key%22%3A%221%22%7D\">Open in the app</a>"
        "<a class=\"next\" href=\"second.html\">Read on</a>" +
            body + "</body></html>");
  ASSERT_TRUE(load(fileURL("first.html")));
  EXPECT_EQ(browser_->events.back(), "finish Camp");
  EXPECT_FALSE(web_->isLoading());

  auto shot = picture();
  const Found heading = findColor(*shot, kHeading);
  EXPECT_GT(heading.count, 60) << "the heading's text is drawn";
  EXPECT_LT(heading.box.maxY(), 60);
  const Found sun = findColor(*shot, kSun);
  EXPECT_EQ(sun.box.size, (Size{100, 50})) << "the picture is drawn at its size";
  EXPECT_EQ(sun.box.x(), 10);
  EXPECT_GT(sun.box.y(), heading.box.maxY());
  // The page is taller than the view: the scroll view holds all of it.
  EXPECT_GT(web_->pageSize().height, 3 * 480);
  EXPECT_EQ(web_->scrollView()->contentSize(), web_->pageSize());

  // A finger drags the page up: the drawn content moves with the offset.
  TouchInjector finger(*window_);
  finger.drag({160, 400}, {160, 360}, 0.2, 6);
  const double offset = web_->scrollView()->contentOffset().y;
  ASSERT_GT(offset, 10);
  shot = picture();
  const Found moved = findColor(*shot, kSun);
  EXPECT_EQ(moved.box.size, (Size{100, 50}));
  EXPECT_NEAR(moved.box.y(), sun.box.y() - offset, 1);

  // Taps where the links are drawn, in the scrolled page: a script link
  // goes nowhere, the application's link is asked of the delegate as it
  // stands (and refused), the page's link loads the next page.
  const Found script = findColor(*shot, kScriptLink);
  const Found app = findColor(*shot, kAppLink);
  const Found next = findColor(*shot, kNextLink);
  ASSERT_GT(script.count, 0);
  ASSERT_GT(app.count, 0);
  ASSERT_GT(next.count, 0);
  // The page tells where it draws a text: the link's box holds the place
  // its colour was found; what the page does not show is nowhere.
  const auto readOn = web_->rectOfText("Read on");
  ASSERT_TRUE(readOn);
  EXPECT_TRUE(readOn->contains({next.box.midX(), next.box.midY() + offset})) << toString(*readOn);
  EXPECT_FALSE(web_->rectOfText("void(0)"));
  EXPECT_FALSE(web_->rectOfText("Camp"));
  browser_->events.clear();
  finger.tap({script.box.midX(), script.box.midY()});
  advance(0);
  EXPECT_TRUE(browser_->events.empty()) << browser_->events.front();
  finger.tap({app.box.midX(), app.box.midY()});
  advance(0);
  EXPECT_EQ(browser_->events, (std::vector<std::string>{"should appscheme://open?%7B%22key%22%3A%221%22%7D (link)"}));
  EXPECT_EQ(web_->request()->url, fileURL("first.html"));
  browser_->events.clear();
  finger.tap({next.box.midX(), next.box.midY()});
  ASSERT_TRUE(waitForEnd(0));
  EXPECT_EQ(browser_->events, (std::vector<std::string>{"should " + fileURL("second.html") + " (link)", "start",
                                                        "finish Second"}));
  // The new page starts at its top.
  EXPECT_EQ(web_->scrollView()->contentOffset().y, 0);
  EXPECT_EQ(findColor(*picture(), kSun).count, 0);
}

// The page's texts block by block: a heading, a paragraph with a link
// inside it (one text), list items (not their list), nothing hidden; each
// where its words are drawn, not the block's whole width. A paragraph that
// wraps keeps the words apart where its lines end.
TEST_F(WebViewTest, TellsTheTextsThePageDrawsBlockByBlock) {
  EXPECT_TRUE(web_->drawnTexts().empty()) << "no page yet";
  ASSERT_TRUE(show("<html><head><title>Texts</title></head>"
                   "<body style=\"margin: 0\"><h1 style=\"margin: 0; font-size: 20px\">Terms</h1>\n"
                   "<p>Read   the <a href=\"x\">whole</a> page.</p>\n"
                   "<ol><li>One</li><li>Two</li></ol><p style=\"display: none\">Hidden</p>\n"
                   "<div><span>In a span</span></div>\n"
                   "<p>Line one<br>line two</p><div>Intro<p>One more</p></div>"
                   "<p style=\"width: 90px\">you are responsible for the coins bought</p></body></html>",
                   "https://example.invalid/texts"));
  EXPECT_EQ(browser_->events.back(), "finish Texts");
  const auto texts = web_->drawnTexts();
  std::vector<std::string> words;
  for (const auto& t : texts) words.push_back(t.text);
  // Words a break, an inner block or a line's end draws apart are not run
  // together.
  EXPECT_EQ(words, (std::vector<std::string>{"Terms", "Read the whole page.", "One", "Two", "In a span",
                                             "Line one line two", "Intro One more",
                                             "you are responsible for the coins bought"}));
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_LT(texts[0].rect.y(), 5) << "at the top of the page";
  EXPECT_GT(texts[0].rect.width(), 20);
  EXPECT_LT(texts[0].rect.width(), 120) << "the heading's words, not its block: " << toString(texts[0].rect);
  EXPECT_GT(texts[1].rect.y(), texts[0].rect.maxY() - 1);
  EXPECT_GT(texts[3].rect.y(), texts[2].rect.y());
  EXPECT_GT(texts[2].rect.x(), 10) << "a list item's words stand in from the list's edge";
  // The wrapped paragraph takes several lines; a text across a line's end
  // is found, and its box holds both lines' words.
  EXPECT_GT(texts[7].rect.height(), 3 * texts[0].rect.height());
  const auto across = web_->rectOfText("are responsible");
  ASSERT_TRUE(across);
  EXPECT_GT(across->height(), texts[0].rect.height()) << toString(*across);
  EXPECT_FALSE(web_->rectOfText("areresponsible"));
  EXPECT_FALSE(web_->rectOfText("Hidden"));
}

// Pictures of a page from the web come over HTTP from a loopback server
// before the finish; a file the page names is not read, and a picture the
// server does not have leaves nothing. The page's address is the one the
// screens build, the resource base and a path that starts with "/".
TEST_F(WebViewTest, PicturesOfAWebPageComeOverHttpBeforeTheFinish) {
  nettest::writeFile(folder_ / "res" / "user" / "image" / "sun.png", pictureBytes({120, 60}, kSun));
  nettest::writeFile(folder_ / "res" / "advert" / "camp.html",
                     "<html><head><title>Camp</title></head><body style=\"margin:0\">"
                     "<img src=\"/live-res/user/image/missing.png\">"
                     "<img src=\"" + fileURL("secret.png") + "\">"
                     "<img src=\"/live-res/user/image/sun.png\"></body></html>");
  write("secret.png", pictureBytes({120, 60}, kHeading));
  OpenCounter files;
  ASSERT_TRUE(files.watch(folder_ / "secret.png"));
  webtest::PageServer server((folder_ / "res").string());
  const std::string page = server.url("/live-res//advert/camp.html");
  ASSERT_TRUE(load(page));
  EXPECT_EQ(browser_->events.back(), "finish Camp");
  // At the finish the page already has the picture's height, and shows it.
  EXPECT_GE(browser_->pageAtFinish.height, 60);
  auto shot = picture();
  EXPECT_EQ(findColor(*shot, kSun).box.size, (Size{120, 60}));
  EXPECT_EQ(findColor(*shot, kHeading).count, 0) << "a page from the web does not read files";
  EXPECT_EQ(files.opened(), 0);
}

// The style sheets a page from the web names come over HTTP, with those
// they import, before the page is first laid out: the page is drawn in
// their styles at its finish.
TEST_F(WebViewTest, AWebPagesStyleSheetsComeOverHttpBeforeItIsLaidOut) {
  webtest::PageServer server;
  server.serve("/camp.html", "<html><head><title>Camp</title><link rel=\"stylesheet\" href=\"css/site.css\"></head>"
                             "<body><h1>Summer camp</h1><p class=\"note\">By the sea</p></body></html>");
  server.serve("/css/site.css", "@import url(\"more.css\"); body { margin: 0 } h1 { color: #1020c0; font-size: 40px }",
               "text/css");
  server.serve("/css/more.css", ".note { display: block; height: 120px; background: #fac81e }", "text/css");
  ASSERT_TRUE(load(server.url("/camp.html")));
  EXPECT_EQ(browser_->events.back(), "finish Camp");
  auto shot = picture();
  EXPECT_GT(findColor(*shot, kHeading).count, 200) << "the sheet's colour";
  EXPECT_GE(findColor(*shot, kSun).box.size.height, 120) << "the imported sheet's block";
}

// A page from the web reads no file of the device: a style sheet of a
// file is not opened, and a link to a file is refused as a browser
// refuses it, the page staying as it was.
TEST_F(WebViewTest, APageFromTheWebNeitherReadsNorOpensTheDevicesFiles) {
  write("sheet.css", "body { background: #fac81e }");
  write("local.html", "<html><body style=\"background:#1020c0\"><p>Local</p></body></html>");
  OpenCounter files;
  ASSERT_TRUE(files.watch(folder_ / "sheet.css"));
  ASSERT_TRUE(files.watch(folder_ / "local.html"));
  const std::string page = "https://example.invalid/camp.html";
  ASSERT_TRUE(show("<html><head><title>Camp</title><link rel=\"stylesheet\" href=\"" + fileURL("sheet.css") +
                       "\"></head><body style=\"margin:0\"><a href=\"" + fileURL("local.html") +
                       "\" style=\"display:block;height:200px;background:#c80000\">Open</a></body></html>",
                   page));
  EXPECT_EQ(browser_->events.back(), "finish Camp");
  EXPECT_EQ(files.opened(), 0) << "the sheet of a file is not read";
  auto shot = picture();
  EXPECT_EQ(findColor(*shot, kSun).count, 0);
  const Found link = findColor(*shot, kScriptLink);
  ASSERT_GT(link.count, 1000);

  browser_->events.clear();
  TouchInjector finger(*window_);
  finger.tap({link.box.midX(), link.box.midY()});
  EXPECT_EQ(browser_->events, (std::vector<std::string>{"fail " + std::to_string(kWebErrorNoPermissionsToReadFile)}));
  EXPECT_FALSE(web_->isLoading());
  EXPECT_EQ(web_->request()->url, page);
  EXPECT_FALSE(web_->canGoBack());
  EXPECT_EQ(files.opened(), 0) << "the linked file is not read";
  shot = picture();
  EXPECT_GT(findColor(*shot, kScriptLink).count, 1000) << "the page stays";
  EXPECT_EQ(findColor(*shot, kHeading).count, 0);
}

// A page of a file names files by their escaped paths; what is not a
// regular file (a device without end, a pipe without a writer) is refused
// at once, and the page is drawn without it.
TEST_F(WebViewTest, APageOfAFileReadsOnlyRegularFiles) {
  const fs::path pipe = folder_ / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  write("sun picture.png", pictureBytes({120, 60}, kSun));
  write("my page.html", "<html><head><title>Mine</title><link rel=\"stylesheet\" href=\"file:///dev/zero\">"
                        "</head><body style=\"margin:0\"><img src=\"pipe.png\"><img src=\"sun%20picture.png\">"
                        "</body></html>");
  ASSERT_TRUE(load(fileURL("my%20page.html")));
  EXPECT_EQ(browser_->events.back(), "finish Mine");
  EXPECT_EQ(findColor(*picture(), kSun).box.size, (Size{120, 60}));
  for (const std::string& address : {std::string("file:///dev/zero"), fileURL("pipe.png")}) {
    SCOPED_TRACE(address);
    browser_->events.clear();
    ASSERT_TRUE(load(address));
    EXPECT_EQ(browser_->events.back(), "fail " + std::to_string(kWebErrorCannotConnectToHost));
  }
}

// What the page's styles ask for, drawn: each case a page whose content
// starts at (20, 20) and places of the picture that must (or must not)
// show a colour.
TEST_F(WebViewTest, DrawsBackgroundsBordersClipsListsAndTables) {
  const Color orange = Color::fromBytes(255, 128, 0);
  const Color blue = Color::fromBytes(0, 0, 255);
  const Color green = Color::fromBytes(0, 160, 0);
  const Color white = Color::whiteColor();
  const Color black = Color::blackColor();
  write("tile.png", pictureBytes({10, 10}, green));
  write("dot.png", pictureBytes({1, 1}, orange));
  struct Probe {
    Rect at;
    Color color;
    double share;  // of the place's pixels at least; 0: none of them
  };
  struct Case {
    const char* what;
    std::string body;
    std::vector<Probe> probes;
  } cases[] = {
      {"a bordered box",
       "<div style=\"width:100px;height:60px;background:#ff8000;border:6px solid #0000ff\"></div>",
       {{{21, 30, 4, 50}, blue, 1}, {{30, 30, 90, 50}, orange, 1}, {{140, 20, 100, 80}, orange, 0}}},
      {"rounded corners",
       "<div style=\"width:100px;height:100px;background:#ff8000;border-radius:30px\"></div>",
       {{{20, 20, 6, 6}, orange, 0}, {{40, 40, 60, 60}, orange, 1}, {{114, 114, 6, 6}, orange, 0}}},
      {"a clip of overflowing content",
       "<div style=\"width:50px;height:50px;overflow:hidden\">"
       "<div style=\"width:200px;height:200px;background:#00a000\"></div></div>",
       {{{22, 22, 46, 46}, green, 1}, {{75, 20, 100, 50}, green, 0}, {{20, 75, 50, 100}, green, 0}}},
      {"a tiled background picture",
       "<div style=\"width:100px;height:40px;background-image:url(tile.png)\"></div>",
       {{{20, 20, 100, 40}, green, 1}, {{120, 20, 50, 40}, green, 0}}},
      {"a background of a one-pixel picture over a large box",
       "<div style=\"width:300px;height:400px;background-image:url(dot.png)\"></div>",
       {{{20, 20, 300, 400}, orange, 1}, {{0, 0, 20, 400}, orange, 0}}},
      {"a table's cells side by side",
       "<table style=\"border-spacing:0\"><tr><td style=\"width:50px;height:30px;background:#0000ff\"></td>"
       "<td style=\"width:50px;height:30px;background:#00a000\"></td></tr></table>",
       {{{22, 22, 46, 26}, blue, 1}, {{72, 22, 46, 26}, green, 1}}},
      {"a list's disc marker",
       "<ul style=\"margin:0;padding-left:40px;font-size:20px\"><li style=\"color:#000\">One</li></ul>",
       {{{20, 20, 38, 26}, black, 0.02}}},
      {"a numbered list's marker",
       "<ol style=\"margin:0;padding-left:40px;font-size:20px\"><li style=\"color:#000\">One</li></ol>",
       // "1." of the condensed face: a thin stem and a dot, some 14 pixels
       // of full black at this size
       {{{20, 20, 38, 26}, black, 0.01}}},
      {"a script's and a style's text is not drawn",
       "<script>document.write('XXXXXXXXXXXXXXXX')</script><style>p { color: #000 }</style>",
       {{{0, 0, 320, 480}, white, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(show("<html><body style=\"margin:0;padding:20px\">" + c.body + "</body></html>", fileURL("case.html")));
    auto shot = picture();
    for (const Probe& probe : c.probes) {
      const double area = probe.at.width() * probe.at.height();
      const int count = findColor(*shot, probe.color, probe.at).count;
      if (probe.share > 0) {
        EXPECT_GE(count, probe.share * area) << toString(probe.at) << " " << probe.color.hexString();
      } else {
        EXPECT_EQ(count, 0) << toString(probe.at) << " " << probe.color.hexString();
      }
    }
  }
}

// The layer has no slanted face: italics are the upright glyphs slanted,
// so an italic stem is drawn wider than the same stem upright.
TEST_F(WebViewTest, ItalicTextLeans) {
  ASSERT_TRUE(show("<html><body style=\"font-size:80px\">"
                   "<span style=\"color:#1020c0\">l</span> "
                   "<i style=\"color:#c80000\">l</i></body></html>",
                   fileURL("italic.html")));
  auto shot = picture();
  const Found upright = findColor(*shot, kHeading);
  const Found italic = findColor(*shot, kScriptLink);
  ASSERT_GT(upright.count, 100);
  EXPECT_NEAR(italic.box.height(), upright.box.height(), 2);
  EXPECT_GT(italic.box.width(), upright.box.width() + 0.15 * upright.box.height());
}

// A page of thousands of nested elements (which would hold the main
// thread for minutes) is read down to the nesting any page has, as the
// parser nests them: what comes before is drawn, the rest is cut. Among
// the forms are those a reading of the text alone misjudges: a slash that
// closes only a void element, an empty comment, a quote outside an
// attribute's value, ruby parts outside a ruby (which nest there).
TEST_F(WebViewTest, APageNestedThousandsDeepIsCutWhereTheParserNestsItTooDeep) {
  struct Case {
    const char* what;
    std::string before;  // once, after the first paragraph
    const char* level;   // once a level
    int levels;
    bool endShown;
  } cases[] = {
      {"plain elements", "", "<div>", 20000, false},
      {"elements with a closing slash", "", "<div/>", 2000, false},
      {"elements after an empty comment", "<!-->", "<div>", 2000, false},
      {"elements after a stray quote", "<div x\"y>", "<div>", 2000, false},
      {"ruby text outside a ruby", "", "<rt>", 2000, false},
      {"ruby bases outside a ruby", "", "<rb>", 2000, false},
      {"ruby brackets outside a ruby", "", "<rp>", 2000, false},
      {"ruby text inside a ruby, each ending the one before", "<ruby>", "<rt>", 2000, true},
      {"a page within the nesting", "", "<div/>", 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string deep = c.before;
    for (int i = 0; i < c.levels; ++i) deep += c.level;
    ASSERT_TRUE(show("<html><body><p style=\"color:#1020c0;font-size:30px\">Shown</p>" + deep +
                         "<p style=\"color:#c80000;font-size:30px\">End</p></body></html>",
                     fileURL("deep.html")));
    EXPECT_EQ(browser_->events.back(), "finish ");
    auto shot = picture();
    EXPECT_GT(findColor(*shot, kHeading).count, 60);
    // The end of a page within the nesting may lie below the view.
    EXPECT_EQ(web_->rectOfText("End").has_value(), c.endShown);
    if (!c.endShown) EXPECT_EQ(findColor(*shot, kScriptLink).count, 0);
  }
}

// The page is laid out for the view's width, again when the width changes.
TEST_F(WebViewTest, LaysThePageOutAgainForANewWidth) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "conversation ";
  ASSERT_TRUE(show("<html><body><p>" + words + "</p></body></html>", fileURL("words.html")));
  const Size wide = web_->pageSize();
  EXPECT_EQ(wide.width, 320);
  web_->setFrame(Rect(0, 0, 160, 480));
  window_->layoutIfNeeded();
  // The page process lays it out again; the view shows the page as it was
  // laid out until the new layout comes.
  EXPECT_EQ(web_->pageSize(), wide);
  ASSERT_TRUE(nettest::runUntil([&] { return web_->pageSize().width == 160; }));
  const Size narrow = web_->pageSize();
  EXPECT_EQ(narrow.width, 160);
  EXPECT_GT(narrow.height, 1.5 * wide.height);
  EXPECT_EQ(web_->scrollView()->contentSize(), narrow);
  EXPECT_EQ(web_->scrollView()->frame().size, (Size{160, 480}));
}

}  // namespace
}  // namespace plat::ui
