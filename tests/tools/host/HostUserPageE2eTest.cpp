// The host's user pages end to end beside the test's own local server set:
// the seeded student signs in; the fourth tab is the own page, whose edit
// button opens the profile editor, whose counts open the follow and fans
// lists, whose settings button opens the settings with the language list
// and the feedback editor, and whose notes row opens the notes list, a
// note's page and its picture viewer; from the home tab a seeded teacher's
// page shows both segments, the video row plays the video and the
// introduction's picture opens the image array. The album screens are
// pushed on the "me" tab: the own empty album and the teacher's, whose
// first tile opens the browser. Each screen is pictured
// and every request is answered. The teacher page's Call button, while the
// student has not answered the system's questions yet, asks for the
// microphone: "Allow" goes on to the waiting room, "Don't Allow" to the
// application's refusal.
#include "tests/tools/host/HostE2eSupport.h"
#include "platform/ui/Image.h"

namespace hostuserpagee2etest {

namespace fs = std::filesystem;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;
constexpr const char* kMeTab = "center_v2";
constexpr const char* kHomeTab = "live_v2";
constexpr const char* kTeacher = "Daniel Brooks";
constexpr const char* kTeacherUid = "200001";
// The system's questions, named by the application's display name.
constexpr const char* kMicrophonePrompt = "\u201cTavolen\u201d would like to use your microphone";
constexpr const char* kCameraPrompt = "\u201cTavolen\u201d would like to use your camera";
// The picture an album tile shows while its photo downloads: once none is
// in the tree, every tile holds its thumbnail.
constexpr const char* kTileDownloading = "image=\"photoDownloading\"";

// The newest picture named NNN-`name`.png in the folder.
plat::ui::Image::Ptr picture(const fs::path& shots, const std::string& name) {
  fs::path newest;
  std::error_code ec;
  const std::string suffix = "-" + name + ".png";
  for (const auto& file : fs::directory_iterator(shots, ec)) {
    const std::string n = file.path().filename().string();
    if (n.size() == suffix.size() + 3 && n.compare(3, suffix.size(), suffix) == 0 &&
        (newest.empty() || n > newest.filename().string())) {
      newest = file.path();
    }
  }
  return newest.empty() ? nullptr : plat::ui::Image::imageWithContentsOfFile(newest.string());
}

class HostUserPageE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hoste2e::startSignedIn(tavolen_, run_, kStudentPhone, kStudentTinyId);
  }
  // Until the top screen is `screen`, within the test's overall limit.
  std::string waitForTop(const std::string& screen) {
    std::string dump;
    const bool onTop = hoste2e::until([&] {
      dump = hoste2e::dumpOf(tavolen_.command("tree"));
      return dump.find("top screen " + screen + "\n") != std::string::npos;
    });
    if (onTop) return dump;
    ADD_FAILURE() << "no " << screen << " on top:\n" << dump;
    return dump;
  }
  void back() { ASSERT_EQ(tavolen_.command("tap return"), "ok"); }
  // Back on the own page once its bar buttons answer again (they do not
  // while a screen slides away).
  void backToOwnPage() {
    back();
    std::string dump;
    const bool onOwnPage = hoste2e::until([&] {
      dump = hoste2e::dumpOf(tavolen_.command("tree"));
      return dump.find("top screen MyViewController\n") != std::string::npos &&
             dump.find("image=\"set_up\"\n") != std::string::npos;
    });
    if (onOwnPage) return;
    ADD_FAILURE() << "the own page's buttons stay off:\n" << dump;
  }

  // The own page's bar buttons answer once a second: tapped until the
  // screen they open is on top (a round trip each, bounded).
  void tapBarButtonUntil(const std::string& picture, const std::string& screen,
                         const std::string& from = "MyViewController", const std::string& tap = "",
                         int pollsPerTap = 1) {
    std::string dump, last;
    int polls = 0;
    const bool opened = hoste2e::until([&] {
      if ((dump.find("top screen " + from + "\n") != std::string::npos && polls % pollsPerTap == 0) || polls == 0) {
        last = tavolen_.command(tap.empty() ? "tap " + picture : tap);
      }
      ++polls;
      dump = hoste2e::dumpOf(tavolen_.command("tree"));
      return dump.find("top screen " + screen + "\n") != std::string::npos;
    });
    if (opened) return;
    ADD_FAILURE() << picture << " opened no " << screen << " (" << last << "):\n" << dump;
  }

  // The teacher's page, opened as a card's tap opens it, and its Call
  // button tapped: the system asks for the microphone, nothing is asked of
  // the server before the answer.
  void callFromTheTeachersPage() {
    waitForTop("BQHomeAndHotViewController");
    ASSERT_EQ(tavolen_.command(std::string("user ") + kTeacherUid), "ok");
    waitForTop("MyViewController");
    balancesBefore_ = balances();
    ASSERT_EQ(tavolen_.command("tap Call"), "ok");
    ASSERT_EQ(tavolen_.command(std::string("wait ") + kMicrophonePrompt), "ok")
        << hoste2e::dumpOf(tavolen_.command("tree"));
    EXPECT_EQ(balances(), balancesBefore_) << "the call start asks for the balance only after the answer";
  }
  // The balance requests so far (the call start asks for one once the
  // microphone is allowed).
  size_t balances() { return hoste2e::requestsTo(set_, "/liveapi/bank/account/getBalance"); }
  size_t balancesBefore_ = 0;

  hoste2e::SetInFolder run_{"userpage-e2e"};
  const fs::path& folder_ = run_.folder;
  host::LocalServerSet& set_ = run_.set;
  hoste2e::HostProcess tavolen_;
};

