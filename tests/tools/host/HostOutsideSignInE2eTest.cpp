// Outside sign-in in the host, beside the test's own local server set: the
// host's share kit answers QQ and Weibo with an outside account of its
// own, so the first sign-in with each registers a new account (the
// nickname editor shows the outside nickname, the registration carries
// the outside avatar fetched from the local content, whose pictures the
// server keeps: the new account's avatar is served) and the second one,
// after signing out, signs straight in; no "Authorisation failed" on the
// way.
#include "tests/tools/host/HostE2eSupport.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"
#include "tests/testnet/LocalContentPictures.h"

namespace hostoutsidesignine2etest {

namespace fs = std::filesystem;

constexpr const char* kRegisterPath = "/liveapi/v2/account/login/otherRegister";
constexpr const char* kSignInPath = "/liveapi/v2/account/login/otherSubmit";
constexpr const char* kRefused = "Authorisation failed";

struct Service {
  const char* button;
  const char* platformType;  // as the sign-in sends it
  const char* nickname;      // the outside account's
  const char* picture;       // its avatar, a file of the local content
};

const Service kServices[] = {
    {"QQ", "3", "Sam Rivers", "user/image/local/avatar/outside-sam.jpg"},
    {"Weibo", "1", "Nora Lind", "user/image/local/avatar/outside-nora.jpg"},
};

std::vector<testnet::RecordedRequest> registrations(host::LocalServerSet& set) {
  std::vector<testnet::RecordedRequest> found;
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == kRegisterPath) found.push_back(r);
  }
  return found;
}

// The requests for a picture of that name (or its thumbnail) below the
// resource base, with the statuses they were answered.
std::vector<int> pictureAnswers(host::LocalServerSet& set, const std::string& name) {
  const size_t dot = name.rfind('.');
  const std::string thumbnail = dot == std::string::npos ? name : name.substr(0, dot) + "-s" + name.substr(dot);
  std::vector<int> statuses;
  for (const auto& r : set.appServer().recordedRequests()) {
    for (const std::string& wanted : {name, thumbnail}) {
      const std::string end = "/user/image/" + wanted;
      if (r.path.size() >= end.size() && r.path.compare(r.path.size() - end.size(), end.size(), end) == 0) {
        statuses.push_back(r.status);
      }
    }
  }
  return statuses;
}

// Whether a picture of the local content's avatars was fetched and found.
bool avatarFetched(host::LocalServerSet& set) {
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path.find("/user/image/local/avatar/") != std::string::npos && r.status == 200) return true;
  }
  return false;
}

// Whether a look or a tree shows the refusal's tip.
bool refusedIn(const std::string& answer) { return answer.find(kRefused) != std::string::npos; }

// Until the sign-in screens have gone (the sign-in ended) and the screens
// stand still, or the refusal's tip shows; the last tree in `tree`.
bool signedIn(hoste2e::HostProcess& tavolen, std::string* tree) {
  bool in = false;
  hoste2e::until([&] {
    const std::string look = tavolen.command("look");
    *tree = hoste2e::dumpOf(tavolen.command("tree"));
    const Json::Value seen =
        look.rfind("look ", 0) == 0 ? plat::json::parse(look.substr(5)).value_or(Json::Value()) : Json::Value();
    in = seen["settled"].asBool() && !tree->empty() && tree->find("LoginMainViewController") == std::string::npos &&
         tree->find("NicknameViewController") == std::string::npos;
    return in || tree->empty() || refusedIn(*tree);
  });
  return in;
}

// From the settings, which leave under the sign-in.
void signOut(hoste2e::HostProcess& tavolen) {
  ASSERT_EQ(tavolen.command("screen settings"), "ok");
  ASSERT_EQ(tavolen.command("tap Logout"), "ok");
  ASSERT_EQ(tavolen.command("tap Exit"), "ok");
  ASSERT_EQ(tavolen.command("wait Choose how to sign in"), "ok");
  // The settings leave under the sign-in (a moment later), back on the
  // first tab.
  std::string tree;
  ASSERT_TRUE(hoste2e::treeLacks(tavolen, "screen SettingViewController", &tree)) << tree.substr(0, 3000);
}

