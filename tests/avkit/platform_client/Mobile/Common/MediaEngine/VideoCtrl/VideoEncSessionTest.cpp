#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"
#include "platform/Clock.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoderTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace {

using videoencoder_test::ScriptedCodec;
using videopacket_test::LogCapture;

class PacketRecorder : public IMediaEngineSink {
 public:
  int32_t SendPacket(const uint8_t* data, int32_t length) override {
    std::lock_guard<std::mutex> lock(mutex);
    packets.emplace_back(data, data + length);
    return 1;
  }
  int32_t OnEvent(int32_t, int32_t, int32_t, void*) override { return 1; }
  int32_t OnDecodedPicture(int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t) override { return 1; }
  int32_t GetRenderFormat(int32_t*, int32_t*, int32_t*, int32_t) override { return 1; }
  int32_t OnVideoLogicNotify(int32_t, void*) override { return 0; }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return packets.size();
  }

  std::mutex mutex;
  std::vector<std::vector<uint8_t>> packets;
};

// Waits for a condition the encode thread brings about.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

tagVidEncCmd command(uint32_t code, uint32_t width, uint32_t height, uint32_t bitrate) {
  tagVidEncCmd cmd;
  std::memset(&cmd, 0, sizeof(cmd));
  cmd.uCmd = code;
  cmd.uCodecType = 3;
  cmd.uWidth = width;
  cmd.uHeight = height;
  cmd.uFps = 15;
  cmd.uBitrate = bitrate;
  cmd.uGopDuration = 10;
  cmd.uMaxQp = 45;
  cmd.uMinQp = 20;
  cmd.uTemporalMode = 1;
  cmd.uRcVbvRate = 30;
  return cmd;
}

// One packet buffer as an encoder hands it on: length word, then bytes
// whose byte 4 is the stream type.
std::vector<uint8_t> packetBuffer(uint32_t length, uint8_t stream) {
  std::vector<uint8_t> buf(4 + length, 0);
  std::memcpy(buf.data(), &length, 4);
  if (length > 4) buf[8] = stream;
  return buf;
}

class VideoEncSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.Init(false);
    session.StopSendTimerForTesting();
    session.BigEncoder()->SetCodecFactory([this](int32_t, bool hardware) {
      bigHardware = hardware;
      return big = new ScriptedCodec();
    });
    session.SmallEncoder()->SetCodecFactory([this](int32_t, bool hardware) {
      smallHardware = hardware;
      return small = new ScriptedCodec();
    });
  }

  void write(const tagVidEncCmd& cmd) {
    ASSERT_EQ(session.WriteData(reinterpret_cast<const uint8_t*>(&cmd), sizeof(cmd), 0, 0, 0), 1);
  }
  void openBoth(uint32_t bitrate = 400) {
    write(command(enCmdCreatVidEncArg, 320, 240, bitrate));
    write(command(enCmdCreatSmallVidEncArg, 160, 120, 100));
    ASSERT_TRUE(eventually([&] { return session.BigEncoder()->IsInit() && session.SmallEncoder()->IsInit(); }));
  }
  // Writes a frame, 100 ms after the previous one.
  void frame(uint32_t width, uint32_t height, size_t length) {
    std::vector<uint8_t> pic(length, 0x80);
    const uint32_t word = (width << 16) | height;
    captureTime += 100;
    ASSERT_EQ(session.WriteData(pic.data(), static_cast<int32_t>(length), word, 0, captureTime), 1);
  }
  size_t encoded(ScriptedCodec* codec) { return codec ? codec->processed.load() : 0; }
  void fillRing(uint32_t packets, uint32_t length = 100) {
    const auto buf = packetBuffer(length, 2);
    for (uint32_t i = 0; i < packets; ++i) session.OnPackets(buf.data(), 1);
  }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
  PacketRecorder sink;
  CVideoEncSession session{true, &sink};
  ScriptedCodec* big = nullptr;
  ScriptedCodec* small = nullptr;
  uint32_t captureTime = 0;
  bool bigHardware = false;
  bool smallHardware = true;
};

