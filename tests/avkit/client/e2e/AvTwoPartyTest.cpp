// Two parties in one AV room, as two devices: one loopback IM access point,
// AV room server and configuration server in this process, and two AV
// peers (av_peer), each in a process of its own with its own data folder,
// signed in as alice and bob. The room server lists only its UDP entry and
// loses a tenth of each party's datagrams both ways, from a fixed seed.
// Each party's microphone plays a tone of its own, its camera shoots the
// synthetic pictures; each side must hear the other's tone and see the
// other's pictures, and a view cancel must stop them. Every wait is
// bounded; the peers run on the real clock.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/CaptureSession.h"
#include "platform/FileManager.h"
#include "platform/WavFile.h"
#include "tests/avkit/client/e2e/ToneFrequency.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/imkit/interface/source/e2e/KitProcess.h"

namespace {

using kitpeer::Fields;
using kitpeer::KitProcess;
using testnet::AvDirection;

constexpr uint32_t kSdkAppId = 1400054321;
constexpr uint64_t kAliceTinyId = 10001;
constexpr uint64_t kBobTinyId = 20001;
constexpr uint32_t kRoomId = 70011;

// Each party's microphone tone, and how far the strongest frequency the
// other side plays out may lie from it (the codec's band and the 5 Hz grid
// of the analysis).
constexpr double kAliceTone = 440.0;
constexpr double kBobTone = 1250.0;
constexpr double kToneToleranceHz = 25.0;
constexpr int32_t kToneRate = 16000;
// The decoded pictures must match one of the pictures the other side shot
// at least this well (PSNR over all three planes, after scaling the shot
// picture to the decoded size).
constexpr double kPsnrFloorDb = 24.0;
// Frames of the other side each party must see before the checks.
constexpr size_t kFramesSeen = 30;
// After a view cancel, the other side's camera video packets the room
// server must take before the cancelling side is checked for silence.
constexpr size_t kFramesAfterCancel = 30;
// What the room server's records hold: some ten minutes of the parties'
// frames.
constexpr size_t kRecordsKept = size_t{1} << 18;
constexpr size_t kRecordBytesKept = size_t{256} << 20;
constexpr double kLossPercent = 10.0;
constexpr uint64_t kLossSeed = 165;

struct Party {
  std::string name;
  uint64_t tinyId;
  double tone;
};

const Party kAlice{"alice", kAliceTinyId, kAliceTone};
const Party kBob{"bob", kBobTinyId, kBobTone};

// One plane of the synthetic picture `n` (`plane` 0 luma, 1 and 2 the
// chroma components) at `width` x `height` of the shot picture, scaled to
// `outW` x `outH` by averaging the source samples each output sample
// covers.
std::vector<uint8_t> ShotPlane(int64_t n, int plane, int width, int height, int outW, int outH) {
  const int sw = plane == 0 ? width : width / 2;
  const int sh = plane == 0 ? height : height / 2;
  std::vector<uint8_t> out(static_cast<size_t>(outW) * outH);
  for (int y = 0; y < outH; ++y) {
    const int y0 = y * sh / outH, y1 = std::max(y0 + 1, (y + 1) * sh / outH);
    for (int x = 0; x < outW; ++x) {
      const int x0 = x * sw / outW, x1 = std::max(x0 + 1, (x + 1) * sw / outW);
      int sum = 0, count = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          sum += plane == 0 ? plat::CameraRig::lumaAt(n, sx, sy) : plat::CameraRig::chromaAt(n, sx, sy, plane - 1);
          ++count;
        }
      }
      out[static_cast<size_t>(y) * outW + x] = static_cast<uint8_t>((sum + count / 2) / count);
    }
  }
  return out;
}