TEST(HostOutsideSignInE2eTest, EachOutsideAccountRegistersOnceAndThenSignsStraightIn) {
  hoste2e::SetInFolder servers("outside-sign-in-e2e");
  ASSERT_NE(servers.base, 0) << servers.error;
  hoste2e::skipIntroduction(servers.folder / "data");
  hoste2e::HostProcess tavolen;
  ASSERT_TRUE(tavolen.start({TAVOLEN_PROGRAM, "--data", (servers.folder / "data").string(), "--server-set", "local",
                             "--port-base", std::to_string(servers.base), "--snapshot",
                             (servers.folder / "shots").string()}));
  ASSERT_EQ(tavolen.command("wait Choose how to sign in"), "ok");
  for (const Service& service : kServices) {
    SCOPED_TRACE(service.button);
    const size_t before = registrations(servers.set).size();
    const size_t signIns = hoste2e::requestsTo(servers.set, kSignInPath);
    // The first time: the server knows no such account, and the nickname
    // editor follows the registration with the outside nickname.
    ASSERT_EQ(tavolen.command(std::string("tap ") + service.button), "ok");
    std::string tree;
    const bool editor = hoste2e::until([&] {
      tree = hoste2e::dumpOf(tavolen.command("tree"));
      return tree.empty() || refusedIn(tree) ||
             (tree.find("top screen NicknameViewController\n") != std::string::npos &&
              tree.find(std::string("text=\"") + service.nickname + "\"") != std::string::npos);
    });
    ASSERT_TRUE(editor && !tree.empty() && !refusedIn(tree)) << tree;
    const std::string look = tavolen.command("look");
    EXPECT_FALSE(refusedIn(look)) << look;
    EXPECT_EQ(hoste2e::requestsTo(servers.set, kSignInPath), signIns + 1);
    const auto registered = registrations(servers.set);
    ASSERT_EQ(registered.size(), before + 1);
    const testnet::RecordedRequest& made = registered.back();
    EXPECT_EQ(made.status, 200);
    EXPECT_EQ(made.field("platform_type").value_or(""), service.platformType);
    EXPECT_EQ(made.field("nickname").value_or(""), service.nickname);
    EXPECT_FALSE(made.field("open_id").value_or("").empty());
    // The outside avatar, a picture of the local content, was fetched and
    // goes with it.
    EXPECT_TRUE(avatarFetched(servers.set));
    ASSERT_FALSE(made.files.empty());
    for (const auto& file : made.files) EXPECT_GT(file.data.size(), 1000u) << file.fileName;
    ASSERT_EQ(tavolen.command(std::string("snapshot registered-") + service.button), "ok");
    // The nickname taken, the user is in.
    ASSERT_EQ(tavolen.command("tap Next"), "ok");
    ASSERT_TRUE(signedIn(tavolen, &tree)) << tree;
    // The new account's avatar is served from the pictures it came with:
    // the "me" tab shows it, no placeholder for a missing one.
    const std::string avatar = made.field("avatar").value_or("");
    ASSERT_FALSE(avatar.empty());
    // (The tab bar may still be under the first sign-in's zoom to the find
    // tab: the tap is tried until the bar takes it.)
    std::string tapped;
    hoste2e::until([&] { return (tapped = tavolen.command("tap center_v2")) == "ok" || tapped.empty(); });
    ASSERT_EQ(tapped, "ok");
    std::vector<int> answered;
    EXPECT_TRUE(hoste2e::until([&] {
      answered = pictureAnswers(servers.set, avatar);
      return std::find(answered.begin(), answered.end(), 200) != answered.end();
    })) << avatar << " was not served";
    for (int status : pictureAnswers(servers.set, avatar)) EXPECT_EQ(status, 200) << avatar;
    // The page's header is drawn from it: its middle in the outside
    // picture's colours, no placeholder's grey.
    const bool still = hoste2e::until([&] {
      const std::string answer = tavolen.command("look");
      if (answer.rfind("look ", 0) != 0) return answer.empty();
      const Json::Value seen = plat::json::parse(answer.substr(5)).value_or(Json::Value());
      bool loading = false;
      for (const Json::Value& p : seen["pictures"]) loading = loading || p["loading"].asBool();
      return seen["screen"].asString() == "MyViewController" && seen["settled"].asBool() &&
             seen["unanswered"].asUInt64() == 0 && !loading;
    });
    ASSERT_TRUE(still) << "the page does not stand with its pictures in";
    ASSERT_EQ(tavolen.command(std::string("snapshot avatar-") + service.button), "ok");
    const auto picture = plat::ui::Image::imageWithContentsOfFile(
        hoste2e::newestPicture(servers.folder / "shots", std::string("avatar-") + service.button + ".png").string());
    ASSERT_TRUE(picture);
    const double scale = picture->pixelWidth() / 375.0;
    const plat::ui::Color middle = picture->pixelAt(static_cast<int>(187 * scale), static_cast<int>(150 * scale));
    // The header darkens the blurred picture: its middle keeps the
    // picture's hue (the ratios of its colours), which a grey placeholder
    // has not.
    const uint32_t expected = localcontentpictures::centreRgb(service.picture);
    const double red = (expected >> 16 & 0xFF) / 255.0, green = (expected >> 8 & 0xFF) / 255.0,
                 blue = (expected & 0xFF) / 255.0;
    EXPECT_NEAR(middle.red / middle.green, red / green, 0.08)
        << "the avatar's middle " << middle.red * 255 << "," << middle.green * 255 << "," << middle.blue * 255;
    EXPECT_NEAR(middle.green / middle.blue, green / blue, 0.08)
        << "the avatar's middle " << middle.red * 255 << "," << middle.green * 255 << "," << middle.blue * 255;
    EXPECT_GT(middle.red - middle.blue, 0.08) << "no grey";
    ASSERT_EQ(tavolen.command("tap live_v2"), "ok");
    ASSERT_NO_FATAL_FAILURE(signOut(tavolen));

    // The second time the server knows the account: signed in at once.
    ASSERT_EQ(tavolen.command(std::string("tap ") + service.button), "ok");
    ASSERT_TRUE(signedIn(tavolen, &tree)) << tree;
    EXPECT_EQ(tree.find("NicknameViewController"), std::string::npos) << tree;
    EXPECT_EQ(registrations(servers.set).size(), before + 1) << "no second registration";
    EXPECT_EQ(hoste2e::requestsTo(servers.set, kSignInPath), signIns + 2);
    ASSERT_EQ(tavolen.command(std::string("snapshot signed-in-") + service.button), "ok");
    ASSERT_NO_FATAL_FAILURE(signOut(tavolen));
  }
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  for (const Service& service : kServices) {
    for (const std::string& name : {std::string("registered-") + service.button, std::string("signed-in-") + service.button,
                                     std::string("avatar-") + service.button}) {
      EXPECT_TRUE(hoste2e::hasPicture(servers.folder / "shots", name)) << name;
    }
  }
}

}  // namespace hostoutsidesignine2etest
