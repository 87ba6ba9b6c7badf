// The live view's page in a real browser as a person meets it in any
// window, beside other tabs and beside strangers: the whole phone shows in
// a laptop's window and in a small one at a zoom of 150 %, and a tap on
// Back lands in both; the controls keep their place whatever the state
// line says; a burst of twenty handshakes gives eight viewers; a ninth tab
// shows the phone's outline with why it waits, keeps trying past half a
// minute (its clock the test's), comes in by itself once a place is free
// and says the host stopped once it did; and strangers holding hundreds of
// connections without the token keep nobody from the page.
#include "tests/tools/host/liveview/LiveViewE2eSupport.h"

#include <poll.h>

#include <atomic>

#include <json/value.h>

#include "platform/Json.h"

namespace hostliveviewwindowe2etest {

namespace fs = std::filesystem;
using hoste2e::until;
using liveviewe2e::Browser;

using liveviewe2e::Folder;

// A host on free ports with its live view, at its sign-in screen, in a
// folder of the test's, and a browser (with fake media devices when
// asked) to open it.
struct Scene {
  explicit Scene(const std::string& name, bool media = false) : folder(name) {
    hoste2e::skipIntroduction(folder.path / "data");
    started = host.start({TAVOLEN_PROGRAM, "--data", (folder.path / "data").string(), "--port-base", "0",
                          "--snapshot", (folder.path / "shots").string(), "--live-view", "0"});
    if (started) address = liveviewe2e::liveViewAddress(host);
    browsing = browser.start(media ? liveviewe2e::silentWav(folder.path) : std::string());
  }
  ~Scene() {
    if (started) {
      host.command("quit");
      host.waitForExit();
    }
  }
  bool ready() const { return started && address && browsing; }
  Folder folder;
  hoste2e::HostProcess host;
  Browser browser;
  bool started = false;
  bool browsing = false;
  std::optional<liveviewe2e::Address> address;
};

// Where an element of the page lies, in CSS pixels.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box& o) const {
    return std::abs(left - o.left) < 0.5 && std::abs(top - o.top) < 0.5 && std::abs(right - o.right) < 0.5 &&
           std::abs(bottom - o.bottom) < 0.5;
  }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.left << ", " << b.top << " - " << b.right << ", " << b.bottom << "]";
}

// What the page's layout is: the phone (bezel), its screen, the controls,
// the window's inside and whether the page scrolls.
struct Layout {
  Box phone, screen, sound, media, state;
  double width = 0, height = 0;
  bool scrolls = true;
  double zoom = 1;
};
Layout layoutOf(Browser& browser, const fs::path& work) {
  Layout l;
  const auto v = liveviewe2e::valueIn(
      browser, work,
      "(() => { const r = (id) => { const b = document.getElementById(id).getBoundingClientRect();"
      " return [b.left, b.top, b.right, b.bottom]; }; const s = document.scrollingElement;"
      " return { phone: r('bezel'), screen: r('screen'), sound: r('sound'), media: r('media'), state: r('state'),"
      " width: innerWidth, height: innerHeight, zoom: devicePixelRatio,"
      " scrolls: s.scrollWidth > s.clientWidth || s.scrollHeight > s.clientHeight }; })()");
  if (!v) return l;
  auto box = [&](const char* name) {
    const Json::Value& b = (*v)[name];
    return Box{b[0].asDouble(), b[1].asDouble(), b[2].asDouble(), b[3].asDouble()};
  };
  l.phone = box("phone");
  l.screen = box("screen");
  l.sound = box("sound");
  l.media = box("media");
  l.state = box("state");
  l.width = (*v)["width"].asDouble();
  l.height = (*v)["height"].asDouble();
  l.zoom = (*v)["zoom"].asDouble();
  l.scrolls = (*v)["scrolls"].asBool();
  return l;
}

bool inside(const Box& b, const Layout& l) {
  return b.left >= 0 && b.top >= 0 && b.right <= l.width + 0.5 && b.bottom <= l.height + 0.5;
}

// The colour at a CSS point of a screenshot taken at the page's zoom.
uint32_t colourAt(const plat::ui::Image& shot, double x, double y, double zoom) {
  const int px = std::clamp(static_cast<int>(x * zoom), 0, shot.pixelWidth() - 1);
  const int py = std::clamp(static_cast<int>(y * zoom), 0, shot.pixelHeight() - 1);
  return shot.pixels()[static_cast<size_t>(py) * shot.pixelWidth() + px] & 0xFFFFFF;
}
int brightness(uint32_t rgb) { return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3; }