// PSNR of a decoded I420 frame of w x h against shot picture n.
double FramePsnr(const std::string& frame, int w, int h, int64_t n, int shotW, int shotH) {
  double sum = 0;
  size_t count = 0;
  size_t offset = 0;
  for (int plane = 0; plane < 3; ++plane) {
    const int pw = plane == 0 ? w : w / 2, ph = plane == 0 ? h : h / 2;
    const std::vector<uint8_t> ref = ShotPlane(n, plane, shotW, shotH, pw, ph);
    for (size_t i = 0; i < ref.size(); ++i) {
      const double d = static_cast<double>(static_cast<uint8_t>(frame[offset + i])) - ref[i];
      sum += d * d;
    }
    offset += ref.size();
    count += ref.size();
  }
  const double mse = sum / static_cast<double>(count);
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AvTwoPartyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(im_.start(testnet::ImServerOptions{}, &error)) << error;
    // The checks read the room server's records from the room entry on:
    // they must hold the whole run, however slowly it goes (the parties'
    // sound alone is some 200 frames a second).
    testnet::AvServerOptions roomOptions;
    roomOptions.maxRecords = kRecordsKept;
    roomOptions.maxRecordBytes = kRecordBytesKept;
    ASSERT_TRUE(room_.start(roomOptions, &error)) << error;
    ASSERT_TRUE(config_.start(testnet::AppServerOptions{}, &error)) << error;
    testnet::LocalContent content;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    for (const testnet::LocalAnswer& answer : content.answers()) {
      if (answer.path == "/index.php") config_.setRoute(answer.path, answer.route);
    }
    for (const Party* party : {&kAlice, &kBob}) {
      im_.addUserSig(kSdkAppId, party->name, "sig-of-" + party->name, party->tinyId);
      im_.addAccount({"0", kSdkAppId, party->name, party->tinyId, party->tinyId});
    }
    im_.setVideoAppRelay([this](const std::string& request) { return room_.appCommand(request); });
    room_.setServerList({testnet::AvEntry::Udp});
  }
  void TearDown() override {
    if (HasFailure()) {
      kitpeer::dumpKits(kits_);
      std::ostringstream fates;
      size_t dropped = 0, shown = 0;
      for (const testnet::AvFate& f : room_.fates()) {
        dropped += f.dropped;
        if (f.dropped && shown++ < 30) {
          fates << "  uin=" << f.uin << (f.direction == AvDirection::ToServer ? " up" : " down") << " sub=0x"
                << std::hex << f.subCmd << std::dec << " seq=" << f.seq << "\n";
        }
      }
      std::fprintf(stderr, "--- room server fates: %zu dropped, first ones:\n%s", dropped, fates.str().c_str());
    }
    kits_.clear();
    im_.setVideoAppRelay({});
    room_.stop();
    im_.stop();
    config_.stop();
  }

  KitProcess& Launch(const Party& party) {
    KitProcess& kit = kitpeer::launchKit(kits_, home_.path(), party.name, im_.tcpPort(), im_.httpPort(),
                                         kSdkAppId, config_.port());
    kit.send("login " + party.name + " sig-of-" + party.name);
    EXPECT_EQ(kit.next("login "), "login ok");
    return kit;
  }
  std::string Folder(const Party& party) const { return home_.path() + "/" + party.name; }
  // A ten-minute tone of the party's frequency for its microphone.
  std::string WriteTone(const Party& party) const {
    std::vector<int16_t> tone(static_cast<size_t>(kToneRate) * 600);
    for (size_t i = 0; i < tone.size(); ++i) {
      tone[i] = static_cast<int16_t>(8000.0 * std::sin(2 * M_PI * party.tone * static_cast<double>(i) / kToneRate));
    }
    const std::string path = Folder(party) + "/tone.wav";
    EXPECT_TRUE(plat::writeWavFile(path, plat::WavData{kToneRate, 1, tone}));
    return path;
  }
  static void Expect(KitProcess& kit, const std::string& command, const std::string& answer) {
    kit.send(command);
    const std::string prefix = answer.substr(0, answer.find(' ') + 1);
    EXPECT_EQ(kit.next(prefix), answer) << command;
  }
  // The party's camera video streams the room server took: 0x17 frames
  // whose media type (byte 4 of the media, after the 29-byte head) is
  // camera video (2 to 4).
  size_t CameraPacketsFrom(const Party& party) const {
    constexpr size_t kMediaType = 29 + 4;
    size_t n = 0;
    for (const testnet::AvFrameRecord& f : room_.frames()) {
      if (f.direction == AvDirection::ToServer && f.uin == party.tinyId && f.subCmd == testnet::kAvStreamUp &&
          f.bytes.size() > kMediaType && f.bytes[kMediaType] >= 2 && f.bytes[kMediaType] <= 4) {
        ++n;
      }
    }
    return n;
  }
  // The frames of `subCmd` the room server took from, or wrote to, the
  // party.
  std::vector<testnet::AvFrameRecord> ToServer(const Party& party, uint16_t subCmd) const {
    return FramesWith(party, subCmd, AvDirection::ToServer);
  }
  std::vector<testnet::AvFrameRecord> ToClient(const Party& party, uint16_t subCmd) const {
    return FramesWith(party, subCmd, AvDirection::ToClient);
  }
  std::vector<testnet::AvFrameRecord> FramesWith(const Party& party, uint16_t subCmd, AvDirection direction) const {
    std::vector<testnet::AvFrameRecord> out;
    for (const testnet::AvFrameRecord& f : room_.frames()) {
      if (f.direction == direction && f.uin == party.tinyId && f.subCmd == subCmd) out.push_back(f);
    }
    return out;
  }
  static size_t FramesOf(const KitProcess& kit, const Party& other) {
    return kit.all("OnVideoPreview: id=" + other.name + " ").size();
  }
  // Waits (bounded) until `done` holds.
  static bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The event line "OnEndpointsUpdateInfo: <event> <identifier>".
  static void ExpectEvent(KitProcess& kit, int event, const Party& other) {
    const std::string line = "OnEndpointsUpdateInfo: " + std::to_string(event) + " " + other.name;
    EXPECT_TRUE(WaitFor([&] { return !kit.all(line).empty(); })) << line;
  }
  // The decoded frames `kit` kept of `other` match pictures `other` shot.
  void ExpectPicturesOf(KitProcess& kit, KitProcess& otherKit, const Party& other) {
    otherKit.send("shots");
    const auto shots = otherKit.next("shots ");
    ASSERT_TRUE(shots);
    const int64_t shot = std::stoll(shots->substr(6));
    const auto shootLine = otherKit.all("shoot ");
    ASSERT_FALSE(shootLine.empty());
    int shotW = 0, shotH = 0;
    ASSERT_EQ(std::sscanf(shootLine[0].c_str(), "shoot %*d %dx%d", &shotW, &shotH), 2) << shootLine[0];
    size_t checked = 0;
    for (const std::string& line : kit.all("OnVideoPreview: id=" + other.name + " ")) {
      auto fields = Fields(line);
      const int w = std::stoi(fields["w"]), h = std::stoi(fields["h"]);
      EXPECT_EQ(fields["fmt"], "0") << line;
      EXPECT_EQ(fields["src"], "1") << line;
      EXPECT_EQ(std::stoul(fields["size"]), static_cast<size_t>(w) * h * 3 / 2) << line;
      if (fields.count("file") == 0) continue;
      const std::string frame = ReadFile(fields["file"]);
      ASSERT_EQ(frame.size(), static_cast<size_t>(w) * h * 3 / 2) << line;
      double best = 0;
      int64_t bestN = -1;
      for (int64_t n = 0; n < shot; ++n) {
        const double psnr = FramePsnr(frame, w, h, n, shotW, shotH);
        if (psnr > best) {
          best = psnr;
          bestN = n;
        }
      }
      EXPECT_GE(best, kPsnrFloorDb) << line << " best picture " << bestN << " of " << shot;
      ++checked;
    }
    EXPECT_GE(checked, 2u) << "frames kept";
  }

  plat::ScopedTestHome home_;
  testnet::ImServer im_;
  testnet::AvServer room_;
  testnet::AppServer config_;
  kitpeer::KitMap kits_;
};

