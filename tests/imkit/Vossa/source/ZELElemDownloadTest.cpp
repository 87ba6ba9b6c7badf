// Element downloads against a loopback HTTP server, with the core user's
// address answer scripted by a stand-in; and the answers to group system
// notices and the upload progress, as the core would see them.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "imkit/Vossa/source/ZELElem.h"
#include "tests/imkit/Vossa/source/ElemTestSupport.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using elemtest::kMe;

struct DownloadOutcome {
  int succ = 0;
  int fail = 0;
  int code = 0;
  std::string text;
  std::string data;
  std::thread::id thread;
  int count() const { return succ + fail; }
};

class DownloadTest : public elemtest::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    folder_ = nettest::makeTempFolder("tavolen-elem");
    std::string error;
    ASSERT_TRUE(server_.start(testnet::AppServerOptions(), &error)) << error;
  }
  void TearDown() override {
    server_.stop();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    ElemTest::TearDown();
  }
  // Serves `path` with the status and body; the URL of it.
  std::string Serve(const std::string& path, int status, const std::string& body = "payload") {
    server_.setAnswer(path, testnet::Answer::text(status, body), false);
    return server_.baseAddress() + path;
  }
  std::vector<std::string> AskedPaths() const {
    std::vector<std::string> paths;
    for (const auto& request : server_.recordedRequests()) paths.push_back(request.path);
    return paths;
  }
  ZELSucc Succ(DownloadOutcome& o) {
    return [&o] {
      ++o.succ;
      o.thread = std::this_thread::get_id();
    };
  }
  ZELDataSucc DataSucc(DownloadOutcome& o) {
    return [&o](const std::string& data) {
      ++o.succ;
      o.data = data;
      o.thread = std::this_thread::get_id();
    };
  }
  ZELFail Fail(DownloadOutcome& o) {
    return [&o](int code, const std::string& text) {
      ++o.fail;
      o.code = code;
      o.text = text;
      o.thread = std::this_thread::get_id();
    };
  }
  // Runs the main loop until the outcome has a result, then a little
  // longer so that a second result would show.
  void Settle(const DownloadOutcome& o) {
    ASSERT_TRUE(nettest::runUntil([&] { return o.count() > 0; }));
    plat::MainLoop::main().runUntilIdle();
  }
  ZELSoundElem Sound(const char* uuid = "snd") {
    ZELSoundElem sound;
    sound.uuid = uuid;
    sound.selfIdentifier = kMe;
    return sound;
  }
  std::string Target(const char* name) const { return (folder_ / name).string(); }
  std::string Missing(const char* name) const { return (folder_ / "absent" / name).string(); }

  testnet::AppServer server_;
  std::filesystem::path folder_;
};

