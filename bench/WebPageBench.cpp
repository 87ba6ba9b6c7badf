// The web view's page through its page process against the engine in
// this process. The user agreement (the local content's
// "system/protocol-en.html") is served over loopback HTTP by the test
// network's application server and loaded by a web view of the agreement
// screen's size, to its first drawn picture (the view has the page laid
// out and the part in sight drawn) and to its finish; the floor is what
// the page process does with the page before the view can show it, done
// here by the same code (a page session) from its bytes in memory: read,
// laid out, its texts and links taken, the part in sight drawn at the
// screen's scale into shared memory readied ahead, the first answer
// written; with no HTTP, no process and no channel. The text engine's
// shaped texts are forgotten before each round: a page process has
// shaped none of its page's words. The first load starts
// its process cold; the others, 0.4 s apart, find one started ahead. Then each page of
// the hostile table is loaded the same way: the main thread's longest stall
// while it is read (the largest gap between the turns of a 1 ms timer) and
// the time to its end. Medians of the rounds; decides nothing.
//
//   web_page_bench [rounds (20)] [hostile pages: 1 all, 0 none (1)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEngine.h"
#include "platform/ui/Window.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/web/engine/WebPageSession.h"
#include "platform/ui/web/wire/WebChannel.h"
#include "platform/ui/web/wire/WebWire.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/localcontent/LocalContent.h"

