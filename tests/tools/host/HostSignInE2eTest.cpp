// The host end to end: this test runs the local set's servers itself, on
// ports of their own, and the `tavolen` program beside them on a fresh
// data folder (counting its set's ports from the same base, the program
// finds them taken and talks to these), drives it through its
// standard input from the entry screen through the phone sign-in with the
// code the account service recorded (past the first-run introduction,
// marked as seen), and checks that the run ends signed
// in at the application server and at the IM access point, with pictures
// of both sign-in screens.
#include <regex>

#include "tests/tools/host/HostE2eSupport.h"

namespace hoste2etest {

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr uint64_t kStudentTinyId = 1100001;

TEST(HostSignInE2eTest, ThePhoneSignInFromTheEntryScreenEndsSignedIn) {
  hoste2e::SetInFolder run("e2e");
  ASSERT_NE(run.base, 0) << run.error;
  host::LocalServerSet& set = run.set;
  ASSERT_TRUE(set.accountService());

  hoste2e::skipIntroduction(run.folder / "data");
  hoste2e::HostProcess tavolen;
  const std::filesystem::path shots = run.shots();
  ASSERT_TRUE(tavolen.start({TAVOLEN_PROGRAM, "--data", (run.folder / "data").string(), "--server-set", "local",
                             "--port-base", std::to_string(run.base), "--snapshot", shots.string()}));
  // The entry screen shows first.
  ASSERT_EQ(tavolen.command("wait Choose how to sign in"), "ok");
  const std::string first = tavolen.command("tree");
  EXPECT_NE(first.find("LoginMainViewController"), std::string::npos) << first;

  ASSERT_EQ(tavolen.command("tap Phone"), "ok");
  ASSERT_EQ(tavolen.command("wait Phone number"), "ok");
  ASSERT_EQ(tavolen.command("tap Phone number"), "ok");
  ASSERT_EQ(tavolen.command(std::string("type ") + kPhone), "ok");
  ASSERT_EQ(tavolen.command("tap Send"), "ok");
  // The tip comes with the server's answer: the code is recorded by then.
  ASSERT_EQ(tavolen.command("wait The code was sent"), "ok");
  const std::string code = set.accountService()->lastAuthCode("login", "86", kPhone).value_or("");
  ASSERT_FALSE(code.empty());
  ASSERT_EQ(tavolen.command("tap SMS code"), "ok");
  ASSERT_EQ(tavolen.command("type " + code), "ok");
  ASSERT_EQ(tavolen.command("tap Sign in"), "ok");

  // Signed in: the stack goes, the user's information is answered and the
  // IM kit exchanges its signature at the access point.
  bool signedIn = false;
  std::string tree;
  hoste2e::until([&] {
    tree = tavolen.command("tree");
    if (tree.empty()) return true;
    signedIn = tree.find("LoginViewController") == std::string::npos &&
               tree.find("LoginMainViewController") == std::string::npos &&
               hoste2e::requestsTo(set, "/liveapi/account/info/getBasic") > 0 &&
               set.imServer().issuedExchange(kStudentTinyId).has_value();
    return signedIn;
  });
  EXPECT_TRUE(signedIn) << tree;
  EXPECT_GT(hoste2e::requestsTo(set, "/liveapi/v2/account/login/submit"), 0u);
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  set.stop();

  // Named by the screen, and by a view laid over it, if any (a toast).
  const std::regex entry("[0-9]{3}-LoginMainViewController(-[A-Za-z]+)?[.]png");
  const std::regex phone("[0-9]{3}-LoginViewController(-[A-Za-z]+)?[.]png");
  bool sawEntry = false;
  bool sawPhone = false;
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(shots, ec)) {
    const std::string name = file.path().filename().string();
    sawEntry = sawEntry || std::regex_match(name, entry);
    sawPhone = sawPhone || std::regex_match(name, phone);
  }
  EXPECT_TRUE(sawEntry);
  EXPECT_TRUE(sawPhone);
}

}  // namespace hoste2etest