// The page's background, the bezel's and the waiting screen's (the page's
// own colours).
constexpr uint32_t kPageColour = 0x2b2d31;
constexpr uint32_t kBezelColour = 0x111111;
constexpr uint32_t kWaitColour = 0x1c1d20;
bool near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6) return false;
  }
  return true;
}

TEST(HostLiveViewWindowE2eTest, TheWholePhoneShowsInALaptopsWindowAndASmallZoomedOneAndTapsLandInBoth) {
  // Fake devices, so that the microphone and camera can be offered.
  Scene scene("live-view-window", true);
  ASSERT_TRUE(scene.ready());
  Folder& folder = scene.folder;
  hoste2e::HostProcess& host = scene.host;
  Browser& browser = scene.browser;
  const liveviewe2e::Address& address = *scene.address;
  ASSERT_EQ(host.command("wait Choose how to sign in"), "ok");

  struct Window {
    const char* what;
    int width, height;
    double zoom;
  };
  // A laptop's window (1366 x 768, 625 pixels inside) and a small window
  // at 150 %.
  const Window windows[] = {{"a laptop's window", 1366, 625, 1}, {"a small window at 150 %", 500, 857, 1.5}};
  bool opened = false;
  for (const Window& w : windows) {
    SCOPED_TRACE(w.what);
    ASSERT_EQ(browser.command("viewport " + std::to_string(w.width) + " " + std::to_string(w.height) + " " +
                              std::to_string(w.zoom)),
              "ok");
    if (!opened) {
      ASSERT_EQ(browser.command("open " + address.url), "ok");
      opened = true;
    }
    // The page fits itself again on the resize (a zoom is one).
    const int cssWidth = static_cast<int>(std::lround(w.width / w.zoom));
    ASSERT_EQ(browser.command("wait innerWidth === " + std::to_string(cssWidth) +
                              " && Math.abs(document.getElementById('bezel').getBoundingClientRect().width - "
                              "(liveView.points.width + 36) * liveView.fit) < 1"),
              "ok");
    const Layout l = layoutOf(browser, folder.path);
    EXPECT_TRUE(inside(l.phone, l)) << "phone " << l.phone << " in " << l.width << " x " << l.height;
    EXPECT_TRUE(inside(l.screen, l)) << "screen " << l.screen;
    EXPECT_TRUE(inside(l.media, l) && inside(l.state, l)) << "controls " << l.media << " " << l.state;
    EXPECT_FALSE(l.scrolls);
    // The phone's shape kept, never past what its pixels draw sharply.
    const double screenW = l.screen.right - l.screen.left;
    const double screenH = l.screen.bottom - l.screen.top;
    EXPECT_NEAR(screenW / screenH, 375.0 / 667.0, 0.01);
    EXPECT_LE(screenW * l.zoom, 750 + 0.5);
    // What a person sees there: the page's pixels show the phone's bezel
    // around the picture of the screen, the page around them.
    const fs::path shot = folder.path / ("window-" + std::to_string(w.width) + ".png");
    ASSERT_EQ(browser.command("screenshot " + shot.string()), "ok");
    const auto pixels = plat::ui::Image::imageWithContentsOfFile(shot.string());
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->pixelWidth(), w.width);
    const double middle = (l.phone.left + l.phone.right) / 2;
    EXPECT_TRUE(near(colourAt(*pixels, middle, (l.phone.top + l.screen.top) / 2, l.zoom), kBezelColour));
    EXPECT_TRUE(near(colourAt(*pixels, middle, (l.screen.bottom + l.phone.bottom) / 2, l.zoom), kBezelColour));
    EXPECT_TRUE(near(colourAt(*pixels, l.phone.left + 4, (l.screen.top + l.screen.bottom) / 2, l.zoom), kBezelColour));
    // The sign-in screen's light ground, at its top and its bottom.
    EXPECT_GT(brightness(colourAt(*pixels, l.screen.left + 4, l.screen.top + (l.screen.bottom - l.screen.top) / 4, l.zoom)), 200);
    EXPECT_GT(brightness(colourAt(*pixels, l.screen.left + 4, l.screen.bottom - 4, l.zoom)), 200);
    // The page around it.
    EXPECT_TRUE(near(colourAt(*pixels, 1, l.height - 1, l.zoom), kPageColour));

    // "Phone", then the bar's Back: both land.
    std::string at = liveviewe2e::middleOf(host, "title=\"Phone\"");
    ASSERT_FALSE(at.empty());
    ASSERT_EQ(browser.command("click " + at), "ok");
    ASSERT_EQ(host.command("wait Sign in with your phone"), "ok");
    // The bar's Back: a small arrow at its left end, in the band that a
    // window cut the phone's top off.
    at = liveviewe2e::middleOf(host, "Button {{8, 7}, {12, 30}}");
    ASSERT_FALSE(at.empty()) << hoste2e::dumpOf(host.command("tree")).substr(0, 3000);
    ASSERT_EQ(browser.command("click " + at), "ok");
    std::string tree;
    EXPECT_TRUE(hoste2e::treeLacks(host, "Sign in with your phone", &tree)) << tree.substr(0, 3000);
    ASSERT_EQ(host.command("wait Choose how to sign in"), "ok");
  }

  // The controls keep their place and size whatever the state line says:
  // the microphone and camera offered, the line grows long.
  const Layout before = layoutOf(browser, folder.path);
  ASSERT_EQ(browser.command("run document.getElementById('media').click()"), "ok");
  ASSERT_EQ(browser.command("wait liveView.holds.microphone && liveView.holds.camera"), "ok");
  ASSERT_EQ(browser.command("wait document.getElementById('state').textContent.includes('the phone\\'s')"), "ok");
  const Layout after = layoutOf(browser, folder.path);
  EXPECT_EQ(after.phone, before.phone);
  EXPECT_EQ(after.screen, before.screen);
  EXPECT_EQ(after.sound, before.sound);
  EXPECT_EQ(after.media, before.media);
  EXPECT_EQ(after.state, before.state);
  EXPECT_FALSE(after.scrolls);
  // One line each.
  EXPECT_LE(after.media.bottom - after.media.top, 34);
  EXPECT_LE(after.state.bottom - after.state.top, 34);
}

