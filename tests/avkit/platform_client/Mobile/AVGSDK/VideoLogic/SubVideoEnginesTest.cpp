// Two room video logics whose screen logics run real media engines wired
// back to back: the sending room's screen packets go to the receiving
// room as a member's, so what one encodes the other decodes and shows.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGSubVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/SubScreenQosStrategy.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoLogicTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"

namespace subvideoengines_test {
namespace {

using videologictest::FakeEngine;
using videologictest::RecordingRender;
using videoqostest::Counted;

constexpr auto kBound = std::chrono::seconds(20);
constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;

// The log lines, kept for the test thread to wait on (the encode threads
// write them).
class LineWatch {
 public:
  LineWatch() {
    current() = this;
    LogWriter::GetInstance()->SetLogParam(false, false, "", &LineWatch::capture);
  }
  ~LineWatch() {
    LogWriter::resetForTesting();
    std::lock_guard<std::mutex> lock(globalLock());
    current() = nullptr;
  }
  // Waits for a line holding every one of `parts`; false after the bound.
  bool waitFor(const std::vector<std::string>& parts) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] {
      for (const std::string& line : lines_) {
        bool all = true;
        for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return true;
      }
      return false;
    });
  }

 private:
  static LineWatch*& current() {
    static LineWatch* watch = nullptr;
    return watch;
  }
  static std::mutex& globalLock() {
    static std::mutex lock;
    return lock;
  }
  static int capture(const char* line, int) {
    std::lock_guard<std::mutex> global(globalLock());
    if (LineWatch* watch = current()) {
      std::lock_guard<std::mutex> lock(watch->mutex_);
      watch->lines_.emplace_back(line);
      watch->changed_.notify_all();
    }
    return 0;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// The sending room's session sink: each screen packet reaches the
// receiving room as one of `sender`'s, numbered from 1.
class Wire : public IVideoSink {
 public:
  void OnDeviceStart(uint32_t) override {}
  void OnSendSubVideoData(const unsigned char* data, uint32_t length) override {
    {
      // Forwarded under the lock: once `peer` is cleared nothing more
      // reaches it.
      std::lock_guard<std::mutex> lock(mutex);
      if (length > 4) types.insert(data[4]);
      last.assign(data, data + length);
      ++sent;
      if (peer) peer->RecvSubVideoData(sender, sent, data, length);
    }
    changed.notify_all();
  }
  uint32_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return sent;
  }

  std::mutex mutex;
  std::condition_variable changed;
  CAVGVideoLogic* peer = nullptr;
  uint64_t sender = 0;
  uint32_t sent = 0;
  std::set<uint8_t> types;
  std::vector<unsigned char> last;
};

// Polls `done` (state another thread changes without telling) until it
// holds; false after the bound.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A flow-control push with only a sub block: H.264 at width x height, 10
// frames per second, 300 kbit/s, its quantisers 0.
std::unique_ptr<Sc0x11B_0x11C::tagVideoControl> subBlockPush(uint32_t width, uint32_t height) {
  auto push = std::make_unique<Sc0x11B_0x11C::tagVideoControl>();
  push->pView[2] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
  uint32_t* block = push->pView[2]->dwValue;
  block[0] = tagVideoQosParam::kCodecH264;
  block[1] = width;
  block[2] = height;
  block[3] = 10;
  block[4] = 300;
  return push;
}

class SubVideoEnginesTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kAlice = 7001;  // the sending room's own user
  static constexpr uint64_t kCarol = 7003;
  static constexpr uint64_t kDave = 7004;

  SubVideoEnginesTest() {
    CAVGSubVideoLogic::SetEngineFactoryForTesting(nullptr);
    // The sender's strategy may keep the HD size; the receiver's is the
    // default one.
    CAVGSubVideoLogic::SetStrategyForTesting(senderStrategy.get());
    EXPECT_TRUE(sender->Create(senderEngine.get(), senderSession.holder, &wire));
    CAVGSubVideoLogic::SetStrategyForTesting(nullptr);
    EXPECT_TRUE(receiver->Create(receiverEngine.get(), receiverSession.holder, &receiverSink));
    wire.sender = kAlice;
    wire.peer = receiver.get();
    senderSub = sender->SubLogic();
    receiverSub = receiver->SubLogic();
  }
  ~SubVideoEnginesTest() override {
    senderSub = nullptr;
    receiverSub = nullptr;
    // The sender first: once its engine is gone no packet reaches the
    // receiver.
    sender->Destroy();
    receiver->Destroy();
  }

  CMultiMediaEngine* engineOf(const CScopePtr<CAVGSubVideoLogic>& sub) {
    return static_cast<CMultiMediaEngine*>(sub->GetEngine().get());
  }
  CVideoEncoder* senderEncoder() {
    CVideoEncSession* session = engineOf(senderSub)->EncSession();
    return session ? session->BigEncoder() : nullptr;
  }
  void drain() { ASSERT_TRUE(xptasktest::runOn(senderEngine->workHelp.GetTask(), [] {})); }

  // Sending at 320 x 240 with the screen's encoder set up.
  void startSending() {
    ASSERT_FALSE(sender->SetSubEncodeParam(kWidth, kHeight, 10, 2));  // not sending yet
    sender->SetSubEnable(1);
    sender->StartSubEncode();
    drain();
    ASSERT_TRUE(senderSub->IsEncoding());
    ASSERT_TRUE(log.waitFor({"CVideoEncoder::Init.", "size 320x240"}));
  }

  // Screen pictures (a moving pattern) from the sender until `done` holds;
  // between two pictures it waits for the next packet, briefly.
  bool pumpUntil(const std::function<bool()>& done) {
    std::vector<uint8_t> frame(kWidth * kHeight * 3 / 2);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    for (uint32_t n = 0; !done(); ++n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i % kWidth + n * 3);
      sender->SendFrameToEnc(2, frame.data(), kWidth, kHeight, 0, kVideoSrcScreen);
      std::unique_lock<std::mutex> lock(wire.mutex);
      const uint32_t before = wire.sent;
      wire.changed.wait_for(lock, std::chrono::milliseconds(40), [&] { return wire.sent != before; });
    }
    return true;
  }

  mediaenginetest::FakeFactory audioEngines;
  LineWatch log;
  Wire wire;
  videologictest::RecordingVideoSink receiverSink;
  videologictest::SessionHolder senderSession;
  videologictest::SessionHolder receiverSession;
  RecordingRender aliceScreen;
  RecordingRender carolScreen;
  Counted<FakeEngine> senderEngine;
  Counted<FakeEngine> receiverEngine;
  Counted<CConferenceQosStrategy> senderStrategy{1920, 1200};
  Counted<CAVGVideoLogic> sender;
  Counted<CAVGVideoLogic> receiver;
  CScopePtr<CAVGSubVideoLogic> senderSub;
  CScopePtr<CAVGSubVideoLogic> receiverSub;
};