TEST_F(DownloadTest, NotFoundThenOkSucceedsOnce) {
  user_->urls = {Serve("/a", 404), Serve("/b", 200, "clip-bytes")};
  DownloadOutcome o;
  Sound().getSoundToFile(Target("clip.amr"), Succ(o), Fail(o));
  EXPECT_EQ(o.count(), 0) << "the addresses are fetched later";
  Settle(o);
  EXPECT_EQ(o.succ, 1);
  EXPECT_EQ(o.fail, 0);
  EXPECT_EQ(o.thread, std::this_thread::get_id()) << "blocks run on the main loop";
  EXPECT_EQ(nettest::readFile(Target("clip.amr")), "clip-bytes");
  EXPECT_EQ(AskedPaths(), (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(user_->asks, (std::vector<elemtest::DownloadAsk>{{"snd", kDownloadSound}}));
}

TEST_F(DownloadTest, AFirstOkLeavesTheSecondAddressUnasked) {
  user_->urls = {Serve("/a", 200, "A"), Serve("/b", 200, "B")};
  DownloadOutcome o;
  Sound().getSound(DataSucc(o), Fail(o));
  Settle(o);
  EXPECT_EQ(o.succ, 1);
  EXPECT_EQ(o.data, "A");
  EXPECT_EQ(AskedPaths(), (std::vector<std::string>{"/a"}));
}

TEST_F(DownloadTest, TwoServerErrorsFailOnceWithTheLastStatus) {
  user_->urls = {Serve("/a", 500), Serve("/b", 500)};
  DownloadOutcome o;
  ZELFileElem file;
  file.uuid = "f";
  file.selfIdentifier = kMe;
  file.getFileData(DataSucc(o), Fail(o));
  Settle(o);
  EXPECT_EQ(o.fail, 1);
  EXPECT_EQ(o.succ, 0);
  EXPECT_EQ(o.code, 6010);
  EXPECT_EQ(o.text, "HTTP FAIL 500");
  EXPECT_EQ(o.thread, std::this_thread::get_id());
  EXPECT_EQ(user_->asks, (std::vector<elemtest::DownloadAsk>{{"f", kDownloadFile}}));
}

TEST_F(DownloadTest, AFailedWriteStopsClipsAndFilesButNotVideosAndSnapshots) {
  struct Case {
    const char* name;
    std::function<void(const std::string&, ZELSucc, ZELFail)> run;
    uint32_t type;
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"sound",
       [this](const std::string& p, ZELSucc s, ZELFail f) { Sound().getSoundToFile(p, s, f); },
       kDownloadSound, {"/a"}},
      {"file",
       [](const std::string& p, ZELSucc s, ZELFail f) {
         ZELFileElem file;
         file.uuid = "snd";
         file.selfIdentifier = kMe;
         file.getToFile(p, s, f);
       },
       kDownloadFile, {"/a"}},
      {"video",
       [](const std::string& p, ZELSucc s, ZELFail f) {
         ZELVideo video;
         video.uuid = "snd";
         video.selfIdentifier = kMe;
         video.getVideo(p, s, f);
       },
       kDownloadVideo, {"/a", "/b"}},
      {"snapshot",
       [](const std::string& p, ZELSucc s, ZELFail f) {
         ZELSnapshot snapshot;
         snapshot.uuid = "snd";
         snapshot.selfIdentifier = kMe;
         snapshot.getImage(p, s, f);
       },
       kDownloadSnapshot, {"/a", "/b"}},
  };
  user_->urls = {Serve("/a", 200), Serve("/b", 200)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.clearRecordedRequests();
    user_->asks.clear();
    DownloadOutcome o;
    c.run(Missing("out"), Succ(o), Fail(o));
    Settle(o);
    EXPECT_EQ(o.fail, 1);
    EXPECT_EQ(o.succ, 0);
    EXPECT_EQ(o.code, 6003);
    EXPECT_EQ(o.text, "write to path failed");
    EXPECT_EQ(AskedPaths(), c.asked);
    EXPECT_EQ(user_->asks, (std::vector<elemtest::DownloadAsk>{{"snd", c.type}}));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "absent"));
  }
}

TEST_F(DownloadTest, AVideoReportsOnlyTheLastFailure) {
  // Video: a server error after a failed write is the last failure.
  user_->urls = {Serve("/a", 200), Serve("/b", 404)};
  DownloadOutcome o;
  ZELVideo video;
  video.uuid = "v";
  video.selfIdentifier = kMe;
  video.getVideo(Missing("v.mp4"), Succ(o), Fail(o));
  Settle(o);
  EXPECT_EQ(o.code, 6010);
  EXPECT_EQ(o.text, "HTTP FAIL 404");
}

TEST_F(DownloadTest, EmptyAddressListFailsWithoutText) {
  DownloadOutcome o;
  Sound().getSoundToFile(Target("x"), Succ(o), Fail(o));
  Settle(o);
  EXPECT_EQ(o.fail, 1);
  EXPECT_EQ(o.code, 6003);
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(o.thread, std::this_thread::get_id());
}