TEST_F(VideoEncSessionTest, CommandsReachTheirEncoderFieldByField) {
  // A hardware request: the scripted codec stands for a hardware one here
  // (no frame goes through it, its output would come on its own thread).
  tagVidEncCmd create = command(enCmdCreatVidEncArg, 320, 240, 400);
  create.uHardware = 1;
  write(create);
  tagVidEncCmd createSmall = command(enCmdCreatSmallVidEncArg, 160, 120, 100);
  createSmall.uHardware = 1;
  write(createSmall);
  ASSERT_TRUE(eventually([&] { return session.SmallEncoder()->IsInit(); }));
  CVideoEncoder* enc = session.BigEncoder();
  ASSERT_TRUE(enc->IsInit());
  EXPECT_EQ(enc->GetParam(0), 3);
  EXPECT_EQ(enc->Width(), 320);
  EXPECT_EQ(enc->Height(), 240);
  EXPECT_EQ(enc->GetParam(4), 400);
  EXPECT_EQ(enc->GetParam(5), 10);
  EXPECT_EQ(big->open.nFps, 15);
  EXPECT_EQ(big->open.nMinQp, 20);
  EXPECT_EQ(big->open.nMaxQp, 45);
  EXPECT_TRUE(bigHardware);
  // The small picture is always encoded in software.
  EXPECT_FALSE(smallHardware);
  EXPECT_EQ(session.SmallEncoder()->Width(), 160);

  // Encode mode 1: the small stream's reset pins both quantiser bounds.
  write(command(enCmdReSetSmallVidEncArg, 160, 120, 80));
  tagVidEncCmd fec = command(enCmdSetVidFecArg, 0, 0, 0);
  fec.uGopDuration = 20;
  const uint32_t sizes[3] = {1000, 900, 800};
  const uint32_t values[9] = {30, 20, 10, 2, 1, 1, 300, 200, 100};
  std::memcpy(fec.uPkgSize, sizes, sizeof(sizes));
  std::memcpy(fec.uFec, values, sizeof(values));
  write(fec);
  write(command(enCmdCloseVidEnc, 0, 0, 0));
  ASSERT_TRUE(eventually([&] { return !session.BigEncoder()->IsInit(); }));
  EXPECT_EQ(small->minQp, 37);
  EXPECT_EQ(small->maxQp, 37);
  EXPECT_EQ(session.SmallEncoder()->GetParam(4), 80);
  EXPECT_EQ(session.SmallEncoder()->GetParam(5), 20);
  EXPECT_EQ(session.FecPercent(0), 30u);
  EXPECT_EQ(session.FecPercent(1), 20u);
  const tagVideoFecParam& f = session.SmallEncoder()->FecParam();
  EXPECT_EQ(f.key.nFecPercent, 30);
  EXPECT_EQ(f.ref.nMinFecPkgNum, 1);
  EXPECT_EQ(f.pred.nMinSliceSize, 100);
  EXPECT_EQ(f.key.nPkgSize, 1000);
  EXPECT_EQ(f.pred.nPkgSize, 800);
}

TEST_F(VideoEncSessionTest, EmptyInputIsRefusedWithItsLine) {
  LogCapture log;
  EXPECT_EQ(session.WriteData(nullptr, 10, 0, 0, 0), 0);
  EXPECT_TRUE(log.contains("CVideoEncSession::WriteData pData:"));
  const uint8_t byte = 0;
  EXPECT_EQ(session.WriteData(&byte, 0, 0, 0, 0), 0);
}

TEST_F(VideoEncSessionTest, ACongestedRingStopsOnlyTheBigPicture) {
  openBoth();
  fillRing(133);
  frame(320, 240, 320 * 240 * 3 / 2);
  ASSERT_TRUE(eventually([&] { return encoded(small) == 1; }));
  // The small picture's packets reach the ring just after its encode
  // count moves; with them the congestion flag is up.
  ASSERT_TRUE(eventually([&] { return session.Congested(); }));
  EXPECT_EQ(encoded(big), 0u);

  // Burst mode at 400 kbit/s sends queued / 6 packets a tick (plus one
  // above 99 waiting) until 99 are left.
  while (session.Queued() > 99) session.OnSendTimer();
  EXPECT_FALSE(session.Congested());
  frame(320, 240, 320 * 240 * 3 / 2);
  ASSERT_TRUE(eventually([&] { return encoded(small) == 2 && encoded(big) == 1; }));
}