// Eight viewers at most, whatever comes at once; a tab past them waits
// saying why and comes in by itself.
TEST(HostLiveViewWindowE2eTest, TwentyHandshakesGiveEightViewersAndANinthTabSaysWhyItWaitsAndComesInByItself) {
  Scene scene("live-view-ninth");
  ASSERT_TRUE(scene.ready());
  Folder& folder = scene.folder;
  Browser& browser = scene.browser;
  const liveviewe2e::Address& address = *scene.address;
  ASSERT_EQ(browser.command("open " + address.url), "ok");

  // The page itself is a viewer; twenty sockets of its own at once make
  // seven more, and thirteen hear why not.
  ASSERT_EQ(browser.command(
                "run window.burst = { admitted: [], refused: [] }; for (let i = 0; i < 20; i++) {"
                " const s = new WebSocket('ws://' + location.host + '/socket?t=' + '" + address.token + "');"
                " s.onmessage = (e) => { if (typeof e.data === 'string' && JSON.parse(e.data).t === 'hello'"
                " && !burst.admitted.includes(s)) burst.admitted.push(s); };"
                " s.onclose = (e) => burst.refused.push([e.code, e.reason]); }"),
            "ok");
  ASSERT_EQ(browser.command("wait burst.admitted.length + burst.refused.length === 20"), "ok");
  const auto burst = liveviewe2e::valueIn(browser, folder.path, "[burst.admitted.length, burst.refused]");
  ASSERT_TRUE(burst);
  EXPECT_EQ((*burst)[0].asInt(), 7);
  ASSERT_EQ((*burst)[1].size(), 13u);
  for (const Json::Value& r : (*burst)[1]) {
    EXPECT_EQ(r[0].asInt(), 1013);
    EXPECT_EQ(r[1].asString(), "8 tabs are watching already: close one to watch here");
  }

  // A ninth tab, its timers on the test's clock: the phone's outline and
  // why it waits, no screen larger than the phone and no scroll bars.
  ASSERT_EQ(browser.command("newtab"), "ok");
  ASSERT_EQ(browser.command("fakeclock"), "ok");
  ASSERT_EQ(browser.command("navigate " + address.url), "ok");
  ASSERT_EQ(browser.command("wait window.liveView && liveView.closeCode === 1013 && testClock.pending > 0"), "ok");
  const std::string line = "8 tabs are watching already: close one to watch here";
  auto waitingLine = [&] {
    const auto v = liveviewe2e::valueIn(
        browser, folder.path,
        "[document.getElementById('waiting').textContent, getComputedStyle(document.getElementById('wait')).display]");
    return v ? (*v)[0].asString() + ((*v)[1].asString() == "none" ? " (hidden)" : "") : std::string();
  };
  EXPECT_EQ(waitingLine(), line);
  const Layout l = layoutOf(browser, folder.path);
  EXPECT_FALSE(l.scrolls);
  EXPECT_TRUE(inside(l.phone, l)) << l.phone;
  EXPECT_LE(l.screen.right - l.screen.left, l.phone.right - l.phone.left);
  const fs::path shot = folder.path / "waiting.png";
  ASSERT_EQ(browser.command("screenshot " + shot.string()), "ok");
  const auto pixels = plat::ui::Image::imageWithContentsOfFile(shot.string());
  ASSERT_TRUE(pixels);
  // The outline: the bezel around the waiting screen, the line's letters
  // light on it.
  EXPECT_TRUE(near(colourAt(*pixels, (l.phone.left + l.phone.right) / 2, (l.phone.top + l.screen.top) / 2, 1),
                   kBezelColour));
  EXPECT_TRUE(near(colourAt(*pixels, l.screen.left + 3, l.screen.top + 3, 1), kWaitColour));
  int light = 0;
  for (double y = l.screen.top; y < l.screen.bottom; y += 1) {
    for (double x = l.screen.left; x < l.screen.right; x += 1) light += brightness(colourAt(*pixels, x, y, 1)) > 150;
  }
  EXPECT_GT(light, 100) << "no words on the waiting screen";

  // It keeps trying, past half a minute and past thirty tries, each retry
  // a few seconds at most after the last; every try is refused.
  double waited = 0;
  int tries = 0;
  while (true) {
    const auto clock = liveviewe2e::valueIn(browser, folder.path, "[testClock.now, liveView.tries]");
    ASSERT_TRUE(clock);
    const double now = (*clock)[0].asDouble();
    tries = (*clock)[1].asInt();
    if (now > 30000 && tries > 30) break;
    ASSERT_EQ(browser.command("run testClock.fire()"), "ok");
    ASSERT_EQ(browser.command("wait liveView.tries === " + std::to_string(tries + 1) + " && testClock.pending > 0"),
              "ok")
        << "try " << tries + 1;
    const auto next = liveviewe2e::valueIn(browser, folder.path, "testClock.now");
    ASSERT_TRUE(next);
    EXPECT_LE(next->asDouble() - now, 3000) << "try " << tries + 1;
    waited = next->asDouble();
    ASSERT_LT(tries, 100);
  }
  EXPECT_GT(waited, 30000);
  EXPECT_EQ(waitingLine(), line);

  // One of the eight goes: the ninth comes in at its next try, draws the
  // screen, and no longer says it waits.
  ASSERT_EQ(browser.command("tab 0"), "ok");
  ASSERT_EQ(browser.command("run burst.admitted[0].close()"), "ok");
  ASSERT_EQ(browser.command("tab 1"), "ok");
  bool in = false;
  for (int attempt = 0; attempt < 50 && !in; ++attempt) {
    ASSERT_EQ(browser.command("run testClock.fire()"), "ok");
    ASSERT_EQ(browser.command("wait liveView.connected || (liveView.tries > " + std::to_string(tries + attempt) +
                              " && testClock.pending > 0)"),
              "ok");
    const auto connected = liveviewe2e::valueIn(browser, folder.path, "liveView.connected");
    in = connected && connected->asBool();
  }
  ASSERT_TRUE(in) << "the ninth tab did not come in";
  ASSERT_EQ(browser.command("wait liveView.pictures > 0"), "ok");
  EXPECT_EQ(waitingLine(), "Connecting\u2026 (hidden)");

  // The host stops: the tab says so over the phone, and goes on trying.
  ASSERT_EQ(scene.host.command("quit"), "ok");
  EXPECT_EQ(scene.host.waitForExit(), 0);
  scene.started = false;
  ASSERT_EQ(browser.command("wait !liveView.connected && testClock.pending > 0"), "ok");
  EXPECT_EQ(waitingLine(), "The host stopped");
  const auto before = liveviewe2e::valueIn(browser, folder.path, "liveView.tries");
  ASSERT_TRUE(before);
  ASSERT_EQ(browser.command("run testClock.fire()"), "ok");
  ASSERT_EQ(browser.command("wait liveView.tries > " + std::to_string(before->asInt()) + " && testClock.pending > 0"),
            "ok");
  EXPECT_EQ(waitingLine(), "The host stopped");
}