TEST_F(DownloadTest, RefusalsComeAtOnceOnTheCallingThread) {
  struct Case {
    const char* name;
    std::optional<std::string> uuid;
    std::optional<std::string> self;
    int coreError;
    int code;
    std::string text;
    size_t asks;
  };
  const std::vector<Case> cases = {
      {"empty uuid", "", kMe, 0, 6003, "uuid illegal, cannot download", 0},
      {"nil uuid", std::nullopt, kMe, 0, 6003, "uuid illegal, cannot download", 0},
      {"made by the application", "u", std::nullopt, 0, 6014, "sdk not login", 0},
      {"core error", "u", kMe, -981, -981, "no key", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    user_->asks.clear();
    user_->errorCode = c.coreError;
    user_->errorText = "no key";
    ZELSoundElem sound;
    sound.uuid = c.uuid;
    sound.selfIdentifier = c.self;
    DownloadOutcome o;
    sound.getSoundToFile(Target("x"), Succ(o), Fail(o));
    EXPECT_EQ(o.fail, 1) << "before the call returns";
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.text, c.text);
    EXPECT_EQ(user_->asks.size(), c.asks);
    plat::MainLoop::main().runUntilIdle();
    EXPECT_EQ(o.count(), 1);
  }
}

class Recorder : public ZELElemCallback {
 public:
  void onSucc() override { ++succ; }
  void onSucc(const std::string& bytes) override { data = bytes; ++succ; }
  void onErr(int c, const std::string& m) override {
    code = c;
    text = m;
  }
  int succ = 0;
  int code = 0;
  std::string data;
  std::string text;
};

TEST_F(DownloadTest, CallbackObjectsBehaveAsTheBlocks) {
  user_->urls = {Serve("/a", 200, "bytes")};
  auto cb = std::make_shared<Recorder>();
  Sound().getSound(cb);
  ASSERT_TRUE(nettest::runUntil([&] { return cb->succ > 0; }));
  EXPECT_EQ(cb->data, "bytes");
  auto refused = std::make_shared<Recorder>();
  Sound("").getSoundToFile(Target("x"), refused);
  EXPECT_EQ(refused->code, 6003);
}

TEST_F(DownloadTest, PicturesFetchTheirOwnAddress) {
  ZELImage image;
  DownloadOutcome none;
  image.getImage(Target("p.jpg"), Succ(none), Fail(none));
  EXPECT_EQ(none.code, 6003);
  EXPECT_EQ(none.text, "cannot download");

  image.url = Serve("/pic", 200, "jpeg");
  DownloadOutcome ok;
  image.getImage(Target("p.jpg"), Succ(ok), Fail(ok));
  Settle(ok);
  EXPECT_EQ(ok.succ, 1);
  EXPECT_EQ(ok.thread, std::this_thread::get_id());
  EXPECT_EQ(nettest::readFile(Target("p.jpg")), "jpeg");
  EXPECT_TRUE(user_->asks.empty()) << "the core is not involved";

  DownloadOutcome unwritable;
  image.getImage(Missing("p.jpg"), Succ(unwritable), Fail(unwritable));
  Settle(unwritable);
  EXPECT_EQ(unwritable.code, 6003);
  EXPECT_EQ(unwritable.text, "write to path failed");

  image.url = Serve("/gone", 404);
  DownloadOutcome missing;
  image.getImage(Target("q.jpg"), Succ(missing), Fail(missing));
  Settle(missing);
  EXPECT_EQ(missing.code, 6010);
  EXPECT_EQ(missing.text, "HTTP FAIL 404");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "q.jpg"));
}

TEST_F(DownloadTest, UnreachableServerFailsWithTheRequestError) {
  const std::string url = server_.baseAddress() + "/x";
  server_.stop();
  user_->urls = {url};
  DownloadOutcome o;
  Sound().getSound(DataSucc(o), Fail(o));
  Settle(o);
  EXPECT_EQ(o.code, 6010);
  EXPECT_FALSE(o.text.empty());
}

