// The live view in a real browser: the host as `scripts/run --port-base 0
// --live-view 0` starts it (its own local server set on free ports), and a
// person signs in by the mouse and the keys in headless Chromium, as the
// README's commands do: the page shows the sign-in screen as the host
// pictures it, "Phone" is clicked, the number typed, "Send" clicked, the
// code the host printed typed, "Sign in" clicked, and Home shows (Backspace
// and a paste on the way); a drag scrolls Home's list, the wheel takes it
// back; a second page shows the same screen and its clicks act too;
// without the token the server answers 403.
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

struct Folder {
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() / ("tavolen-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() {
    if (!::testing::Test::HasFailure()) fs::remove_all(path);
  }
  fs::path path;
};

TEST(HostLiveViewE2eTest, APersonSignsInWithTheMouseAndKeysScrollsHomeAndASecondPageSeesTheSame) {
  Folder folder("live-view-sign-in");
  const fs::path shots = folder.path / "shots";
  hoste2e::skipIntroduction(folder.path / "data");
  hoste2e::HostProcess host;
  ASSERT_TRUE(host.start({TAVOLEN_PROGRAM, "--data", (folder.path / "data").string(), "--port-base", "0",
                          "--snapshot", shots.string(), "--live-view", "0"}));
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
  const std::string code = hoste2e::printedSmsCode(host, kPhone);
  ASSERT_FALSE(code.empty()) << "no code printed";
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

  ASSERT_EQ(host.command("quit"), "ok");
  EXPECT_EQ(host.waitForExit(), 0);
}

}  // namespace hostliveviewe2etest