TEST_F(VideoEncSessionTest, TheRingHoldsAtMost199Packets) {
  fillRing(198);
  EXPECT_EQ(session.Queued(), 198u);
  fillRing(1);
  EXPECT_EQ(session.Queued(), 199u);
  fillRing(1);
  EXPECT_EQ(session.Queued(), 199u);
}

TEST_F(VideoEncSessionTest, FrameSizesAreCheckedBeforeEncoding) {
  openBoth();
  LogCapture log;
  // One frame at a time: the worker's queue keeps only the newest frames
  // when it falls behind.
  frame(1921, 1080, 1921 * 1080 * 3 / 2);
  ASSERT_TRUE(eventually([&] { return log.contains("W: 1921 H:1080"); }));
  frame(1920, 1200, 1920 * 1200 * 3 / 2);
  ASSERT_TRUE(eventually([&] { return encoded(small) == 1 && encoded(big) == 1; }));

  // Too short for its size: dropped without a line.
  frame(320, 240, 320 * 240 * 3 / 2 - 1);
  frame(320, 240, 320 * 240 * 3 / 2);
  ASSERT_TRUE(eventually([&] { return encoded(small) == 2 && encoded(big) == 2; }));
  EXPECT_FALSE(log.contains("W: 320 H:240"));
}

TEST_F(VideoEncSessionTest, PacedSendingKeepsToTheBudgetOf200KbitWithoutARate) {
  // The channel bitrate is 0 before the encoder is opened: 200 kbit/s, a
  // budget of (now + 100 - start) x 30000 / 1100 bytes.
  session.SetSmoothSend(1);
  clock_->advance(std::chrono::milliseconds(5000));
  fillRing(20, 1000);
  session.OnSendTimer();  // budget 2727: three packets of 1000
  EXPECT_EQ(sink.count(), 3u);
  clock_->advance(std::chrono::milliseconds(10));
  session.OnSendTimer();  // budget 3000: nothing more
  EXPECT_EQ(sink.count(), 3u);
  clock_->advance(std::chrono::milliseconds(10));
  session.OnSendTimer();  // budget 3272
  EXPECT_EQ(sink.count(), 4u);

  // Small packets: at most 5 a tick.
  while (session.Queued() > 0) {
    clock_->advance(std::chrono::milliseconds(10));
    session.OnSendTimer();
  }
  clock_->advance(std::chrono::milliseconds(1000));
  fillRing(30, 50);
  const size_t before = sink.count();
  session.OnSendTimer();
  EXPECT_EQ(sink.count() - before, 5u);
}

TEST_F(VideoEncSessionTest, SlowBurstsRunEverySecondTick) {
  openBoth(150);
  fillRing(10);
  session.OnSendTimer();
  EXPECT_EQ(sink.count(), 1u);
  EXPECT_EQ(session.TickDivisor(), 2u);
  session.OnSendTimer();
  EXPECT_EQ(sink.count(), 1u);
  session.OnSendTimer();
  EXPECT_EQ(sink.count(), 2u);

  // More than 14 waiting: every tick again.
  fillRing(10);
  session.OnSendTimer();
  session.OnSendTimer();
  session.OnSendTimer();
  EXPECT_EQ(session.TickDivisor(), 1u);
  EXPECT_EQ(sink.count(), 4u);
}

