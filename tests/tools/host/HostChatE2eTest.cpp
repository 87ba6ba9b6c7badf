// Two runs of the host chat end to end beside the test's own local server
// set: A and B sign in by phone with the codes the account service
// recorded, A opens a chat with B and sends two texts, and B's recent list
// shows A's row with both unread until B opens the chat and reads them.
// Then the notice list, the group information, and the group chat's
// history with its live-class announcement and advert.
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/ui/Image.h"
#include "tests/tools/host/HostE2eSupport.h"

namespace hostchate2etest {

namespace fs = std::filesystem;

struct User {
  const char* uid;
  const char* phone;
  const char* nickname;
  uint64_t tinyId;
};
// A is the seeded student; B the seeded teacher, given a phone here.
constexpr User kA{"100001", "13800000001", "Mia Chen", 1100001};
constexpr User kB{"200001", "13800000002", "Daniel Brooks", 1200001};
constexpr const char* kFirstText = "Hello Daniel";
constexpr const char* kSecondText = "See you at eight";
// The tab button of the recent list, by its picture.
constexpr const char* kMessagesTab = "news_v2";

// The count badge of the messages tab (the third button, tag 2) shows the
// text, or is hidden for an empty one.
bool tabBadgeShows(const std::string& dump, const std::string& text) {
  const std::string badge = text.empty() ? "[^\n]*BadgeValue[^\n]* hidden" : "[^\n]*BadgeValue[^\n]*title=\"" + text + "\"";
  return std::regex_search(dump, std::regex("BQTabbarButton[^\n]*tag=2[^\n]*\n(?:[^\n]*\n)?" + badge));
}

TEST(HostChatE2eTest, TextsFromAReachBsRecentListAndAreReadInTheChat) {
  hoste2e::SetInFolder run("chat-e2e");
  ASSERT_NE(run.base, 0) << run.error;
  ASSERT_TRUE(run.set.accountService());
  ASSERT_TRUE(run.set.accountService()->addPhoneAccount(kB.uid, "86", kB.phone, ""));

  // Each in a folder of its own.
  hoste2e::HostProcess a;
  hoste2e::HostProcess b;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(b, run.set, run.folder / "b", run.base, kB.phone, kB.tinyId));
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(a, run.set, run.folder / "a", run.base, kA.phone, kA.tinyId));
  ASSERT_EQ(b.command(std::string("tap ") + kMessagesTab), "ok");
  ASSERT_EQ(a.command(std::string("tap ") + kMessagesTab), "ok");

  ASSERT_EQ(a.command(std::string("chat ") + kB.uid), "ok");
  ASSERT_EQ(a.command("focus"), "ok");
  ASSERT_EQ(a.command(std::string("type ") + kFirstText), "ok");
  ASSERT_EQ(a.command("return"), "ok");
  ASSERT_EQ(a.command(std::string("type ") + kSecondText), "ok");
  ASSERT_EQ(a.command("return"), "ok");
  ASSERT_EQ(a.command(std::string("wait ") + kSecondText), "ok");

  // B's list: A's row by nickname, its badge and the tab's both "2", once
  // A's texts have come.
  ASSERT_EQ(hoste2e::waitShown(b, kA.nickname), "ok");
  ASSERT_EQ(hoste2e::waitShown(b, "2"), "ok");
  const std::string listed = hoste2e::dumpOf(b.command("tree"));
  EXPECT_TRUE(std::regex_search(listed, std::regex("RecentMsgCell(?:[^\n]*\n){1,20}?[^\n]*BadgeValue[^\n]*title=\"2\"")))
      << "the row's badge\n" << listed;
  EXPECT_TRUE(tabBadgeShows(listed, "2")) << listed;
  ASSERT_EQ(b.command(std::string("tap ") + kA.nickname), "ok");
  EXPECT_EQ(b.command(std::string("wait ") + kFirstText), "ok");
  EXPECT_EQ(b.command(std::string("wait ") + kSecondText), "ok");
  // Reading marks the conversation read; the list's refresh hides the
  // tab's badge ("0").
  std::string dump;
  EXPECT_TRUE(hoste2e::until([&] {
    dump = hoste2e::dumpOf(b.command("tree"));
    return tabBadgeShows(dump, "");
  })) << dump;

  ASSERT_EQ(a.command("quit"), "ok");
  ASSERT_EQ(b.command("quit"), "ok");
  EXPECT_EQ(a.waitForExit(), 0);
  EXPECT_EQ(b.waitForExit(), 0);
  run.set.stop();

  // Read: the tab's badge text went back to "0" (the list writes the same
  // text to its tab item and to the stored badge number).
  {
    std::string why;
    ASSERT_TRUE(plat::AppPaths::setHome((run.folder / "b" / "data").string(), &why)) << why;
    EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey("MESSAGE_BADGE_NUMBER"),
              std::optional<std::string>("0"));
  }
  for (const fs::path& shots : {run.folder / "a" / "shots", run.folder / "b" / "shots"}) {
    EXPECT_TRUE(hoste2e::hasPicture(shots, "BQRecentMsgViewController")) << shots;
    EXPECT_TRUE(hoste2e::hasPicture(shots, "BQChatViewController")) << shots;
  }
}