// Programs of the machine without the token: hundreds of connections held
// open without a byte, and hundreds more that send a request line and a
// field a second, each opened again as soon as it is closed.
class Strangers {
 public:
  Strangers(uint16_t port, size_t idle, size_t slow) : port_(port) {
    for (size_t i = 0; i < idle + slow; ++i) sockets_.push_back({-1, i >= idle});
    thread_ = std::thread([this] { run(); });
  }
  ~Strangers() {
    stop_ = true;
    thread_.join();
    for (auto& s : sockets_) {
      if (s.fd >= 0) close(s.fd);
    }
  }
  size_t open() const { return open_.load(); }
  uint64_t reopened() const { return reopened_.load(); }

 private:
  struct Socket {
    int fd;
    bool slow;
  };
  void reopen(Socket& s) {
    if (s.fd >= 0) {
      close(s.fd);
      ++reopened_;
    }
    s.fd = liveviewclient::connectLoopback(port_);
    if (s.fd >= 0 && s.slow) send(s.fd, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
  }
  void run() {
    for (auto& s : sockets_) reopen(s);
    auto nextLine = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::vector<pollfd> fds;
    while (!stop_) {
      fds.clear();
      size_t open = 0;
      for (const auto& s : sockets_) {
        fds.push_back({s.fd, POLLIN, 0});
        open += s.fd >= 0;
      }
      open_ = open;
      // A round of its own pace (a closed one is opened again at the
      // next), the slow ones' next field a second after the last.
      const auto round = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
      poll(fds.data(), fds.size(), 50);
      poll(nullptr, 0, static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 round - std::chrono::steady_clock::now())
                                                                 .count())));
      char buffer[4096];
      for (size_t i = 0; i < sockets_.size(); ++i) {
        if (sockets_[i].fd < 0) {
          reopen(sockets_[i]);
          continue;
        }
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = recv(sockets_[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) reopen(sockets_[i]);
      }
      if (std::chrono::steady_clock::now() >= nextLine) {
        nextLine += std::chrono::seconds(1);
        for (auto& s : sockets_) {
          if (s.slow && s.fd >= 0) send(s.fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
        }
      }
    }
  }
  uint16_t port_;
  std::vector<Socket> sockets_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> open_{0};
  std::atomic<uint64_t> reopened_{0};
  std::thread thread_;
};