class AnswerTest : public elemtest::ElemTest {
 protected:
  ZELGroupSystemElem Notice(int64_t type) {
    ZELGroupSystemElem notice;
    notice.type = type;
    notice.group = "g";
    notice.user = "applicant";
    notice.msgKey = 99;
    notice.authKey = std::string("\x00\x07", 2);
    notice.selfIdentifier = kMe;
    return notice;
  }
};

TEST_F(AnswerTest, JoinAndInvitationReachTheirOperations) {
  DownloadOutcome accepted;
  Notice(1).accept(std::string("welcome"), [&] { ++accepted.succ; },
                   [&](int c, const std::string&) { accepted.code = c, ++accepted.fail; });
  DownloadOutcome refused;
  Notice(12).refuse(std::nullopt, [&] { ++refused.succ; },
                    [&](int c, const std::string&) { refused.code = c, ++refused.fail; });
  const std::string key("\x00\x07", 2);
  EXPECT_EQ(user_->groups.answers,
            (std::vector<elemtest::GroupAnswer>{
                {"HandleJoinRequest", "g", "applicant", "welcome", "", 1, 99, key},
                {"HandleInviteRequest", "g", "applicant", "", "", 0, 99, key}}));
  EXPECT_EQ(accepted.count() + refused.count(), 0) << "the group service answers later";
  ASSERT_TRUE(nettest::runUntil([&] { return accepted.count() + refused.count() == 2; }));
  EXPECT_EQ(accepted.succ, 1);
  EXPECT_EQ(refused.succ, 1);

  user_->groups.failWith = 10007;
  DownloadOutcome failed;
  Notice(1).refuse(std::string("no"), nullptr,
                   [&](int c, const std::string&) { failed.code = c, ++failed.fail; });
  ASSERT_TRUE(nettest::runUntil([&] { return failed.fail == 1; }));
  EXPECT_EQ(failed.code, 10007);
}

TEST_F(AnswerTest, OtherNoticesAndMissingUsersAreRefusedAtOnce) {
  DownloadOutcome wrongType;
  Notice(3).accept(std::string("x"), nullptr, [&](int c, const std::string& t) {
    wrongType.code = c;
    wrongType.text = t;
  });
  EXPECT_EQ(wrongType.code, 6016);
  EXPECT_EQ(wrongType.text,
            "type should be ZEL_GROUP_SYSTEM_ADD_GROUP_REQUEST_TYPE or "
            "ZEL_GROUP_SYSTEM_INVITED_TO_GROUP_TYPE");
  Notice(3).refuse(std::string("x"), nullptr, nullptr);  // nil fail: nothing at all

  ZELGroupSystemElem own = Notice(1);
  own.selfIdentifier = std::nullopt;
  DownloadOutcome notLoggedIn;
  own.accept(std::string("x"), nullptr,
             [&](int c, const std::string& t) { notLoggedIn.code = c, notLoggedIn.text = t; });
  EXPECT_EQ(notLoggedIn.code, 6014);
  EXPECT_EQ(notLoggedIn.text, "sdk not login");
  EXPECT_TRUE(user_->groups.answers.empty());
}

TEST_F(AnswerTest, UploadProgressNeedsTheSignedInUser) {
  ZELSoundElem made;
  made.taskId = 4;
  EXPECT_EQ(made.getUploadingProgress(), 0u);
  EXPECT_TRUE(user_->progressAsks.empty());
  user_->progress = 37;
  ZELImageElem image;
  image.taskId = 8;
  image.selfIdentifier = kMe;
  EXPECT_EQ(image.getUploadingProgress(), 37u);
  ZELVideoElem video;
  video.taskId = 9;
  video.selfIdentifier = kMe;
  EXPECT_EQ(video.getUploadingProgress(), 37u);
  EXPECT_EQ(user_->progressAsks, (std::vector<int>{8, 9}));
}

}  // namespace
