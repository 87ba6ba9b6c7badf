// The live view in a real browser: a person signs in from the browser
// alone, on a host that shares the local server set another host runs
// (as a second host of a lesson does): the page shows the sign-in screen
// as the host pictures it, "Phone" is clicked, the number typed, "Send"
// clicked, the code read from the SMS banner on the phone's screen (the
// host that runs the set still prints its line), typed, "Sign in"
// clicked, and Home shows (Backspace and a paste on the way); a drag
// scrolls Home's list, the wheel takes it back; a second page shows the
// same screen and its clicks act too; a live class entered from the live
// list and left gives the status bar back there; without the token the
// server answers 403.
#include "tests/tools/host/liveview/LiveViewE2eSupport.h"

#include <json/value.h>

#include "platform/Json.h"

namespace hostliveviewe2etest {

namespace fs = std::filesystem;
using hoste2e::until;

constexpr const char* kPhone = "13800000001";

// What the host's look tells of the screen: the top screen, whether it
// stands (nothing coming or going), and the texts in sight with their
// rectangles' tops (asked again while an answer does not read: the kits'
// log lines may come into its line).
struct Seen {
  std::string screen;
  bool settled = false;
  std::map<std::string, double> tops;
};
Seen look(hoste2e::HostProcess& host) {
  Seen seen;
  until([&] {
    const std::string answer = host.command("look");
    if (answer.empty()) return true;
    const auto sight = answer.rfind("look ", 0) == 0 ? plat::json::parse(answer.substr(5)) : std::nullopt;
    if (!sight) return false;
    seen.screen = (*sight)["screen"].asString();
    seen.settled = (*sight)["settled"].asBool();
    for (const auto& t : (*sight)["texts"]) {
      if (!t["text"].asString().empty()) seen.tops[t["text"].asString()] = t["rect"][1].asDouble();
    }
    return true;
  });
  return seen;
}

using liveviewe2e::Folder;

// A port base whose set's ports are free now.
uint16_t freePortBase(const fs::path& folder) {
  host::LocalServerSet probe;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(probe, (folder / "probe").string(), &error);
  probe.stop();
  return base;
}

// The pixels of the banner's band in a picture of the screen: how many
// are light (its letters) and how many dark (its ground).
struct Band {
  size_t light = 0;
  size_t dark = 0;
};
Band bannerBandOf(const fs::path& picture) {
  Band band;
  const auto image = plat::ui::Image::imageWithContentsOfFile(picture.string());
  if (!image) return band;
  const double scale = image->pixelWidth() / 375.0;
  for (double y = 30; y < 68; y += 0.5) {
    for (double x = 16; x < 359; x += 0.5) {
      const auto c = image->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
      band.light += c.red > 0.85 && c.green > 0.85 && c.blue > 0.85;
      band.dark += c.red < 0.2 && c.green < 0.2 && c.blue < 0.2;
    }
  }
  return band;
}

TEST(HostLiveViewE2eTest, APersonSignsInWithTheMouseAndKeysScrollsHomeAndASecondPageSeesTheSame) {
  Folder folder("live-view-sign-in");
  const fs::path shots = folder.path / "shots";
  // The host that runs the set, and the person's host beside it, whose own
  // set finds its ports taken and whose application talks to the other's.
  const uint16_t base = freePortBase(folder.path);
  ASSERT_NE(base, 0);
  hoste2e::skipIntroduction(folder.path / "servers");
  hoste2e::HostProcess servers;
  ASSERT_TRUE(servers.start({TAVOLEN_PROGRAM, "--data", (folder.path / "servers").string(), "--port-base",
                             std::to_string(base), "--snapshot", (folder.path / "servers-shots").string()}));
  ASSERT_EQ(servers.command("wait Choose how to sign in"), "ok");
  hoste2e::skipIntroduction(folder.path / "data");
  hoste2e::HostProcess host;
  ASSERT_TRUE(host.start({TAVOLEN_PROGRAM, "--data", (folder.path / "data").string(), "--port-base",
                          std::to_string(base), "--snapshot", shots.string(), "--live-view", "0"}));
  const auto address = liveviewe2e::liveViewAddress(host);
  ASSERT_TRUE(address.has_value()) << "no live view's address";

  // Without the token, or with another, nothing is served.
  EXPECT_EQ(liveviewe2e::httpStatus(address->port, "/"), 403);
  EXPECT_EQ(liveviewe2e::httpStatus(address->port, "/?t=" + std::string(32, '0')), 403);
  EXPECT_EQ(liveviewe2e::httpStatus(address->port, "/?t=" + address->token), 200);

  liveviewe2e::Browser browser;
  ASSERT_TRUE(browser.start());
  ASSERT_EQ(browser.command("open " + address->url), "ok");
  // A browser's request without the token is refused too.
  ASSERT_EQ(browser.command("navigate http://127.0.0.1:" + std::to_string(address->port) + "/"), "ok");
  ASSERT_EQ(browser.command("body " + (folder.path / "refused.txt").string()), "ok");
  EXPECT_EQ(plat::FileManager::contentsOfFile((folder.path / "refused.txt").string()).value_or(""), "forbidden");
  ASSERT_EQ(browser.command("open " + address->url), "ok");

  // The sign-in screen in the page, as the host pictures it.
  ASSERT_EQ(host.command("wait Choose how to sign in"), "ok");
  liveviewe2e::Difference difference;
  EXPECT_TRUE(liveviewe2e::pageShowsTheHostsPicture(host, browser, shots, folder.path, "sign-in", &difference))
      << "mean " << difference.mean << ", far " << difference.farShare;

  // The README's sign-in, by the mouse and the keys.
  std::string at = liveviewe2e::middleOf(host, "title=\"Phone\"");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(browser.command("click " + at), "ok");
  ASSERT_EQ(host.command("wait Sign in with your phone"), "ok");
  at = liveviewe2e::middleOf(host, "placeholder=\"Phone number\"");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(browser.command("click " + at), "ok");
  ASSERT_EQ(browser.command(std::string("keys ") + kPhone), "ok");
  std::string tree;
  ASSERT_TRUE(hoste2e::treeShows(host, std::string("text=\"") + kPhone + "\"", &tree)) << tree.substr(0, 4000);
  // Backspace deletes back, and the digit pasted comes back.
  ASSERT_EQ(browser.command("key Backspace"), "ok");
  ASSERT_TRUE(hoste2e::treeShows(host, "text=\"1380000000\"", &tree));
  ASSERT_EQ(browser.command("paste 1"), "ok");
  ASSERT_TRUE(hoste2e::treeShows(host, std::string("text=\"") + kPhone + "\"", &tree));
  ASSERT_EQ(browser.command("click " + liveviewe2e::middleOf(host, "title=\"Send\"")), "ok");
  // The code comes to the phone that asked, on its screen: the look tells
  // the banner apart, and the page's picture shows it over the screen.
  const std::string kText = "SMS: your code is ";
  std::string banner;
  ASSERT_TRUE(until([&] {
    const auto sight = plat::json::parse(host.command("look").substr(5));
    banner = sight ? (*sight)["banner"].asString() : std::string();
    return banner.rfind(kText, 0) == 0;
  })) << "no banner: " << banner;
  const std::string code = banner.substr(kText.size());
  ASSERT_EQ(code.size(), 6u) << banner;
  // It stands over the screen: the page's picture's band of it dark with
  // light letters, as the host pictures it.
  Band band;
  int attempt = 0;
  EXPECT_TRUE(until([&] {
    const fs::path page = folder.path / ("banner-" + std::to_string(attempt++) + "-page.png");
    if (browser.command("picture " + page.string()) != "ok") return false;
    band = bannerBandOf(page);
    return band.light > 500 && band.dark > 4 * band.light;
  })) << "light " << band.light << ", dark " << band.dark;
  EXPECT_EQ(host.command("snapshot banner"), "ok");
  const auto own = liveviewe2e::pictureNamed(shots, "banner");
  ASSERT_TRUE(own.has_value());
  const Band ownBand = bannerBandOf(*own);
  EXPECT_GT(ownBand.light, 500u);
  // The host that runs the set still prints the code's line; the
  // person's host runs none.
  EXPECT_EQ(hoste2e::printedSmsCode(servers, kPhone), code);
  at = liveviewe2e::middleOf(host, "placeholder=\"SMS code\"");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(browser.command("click " + at), "ok");
  ASSERT_EQ(browser.command("keys " + code), "ok");
  ASSERT_TRUE(hoste2e::treeShows(host, "text=\"" + code + "\"", &tree));
  ASSERT_EQ(browser.command("click " + liveviewe2e::middleOf(host, "title=\"Sign in\"")), "ok");
  const bool home = until([&] {
    tree = hoste2e::dumpOf(host.command("tree"));
    return tree.find("LoginViewController") == std::string::npos &&
           tree.find("top screen BQHomeAndHotViewController") != std::string::npos;
  });
  ASSERT_TRUE(home) << tree.substr(0, 4000);
  // Home's list, filled, and the sign-in gone from over it.
  std::map<std::string, double> before;
  ASSERT_TRUE(until([&] {
    const Seen seen = look(host);
    before = seen.tops;
    return seen.screen == "BQHomeAndHotViewController" && seen.settled && before.count("That is everything for now");
  }));
  EXPECT_TRUE(liveviewe2e::pageShowsTheHostsPicture(host, browser, shots, folder.path, "home", &difference))
      << "mean " << difference.mean << ", far " << difference.farShare;

  // A drag up the list scrolls it: while the finger is down its texts
  // follow it up (less the slop a finger moves before a list follows it,
  // and past the list's end by half), and once it lets go the list rests
  // where its content allows.
  before = look(host).tops;
  ASSERT_EQ(browser.command("press 187 520"), "ok");
  ASSERT_EQ(browser.command("moveto 187 420"), "ok");
  ASSERT_EQ(browser.command("moveto 187 320"), "ok");
  std::string moves;
  auto movedUp = [&](double least) {
    moves.clear();
    bool any = false;
    for (const auto& [text, top] : look(host).tops) {
      const auto was = before.find(text);
      if (was == before.end()) continue;
      moves += text + ": " + std::to_string(was->second) + " -> " + std::to_string(top) + "; ";
      if (was->second - top >= least) any = true;
    }
    return any;
  };
  const bool followed = until([&] { return movedUp(80); });
  if (!followed) {
    browser.command("screenshot " + (folder.path / "drag-page.png").string());
    browser.command("state " + (folder.path / "drag-state.json").string());
    host.command("snapshot drag-failed");
  }
  EXPECT_TRUE(followed) << moves << "\npage: "
                        << plat::FileManager::contentsOfFile((folder.path / "drag-state.json").string()).value_or("");
  ASSERT_EQ(browser.command("release"), "ok");
  // The page shows the list where it rests, as the host pictures it.
  EXPECT_TRUE(liveviewe2e::pageShowsTheHostsPicture(host, browser, shots, folder.path, "dragged", &difference))
      << "mean " << difference.mean << ", far " << difference.farShare;
  // The wheel turned up over the list takes it back to its top.
  ASSERT_EQ(browser.command("wheel 187 400 -600"), "ok");
  std::map<std::string, double> back;
  EXPECT_TRUE(until([&] {
    back = look(host).tops;
    return back.count("Mia Chen") && before.count("Mia Chen") && std::abs(back["Mia Chen"] - before["Mia Chen"]) < 1;
  })) << "Mia Chen at " << back["Mia Chen"] << ", before at " << before["Mia Chen"];

  // A second page shows the same screen, and a click there acts.
  liveviewe2e::Browser second;
  ASSERT_TRUE(second.start());
  ASSERT_EQ(second.command("open " + address->url), "ok");
  EXPECT_TRUE(liveviewe2e::pageShowsTheHostsPicture(host, second, shots, folder.path, "second-page", &difference))
      << "mean " << difference.mean << ", far " << difference.farShare;
  at = liveviewe2e::middleOf(host, "image=\"center_v2\"");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(second.command("click " + at), "ok");
  EXPECT_TRUE(until([&] {
    tree = hoste2e::dumpOf(host.command("tree"));
    return tree.find("top screen MyViewController") != std::string::npos;
  })) << tree.substr(0, 3000);
  // And the first page follows.
  EXPECT_TRUE(liveviewe2e::pageShowsTheHostsPicture(host, browser, shots, folder.path, "me", &difference))
      << "mean " << difference.mean << ", far " << difference.farShare;

  // A live class entered from the live list hides the status bar; left,
  // the list shows it again.
  ASSERT_EQ(host.command("screen live-list"), "ok");
  ASSERT_EQ(host.command("course 300004"), "ok");
  ASSERT_TRUE(until([&] { return host.command("tree").find("top screen WatchLiveViewController") != std::string::npos; }));
  const std::string statusBar = "document.getElementById('statusbar').classList.contains('hidden')";
  EXPECT_EQ(browser.command("wait " + statusBar), "ok");
  at = liveviewe2e::middleOf(host, "image=\"Exit2\"");
  ASSERT_FALSE(at.empty()) << hoste2e::dumpOf(host.command("tree")).substr(0, 3000);
  ASSERT_EQ(browser.command("click " + at), "ok");
  ASSERT_EQ(host.command("wait Leave"), "ok");
  at = liveviewe2e::middleOf(host, "title=\"Leave\"");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(browser.command("click " + at), "ok");
  EXPECT_TRUE(until([&] { return host.command("tree").find("top screen BQLiveListViewController") != std::string::npos; }));
  EXPECT_EQ(browser.command("wait !" + statusBar), "ok");

  ASSERT_EQ(host.command("quit"), "ok");
  EXPECT_EQ(host.waitForExit(), 0);
  ASSERT_EQ(servers.command("quit"), "ok");
  EXPECT_EQ(servers.waitForExit(), 0);
}

}  // namespace hostliveviewe2etest
