// The in-app page screen in the host, opened by "web URL" at the pages a
// hostile server sends, over loopback HTTP: the host answers "tree" all
// the while (a page is read in its own process, never on the main thread),
// each load ends in the failure its web view's line names, the host's
// memory stays what it was; an ordinary page after them reads with its
// words apart, a page that cannot be reached shows the view's words for
// it (pictured), and a file of the device opens nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/web/WebView.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/platform/ui/web/WebTestSupport.h"
#include "tests/tools/host/HostE2eSupport.h"

namespace hostwebpagese2etest {

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr uint64_t kTinyId = 1100001;
// How much the host may grow while it shows them: the pages are read in
// processes of their own, so only what the view keeps of a page counts.
constexpr long kMostGrowthKb = 100 * 1024;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_WEB_PAGES_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HOST_WEB_PAGES_ASAN 1
#endif

// Under AddressSanitizer freed memory waits in a quarantine (256 MB) before
// it is used again, which a page's bytes fill: the host started here keeps
// a small one, so that its growth is what it holds, as in the plain build.
void keepFreedMemoryReusable() {
#ifdef HOST_WEB_PAGES_ASAN
  const char* current = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string(current ? current : "") + (current && *current ? ":" : "") +
                              "quarantine_size_mb=16";
  ::setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
}

// The points of ink (dark pixels) of a picture of the screen (375 points
// wide) within a rectangle given in points.
int inkPoints(const plat::ui::Image& picture, double x, double y, double width, double height) {
  const double scale = picture.pixelWidth() / 375.0;
  int ink = 0;
  for (int py = static_cast<int>(y * scale); py < static_cast<int>((y + height) * scale); ++py) {
    for (int px = static_cast<int>(x * scale); px < static_cast<int>((x + width) * scale); ++px) {
      if (px >= picture.pixelWidth() || py >= picture.pixelHeight()) continue;
      const auto c = picture.pixelAt(px, py);
      ink += (c.red + c.green + c.blue) / 3 < 0.5 ? 1 : 0;
    }
  }
  return ink;
}

std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A program's resident memory in kB, as the kernel tells it; 0 when it
// cannot be read.
long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The state the tree (its "tree" answer) gives the web view that shows
// `url` ("loading", "finished", "failed(CODE)"); empty while no such view
// is in the tree.
std::string stateOf(const std::string& answer, const std::string& url) {
  const std::string tree = hoste2e::dumpOf(answer);
  const std::regex line("WebView [^\n]*url=\"" + std::regex_replace(url, std::regex(R"([.?*+^$()\[\]{}|\\])"), R"(\$&)") +
                        "[^\"]*\"[^\n]*state=([a-z]+(\\(-?[0-9]+\\))?)");
  std::smatch found;
  return std::regex_search(tree, found, line) ? found[1].str() : std::string();
}

TEST(HostWebPagesE2eTest, HostilePagesEndInTheirFailureWhileTheHostAnswersAndAnOrdinaryPageReadsAfter) {
  std::string formatting = "<p>";
  for (int i = 0; i < 250; ++i) formatting += "<b id=" + std::to_string(i) + ">";
  formatting += repeated("<p>x", 1000);
  struct Case {
    const char* path;
    std::string page;
    std::string state;
  } cases[] = {
      {"/tables.html", repeated("<table><tr><td>", 20) + "x",
       "failed(" + std::to_string(plat::ui::kWebErrorPageProcessEnded) + ")"},
      {"/formatting.html", formatting, "failed(" + std::to_string(plat::ui::kWebErrorPageProcessEnded) + ")"},
      {"/breaks.html", "<html><body>" + repeated("<br>", 524288),
       "failed(" + std::to_string(plat::ui::kWebErrorPageProcessEnded) + ")"},
      {"/word.html", "<p>" + std::string(10u << 20, 'x'),
       "failed(" + std::to_string(plat::ui::kWebErrorDataLengthExceedsMaximum) + ")"},
      // Read once, a script costs what its length does: it loads, drawing
      // nothing.
      {"/script.html", "<script>" + std::string(2u << 20, '<') + "</script>", "finished"},
      {"/font.html", "<div style=\"font-size:1000000000pt\">x</div>", "finished"},
  };
  webtest::PageServer pages;
  for (const Case& c : cases) pages.serve(c.path, c.page);
  pages.serve("/ordinary.html",
              "<html><head><title>Terms</title></head><body>"
              "<p style=\"width:140px\">you are responsible for the coins bought</p></body></html>");

  hoste2e::SetInFolder run("web-pages-e2e");
  keepFreedMemoryReusable();
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kTinyId));
  const long before = residentKb(tavolen.pid());
  ASSERT_GT(before, 0);
  long most = before;
  double longestAnswer = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string url = pages.url(c.path);
    ASSERT_EQ(tavolen.command("web " + url), "ok");
    std::string tree;
    int answers = 0;
    ASSERT_TRUE(hoste2e::until([&] {
      const auto asked = std::chrono::steady_clock::now();
      tree = tavolen.command("tree");
      longestAnswer = std::max(longestAnswer,
                               std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
      ++answers;
      most = std::max(most, residentKb(tavolen.pid()));
      const std::string state = stateOf(tree, url);
      return !state.empty() && state != "loading";
    })) << hoste2e::dumpOf(tree).substr(0, 3000);
    EXPECT_EQ(stateOf(tree, url), c.state);
    EXPECT_GE(answers, 1);
  }
  EXPECT_LT(most - before, kMostGrowthKb) << "the host grew from " << before << " kB to " << most << " kB";
  std::printf("longest answer to \"tree\" while the pages were read: %.3f s; the host's memory %ld kB, at most %ld kB\n",
              longestAnswer, before, most);

  // An ordinary page after them: drawn, its wrapped words read apart.
  const std::string ordinary = pages.url("/ordinary.html");
  ASSERT_EQ(tavolen.command("web " + ordinary), "ok");
  std::string tree;
  ASSERT_TRUE(hoste2e::until([&] {
    tree = tavolen.command("tree");
    return stateOf(tree, ordinary) == "finished";
  })) << hoste2e::dumpOf(tree).substr(0, 3000);
  const std::string look = tavolen.command("look");
  EXPECT_NE(look.find("you are responsible for the coins bought"), std::string::npos) << look.substr(0, 3000);
  // And drawn: the paragraph's ink below the bar, none to its right.
  ASSERT_EQ(tavolen.command("snapshot web-ordinary"), "ok");
  const auto picture =
      plat::ui::Image::imageWithContentsOfFile(hoste2e::newestPicture(run.shots(), "-web-ordinary.png").string());
  ASSERT_TRUE(picture) << "a picture of the page in " << run.shots();
  EXPECT_GT(inkPoints(*picture, 0, 64, 180, 120), 500) << "the paragraph is drawn";
  EXPECT_EQ(inkPoints(*picture, 200, 64, 175, 400), 0) << "nothing beside the paragraph's 140 points";

  // A server that cannot be reached: the view's words for it, drawn in the
  // middle of the page's place, and the tree's state names the failure.
  nettest::LoopbackPort refusing(false);
  const std::string unreachable = refusing.url("/page.html");
  ASSERT_EQ(tavolen.command("web " + unreachable), "ok");
  ASSERT_TRUE(hoste2e::until([&] {
    tree = tavolen.command("tree");
    return stateOf(tree, unreachable).rfind("failed", 0) == 0;
  })) << hoste2e::dumpOf(tree).substr(0, 3000);
  EXPECT_EQ(stateOf(tree, unreachable), "failed(" + std::to_string(plat::ui::kWebErrorCannotConnectToHost) + ")");
  EXPECT_NE(tavolen.command("look").find(plat::ui::kWebFailureCannotConnect), std::string::npos);
  ASSERT_EQ(tavolen.command("snapshot web-unreachable"), "ok");
  const auto failed =
      plat::ui::Image::imageWithContentsOfFile(hoste2e::newestPicture(run.shots(), "-web-unreachable.png").string());
  ASSERT_TRUE(failed) << "a picture of the failed page in " << run.shots();
  const double middle = 64 + (failed->pixelHeight() * 375.0 / failed->pixelWidth() - 64) / 2;
  EXPECT_GT(inkPoints(*failed, 0, middle - 40, 375, 80), 200) << "the words are drawn in the middle";
  EXPECT_EQ(inkPoints(*failed, 0, 64, 375, middle - 64 - 40), 0) << "nothing of a page above them";

  // A file of the device opens nothing and shows nothing of itself.
  EXPECT_EQ(tavolen.command("web file:///etc/passwd").rfind("error: ", 0), 0u);
  EXPECT_EQ(tavolen.command("tree").find("root:"), std::string::npos);
  EXPECT_EQ(tavolen.command("look").find("root:"), std::string::npos);
}

}  // namespace hostwebpagese2etest