TEST_F(AvTwoPartyTest, TwoPartiesUnderLossHearAndSeeEachOtherAndAViewCancelStopsTheFrames) {
  for (const Party* party : {&kAlice, &kBob}) {
    testnet::AvFaults faults;
    faults.seed = kLossSeed;
    faults.lossPercent = kLossPercent;
    room_.setFaults(party->tinyId, AvDirection::ToServer, faults);
    room_.setFaults(party->tinyId, AvDirection::ToClient, faults);
  }
  KitProcess& alice = Launch(kAlice);
  KitProcess& bob = Launch(kBob);
  ASSERT_FALSE(HasFailure());
  const std::vector<std::pair<KitProcess*, const Party*>> parties = {{&alice, &kAlice}, {&bob, &kBob}};
  for (auto [kit, party] : parties) {
    Expect(*kit, "wav " + WriteTone(*party) + " " + Folder(*party) + "/played.wav", "wav ok");
    Expect(*kit, "context " + party->name, "startContext 0");
    EXPECT_EQ(kit->next("startContext: "), "startContext: 0");
    Expect(*kit, "mic 1", "enableMic 1");
  }
  ASSERT_FALSE(HasFailure());

  for (auto [kit, party] : parties) Expect(*kit, "enter " + std::to_string(kRoomId), "enterRoom 0");
  for (auto [kit, party] : parties) EXPECT_EQ(kit->next("OnEnterRoomComplete: "), "OnEnterRoomComplete: 0");
  ASSERT_FALSE(HasFailure());
  ExpectEvent(alice, 1, kBob);
  ExpectEvent(bob, 1, kAlice);
  ASSERT_FALSE(HasFailure());

  // Both entered with the protobuf room request and hello (the session's
  // protobuf flag keeps its initial 1), admitted by the signature the
  // enter-room answer gave them.
  for (const Party* party : {&kAlice, &kBob}) {
    EXPECT_TRUE(WaitFor([&] { return !ToServer(*party, testnet::kAvPbHello).empty(); })) << party->name;
    const auto requests = ToServer(*party, testnet::kAvPbRoomRequest);
    ASSERT_FALSE(requests.empty()) << party->name;
    EXPECT_NE(requests[0].bytes.find(room_.signatureFor(party->tinyId, kRoomId)), std::string::npos) << party->name;
    EXPECT_TRUE(ToServer(*party, testnet::kAvRoomRequest).empty()) << party->name;
    EXPECT_TRUE(ToServer(*party, testnet::kAvHello).empty()) << party->name;
  }

  for (auto [kit, party] : parties) {
    Expect(*kit, "camera 1", "enableCamera 0");
    EXPECT_EQ(kit->next("enableCamera: "), "enableCamera: 0");
    kit->send("shoot");
    ASSERT_TRUE(kit->next("shoot "));
  }
  ASSERT_FALSE(HasFailure());
  ExpectEvent(alice, 3, kBob);
  ExpectEvent(bob, 3, kAlice);
  ASSERT_FALSE(HasFailure());
  // Each heard of the other's camera by the video state and member change
  // pushes; under loss one may still be on its way (the server sends each
  // again until it is answered).
  for (const Party* party : {&kAlice, &kBob}) {
    EXPECT_TRUE(WaitFor([&] { return !ToClient(*party, testnet::kAvVideoMembersPush).empty(); })) << party->name;
    EXPECT_TRUE(WaitFor([&] { return !ToClient(*party, testnet::kAvMemberPush).empty(); })) << party->name;
  }
  Expect(alice, "view bob", "requestView 0");
  Expect(bob, "view alice", "requestView 0");
  EXPECT_EQ(alice.next("requestView: "), "requestView: 0");
  EXPECT_EQ(bob.next("requestView: "), "requestView: 0");
  ASSERT_FALSE(HasFailure());

  EXPECT_TRUE(WaitFor([&] { return FramesOf(alice, kBob) >= kFramesSeen && FramesOf(bob, kAlice) >= kFramesSeen; }))
      << "alice saw " << FramesOf(alice, kBob) << ", bob saw " << FramesOf(bob, kAlice);
  ASSERT_FALSE(HasFailure());
  ExpectPicturesOf(alice, bob, kBob);
  ExpectPicturesOf(bob, alice, kAlice);

  // Alice stops every view: once the cancel has completed, none of bob's
  // frames reaches her preview while bob goes on sending.
  Expect(alice, "cancelall", "cancelAllview 0");
  EXPECT_EQ(alice.next("cancelAllview: "), "cancelAllview: 0");
  const size_t sentAtCancel = CameraPacketsFrom(kBob);
  EXPECT_TRUE(WaitFor([&] { return CameraPacketsFrom(kBob) >= sentAtCancel + kFramesAfterCancel; }))
      << "bob sent " << CameraPacketsFrom(kBob) - sentAtCancel << " camera packets after the cancel";
  const size_t bobSawBefore = FramesOf(bob, kAlice);
  EXPECT_TRUE(WaitFor([&] { return FramesOf(bob, kAlice) >= bobSawBefore + 5; })) << "bob still sees alice";
  size_t afterCancel = 0;
  bool cancelled = false;
  for (const std::string& line : alice.all("")) {
    cancelled = cancelled || line == "cancelAllview: 0";
    if (cancelled && line.rfind("OnVideoPreview: id=bob ", 0) == 0) ++afterCancel;
  }
  EXPECT_EQ(afterCancel, 0u) << "bob's frames after the cancel completed";

  // Alice leaves: bob hears it; both stop.
  Expect(alice, "exit", "exitRoom 0");
  EXPECT_EQ(alice.next("OnExitRoomComplete: "), "OnExitRoomComplete: 0");
  ExpectEvent(bob, 2, kAlice);
  Expect(bob, "exit", "exitRoom 0");
  EXPECT_EQ(bob.next("OnExitRoomComplete: "), "OnExitRoomComplete: 0");
  for (auto [kit, party] : parties) {
    Expect(*kit, "stop", "stopContext 0");
    EXPECT_EQ(kit->next("stopContext: "), "stopContext: 0");
  }

  // Each side played out the other's tone (written when its unit stopped).
  for (auto [kit, party] : parties) {
    const Party& other = party == &kAlice ? kBob : kAlice;
    const std::optional<plat::WavData> played = plat::readWavFile(Folder(*party) + "/played.wav");
    ASSERT_TRUE(played) << party->name << " played nothing";
    int peak = 0;
    for (int16_t v : played->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_NEAR(tonefrequency::StrongestFrequency(*played), other.tone, kToneToleranceHz)
        << party->name << " played " << played->samples.size() << " samples at " << played->sampleRate
        << " Hz, peak " << peak;
  }

  for (auto [kit, party] : parties) {
    kit->send("quit");
    EXPECT_EQ(kit->next("quit"), "quit");
    const std::optional<int> status = kit->waitForExit();
    ASSERT_TRUE(status) << party->name << " did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << party->name << " ended with " << *status;
  }
}

}  // namespace