// ---- The notice list and the group information ----

// The seeded student's recent list: its notice button opens the notice
// list of the local answers; its super-student group's chat opens, by the
// group icon, the group's information with its bulletin and members.
TEST(HostChatE2eTest, TheNoticeListAndTheGroupInformationOpenFromTheirButtons) {
  hoste2e::SetInFolder run("periphery-e2e");
  hoste2e::HostProcess a;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(a, run, kA.phone, kA.tinyId));
  ASSERT_EQ(a.command(std::string("tap ") + kMessagesTab), "ok");
  ASSERT_EQ(a.command("wait Speaking Club"), "ok");

  ASSERT_EQ(a.command("tap notice3"), "ok");
  EXPECT_EQ(a.command("wait Coins received in a red packet: 13"), "ok");
  EXPECT_EQ(a.command("wait Added to your red packets"), "ok");
  ASSERT_EQ(a.command("tap return"), "ok");

  ASSERT_EQ(a.command("tap Speaking Club"), "ok");
  ASSERT_EQ(a.command("tap Group"), "ok");
  EXPECT_EQ(a.command("wait Thursday's topic: travel stories. Bring one photo!"), "ok");
  EXPECT_EQ(a.command("wait Valid until"), "ok");
  EXPECT_EQ(a.command("wait Mia Chen"), "ok");

  ASSERT_EQ(a.command("quit"), "ok");
  EXPECT_EQ(a.waitForExit(), 0);
  run.set.stop();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "BQNotiFicationListViewController"));
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "BQGroupInfoViewController"));
}

// The yellow of the sun of the advert's picture; the dark ink of the
// advert page's text.
constexpr plat::ui::Color kSunYellow{255.0 / 255, 206.0 / 255, 64.0 / 255, 1};
constexpr plat::ui::Color kPageText{29.0 / 255, 36.0 / 255, 48.0 / 255, 1};

// The pixels of a picture from row `fromRow` down that show about `color`.
int pixelsLike(const plat::ui::Image& picture, const plat::ui::Color& color, int fromRow = 0) {
  int n = 0;
  for (int y = fromRow; y < picture.pixelHeight(); ++y) {
    for (int x = 0; x < picture.pixelWidth(); ++x) {
      const auto c = picture.pixelAt(x, y);
      if (std::abs(c.red - color.red) < 0.03 && std::abs(c.green - color.green) < 0.03 &&
          std::abs(c.blue - color.blue) < 0.03) {
        ++n;
      }
    }
  }
  return n;
}

