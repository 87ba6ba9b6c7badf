/*
 * Checks how command-line words become host options, and that the host refuses to start on a
 * microphone file it cannot read. Most tests hand a word list to parseHostOptions and read back
 * either the fields or the refusal with its error text. The port tests take their limits and
 * expected ports from LocalServerSet, so they follow its layout when that changes. The last test
 * goes on to build a Host from the parsed options. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tools/host/Host.h"

#include "tools/host/HostOptions.h"
#include "tools/host/LocalServerSet.h"

namespace host {
namespace {

TEST(HostOptionsTest, ParsesEveryOption) {
  std::string error;
  // The port base, run time, snapshot folder, sound files, camera rate and verbose flag all differ
  // from what DefaultsWithoutArguments expects, so an option accepted but not stored fails here.
  auto options = parseHostOptions(
      {"--data", "/d", "--run-for", "1.5", "--snapshot", "/s", "--server-set", "local", "--port-base", "20000",
       "--microphone", "/in.wav", "--speaker", "/out.wav", "--camera-rate", "15", "--verbose"},
      &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->portBase, 20000);
  EXPECT_EQ(options->dataDir, "/d");
  ASSERT_TRUE(options->runForSeconds);
  EXPECT_DOUBLE_EQ(*options->runForSeconds, 1.5);
  EXPECT_EQ(options->snapshotDir, "/s");
  EXPECT_EQ(options->serverSet, "local");
  EXPECT_EQ(options->microphoneFile, "/in.wav");
  EXPECT_EQ(options->speakerFile, "/out.wav");
  EXPECT_EQ(options->cameraRate, 15);
  EXPECT_TRUE(options->verbose);
}

TEST(HostOptionsTest, DefaultsWithoutArguments) {
  std::string error;
  auto options = parseHostOptions({}, &error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->dataDir, defaultDataDir());
  EXPECT_FALSE(options->runForSeconds);
  // Unset is not the same as 0: with "auto" the live view below gets the build's application port
  // less one when no base is given, but 0 when the base is 0.
  EXPECT_FALSE(options->portBase) << "the build's own ports";
  EXPECT_TRUE(options->snapshotDir.empty()) << "the host picks a folder under the data folder";
  EXPECT_TRUE(options->microphoneFile.empty());
  EXPECT_TRUE(options->speakerFile.empty());
  EXPECT_EQ(options->cameraRate, 0) << "no pictures";
  EXPECT_FALSE(options->verbose) << "the kits' lines stay in their files";
}

TEST(HostOptionsTest, APortBaseIsZeroOrLeavesRoomForTheWholeSet) {
  // The two values lie one apart around the limit: were the span 20, 65515 would pass and 65516 be
  // refused.
  const std::string highest = std::to_string(65535 - LocalServerSet::portSpan());
  const std::string beyond = std::to_string(65536 - LocalServerSet::portSpan());
  const std::pair<std::string, bool> cases[] = {
      {"0", true}, {"1024", true}, {highest, true}, {"1023", false}, {beyond, false},
      {"-5", false}, {"20000x", false}, {"", false}, {"port", false},
  };
  for (const auto& [value, ok] : cases) {
    std::string error;
    EXPECT_EQ(parseHostOptions({"--port-base", value}, &error).has_value(), ok) << value << ": " << error;
  }
}

TEST(HostOptionsTest, TheLiveViewIsAskedForByPortOrFromThePortBaseAndTheLastWordWins) {
  struct Case {
    std::vector<std::string> args;
    bool on;
    uint16_t port;
  };
  const uint16_t buildApp = LocalServerSet::buildPorts().app;
  // "auto" is worked out from the finished options, not while it is read: a port base of 0 that
  // comes after it still gives port 0. The port of a case that is off is not compared.
  const std::vector<Case> cases = {
      {{}, false, 0},
      {{"--live-view", "0"}, true, 0},
      {{"--live-view", "18555"}, true, 18555},
      // One below the application server, moved by the port base as the
      // set's ports are; free with free ports.
      {{"--live-view", "auto"}, true, static_cast<uint16_t>(buildApp - 1)},
      {{"--port-base", "20000", "--live-view", "auto"}, true,
       static_cast<uint16_t>(LocalServerSet::portsFrom(20000).app - 1)},
      {{"--live-view", "auto", "--port-base", "0"}, true, 0},
      // scripts/run asks for it first; a person's own word after it wins.
      {{"--live-view", "auto", "--no-live-view"}, false, 0},
      {{"--live-view", "auto", "--live-view", "19000"}, true, 19000},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = parseHostOptions(c.args, &error);
    ASSERT_TRUE(options) << error;
    // On or off is told by the liveView text, not by the port, because port 0 is a valid request.
    EXPECT_EQ(!options->liveView.empty(), c.on) << ::testing::PrintToString(c.args);
    if (c.on) EXPECT_EQ(liveViewPortFor(*options), c.port) << ::testing::PrintToString(c.args);
  }
  // The port the set counts from its highest base is still one of its own.
  const auto highest = parseHostOptions(
      {"--port-base", std::to_string(65535 - LocalServerSet::portSpan()), "--live-view", "auto"}, nullptr);
  ASSERT_TRUE(highest);
  EXPECT_LE(liveViewPortFor(*highest), 65535);
  // A sum past 65535 cut to 16 bits would come out small, 65540 as 4, which this lower bound
  // catches.
  EXPECT_GT(liveViewPortFor(*highest), 1024);
  // The ports are listed by hand, so one added to the set must be added here too.
  const auto b = LocalServerSet::buildPorts();
  for (const uint16_t port : {b.imTcp, b.imHttp, b.bdhTcp, b.bdhHttp, b.bdhForm, b.avTcp, b.avUdp, b.avOc, b.app}) {
    EXPECT_NE(port, buildApp - 1) << "the live view's port is none of the set's";
  }
}

TEST(HostOptionsTest, RefusesBadArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"--run-for"}, {"--run-for", "soon"}, {"--run-for", "-1"}, {"--run-for", "2x"},
      {"--data"},    {"--bogus"},           {"--snapshot", ""},
      {"--microphone"}, {"--speaker", ""}, {"--camera-rate"}, {"--camera-rate", "-1"},
      {"--camera-rate", "2.5"}, {"--camera-rate", "61"},
      {"--live-view"}, {"--live-view", "80"}, {"--live-view", "65536"}, {"--live-view", "soon"},
      {"--live-view", ""},
  };
  for (const auto& args : cases) {
    // A fresh text for each case, so that an earlier refusal's message cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(parseHostOptions(args, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

// A microphone file that cannot be read stops the start with its name.
TEST(HostOptionsTest, AnUnreadableMicrophoneFileStopsTheStart) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavolen-mic-" + std::to_string(::getpid()));
  std::string error;
  auto options = parseHostOptions({"--data", folder.string(), "--server-set", "none", "--snapshot",
                                   (folder / "shots").string(), "--microphone", (folder / "missing.wav").string()},
                                  &error);
  // Parsing accepts the path of a file that does not exist; the refusal has to come from start.
  ASSERT_TRUE(options) << error;
  {
    Host host(*options);
    EXPECT_FALSE(host.start(&error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
  }
  // Once the host is gone: its platform leaves its temporary folder as it
  // goes.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace host