namespace {

namespace ui = plat::ui;
using Steady = std::chrono::steady_clock;

constexpr const char* kAgreement = "/system/protocol-en.html";
// The agreement screen's web view below the bar.
const ui::Rect kViewFrame(0, 64, 375, 603);
constexpr int kBetweenPagesMs = 400;

double msSince(Steady::time_point t) { return std::chrono::duration<double, std::milli>(Steady::now() - t).count(); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The floor: what the page process does with the page before the view
// shows it, by the page process's own code, here. What the page process
// has before a page comes is had before the clock starts: the memory its
// first tiles are drawn in, the request read off its socket.
double floorOnce(const std::string& bytes, const std::string& url) {
  const ui::Screen& screen = ui::Screen::mainScreen();
  const ui::Size whole = screen.bounds().size;
  const ui::GraphicsContext::PixelSize tile =
      ui::GraphicsContext::pixelSizeOf({ui::webwire::kTileSide, ui::webwire::kTileSide}, screen.scale());
  ui::webwire::readyPixels(ui::webwire::tilesMeeting(ui::Rect(ui::Point(), whole), whole).size(),
                           static_cast<size_t>(tile.width) * static_cast<size_t>(tile.height));
  ui::webwire::Open open;
  open.sequence = 1;
  open.url = url;
  open.viewport = kViewFrame.size;
  open.screen = whole;
  open.scale = screen.scale();
  // The view's part in sight, and around it, as a new web view asks.
  const ui::Size view = kViewFrame.size;
  open.visible = ui::Rect(ui::Point(), view);
  open.sight = ui::Rect(-view.width / 2, -view.height, view.width * 2, view.height * 3);
  open.bytes = bytes;
  const std::string request = ui::webwire::encode(open);
  ui::textengine::forgetShapedTexts();
  ui::WebPageSession session;
  const auto start = Steady::now();
  bool laid = session.take(ui::webwire::Kind::Open, request);
  // Its first answer, the layout with the part in sight: the rest (what
  // lies around it) comes after the view can show the page.
  session.answer([&laid](ui::WebPageSession::Answer answer) {
    laid = laid && answer.kind == ui::webwire::Kind::Laid && !answer.pixels.empty();
    return false;
  });
  const double took = msSince(start);
  return laid ? took : -1;
}

struct Load {
  double firstPicture = 0;
  double finish = 0;
  bool finished = false;
  int failure = 0;
  double longestStall = 0;
};

class Failures : public ui::WebViewDelegate {
 public:
  int code = 0;
  void webViewDidFailLoadWithError(ui::WebView&, const ui::WebError& e) override { code = e.code; }
};

// One load by a fresh web view in the window: its times and, while it
// runs, the main thread's longest stall.
Load loadOnce(ui::Window& window, const std::string& url) {
  auto web = std::make_shared<ui::WebView>(kViewFrame);
  window.addSubview(web);
  auto failures = std::make_shared<Failures>();
  web->setDelegate(failures);
  Load load;
  auto last = Steady::now();
  const plat::TimerId probe = plat::MainLoop::main().addTimer(plat::millis(1), true, [&] {
    const auto now = Steady::now();
    load.longestStall = std::max(load.longestStall, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  });
  const auto start = Steady::now();
  last = start;
  web->loadRequest(ui::URLRequest(url));
  plat::MainLoop::main().runUntil(
      [&] {
        if (load.firstPicture == 0 && web->pageSize().height > 0 && web->isSightDrawn()) load.firstPicture = msSince(start);
        return !web->isLoading();
      },
      plat::seconds(120));
  load.finish = msSince(start);
  load.finished = web->loadState() == "finished";
  load.failure = failures->code;
  plat::MainLoop::main().cancel(probe);
  web->removeFromSuperview();
  return load;
}

std::string repeated(const std::string& part, size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "the agreement page read, laid out for the agreement screen's web view, its texts and links taken and its part "
      "in sight drawn at the screen's scale into shared memory readied ahead, by the page process's own code in this "
      "process from its bytes in memory, its shaped texts forgotten first (no HTTP, no page process, no channel)");
  const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
  const bool hostile = argc > 2 ? std::atoi(argv[2]) != 0 : true;
  plat::ScopedTestHome home;
  plat::MainLoop::main().bindToCurrentThread();
  const std::filesystem::path pages = std::filesystem::path(testnet::LocalContent::defaultFolder()) / "pages";
  const auto bytes = plat::FileManager::contentsOfFile((pages / "system" / "protocol-en.html").string());
  if (!bytes) {
    std::printf("error: no agreement page in %s\n", pages.c_str());
    return 1;
  }
  testnet::AppServer server;
  testnet::AppServerOptions options;
  options.resourcesFolder = pages.string();
  std::string why;
  if (!server.start(options, &why)) {
    std::printf("error: the server did not start: %s\n", why.c_str());
    return 1;
  }
  const std::string url = server.baseAddress() + options.resourcePathPrefix + kAgreement;
  auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();

  std::vector<double> floors;
  std::vector<double> finishes;
  std::vector<double> pictures;
  double cold = 0;
  for (int r = 0; r < rounds; ++r) {
    floors.push_back(floorOnce(*bytes, url));
    if (floors.back() < 0) {
      std::printf("error: the floor did not lay the agreement out\n");
      return 1;
    }
    const Load load = loadOnce(*window, url);
    // A person reads a page for longer than the next page's process takes
    // to start ahead.
    plat::MainLoop::main().runFor(plat::millis(kBetweenPagesMs));
    if (!load.finished) {
      std::printf("error: the agreement did not load (%d)\n", load.failure);
      return 1;
    }
    if (r == 0) {
      cold = load.finish;
      continue;
    }
    finishes.push_back(load.finish);
    pictures.push_back(load.firstPicture);
  }
  // The least the path could do: the floor's fastest round (its median
  // would take the machine's load into the floor, and a loaded round of it
  // could lie above a path measured while the machine was quieter).
  const double floor = *std::min_element(floors.begin(), floors.end());
  std::printf("floor (the engine here, its fastest round): %.2f ms\n", floor);
  std::printf("first page, its process started for it: %.2f ms to the finish\n", cold);
  std::printf("through the page process, to the first drawn picture: %.2f ms (%.2f times the floor)\n",
              median(pictures), median(pictures) / floor);
  std::printf("through the page process, to the finish: %.2f ms\n", median(finishes));

  if (hostile) {
    std::string formatting = "<p>";
    for (int i = 0; i < 250; ++i) formatting += "<b id=" + std::to_string(i) + ">";
    formatting += repeated("<p>x", 1000);
    const struct {
      const char* what;
      std::string page;
    } table[] = {
        {"20 nested tables", repeated("<table><tr><td>", 20) + "x"},
        {"250 formatting elements, then 1,000 paragraphs", formatting},
        {"524,288 line breaks", "<html><body>" + repeated("<br>", 524288)},
        {"a script of 2 Mi tags", "<script>" + std::string(2u << 20, '<') + "</script>"},
        {"one word of 10 MB", "<p>" + std::string(10u << 20, 'x')},
        {"one word of 6 MB", "<p>" + std::string(6u << 20, 'x')},
        {"a font of 10^9 points", "<div style=\"font-size:1000000000pt\">x</div>"},
    };
    for (const auto& page : table) {
      server.setAnswer("/hostile.html", testnet::Answer::text(200, page.page, "text/html"), false);
      const Load load = loadOnce(*window, server.baseAddress() + "/hostile.html");
      std::printf("%s: %s after %.2f s, the main thread's longest stall %.1f ms\n", page.what,
                  load.finished ? "loaded" : ("failed " + std::to_string(load.failure)).c_str(), load.finish / 1000,
                  load.longestStall);
    }
  }
  const double renderer = median(finishes);
  std::printf("renderer +%.1f ms over the floor (%.2f times)\n", renderer - floor, renderer / floor);
  server.stop();
  return 0;
}
