// The teacher application form in the host, beside the test's own local
// server set: opened from the "me" tab, its teaching tags pushed from it
// and the form again after them stand without the tab bar, in the look and
// in the pictures (the bar's dark ground along the bottom, which the "me"
// tab shows), so the form's last row, "Verified profile", is in sight;
// back on the "me" tab the bar returns.
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/tools/host/HostPictureChecks.h"

#include <optional>

#include "platform/ui/Image.h"

namespace hostteacherforme2etest {

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;

// Until `screen` stands on top with no request out and `text` in sight;
// that look, or none.
std::optional<Json::Value> standing(hoste2e::HostProcess& tavolen, const std::string& screen,
                                    const std::string& text) {
  Json::Value seen;
  const bool stands = hoste2e::until([&] {
    const std::string answer = tavolen.command("look");
    if (answer.rfind("look ", 0) != 0) return answer.empty();
    seen = plat::json::parse(answer.substr(5)).value_or(Json::Value());
    if (seen["screen"].asString() != screen || !seen["settled"].asBool() || seen["unanswered"].asUInt64() > 0) {
      return false;
    }
    for (const Json::Value& t : seen["texts"]) {
      if (t["text"].asString() == text) return true;
    }
    return false;
  });
  if (stands) return seen;
  ADD_FAILURE() << screen << " showing " << text << " does not stand: " << plat::json::write(seen).substr(0, 2000);
  return std::nullopt;
}

TEST(HostTeacherFormE2eTest, TheFormItsTeachingTagsAndTheFormAgainShowNoTabBar) {
  hoste2e::SetInFolder servers("teacher-form-e2e");
  ASSERT_NE(servers.base, 0) << servers.error;
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(
      hoste2e::startSignedIn(tavolen, servers.set, servers.folder, servers.base, kStudentPhone, kStudentTinyId));
  struct Stop {
    const char* command;
    const char* screen;
    const char* shows;
    bool tabBar;
  };
  const Stop stops[] = {
      {"tap center_v2", "MyViewController", "My learning notes", true},
      {"screen become-teacher", "BQBecomeTeacherViewController", "Teaching direction", false},
      {"tap Teaching direction", "MyMainTagsViewController", "Speaking", false},
      {"tap return", "BQBecomeTeacherViewController", "Verified profile", false},
      {"tap return", "MyViewController", "My learning notes", true},
  };
  int n = 0;
  for (const Stop& stop : stops) {
    const std::string name = "stop-" + std::to_string(n++) + "-" + stop.screen;
    SCOPED_TRACE(name);
    ASSERT_EQ(tavolen.command(stop.command), "ok");
    const std::optional<Json::Value> seen = standing(tavolen, stop.screen, stop.shows);
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["tabBar"].asBool(), stop.tabBar);
    ASSERT_EQ(tavolen.command("snapshot " + name), "ok");
    std::filesystem::path file;
    for (const auto& f : std::filesystem::directory_iterator(servers.folder / "shots")) {
      const std::string fn = f.path().filename().string();
      if (fn.size() > 4 && fn.substr(3) == "-" + name + ".png") file = f.path();
    }
    const auto picture = plat::ui::Image::imageWithContentsOfFile(file.string());
    ASSERT_TRUE(picture) << file;
    EXPECT_EQ(hostpictures::tabBarAlongTheBottom(*picture), stop.tabBar);
  }
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
}

}  // namespace hostteacherforme2etest
