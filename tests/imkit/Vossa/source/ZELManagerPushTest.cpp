// The manager's push settings and the relay against the loopback access
// point: the requests as they travel, the replies' results, the refusals.
#include <gtest/gtest.h>

#include "imkit/Vossa/source/ZELRelay.h"
#include "svccmd_im_status_stat_settoken.pb.h"
#include "tests/imkit/Vossa/source/VossaWireSupport.h"

namespace {

using vossatest::Failures;
using vossatest::Framed;
using vossatest::Hex;
using Calls = std::vector<std::pair<int32_t, std::string>>;

constexpr const char* kSetToken = "im_open_status.stat_settoken";
constexpr const char* kSetSound = "im_open_status.stat_set_pushsound";
constexpr const char* kGetSound = "im_open_status.stat_get_pushsound";
constexpr const char* kBackground = "im_open_status.stat_background";
constexpr const char* kForeground = "im_open_status.stat_foreground";
constexpr const char* kPassthrough = "imopen_passthrough.callback";
constexpr const char* kPassthroughEmp = "imopen_passthrough.callback_emp";

class PushSettings : public vossatest::PublicWire {
 protected:
  void SetUp() override {
    vossatest::PublicWire::SetUp();
    StartKit(false);
  }
  bool WaitForStatus(const char* command, size_t n) {
    return PumpUntil([&] { return server.statusBodies(command).size() >= n; });
  }
  // A reply of raw data (as it goes out) to every later `command`.
  void Reply(const char* command, const std::string& data) {
    testnet::SsoReply reply;
    reply.data = data;
    server.setReply(command, reply);
  }
  static std::shared_ptr<ZELAPNSConfig> Config() { return std::make_shared<ZELAPNSConfig>(); }
  // Runs the operation once; (successes, failures) once it has reported.
  template <class Op>
  std::pair<int, Calls> RunOp(const Op& op) {
    auto succ = std::make_shared<int>(0);
    auto fails = std::make_shared<Calls>();
    op.start(im(), [succ] { ++*succ; },
             [fails](int32_t code, const std::string& err) { fails->emplace_back(code, err); });
    EXPECT_TRUE(PumpUntil([&] { return *succ + fails->size() > 0; })) << op.command;
    Settle();
    return {*succ, *fails};
  }
};

TEST_F(PushSettings, TheTokenTravelsWordByWordReversed) {
  struct Case {
    std::string token;
    std::string sent;
  };
  const Case cases[] = {
      {std::string("\x01\x02\x03\x04", 4), std::string("\x04\x03\x02\x01", 4)},
      {std::string("\x01\x02\x03\x04\x05\x06", 6), std::string("\x04\x03\x02\x01", 4)},
      {std::string("\x01\x02\x03", 3), ""},
      {"abcdefghijklmnopqrstuvwxyz012345", "dcbahgfelkjiponmtsrqxwvu10zy5432"},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(im().setToken({c.token, 7}), 0);
    ASSERT_TRUE(WaitForStatus(kSetToken, ++sent));
    corvane::im::im_service::stat_settoken::ReqBody body;
    ASSERT_TRUE(body.ParseFromString(server.statusBodies(kSetToken).back()));
    EXPECT_EQ(Hex(body.bytes_token()), Hex(c.sent));
    EXPECT_EQ(body.uint32_tag3(), 1u);
    EXPECT_EQ(body.uint32_sdk_app_id(), 1400012345u);
    EXPECT_EQ(body.uint32_busi_id(), 7u);
  }
  // Field 1 the token, 3 = 1, 6 the app id, 12 the business id, behind the
  // length that counts itself.
  EXPECT_EQ(Hex(Received(kSetToken).front()),
            "00 00 00 14 0A 04 04 03 02 01 18 01 30 B9 FC C9 9B 05 60 07");
  ASSERT_TRUE(im().tokenParam());
  EXPECT_EQ(im().tokenParam()->busiId, 7u);
}

TEST_F(PushSettings, ATokenSetWhileSignedOutWaits) {
  im().setLoginStatus(false);
  plat::ConsoleLog::Capture console;
  EXPECT_EQ(im().setToken({"abcd", 3}), 0);
  Advance(1);
  EXPECT_TRUE(Received(kSetToken).empty());
  ASSERT_TRUE(im().tokenParam());
  EXPECT_EQ(im().tokenParam()->token, "abcd");
  // What the completed login does with it.
  im().setLoginStatus(true);
  EXPECT_EQ(im().doSetToken(), 0);
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]SetToken im_open_status.stat_settoken Succ"));
}

TEST_F(PushSettings, NoConfigurationIsRefusedAtOnce) {
  Failures fail;
  EXPECT_EQ(im().setAPNS(nullptr, nullptr, fail.block()), 1);
  EXPECT_EQ(fail.calls, (Calls{{6017, "invalid config"}})) << "before the call returns";
  EXPECT_EQ(im().setAPNS(nullptr, nullptr, nullptr), 1);
  Advance(1);
  EXPECT_TRUE(Received(kSetSound).empty());
}