TEST_F(SubVideoEnginesTest, TheScreenTravelsAsStreamSevenToTheSendersScreenRender) {
  ASSERT_TRUE(senderSub && receiverSub);
  // Enable word 0: no send stream, no encoder.
  sender->SetSubEnable(0);
  sender->StartSubEncode();
  drain();
  EXPECT_FALSE(senderSub->IsEncoding());
  EXPECT_EQ(engineOf(senderSub)->EncSession(), nullptr);
  EXPECT_EQ(sender->SendFrameToEnc(2, nullptr, kWidth, kHeight, 0, kVideoSrcScreen), 0);

  startSending();
  EXPECT_EQ(engineOf(senderSub)->EncSession()->Mode(), 2);

  // Carol already has channel 1 at the receiver; Alice's first packet
  // starts decoding and gives her the next one.
  ASSERT_TRUE(receiver->SetSubVideoRender(kCarol, &carolScreen));
  EXPECT_EQ(receiverSub->GetViewIndex(kCarol), 1u);
  EXPECT_FALSE(receiverSub->IsDecoding());
  ASSERT_TRUE(pumpUntil([&] { return receiverSub->GetViewIndex(kAlice) != 0; }));
  EXPECT_EQ(receiverSub->GetViewIndex(kAlice), 2u);
  EXPECT_TRUE(receiverSub->IsDecoding());

  ASSERT_TRUE(receiver->SetSubVideoRender(kAlice, &aliceScreen));
  ASSERT_TRUE(pumpUntil([&] { return aliceScreen.count() >= 2; }));
  {
    std::lock_guard<std::mutex> lock(aliceScreen.mutex);
    const RecordingRender::Picture& first = aliceScreen.pictures[0];
    EXPECT_EQ(first.tinyId, kAlice);
    EXPECT_EQ(first.srcType, kVideoSrcScreen);
    EXPECT_EQ(first.length, kWidth * kHeight * 3 / 2);
    EXPECT_EQ(first.desc.uiWidth, kWidth);
    EXPECT_EQ(first.desc.uiHeight, kHeight);
    EXPECT_EQ(first.desc.uiColorFormat, 2u);
  }
  EXPECT_EQ(carolScreen.count(), 0u);
  {
    std::lock_guard<std::mutex> lock(wire.mutex);
    EXPECT_EQ(wire.types, std::set<uint8_t>{7});
  }
  // Nothing of the screen went through the camera engines.
  EXPECT_TRUE(senderEngine->frames.empty());
  EXPECT_TRUE(receiverEngine->received.empty());

  // Removing Alice's render frees her channel: the next new sender takes it.
  ASSERT_TRUE(receiver->SetSubVideoRender(kAlice, nullptr));
  EXPECT_EQ(receiverSub->GetViewIndex(kAlice), 0u);
  std::vector<unsigned char> packet;
  {
    std::lock_guard<std::mutex> lock(wire.mutex);
    wire.peer = nullptr;
    packet = wire.last;
  }
  receiver->RecvSubVideoData(kDave, 1, packet.data(), static_cast<uint32_t>(packet.size()));
  EXPECT_EQ(receiverSub->GetViewIndex(kDave), 2u);
}

TEST_F(SubVideoEnginesTest, LaterRecordsKeepBothQuantisersAt37AndHdModeTakesTheLargeSize) {
  ASSERT_TRUE(senderSub && receiverSub);
  startSending();
  ASSERT_TRUE(pumpUntil([&] { return wire.count() > 0; }));

  // A flow-control push whose sub block asks for 640 x 480: the encoder
  // is set up again, its quantisers held at 37 whatever the block says.
  EXPECT_FALSE(sender->OnRecvVidQosPush(subBlockPush(640, 480).get()));
  EXPECT_TRUE(log.waitFor({"CVideoEncoder::Init.", "size 640x480", "fps 10,", "nMaxQp=37,nMinQp=37"}));
  EXPECT_EQ(senderSub->CurrentRecord().big.uiWidth, 640u);

  // HD mode while sending: the strategy computes its record for
  // 1920 x 1200 at 5 frames per second, and the encoder takes it.
  sender->EnableSubHDMode(true);
  drain();
  EXPECT_TRUE(log.waitFor({"CVideoEncoder::Init.", "size 1920x1200", "fps 5,", "nMaxQp=37,nMinQp=37"}));
  tagSubVideoParam size;
  senderStrategy->LocalFlowCtrl().GetVideoParam(&size);
  EXPECT_EQ(size.uiWidth, 1920u);
  EXPECT_EQ(size.uiHeight, 1200u);
  EXPECT_EQ(size.uiFrameRate, 5u);
  EXPECT_EQ(size.uiMode, 1u);
}

TEST_F(SubVideoEnginesTest, InFitModeAPushTakesTheCapturedScreenSize) {
  ASSERT_TRUE(senderSub && receiverSub);
  startSending();
  // Mode 3: the captured screen's size stands over the server's.
  ASSERT_TRUE(sender->SetSubEncodeParam(480, 368, 10, 3));
  ASSERT_TRUE(log.waitFor({"CVideoEncoder::Init.", "size 480x368"}));
  sender->OnRecvVidQosPush(subBlockPush(1280, 720).get());
  EXPECT_EQ(senderSub->CurrentRecord().big.uiWidth, 480u);
  EXPECT_EQ(senderSub->CurrentRecord().big.uiHeight, 368u);
  // The push's bit rate reaches the encoder, its size does not.
  ASSERT_TRUE(eventually([&] { return senderEncoder()->GetParam(4) == 300; }));
  EXPECT_EQ(senderEncoder()->GetParam(1), 480);
  EXPECT_EQ(senderEncoder()->GetParam(2), 368);
}

}  // namespace
}  // namespace subvideoengines_test
