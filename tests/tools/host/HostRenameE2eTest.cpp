// A person's rename in the host, beside the test's own local server set:
// the seeded student changes her nickname in the profile editor, and the
// new one is what Home (her own card), a teacher's super students and her
// posts show as each reloads; after a quit and a new start of the program
// and its servers the profile editor, Home and a class's end page ("Class
// finished", whose thanks name her from the sign-in record each start
// rebuilds) show it too, and the old one shows nowhere.
#include "tests/tools/host/HostE2eSupport.h"

#include "testnet/appserver/LocalData.h"
#include "tests/testnet/SeededAccounts.h"

namespace hostrenamee2etest {


constexpr const char* kBefore = "Mia Chen";
// The editor keeps a nickname without blanks.
constexpr const char* kAfter = "MiaChenRivera";

class HostRenameE2eTest : public ::testing::Test {
 protected:
  bool startHost() {
    host_ = std::make_unique<hoste2e::HostProcess>();
    return host_->start({TAVOLEN_PROGRAM, "--data", (run_.folder / "data").string(), "--server-set", "local",
                         "--port-base", std::to_string(run_.base), "--snapshot", run_.shots().string()});
  }
  // The screen stands, its requests answered, with `text` in sight (a
  // trailing "*": any text that starts so), within the test's limit; the
  // look that found it.
  Json::Value standingWith(const std::string& screen, const std::string& text) {
    const bool prefix = !text.empty() && text.back() == '*';
    const std::string wanted = prefix ? text.substr(0, text.size() - 1) : text;
    Json::Value seen;
    const bool found = hoste2e::until([&] {
      const std::string answer = host_->command("look");
      if (answer.rfind("look ", 0) != 0) return answer.empty();
      seen = plat::json::parse(answer.substr(5)).value_or(Json::Value());
      if (seen["screen"].asString() != screen || !seen["settled"].asBool()) return false;
      if (seen["unanswered"].asUInt64() > 0) return false;
      for (const Json::Value& t : seen["texts"]) {
        const std::string shown = t["text"].asString();
        if (prefix ? shown.rfind(wanted, 0) == 0 : shown == wanted) return true;
      }
      return false;
    });
    EXPECT_TRUE(found) << screen << " shows no \"" << text << "\": " << plat::json::write(seen).substr(0, 3000);
    return seen;
  }
  // No text in sight shows the old name as a name (a text that is the old
  // name, or starts with it and a blank or the thanks' "@").
  static void showsNoOldName(const Json::Value& look, const std::string& where) {
    for (const Json::Value& t : look["texts"]) {
      const std::string shown = t["text"].asString();
      const bool old = shown == kBefore || shown == std::string("@") + kBefore + " thanks" ||
                       (shown.rfind(std::string("@") + kBefore + " ", 0) == 0 &&
                        shown.rfind(std::string("@") + kAfter, 0) != 0);
      EXPECT_FALSE(old) << where << ": \"" << shown << "\"";
    }
  }
  // Taps the middle of a text in sight (a segment's title, which names no
  // view of its own).
  void tapOn(const std::string& text) {
    bool tapped = false;
    hoste2e::until([&] {
      const std::string answer = host_->command("look");
      if (answer.rfind("look ", 0) != 0) return answer.empty();
      const Json::Value seen = plat::json::parse(answer.substr(5)).value_or(Json::Value());
      // In sight, or drawn too faint for the look to count it seen.
      std::vector<Json::Value> shown(seen["texts"].begin(), seen["texts"].end());
      shown.insert(shown.end(), seen["unseen"].begin(), seen["unseen"].end());
      for (const Json::Value& t : shown) {
        if (t["text"].asString() != text) continue;
        const Json::Value& r = t["rect"];
        tapped = host_->command("tapat " + std::to_string(r[0].asDouble() + r[2].asDouble() / 2) + " " +
                                std::to_string(r[1].asDouble() + r[3].asDouble() / 2)) == "ok";
        return true;
      }
      return false;
    });
    EXPECT_TRUE(tapped) << "\"" << text << "\" is not in sight";
  }
  void visit(const std::vector<std::string>& open, const std::string& screen, const std::string& text,
             const std::string& picture) {
    for (const std::string& command : open) ASSERT_EQ(host_->command(command), "ok") << command;
    const Json::Value seen = standingWith(screen, text);
    showsNoOldName(seen, picture);
    ASSERT_EQ(host_->command("snapshot " + picture), "ok");
  }

