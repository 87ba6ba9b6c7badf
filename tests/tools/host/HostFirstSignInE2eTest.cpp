// A new user's first run, as the README tells it: `scripts/run` on a fresh
// data folder (the program with its own local server set, here on free
// ports), the first-run video, then the sign-in as the seeded student with
// the README's commands and the SMS code the host prints, and a picture
// of the home tab whose rows are the local content's; then the find-teacher
// tab, whose label sections list the local content's teachers.
#include "platform/Json.h"
#include "platform/ui/Image.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/tools/host/HostPictureChecks.h"

namespace hostfirstsignintest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's

// The local content's answer of that path (under "answers/liveapi").
Json::Value localAnswer(const fs::path& path) {
  const fs::path file = fs::path(testnet::LocalContent::defaultFolder()) / "answers" / "liveapi" / path;
  const auto text = plat::FileManager::contentsOfFile(file.string());
  const auto root = text ? plat::json::parse(*text) : std::nullopt;
  return root ? (*root)["answer"]["content"] : Json::Value();
}

// The teachers' names of the hot list, as the local content answers it.
std::vector<std::string> hotListNames() {
  std::vector<std::string> names;
  for (const auto& row : localAnswer("mainpage/hot/getList.json")) names.push_back(row["nickname"].asString());
  return names;
}

// The find-teacher tab's label names and teachers' names, as a server of
// the local content answers the seeded student its default content.
std::vector<std::string> findTabNames() {
  std::vector<std::string> names;
  testnet::LocalContent local;
  testnet::AppServer server;
  std::string error;
  if (!local.load(testnet::LocalContent::defaultFolder(), &error) || !server.start({}, &error) ||
      !local.applyTo(server, &error)) {
    ADD_FAILURE() << error;
    return names;
  }
  const auto route = server.route("/liveapi//v3/discovery/loadDefault");
  if (!route || !route->handler) return names;
  testnet::RecordedRequest request;
  for (const auto& account : local.accounts()) {
    if (account.uid == "100001") request.queryFields = {{"login_uid", account.uid}, {"login_token", account.loginToken}};
  }
  request.queryFields.emplace_back("label_id", "11");
  request.queryFields.emplace_back("page_size", "15");
  const Json::Value content =
      plat::json::parse(route->handler(request).body).value_or(Json::Value())["content"];
  server.stop();
  for (const auto& section : content["labelTeacherList"]) {
    names.push_back(section["label_name"].asString());
    for (const auto& teacher : section["userList"]) names.push_back(teacher["nickname"].asString());
  }
  return names;
}

// The newest picture whose name ends in "-`name`.png", with its dump.
fs::path namedPicture(const fs::path& shots, const std::string& name) {
  fs::path found;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(shots, ec)) {
    const std::string n = file.path().filename().string();
    if (n.size() > 4 && n.substr(3) == "-" + name + ".png" && (found.empty() || n > found.filename().string())) {
      found = file.path();
    }
  }
  return found;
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
  // The find-teacher tab, first shown after the sign-in: its sections come
  // from the content the sign-in asked for.
  const std::vector<std::string> teachers = findTabNames();
  ASSERT_GE(teachers.size(), 2u);
  ASSERT_EQ(tavolen.command("tap one_v2"), "ok");
  std::string findDump;
  auto listsAll = [&teachers](const std::string& dump) {
    if (dump.find("top screen FindteacherViewController\n") == std::string::npos) return false;
    for (const std::string& name : teachers) {
      if (dump.find("text=\"" + name + "\"") == std::string::npos) return false;
    }
    return true;
  };
  hoste2e::until([&] {
    if (listsAll(findDump)) return true;
    findDump = hoste2e::dumpOf(tavolen.command("tree"));
    return findDump.empty();
  });
  ASSERT_TRUE(listsAll(findDump)) << findDump;
  ASSERT_EQ(tavolen.command("snapshot find"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);

  // The named picture: the home tab, signed in, its rows the hot list's.
  const fs::path home = namedPicture(shots, "home");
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

  // The find-teacher tab's picture: below the carousel and the two rows,
  // the first label section, white, with its first teacher's card, whose
  // avatar is no white.
  const fs::path find = namedPicture(shots, "find");
  ASSERT_FALSE(find.empty()) << "no picture named find in " << shots;
  const auto findPicture = plat::ui::Image::imageWithContentsOfFile(find.string());
  ASSERT_TRUE(findPicture);
  const double scale = findPicture->pixelWidth() / 375.0;
  auto at = [&](double x, double y) {
    return findPicture->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  // (The section starts 64 + 375 x 250 / 640 + 5 + 45 + 5 + 45 + 5 down.)
  const double section = 64 + 375.0 * 250 / 640 + 5 + 45 + 5 + 45 + 5;
  const auto ground = at(3, section + 60);
  EXPECT_GT(ground.red + ground.green + ground.blue, 2.95) << "the section is white";
  const auto avatar = at(65, section + 100);
  EXPECT_LT(avatar.red + avatar.green + avatar.blue, 2.9) << "the first card's avatar";
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace hostfirstsignintest