// The seeded group's history holds an advert and Daniel's announcement of
// his live class: opened by its id, the group chat shows both rows, the
// announcement with the class's title and the advert with its picture,
// whose tap opens the advert's page.
TEST(HostChatE2eTest, TheGroupChatShowsTheAdvertAndTheLiveClassOfItsHistory) {
  hoste2e::SetInFolder servers("group-history-e2e");
  const fs::path& folder = servers.folder;
  hoste2e::HostProcess a;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(a, servers, kA.phone, kA.tinyId));
  constexpr const char* kClassTitle = "Conversation starters";
  constexpr const char* kAdvertTitle = "Summer speaking camp: two weeks of conversation by the sea";
  // The recent list shows the group once the IM kit has signed in.
  ASSERT_EQ(a.command(std::string("tap ") + kMessagesTab), "ok");
  ASSERT_EQ(a.command("wait Speaking Club"), "ok");
  ASSERT_EQ(a.command("groupchat @TGS#2000011"), "ok");
  ASSERT_EQ(a.command(std::string("wait ") + kClassTitle), "ok");
  ASSERT_EQ(a.command(std::string("wait ") + kAdvertTitle), "ok");
  ASSERT_EQ(a.command("wait Speaking Club(2)"), "ok") << "the group's record came: its owner and the student";
  // The pictures come after the rows: the advert's (750 by 375) and the
  // course's thumbnail (640 by 360) of the local content's files.
  std::string dump;
  bool loaded = false;
  hoste2e::until([&] {
    dump = hoste2e::dumpOf(a.command("tree"));
    loaded = dump.find("image={750, 375}") != std::string::npos && dump.find("image={640, 360}") != std::string::npos;
    return loaded || dump.empty();
  });
  EXPECT_TRUE(loaded) << dump;
  ASSERT_EQ(a.command("snapshot group-history"), "ok");
  // The announced class has begun (and ended since): its tap opens its end
  // page, which tells what the student paid in it, as her wallet does.
  ASSERT_EQ(a.command(std::string("tap ") + kClassTitle), "ok");
  ASSERT_EQ(a.command("wait Cost:15coins"), "ok") << hoste2e::dumpOf(a.command("tree")).substr(0, 4000);
  ASSERT_EQ(a.command("snapshot announced-class"), "ok");
  ASSERT_EQ(a.command("tap return"), "ok");
  ASSERT_EQ(a.command(std::string("wait ") + kAdvertTitle), "ok");
  // The advert's tap opens its page, which the local set serves below its
  // resource base: the web screen takes the page's title.
  ASSERT_EQ(a.command(std::string("tap ") + kAdvertTitle), "ok");
  ASSERT_EQ(a.command("wait Summer speaking camp"), "ok") << hoste2e::dumpOf(a.command("tree"));
  const std::string web = hoste2e::dumpOf(a.command("tree"));
  EXPECT_NE(web.find("top screen WebViewController\n"), std::string::npos) << web;
  EXPECT_TRUE(std::regex_search(
      web, std::regex("WebView [^\n]*url=\"http://127[.]0[.]0[.]1:[0-9]+/live-res//advert/summer-camp[.]html[?][^\"]*\" "
                      "title=\"Summer speaking camp\" state=finished page=\\{375, [0-9.]+\\}")))
      << web;
  // The page is drawn (its title comes once its picture has too), and it
  // is taller than the screen: scrolled to its last lines, then dragged
  // back down by a finger.
  ASSERT_EQ(a.command("snapshot advert-page"), "ok");
  ASSERT_EQ(a.command("scroll Questions? Read the user agreement"), "ok");
  ASSERT_EQ(a.command("snapshot advert-page-scrolled"), "ok");
  ASSERT_EQ(a.command("drag 187 200 187 560"), "ok");
  ASSERT_EQ(a.command("snapshot advert-page-dragged"), "ok");
  ASSERT_EQ(a.command("quit"), "ok");
  EXPECT_EQ(a.waitForExit(), 0);
  servers.set.stop();

  // The picture: the advert's picture is drawn (its sun's yellow), and its
  // dump lists both rows with their texts.
  const fs::path shot = hoste2e::newestPicture(folder / "shots", "-group-history.png");
  ASSERT_FALSE(shot.empty());
  std::ifstream text(fs::path(shot).replace_extension(".txt"));
  std::stringstream shotDump;
  shotDump << text.rdbuf();
  for (const char* shown : {"BQChatLivingCell", "BQChatAdvertCell", kClassTitle, kAdvertTitle}) {
    EXPECT_NE(shotDump.str().find(shown), std::string::npos) << shown << "\n" << shotDump.str();
  }
  auto picture = plat::ui::Image::imageWithContentsOfFile(shot.string());
  ASSERT_TRUE(picture);
  EXPECT_GT(pixelsLike(*picture, kSunYellow), 200) << "the advert's picture is not drawn";

  // The advert's page: below the bar, its picture (the sun, large, at the
  // page's full width) and its dark text; scrolled to its end, the text
  // goes on and the picture has left the screen; dragged back, it is there.
  const auto page =
      plat::ui::Image::imageWithContentsOfFile(hoste2e::newestPicture(folder / "shots", "-advert-page.png").string());
  const auto scrolled = plat::ui::Image::imageWithContentsOfFile(
      hoste2e::newestPicture(folder / "shots", "-advert-page-scrolled.png").string());
  const auto dragged = plat::ui::Image::imageWithContentsOfFile(
      hoste2e::newestPicture(folder / "shots", "-advert-page-dragged.png").string());
  ASSERT_TRUE(page && scrolled && dragged);
  const double scale = page->pixelWidth() / 375.0;
  const int barBottom = static_cast<int>(64 * scale);
  EXPECT_GT(pixelsLike(*page, kSunYellow, barBottom), 20 * 20 * scale * scale) << "the page's picture is drawn";
  EXPECT_GT(pixelsLike(*page, kPageText, barBottom), 150) << "the page's text is drawn";
  EXPECT_EQ(pixelsLike(*scrolled, kSunYellow, barBottom), 0) << "the page scrolled";
  EXPECT_GT(pixelsLike(*scrolled, kPageText, barBottom), 150) << "the scrolled page's text is drawn";
  EXPECT_GT(pixelsLike(*dragged, kSunYellow, barBottom), 20 * 20 * scale * scale) << "the page came back down";
}

}  // namespace hostchate2etest
