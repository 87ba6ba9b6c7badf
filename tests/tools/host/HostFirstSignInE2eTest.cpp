// A new user's first run, as the README tells it: `scripts/run` on a fresh
// data folder (the program with its own local server set, here on free
// ports), the first-run video, then the sign-in as the seeded student with
// the README's commands and the SMS code the host prints, and a picture
// of the home tab whose rows are the local content's.
#include "platform/Json.h"
#include "platform/ui/Image.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/tools/host/HostPictureChecks.h"

namespace hostfirstsignintest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's

// The teachers' names of the hot list, as the local content answers it.
std::vector<std::string> hotListNames() {
  const fs::path file = fs::path(testnet::LocalContent::defaultFolder()) / "answers" / "liveapi" / "mainpage" /
                        "hot" / "getList.json";
  std::vector<std::string> names;
  const auto text = plat::FileManager::contentsOfFile(file.string());
  const auto root = text ? plat::json::parse(*text) : std::nullopt;
  if (!root) return names;
  for (const auto& row : (*root)["answer"]["content"]) names.push_back(row["nickname"].asString());
  return names;
}

TEST(HostFirstSignInE2eTest, TheReadmesCommandsSignTheSeededStudentInAndThePictureShowsTheHomeTab) {
  const std::vector<std::string> names = hotListNames();
  ASSERT_FALSE(names.empty());
  const fs::path folder = fs::temp_directory_path() / ("tavolen-first-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path shots = folder / "shots";
  hoste2e::HostProcess tavolen;
  ASSERT_TRUE(tavolen.start({TAVOLEN_PROGRAM, "--data", (folder / "data").string(), "--port-base", "0",
                             "--snapshot", shots.string()}));
  // The README's commands, in its order; taps wait for the first-run video
  // to end.
  ASSERT_EQ(tavolen.command("tap Phone"), "ok");
  ASSERT_EQ(tavolen.command("tap Phone number"), "ok");
  ASSERT_EQ(tavolen.command(std::string("type ") + kPhone), "ok");
  ASSERT_EQ(tavolen.command("tap Send"), "ok");
  const std::string sms = std::string("sms to +86 ") + kPhone + ": ";
  const std::string line = tavolen.waitForLine(sms);
  ASSERT_FALSE(line.empty()) << "the host prints the code it sends";
  const std::string code = line.substr(sms.size());
  ASSERT_EQ(code.size(), 6u) << line;
  ASSERT_EQ(tavolen.command("tap SMS code"), "ok");
  ASSERT_EQ(tavolen.command("type " + code), "ok");
  ASSERT_EQ(tavolen.command("tap Sign in"), "ok");
  ASSERT_EQ(tavolen.command("wait " + names.front()), "ok");
  ASSERT_EQ(tavolen.command("snapshot home"), "ok");
  ASSERT_EQ(tavolen.command("snapshot ../home"), "error: a picture's name takes letters, digits, \"-\" and \"_\"");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);

  // The named picture: the home tab, signed in, its rows the hot list's.
  fs::path home;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(shots, ec)) {
    const std::string name = file.path().filename().string();
    if (name.size() > 4 && name.substr(3) == "-home.png") home = file.path();
  }
  ASSERT_FALSE(home.empty()) << "no picture named home in " << shots;
  fs::path dumpPath = home;
  dumpPath.replace_extension(".txt");
  const std::string dump = plat::FileManager::contentsOfFile(dumpPath.string()).value_or("");
  EXPECT_NE(dump.find("top screen BQHomeAndHotViewController\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Sign in with your phone"), std::string::npos) << "the sign-in has gone\n" << dump;
  for (const std::string& name : names) EXPECT_NE(dump.find("\"" + name + "\""), std::string::npos) << name;
  const auto picture = plat::ui::Image::imageWithContentsOfFile(home.string());
  ASSERT_TRUE(picture);
  hostpictures::expectHomeTab(*picture);
  fs::remove_all(folder, ec);
}

}  // namespace hostfirstsignintest
