// Two runs of the host chat end to end beside the test's own local server
// set: A and B sign in by phone with the codes the account service
// recorded, A opens a chat with B and sends two texts, and B's recent list
// shows A's row with both unread until B opens the chat and reads them.
#include <regex>

#include "platform/Json.h"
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

// Phone sign-in from the entry screen, then until the IM kit signed in.
void signIn(hoste2e::HostProcess& tavolen, host::LocalServerSet& set, const User& user) {
  ASSERT_EQ(tavolen.command("wait Choose how to sign in"), "ok");
  ASSERT_EQ(tavolen.command("tap Phone"), "ok");
  ASSERT_EQ(tavolen.command("tap Phone number"), "ok");
  ASSERT_EQ(tavolen.command(std::string("type ") + user.phone), "ok");
  ASSERT_EQ(tavolen.command("tap Send"), "ok");
  ASSERT_EQ(tavolen.command("wait The code was sent"), "ok");
  const std::string code = set.accountService()->lastAuthCode("login", "86", user.phone).value_or("");
  ASSERT_FALSE(code.empty());
  ASSERT_EQ(tavolen.command("tap SMS code"), "ok");
  ASSERT_EQ(tavolen.command("type " + code), "ok");
  ASSERT_EQ(tavolen.command("tap Sign in"), "ok");
  bool signedIn = false;
  std::string tree;
  // Each tree is a round trip to the program; bounded in count.
  for (int i = 0; i < 600 && !signedIn; ++i) {
    tree = tavolen.command("tree");
    ASSERT_FALSE(tree.empty());
    signedIn = tree.find("LoginViewController") == std::string::npos &&
               tree.find("LoginMainViewController") == std::string::npos &&
               set.imServer().issuedExchange(user.tinyId).has_value();
  }
  ASSERT_TRUE(signedIn) << tree;
}

// The window's text dump that a "tree" answer carries.
std::string dumpOf(const std::string& answer) {
  if (answer.rfind("tree ", 0) != 0) return std::string();
  // The dump is one JSON text; read it as the only element of an array.
  const auto list = plat::json::parse("[" + answer.substr(5) + "]");
  return list && list->isArray() && list->size() == 1 && (*list)[0].isString() ? (*list)[0].asString()
                                                                              : std::string();
}

// The count badge of the messages tab (the third button, tag 2) shows the
// text, or is hidden for an empty one.
bool tabBadgeShows(const std::string& dump, const std::string& text) {
  const std::string badge = text.empty() ? "[^\n]*BadgeValue[^\n]* hidden" : "[^\n]*BadgeValue[^\n]*title=\"" + text + "\"";
  return std::regex_search(dump, std::regex("BQTabbarButton[^\n]*tag=2[^\n]*\n(?:[^\n]*\n)?" + badge));
}

bool hasPicture(const fs::path& shots, const std::string& screen) {
  // Named by the screen, and by a view laid over it, if any (a toast).
  const std::regex name("[0-9]{3}-" + screen + "(-[A-Za-z]+)?[.]png");
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(shots, ec)) {
    if (std::regex_match(file.path().filename().string(), name)) return true;
  }
  return false;
}

TEST(HostChatE2eTest, TextsFromAReachBsRecentListAndAreReadInTheChat) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-chat-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, (folder / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;
  ASSERT_TRUE(set.accountService());
  ASSERT_TRUE(set.accountService()->addPhoneAccount(kB.uid, "86", kB.phone, ""));

  hoste2e::skipIntroduction(folder / "a");
  hoste2e::skipIntroduction(folder / "b");
  hoste2e::HostProcess a;
  hoste2e::HostProcess b;
  ASSERT_TRUE(a.start({TAVOLEN_PROGRAM, "--data", (folder / "a").string(), "--server-set", "local", "--port-base",
                       std::to_string(base), "--snapshot", (folder / "a-shots").string()}));
  ASSERT_TRUE(b.start({TAVOLEN_PROGRAM, "--data", (folder / "b").string(), "--server-set", "local", "--port-base",
                       std::to_string(base), "--snapshot", (folder / "b-shots").string()}));
  signIn(b, set, kB);
  signIn(a, set, kA);
  ASSERT_EQ(b.command(std::string("tap ") + kMessagesTab), "ok");
  ASSERT_EQ(a.command(std::string("tap ") + kMessagesTab), "ok");

  ASSERT_EQ(a.command(std::string("chat ") + kB.uid), "ok");
  ASSERT_EQ(a.command("focus"), "ok");
  ASSERT_EQ(a.command(std::string("type ") + kFirstText), "ok");
  ASSERT_EQ(a.command("return"), "ok");
  ASSERT_EQ(a.command(std::string("type ") + kSecondText), "ok");
  ASSERT_EQ(a.command("return"), "ok");
  ASSERT_EQ(a.command(std::string("wait ") + kSecondText), "ok");

  // B's list: A's row by nickname, its badge and the tab's both "2".
  ASSERT_EQ(b.command(std::string("wait ") + kA.nickname), "ok");
  ASSERT_EQ(b.command("wait 2"), "ok");
  const std::string listed = dumpOf(b.command("tree"));
  EXPECT_TRUE(std::regex_search(listed, std::regex("RecentMsgCell(?:[^\n]*\n){1,20}?[^\n]*BadgeValue[^\n]*title=\"2\"")))
      << "the row's badge\n" << listed;
  EXPECT_TRUE(tabBadgeShows(listed, "2")) << listed;
  ASSERT_EQ(b.command(std::string("tap ") + kA.nickname), "ok");
  EXPECT_EQ(b.command(std::string("wait ") + kFirstText), "ok");
  EXPECT_EQ(b.command(std::string("wait ") + kSecondText), "ok");
  // Reading marks the conversation read; the list's refresh hides the
  // tab's badge ("0").
  bool read = false;
  std::string dump;
  for (int i = 0; i < 400 && !read; ++i) {
    dump = dumpOf(b.command("tree"));
    read = tabBadgeShows(dump, "");
  }
  EXPECT_TRUE(read) << dump;

  ASSERT_EQ(a.command("quit"), "ok");
  ASSERT_EQ(b.command("quit"), "ok");
  EXPECT_EQ(a.waitForExit(30), 0);
  EXPECT_EQ(b.waitForExit(30), 0);
  set.stop();

  // Read: the tab's badge text went back to "0" (the list writes the same
  // text to its tab item and to the stored badge number).
  {
    std::string why;
    ASSERT_TRUE(plat::AppPaths::setHome((folder / "b").string(), &why)) << why;
    EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey("MESSAGE_BADGE_NUMBER"),
              std::optional<std::string>("0"));
  }
  for (const fs::path& shots : {folder / "a-shots", folder / "b-shots"}) {
    EXPECT_TRUE(hasPicture(shots, "BQRecentMsgViewController")) << shots;
    EXPECT_TRUE(hasPicture(shots, "BQChatViewController")) << shots;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace hostchate2etest