TEST_F(PushSettings, AnEmptyConfigurationIsStillSent) {
  int succ = 0;
  EXPECT_EQ(im().setAPNS(Config(), [&] { ++succ; }, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] { return succ == 1; }));
  // Field 1 = 1, field 2 present and empty.
  EXPECT_EQ(Hex(server.statusBodies(kSetSound).at(0)), "08 01 12 00");

  auto config = Config();
  config->openPush = 2;
  config->c2cSound = "ding.caf";
  config->videoSound = "";
  im().setAPNS(config, [&] { ++succ; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return succ == 2; }));
  EXPECT_EQ(Hex(server.statusBodies(kSetSound).at(1)),
            "08 01 12 0E 08 02 12 08 64 69 6E 67 2E 63 61 66 22 00");

  // The access point answers a read with what was set.
  std::optional<ZELAPNSConfig> got;
  im().getAPNSConfig([&](const ZELAPNSConfig& c) { got = c; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->openPush, 2u);
  EXPECT_EQ(got->c2cSound, "ding.caf");
  EXPECT_EQ(got->groupSound, "");
  EXPECT_EQ(got->videoSound, "");
  // Field 1 the tiny id 10001, field 2 = 1.
  EXPECT_EQ(Hex(server.statusBodies(kGetSound).at(0)), "08 91 4E 10 01");
}

TEST_F(PushSettings, AReadWithoutAConfigurationGivesDefaults) {
  server.setPushSoundConfig(std::nullopt);
  std::optional<ZELAPNSConfig> got;
  EXPECT_EQ(im().getAPNSConfig([&](const ZELAPNSConfig& c) { got = c; }, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->openPush, 0u);
  EXPECT_EQ(got->c2cSound, "");
  EXPECT_EQ(got->groupSound, "");
  EXPECT_EQ(got->videoSound, "");
}

TEST_F(PushSettings, BackgroundCountsAndForeground) {
  int succ = 0;
  EXPECT_EQ(im().doBackground(nullptr, [&] { ++succ; }, nullptr), 0);
  auto counts = std::make_shared<ZELBackgroundParam>();
  counts->c2cUnread = 3;
  counts->groupUnread = 150;
  EXPECT_EQ(im().doBackground(counts, [&] { ++succ; }, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] { return succ == 2; }));
  EXPECT_EQ(Hex(server.statusBodies(kBackground).at(0)), "08 00 10 00") << "no record: zeros";
  EXPECT_EQ(Hex(server.statusBodies(kBackground).at(1)), "08 03 10 96 01");

  plat::ConsoleLog::Capture console;
  EXPECT_EQ(im().doForeground(), 0);
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]Foreground im_open_status.stat_foreground Succ"));
  EXPECT_EQ(Hex(Received(kForeground).at(0)), "00 00 00 04") << "an empty body";
}

// One operation with blocks, started; it reports through `fail` or `succ`.
struct Operation {
  const char* command;
  std::function<void(ZELManager&, ZELManager::Succ, ZELManager::Fail)> start;
  const char* parseText;
};

const Operation kOperations[] = {
    {kSetSound, [](ZELManager& m, ZELManager::Succ s, ZELManager::Fail f) {
       m.setAPNS(std::make_shared<ZELAPNSConfig>(), s, f);
     }, "setAPNS : parse failed"},
    {kGetSound, [](ZELManager& m, ZELManager::Succ s, ZELManager::Fail f) {
       m.getAPNSConfig([s](const ZELAPNSConfig&) { s(); }, f);
     }, "setAPNS : parse failed"},
    {kBackground, [](ZELManager& m, ZELManager::Succ s, ZELManager::Fail f) {
       m.doBackgroud(nullptr, s, f);
     }, "background : parse failed"},
};

TEST_F(PushSettings, RepliesDecideTheOutcome) {
  for (const Operation& op : kOperations) {
    // A result code of the access point, with its text.
    server.setStatusError(op.command, 9527, "over the limit");
    auto [succ, fails] = RunOp(op);
    EXPECT_EQ(succ, 0) << op.command;
    EXPECT_EQ(fails, (Calls{{9527, "over the limit"}})) << op.command;
    server.setStatusError(op.command, 0, "");

    struct Case {
      std::string reply;  // raw, as it goes out
      bool succeeds;
    };
    const Case cases[] = {
        {std::string("\0\0\0\x04", 4), true},   // an empty body: no error
        {std::string("\0\0\x03", 3), false},     // shorter than the length
        {Framed("\xff\xff\xff"), false},       // does not parse
    };
    for (const Case& c : cases) {
      Reply(op.command, c.reply);
      auto [ok, failed] = RunOp(op);
      EXPECT_EQ(ok, c.succeeds ? 1 : 0) << op.command << " " << Hex(c.reply);
      const Calls expected = c.succeeds ? Calls() : Calls{{6001, op.parseText}};
      EXPECT_EQ(failed, expected)
          << op.command << " " << Hex(c.reply);
    }
  }
}