TEST_F(HostUserPageE2eTest, TheMeTabReachesTheProfileSettingsAndNotesAndATeachersPage) {
  const fs::path shots = folder_ / "shots";
  // Signed in, the host stands in the tab bar on its home tab.
  std::string start = waitForTop("BQHomeAndHotViewController");
  EXPECT_NE(start.find(std::string("image=\"") + kMeTab + "\""), std::string::npos) << start;
  // The own page: the student's header and rows.
  ASSERT_EQ(tavolen_.command(std::string("tap ") + kMeTab), "ok");
  ASSERT_EQ(tavolen_.command("wait My learning notes"), "ok");
  std::string dump = waitForTop("MyViewController");
  EXPECT_NE(dump.find("\"My Profile\""), std::string::npos) << dump;
  EXPECT_GE(hoste2e::requestsTo(set_, "/liveapi/relation/attention/count"), 1u);
  ASSERT_EQ(tavolen_.command("snapshot me-tab"), "ok");

  // The edit button: the profile editor.
  tapBarButtonUntil("modify", "EditProfileViewController");
  backToOwnPage();

  // The counts: whom the student follows, then the fans.
  ASSERT_EQ(tavolen_.command("tap Following"), "ok");
  waitForTop("MyFollowListViewController");
  // The teachers whose notices say "a teacher you follow".
  ASSERT_EQ(tavolen_.command("wait Oliver Hayes"), "ok");
  backToOwnPage();
  ASSERT_EQ(tavolen_.command("tap Fans"), "ok");
  waitForTop("MyFollowListViewController");
  backToOwnPage();

  // The settings button: the settings, their language list and feedback.
  tapBarButtonUntil("set_up", "SettingViewController");
  ASSERT_EQ(tavolen_.command("tap Language"), "ok");
  waitForTop("SelectViewController");
  back();
  waitForTop("SettingViewController");
  ASSERT_EQ(tavolen_.command("tap Feedback"), "ok");
  waitForTop("TextAreaViewController");
  back();
  waitForTop("SettingViewController");
  backToOwnPage();

  // The notes row: the list, a record's notes, the picture viewer.
  ASSERT_EQ(tavolen_.command("tap My learning notes"), "ok");
  waitForTop("LearningNoteViewController");
  ASSERT_EQ(tavolen_.command("wait Conversation starters"), "ok");
  ASSERT_EQ(tavolen_.command("tap Conversation starters"), "ok");
  dump = waitForTop("NoteDetailViewController");
  ASSERT_EQ(tavolen_.command("wait Open with a question about the place you are both in."), "ok");
  ASSERT_EQ(tavolen_.command("snapshot note-detail"), "ok");
  // The picture note, the second row (the list starts below the bar, its
  // header 92 high, the first row 52): the big-picture viewer.
  ASSERT_EQ(tavolen_.command("tapat 187 300"), "ok");
  waitForTop("LookBigPicViewController");
  ASSERT_EQ(tavolen_.command("snapshot note-picture"), "ok");
  // A tap brings its bar in; its back button, once the bar stands, goes
  // back to the notes.
  ASSERT_EQ(tavolen_.command("tapat 187 333"), "ok");
  const bool barIn = hoste2e::until([&] {
    dump = hoste2e::dumpOf(tavolen_.command("tree"));
    return dump.find("top screen LookBigPicViewController\n") != std::string::npos &&
           dump.find("{{0, -64}, {375, 64}} image=\"background2\"") == std::string::npos;
  });
  ASSERT_TRUE(barIn) << "the viewer's bar stays above the window:\n" << dump;
  // (The bar's back area lies over its arrow; taps a while apart, as a
  // quick pair would zoom the picture.)
  tapBarButtonUntil("return", "NoteDetailViewController", "LookBigPicViewController", "tapat 15 42", 20);
  back();
  waitForTop("LearningNoteViewController");
  backToOwnPage();

  // The album, which only the developer screen opens in the application,
  // pushed on the "me" tab: the student's own, empty but for the add tile,
  // then the seeded teacher's with his four items and their thumbnails.
  ASSERT_EQ(tavolen_.command("screen album"), "ok");
  dump = waitForTop("PhotoViewController");
  // (Every tile holds the add mark, hidden but on the add tile.)
  const std::string addMark = "}} image=\"my-photo\"";
  hoste2e::until([&] {
    if (dump.find(addMark) != std::string::npos) return true;
    dump = hoste2e::dumpOf(tavolen_.command("tree"));
    return false;
  });
  ASSERT_NE(dump.find(addMark), std::string::npos) << dump;
  // The album comes in with the push's transition: it is pictured once its
  // add tile stands out from the empty ground beside it.
  bool tileShows = false;
  hoste2e::until([&] {
    if (tavolen_.command("snapshot own-album") != "ok") return true;
    const auto shot = picture(shots, "own-album");
    if (!shot) return true;
    const double s = shot->pixelWidth() / 375.0;
    const auto tile = shot->pixelAt(static_cast<int>(20 * s), static_cast<int>(90 * s));
    const auto ground = shot->pixelAt(static_cast<int>((187 + 60) * s), static_cast<int>(90 * s));
    tileShows = tile.red + tile.green + tile.blue != ground.red + ground.green + ground.blue;
    return tileShows;
  });
  ASSERT_TRUE(tileShows) << "the add tile in " << shots;
  backToOwnPage();
  ASSERT_EQ(tavolen_.command("screen album 200001"), "ok");
  waitForTop("PhotoViewController");
  auto cells = [](const std::string& tree) {
    size_t n = 0;
    for (size_t at = tree.find("PhotoCell "); at != std::string::npos; at = tree.find("PhotoCell ", at + 1)) ++n;
    return n;
  };
  hoste2e::until([&] {
    dump = hoste2e::dumpOf(tavolen_.command("tree"));
    return cells(dump) == 4 && dump.find(kTileDownloading) == std::string::npos;
  });
  ASSERT_EQ(cells(dump), 4u) << dump;
  ASSERT_EQ(dump.find(kTileDownloading), std::string::npos) << "a tile still downloading:\n" << dump;
  EXPECT_EQ(dump.find(addMark), std::string::npos) << "an add tile on another's album";
  ASSERT_EQ(tavolen_.command("snapshot teacher-album"), "ok");
  // The first tile (the grid starts 64 down, three tiles a row): the
  // browser over the window; a tap takes it away.
  // (A tap while the grid still settles only stops it: tapped again a
  // while later.)
  int looks = 0;
  hoste2e::until([&] {
    if (dump.find("PhotoBrowserView") != std::string::npos) return true;
    if (looks++ % 20 == 0 && tavolen_.command("tapat 62 126") != "ok") return true;
    dump = hoste2e::dumpOf(tavolen_.command("tree"));
    return false;
  });
  ASSERT_NE(dump.find("PhotoBrowserView"), std::string::npos) << dump;
  ASSERT_EQ(tavolen_.command("snapshot album-browser"), "ok");
  ASSERT_EQ(tavolen_.command("tapat 187 333"), "ok");
  // (It shrinks back for half a second first: more round trips.)
  hoste2e::until([&] {
    if (dump.find("PhotoBrowserView") == std::string::npos) return true;
    dump = hoste2e::dumpOf(tavolen_.command("tree"));
    return false;
  });
  ASSERT_EQ(dump.find("PhotoBrowserView"), std::string::npos) << dump;
  backToOwnPage();

  // From the home tab, the seeded teacher's page with both segments.
  ASSERT_EQ(tavolen_.command(std::string("tap ") + kHomeTab), "ok");
  ASSERT_EQ(tavolen_.command(std::string("wait ") + kTeacher), "ok");
  ASSERT_EQ(tavolen_.command(std::string("tap ") + kTeacher), "ok");
  // His record comes from the server: posts first, then his profile; as
  // the home feed opens it, the lists start 170 points down, the header
  // partly collapsed, the segment bar at 126.
  const std::string bar = "SegmentedControl {{0, 126}, {375, 44}} segments=[\"Posts\", \"Profile\"] selected=0";
  bool both = false;
  hoste2e::until([&] {
    dump = hoste2e::dumpOf(tavolen_.command("tree"));
    both = dump.find("top screen MyViewController\n") != std::string::npos && dump.find(bar) != std::string::npos;
    return both;
  });
  ASSERT_TRUE(both) << dump;
  ASSERT_EQ(tavolen_.command("snapshot teacher-page"), "ok");
  // The bar's right half is the profile.
  ASSERT_EQ(tavolen_.command("tapat 281 148"), "ok");
  hoste2e::until([&] {
    dump = hoste2e::dumpOf(tavolen_.command("tree"));
    return dump.find("segments=[\"Posts\", \"Profile\"] selected=1") != std::string::npos;
  });
  ASSERT_NE(dump.find("segments=[\"Posts\", \"Profile\"] selected=1"), std::string::npos) << dump;
  ASSERT_EQ(tavolen_.command("wait Introduction video"), "ok");
  ASSERT_EQ(tavolen_.command("snapshot teacher-profile"), "ok");

  // The video row's picture, below its caption: the player.
  ASSERT_EQ(tavolen_.command("tapnear Introduction video 0 80"), "ok");
  ASSERT_EQ(tavolen_.command("wait Exit2"), "ok");
  dump = hoste2e::dumpOf(tavolen_.command("tree"));
  EXPECT_NE(dump.find("PlayerView"), std::string::npos) << dump;
  // The player comes in with the presentation's transition: it is
  // pictured once the screens stand, over the whole screen: at the left
  // edge low on the screen, below the square introduction's surface (as
  // wide as the screen, in its middle), its black ground; never the
  // profile's light page.
  constexpr double kBelowTheMovie = 560;
  const auto profile = picture(shots, "teacher-profile");
  ASSERT_TRUE(profile);
  const auto edgeOf = [&](const plat::ui::Image& p) {
    const double s = p.pixelWidth() / 375.0;
    return p.pixelAt(static_cast<int>(5 * s), static_cast<int>(kBelowTheMovie * s));
  };
  const auto under = edgeOf(*profile);
  ASSERT_GT(under.red + under.green + under.blue, 2.4) << "the profile's light page at the left edge";
  const auto coversProfile = [&](const plat::ui::Color& c) {
    return std::abs(c.red - under.red) + std::abs(c.green - under.green) + std::abs(c.blue - under.blue) > 0.6;
  };
  bool playerIn = false;
  hoste2e::until([&] {
    const std::string seen = tavolen_.command("look");
    const auto look = seen.rfind("look ", 0) == 0 ? plat::json::parse(seen.substr(5)) : std::nullopt;
    if (!look || !(*look)["settled"].asBool()) return false;
    if (tavolen_.command("snapshot teacher-video") != "ok") return true;
    const auto shot = picture(shots, "teacher-video");
    if (!shot) return true;
    playerIn = coversProfile(edgeOf(*shot));
    return playerIn;
  });
  ASSERT_TRUE(playerIn) << "the player over the left edge in " << shots;
  ASSERT_EQ(tavolen_.command("tap Exit2"), "ok");
  // In sight again once the player is gone.
  ASSERT_EQ(tavolen_.command("wait Introduction video"), "ok");

  // The introduction's picture, at the left below its first two lines:
  // the image array.
  ASSERT_EQ(tavolen_.command("scroll About me"), "ok");
  ASSERT_EQ(tavolen_.command("tapnear About me -100 85"), "ok");
  hoste2e::until([&] {
    if (dump.find("BQImageArrayView") != std::string::npos) return true;
    dump = hoste2e::dumpOf(tavolen_.command("tree"));
    return false;
  });
  ASSERT_NE(dump.find("BQImageArrayView"), std::string::npos) << dump;
  ASSERT_EQ(tavolen_.command("snapshot teacher-intro-picture"), "ok");

  ASSERT_EQ(tavolen_.command("quit"), "ok");
  EXPECT_EQ(tavolen_.waitForExit(), 0);
  for (const auto& request : set_.appServer().recordedRequests()) {
    EXPECT_TRUE(request.status >= 200 && request.status < 300) << request.path << ": " << request.status;
  }
  for (const char* name : {"me-tab", "EditProfileViewController", "MyFollowListViewController", "SettingViewController",
                           "SelectViewController", "TextAreaViewController", "LearningNoteViewController",
                           "note-detail", "note-picture", "teacher-page", "teacher-profile", "teacher-video",
                           "teacher-intro-picture", "own-album", "teacher-album", "album-browser"}) {
    EXPECT_TRUE(hoste2e::hasPicture(shots, name)) << name << " in " << shots;
  }
  // The own page: the tab bar's dark ground at the bottom, the header's
  // grey cover over the white rows.
  auto me = picture(shots, "me-tab");
  ASSERT_TRUE(me);
  const double scale = me->pixelWidth() / 375.0;
  auto at = [&](const plat::ui::Image& p, double x, double y) {
    return p.pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  const auto tabs = at(*me, 10, 660);
  EXPECT_LT(tabs.red + tabs.green + tabs.blue, 1.2) << "no tab bar at the bottom";
  const auto cover = at(*me, 10, 200);
  EXPECT_LT(cover.red + cover.green + cover.blue, 2.8) << "no header cover";
  const auto row = at(*me, 370, 345);
  EXPECT_GT(row.red + row.green + row.blue, 2.9) << "no white row under the header";
  // The teacher's page: the full-width call button in its online orange
  // along the bottom, no tab bar.
  auto teacher = picture(shots, "teacher-profile");
  ASSERT_TRUE(teacher);
  const auto call = at(*teacher, 20, 650);
  EXPECT_NEAR(call.red, 0xF2 / 255.0, 0.05);
  EXPECT_NEAR(call.green, 0xAD / 255.0, 0.05);
  EXPECT_NEAR(call.blue, 0x2D / 255.0, 0.05);
  // The player over the whole screen (its black ground below the
  // introduction), not the profile under it.
  auto video = picture(shots, "teacher-video");
  ASSERT_TRUE(video);
  const auto corner = at(*video, 5, kBelowTheMovie);
  const auto page = at(*teacher, 5, kBelowTheMovie);
  EXPECT_GT(std::abs(corner.red - page.red) + std::abs(corner.green - page.green) + std::abs(corner.blue - page.blue),
            0.6)
      << "the player over the profile";
  // The teacher's album: a thumbnail drawn in the first tile (not the
  // white ground); the own album's add tile unlike the empty ground
  // beside it; the browser on black.
  auto album = picture(shots, "teacher-album");
  ASSERT_TRUE(album);
  const auto tile = at(*album, 62, 126);
  EXPECT_LT(tile.red + tile.green + tile.blue, 2.9) << "no thumbnail in the first tile";
  auto own = picture(shots, "own-album");
  ASSERT_TRUE(own);
  // (The tile's grey beside its white camera mark.)
  const auto addTile = at(*own, 20, 90);
  const auto empty = at(*own, 187 + 60, 90);
  EXPECT_NE(addTile.red + addTile.green + addTile.blue, empty.red + empty.green + empty.blue) << "no add tile";
  auto browser = picture(shots, "album-browser");
  ASSERT_TRUE(browser);
  const auto edge = at(*browser, 5, 40);
  EXPECT_LT(edge.red + edge.green + edge.blue, 0.3) << "the browser's black";
  auto intro = picture(shots, "teacher-intro-picture");
  ASSERT_TRUE(intro);
  const auto middle = at(*intro, 187, 333);
  EXPECT_GT(middle.red + middle.green + middle.blue, 0.3) << "no picture in the image array";
}

// "Allow": the call start goes on and opens the waiting room, which asks for
// the camera in its turn; allowed too, the room calls the teacher.
// (Pictured on the way: the prompt over the teacher's page.)
TEST_F(HostUserPageE2eTest, TheCallButtonsMicrophonePromptAllowedOpensTheWaitingRoom) {
  ASSERT_NO_FATAL_FAILURE(callFromTheTeachersPage());
  ASSERT_EQ(tavolen_.command("snapshot microphone-prompt"), "ok");
  ASSERT_EQ(tavolen_.command("tap Allow"), "ok");
  ASSERT_EQ(tavolen_.command(std::string("wait ") + kCameraPrompt), "ok");
  ASSERT_EQ(tavolen_.command("tap Allow"), "ok");
  ASSERT_EQ(tavolen_.command("wait Hang up"), "ok");
  waitForTop("ChatViewController");
  ASSERT_EQ(tavolen_.command(std::string("wait ") + kTeacher), "ok");
  EXPECT_TRUE(hoste2e::until([&] { return hoste2e::requestsTo(set_, "/liveapi//singlelive/record/invite") == 1; }))
      << "the teacher is invited";
  ASSERT_EQ(tavolen_.command("snapshot call-allowed"), "ok");
  ASSERT_EQ(tavolen_.command("quit"), "ok");
  EXPECT_EQ(tavolen_.waitForExit(), 0);
  const fs::path shots = folder_ / "shots";
  EXPECT_TRUE(hoste2e::hasPicture(shots, "microphone-prompt")) << shots;
  // The prompt lies over the teacher's page: its card in the middle is
  // light (sampled in its margin, left of the title's wrapped lines), the
  // page around it dimmed.
  auto prompt = picture(shots, "microphone-prompt");
  ASSERT_TRUE(prompt);
  const double s = prompt->pixelWidth() / 375.0;
  const auto card = prompt->pixelAt(static_cast<int>(60 * s), static_cast<int>(300 * s));
  const auto edge = prompt->pixelAt(static_cast<int>(5 * s), static_cast<int>(600 * s));
  EXPECT_GT(card.red + card.green + card.blue, edge.red + edge.green + edge.blue) << "a card over the dimmed page";
}

// "Don't Allow": the call start ends with the application's refusal, the
// alert that points to the settings (and the camera's question, asked on
// the way); no lesson screen opens and the server is asked for nothing.
TEST_F(HostUserPageE2eTest, TheCallButtonsMicrophonePromptRefusedShowsTheRefusal) {
  ASSERT_NO_FATAL_FAILURE(callFromTheTeachersPage());
  ASSERT_EQ(tavolen_.command("tap Don't Allow"), "ok");
  ASSERT_EQ(tavolen_.command("wait Please allow microphone access in Settings"), "ok");
  ASSERT_EQ(tavolen_.command("snapshot microphone-refused"), "ok");
  ASSERT_EQ(tavolen_.command("tap OK"), "ok");
  ASSERT_EQ(tavolen_.command(std::string("wait ") + kCameraPrompt), "ok");
  ASSERT_EQ(tavolen_.command("tap Don't Allow"), "ok");
  std::string tree;
  EXPECT_TRUE(hoste2e::treeLacks(tavolen_, kCameraPrompt, &tree)) << tree;
  EXPECT_NE(tree.find("top screen MyViewController\n"), std::string::npos) << "still on the teacher's page";
  EXPECT_EQ(tree.find("ChatViewController"), std::string::npos) << "no lesson screen";
  EXPECT_EQ(balances(), balancesBefore_);
  EXPECT_EQ(hoste2e::requestsTo(set_, "/liveapi//singlelive/record/invite"), 0u);
  ASSERT_EQ(tavolen_.command("quit"), "ok");
  EXPECT_EQ(tavolen_.waitForExit(), 0);
}

}  // namespace hostuserpagee2etest