TEST(HostLiveViewWindowE2eTest, StrangersHoldingHundredsOfConnectionsKeepNobodyFromThePage) {
  Scene scene("live-view-strangers");
  ASSERT_TRUE(scene.ready());
  Folder& folder = scene.folder;
  hoste2e::HostProcess& host = scene.host;
  Browser& browser = scene.browser;
  const liveviewe2e::Address& address = *scene.address;
  Strangers strangers(address.port, 200, 200);
  ASSERT_TRUE(until([&] { return strangers.open() == 400; }));
  // The page loads and draws its first picture meanwhile.
  ASSERT_EQ(browser.command("open " + address.url), "ok");
  const auto first = liveviewe2e::valueIn(browser, folder.path,
                                          "performance.getEntriesByType('navigation')[0].duration + ',' + "
                                          "liveView.firstPictureAt");
  ASSERT_TRUE(first);
  std::cout << "page loaded and its first picture drawn (ms after it was asked for): " << first->asString()
            << ", strangers holding " << strangers.open() << " connections, opened again " << strangers.reopened()
            << " times\n";
  EXPECT_GE(strangers.open(), 350u) << "the strangers no longer held their connections";
  // And it goes on: a click acts.
  const std::string at = liveviewe2e::middleOf(host, "title=\"Phone\"");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(browser.command("click " + at), "ok");
  EXPECT_EQ(host.command("wait Sign in with your phone"), "ok");
}

}  // namespace hostliveviewwindowe2etest