TEST_F(PushSettings, OperationsWithoutBlocksOnlyLog) {
  server.setStatusError(kSetToken, 77, "no certificate");
  server.setStatusError(kForeground, 78, "later");
  plat::ConsoleLog::Capture console;
  im().setToken({"abcd", 1});
  im().doForeground();
  ASSERT_TRUE(WaitForConsole(console,
                             "[Vossa]SetToken: response code error, code=77, msg=no certificate"));
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]Foreground: response code error, code=78, msg=later"));
  Reply(kForeground, std::string("\0\0\x01", 3));
  im().doForeground();
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]Foreground: parse response package fail, len=0"));
  // A reply of its length alone is an empty body: success.
  Reply(kSetToken, std::string("\0\0\0\x04", 4));
  Reply(kForeground, std::string("\0\0\0\x04", 4));
  im().doSetToken();
  im().doForeground();
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]SetToken im_open_status.stat_settoken Succ"));
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]Foreground im_open_status.stat_foreground Succ"));
}

// The relay: opaque bytes behind their length, the answer after it.
class Relay : public PushSettings {
 protected:
  static ZELRelay& relay() { return ZELRelay::sharedInstance(); }
};

TEST_F(Relay, TheDataTravelsBehindItsLengthAndComesBackWithout) {
  const std::string data("0123456\0\x01\x02", 10);
  std::vector<std::string> answers;
  EXPECT_EQ(relay().SendDataWithEncryption(data, [&](const std::string& a) { answers.push_back(a); },
                                           nullptr),
            0);
  ASSERT_TRUE(PumpUntil([&] { return answers.size() == 1; }));
  const std::vector<std::string> sent = Received(kPassthrough);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].size(), 14u);
  EXPECT_EQ(Hex(sent[0].substr(0, 4)), "00 00 00 0E");
  EXPECT_EQ(sent[0].substr(4), data);
  EXPECT_EQ(answers[0], data) << "the access point answers the bytes back";
}

TEST_F(Relay, ShortAnswers) {
  std::vector<std::string> answers;
  Failures fail;
  server.setPassthroughReply(kPassthrough, std::string("\0\0\0\x04", 4));
  relay().SendDataWithEncryption("x", 5, [&](const std::string& a) { answers.push_back(a); },
                                 fail.block());
  ASSERT_TRUE(PumpUntil([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], "");
  server.setPassthroughReply(kPassthrough, std::string("\0\0\x04", 3));
  relay().SendDataWithEncryption("y", [&](const std::string& a) { answers.push_back(a); },
                                 fail.block());
  ASSERT_TRUE(PumpUntil([&] { return !fail.calls.empty(); }));
  EXPECT_EQ(fail.calls, (Calls{{6001, "parse response package fail"}}));
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(Relay, RefusalsComeBeforeTheCallReturnsAndSendNothing) {
  using Send = std::function<int32_t(const std::optional<std::string>&, int32_t, ZELRelay::Fail)>;
  const Send variants[] = {
      [](const std::optional<std::string>& d, int32_t t, ZELRelay::Fail f) {
        return relay().SendDataWithEncryption(d, t, nullptr, f);
      },
      [](const std::optional<std::string>& d, int32_t t, ZELRelay::Fail f) {
        return relay().SendDataWithoutEncryption(d, t, nullptr, f);
      },
  };
  for (const Send& send : variants) {
    Failures fail;
    EXPECT_EQ(send(std::nullopt, 0, fail.block()), 1);
    EXPECT_EQ(send(std::string("x"), -1, fail.block()), 1);
    EXPECT_EQ(fail.calls, (Calls{{6017, "nil data"}, {6017, "invalid timeout"}}));
  }
  EXPECT_EQ(relay().SendDataWithoutEncryption(std::nullopt, nullptr, nullptr), 1);
  Advance(1);
  EXPECT_TRUE(Received(kPassthrough).empty());
  EXPECT_TRUE(Received(kPassthroughEmp).empty());
}

TEST_F(Relay, SignedOutOnlyTheFormWithoutEncryptionIsSent) {
  im().setLoginStatus(false);
  Failures fail;
  EXPECT_EQ(relay().SendDataWithEncryption(std::string("data"), nullptr, fail.block()), 1);
  EXPECT_EQ(fail.calls, (Calls{{6014, "user need login"}}));
  std::vector<std::string> answers;
  EXPECT_EQ(relay().SendDataWithoutEncryption(
                std::string("data"), [&](const std::string& a) { answers.push_back(a); }, nullptr),
            0);
  ASSERT_TRUE(PumpUntil([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], "data");
  EXPECT_EQ(Received(kPassthroughEmp), std::vector<std::string>{Framed("data")});
  EXPECT_TRUE(Received(kPassthrough).empty());
}

}  // namespace