  hoste2e::SetInFolder run_{"rename-e2e"};
  std::unique_ptr<hoste2e::HostProcess> host_;
};

TEST_F(HostRenameE2eTest, ANewNicknameShowsOnEveryScreenAndAfterANewStart) {
  ASSERT_NE(run_.base, 0) << run_.error;
  host_ = std::make_unique<hoste2e::HostProcess>();
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(*host_, run_, seeded::kStudentPhone, seeded::kStudentTinyId));
  ASSERT_EQ(hoste2e::waitShown(*host_, kBefore), "ok") << "Home shows her own card";

  // The rename: the profile editor's nickname row, its editor, Done.
  ASSERT_EQ(host_->command("screen profile-editor"), "ok");
  standingWith("EditProfileViewController", kBefore);
  ASSERT_EQ(host_->command("tap Nickname"), "ok");
  std::string tree;
  ASSERT_TRUE(hoste2e::treeShows(*host_, "top screen SingleEditViewController\n", &tree)) << tree.substr(0, 3000);
  ASSERT_EQ(host_->command("focus"), "ok");
  ASSERT_EQ(host_->command("type  Rivera"), "ok");
  ASSERT_EQ(host_->command("snapshot rename"), "ok");
  ASSERT_EQ(host_->command("tap Done"), "ok");
  const bool renamed = hoste2e::until([&] {
    const auto account = testnet::LocalData(run_.set.appServer().store()).account(seeded::kStudent);
    return account && account->profile["nickname"].asString() == kAfter;
  });
  ASSERT_TRUE(renamed) << "the server holds the new nickname";
  standingWith("EditProfileViewController", kAfter);
  ASSERT_EQ(host_->command("tap return"), "ok");

  // Home, pulled to load again; a teacher's super students; her posts.
  // (Home stands first as it was loaded, then it is pulled.)
  ASSERT_EQ(host_->command("tap live_v2"), "ok");
  standingWith("BQHomeAndHotViewController", "Ordered my coffee in English today!");
  visit({"drag 187 250 187 550"}, "BQHomeAndHotViewController", kAfter, "home-renamed");
  visit({"tap " + std::string(kAfter)}, "BQMyDynamicListViewController", kAfter, "own-posts-renamed");
  ASSERT_EQ(host_->command("tap return"), "ok");
  visit({"screen superstudents 200001"}, "SuperStudentViewController", kAfter, "super-students-renamed");
  ASSERT_EQ(host_->command("tap return"), "ok");

  // A new start of the program and its servers on their folders.
  ASSERT_EQ(host_->command("quit"), "ok");
  EXPECT_EQ(host_->waitForExit(), 0);
  run_.set.stop();
  std::string error;
  ASSERT_TRUE(run_.set.start((run_.folder / "servers").string(), &error)) << error;
  ASSERT_TRUE(startHost());
  visit({}, "BQHomeAndHotViewController", kAfter, "home-after-restart");
  visit({"screen profile-editor"}, "EditProfileViewController", kAfter, "profile-editor-after-restart");
  ASSERT_EQ(host_->command("tap return"), "ok");
  ASSERT_EQ(host_->command("screen learning"), "ok");
  standingWith("MyCourseViewController", "Daniel Brooks");
  tapOn("Lesson");
  visit({"tap Conversation starters"}, "BQLiveEndViewController", std::string("@") + kAfter + "*",
        "class-finished-after-restart");
  ASSERT_EQ(host_->command("quit"), "ok");
  EXPECT_EQ(host_->waitForExit(), 0);
  for (const char* picture : {"rename", "home-renamed", "own-posts-renamed", "super-students-renamed",
                              "home-after-restart", "profile-editor-after-restart", "class-finished-after-restart"}) {
    EXPECT_TRUE(hoste2e::hasPicture(run_.shots(), picture)) << picture;
  }
}

}  // namespace hostrenamee2etest