TEST_F(VideoEncSessionTest, TheFiguresCountTwoSecondsOfFramesAndLogOncePerSecond) {
  const auto since = clock_->monotonicNow();
  const auto at = [&](int ms) {
    clock_->advance(since + std::chrono::milliseconds(ms) - clock_->monotonicNow());
  };
  openBoth();
  tagVidEncCmd fec = command(enCmdSetVidFecArg, 0, 0, 0);
  fec.uFec[0] = 30;
  fec.uFec[1] = 20;
  write(fec);
  ASSERT_TRUE(eventually([&] { return session.FecPercent(1) == 20; }));
  LogCapture log;
  // Twenty frames 100 ms apart in the counters' first 2 s window; each
  // waits for the one before to leave both encoders.
  for (int k = 0; k < 20; ++k) {
    at(100 * k);
    frame(320, 240, 320 * 240 * 3 / 2);
    ASSERT_TRUE(eventually([&] { return encoded(small) == size_t(k + 1) && encoded(big) == size_t(k + 1); }));
  }
  // A refused frame behind the last one: its line means the last frame's
  // packets have been counted.
  frame(1921, 1080, 1921 * 1080 * 3 / 2);
  ASSERT_TRUE(eventually([&] { return log.contains("W: 1921 H:1080"); }));

  at(2000);
  using S = tagVideoEncStat;
  tagVideoEncStat stat;
  EXPECT_EQ(session.GetEncVideoStat(nullptr), 0);
  ASSERT_EQ(session.GetEncVideoStat(&stat), 1);
  const uint32_t* v = stat.dwValue;
  EXPECT_EQ(v[S::kCaptureFps], 100u);  // 20 frames in 2 s, in tenths
  EXPECT_EQ(v[S::kKeyFec], 30u);
  EXPECT_EQ(v[S::kRefFec], 20u);
  EXPECT_EQ(v[S::kSentFrames], 40u);  // both pictures
  const uint32_t big[] = {320, 240, 3, 10, 8, 0, 0, 0, 400};
  const uint32_t small[] = {160, 120, 3, 10, 8};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(v[S::kBigWidth + i], big[i]) << "big " << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[S::kSmallWidth + i], small[i]) << "small " << i;
  EXPECT_EQ(v[S::kSmallHwState], 0u);
  EXPECT_EQ(v[S::kSmallEncBitrate], 100u);
  EXPECT_EQ(v[S::kBigEncWidth], 320u);
  EXPECT_EQ(v[S::kBigEncHeight], 240u);
  for (int i : {19, 20, 22, 30, 34}) EXPECT_EQ(v[i], 0u) << i;
  EXPECT_TRUE(log.contains("capfps :100 ifec:30 pfec:20 dwPkt_S:40 encSendfps:10 encSendbitrate:8 encbit 400  100"));

  // The line comes again only once more than a second has passed.
  const auto lines = [&] { return log.count("capfps :"); };
  at(3000);
  session.GetEncVideoStat(&stat);
  EXPECT_EQ(lines(), 1u);
  at(3001);
  session.GetEncVideoStat(&stat);
  EXPECT_EQ(lines(), 2u);

  // Closing the big encoder clears its stream's figures; the commands run
  // in order, so the FEC command behind it tells when it is done.
  write(command(enCmdCloseVidEnc, 0, 0, 0));
  fec.uFec[0] = 31;
  write(fec);
  ASSERT_TRUE(eventually([&] { return session.FecPercent(0) == 31; }));
  ASSERT_EQ(session.GetEncVideoStat(&stat), 1);
  for (int i : {S::kBigWidth, S::kBigHeight, S::kBigCodec, S::kBigEncBitrate, S::kBigEncWidth, S::kBigEncHeight})
    EXPECT_EQ(stat.dwValue[i], 0u) << i;
  EXPECT_EQ(stat.dwValue[S::kSmallWidth], 160u);
}

TEST(VideoEncSessionLifeTest, InitGivesChannelsAndUnInitStopsTheThreads) {
  LogCapture log;
  PacketRecorder sink;
  {
    CVideoEncSession session(true, &sink);
    session.Init(false);
    EXPECT_TRUE(session.IsInit());
    EXPECT_TRUE(session.Worker().IsRunning());
    session.UnInit();
    EXPECT_FALSE(session.IsInit());
    EXPECT_FALSE(session.Worker().IsRunning());
    EXPECT_EQ(session.BigEncoder(), nullptr);
  }
  EXPECT_TRUE(log.contains("THREAD. Enc thread start. thread pointer = "));
  EXPECT_TRUE(log.contains("THREAD. Enc Timer(for sending encoded frame data.) Started. timer pointer = "));
  EXPECT_TRUE(log.contains("THREAD. Enc Timer(for sending encoded frame data.) Stoped. timer pointer = "));
  EXPECT_TRUE(log.contains("CVideoEncSession::~CVideoEncSession. this = "));
}

}  // namespace
