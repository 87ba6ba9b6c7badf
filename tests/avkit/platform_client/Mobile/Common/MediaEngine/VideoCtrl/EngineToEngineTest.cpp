// Two media engines joined by a lossy link. Engine A encodes generated
// pictures into its big stream; its owner hands every packet to engine B's
// ReceiveNetData unless a seeded schedule drops it; B's owner collects the
// decoded pictures. A's own stream dump, decoded with libavcodec, is the
// reference each delivered picture must equal.
//
// The platform clock is manual: the test moves it 67 ms per frame in
// 10 ms steps and runs A's send timer at each step itself, so the pacing
// is the same on every run whatever the machine's load.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoDecoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoderTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace enginetoengine_test {

using Bytes = std::vector<uint8_t>;
using mediaenginetest::EngineRef;
using mediaenginetest::eventually;
using mediaenginetest::FakeFactory;
using videoencoder_test::LumaPsnr;
using videoencoder_test::StreamDecoder;
using videopacket_test::LogCapture;

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kFrames = 150;
// GOP duration 10 (tenths of a second) at 15 frames per second.
constexpr int kGopFrames = 15;
constexpr int kFrameMs = 67;
constexpr int kTickMs = 10;
constexpr int32_t kUserIndex = 1;
constexpr uint64_t kSenderUin = 0x51E7D;
constexpr const char* kNack = "Send NACK Require I/GF GOPIndex[";

uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Picture t of the source: two soft-edged discs gliding over diagonal luma
// and chroma ramps that drift with time.
Bytes MovingPicture(int t) {
  Bytes pic(static_cast<size_t>(kW) * kH * 3 / 2);
  const int ax = 80 + 3 * t, ay = 120 + t;
  const int bx = 560 - 2 * t, by = 360 - t;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      int v = 40 + (x + 2 * y + 2 * t) / 8;
      const int da = (x - ax) * (x - ax) + (y - ay) * (y - ay);
      const int db = (x - bx) * (x - bx) + (y - by) * (y - by);
      for (const int d : {da, db}) {
        // Full brightness inside radius 50, fading out to radius 70.
        if (d < 2500) v += 110;
        else if (d < 4900) v += 110 * (4900 - d) / 2400;
      }
      pic[static_cast<size_t>(y) * kW + x] = Clamp(v);
    }
  }
  uint8_t* u = pic.data() + static_cast<size_t>(kW) * kH;
  uint8_t* v = u + static_cast<size_t>(kW / 2) * (kH / 2);
  for (int y = 0; y < kH / 2; ++y) {
    for (int x = 0; x < kW / 2; ++x) {
      u[y * (kW / 2) + x] = Clamp(100 + (x + t) / 6);
      v[y * (kW / 2) + x] = Clamp(150 - (y + x / 2) / 5);
    }
  }
  return pic;
}

// The multi-stream header of a packet.
struct Head {
  uint8_t type, index, n, m, frame, gop;
};
Head HeadOf(const uint8_t* p) { return Head{p[5], p[6], p[7], p[8], p[10], p[11]}; }

// One frame as the link saw it.
struct SentFrame {
  Head head;
  std::vector<bool> dropped;  // by data packet index
  int packets = 0;
  int delivered = 0;
};

// Engine A's owner: the link. Every packet A sends is kept in the frame
// record it belongs to and handed to engine B unless the plan, asked once
// per frame with the frame's header and its position in the stream,
// dropped its data packet.
class Link final : public IMediaEngineSink {
 public:
  using Plan = std::function<std::vector<bool>(const Head& head, int position)>;

  Link(CMultiMediaEngine* receiver, Plan plan) : receiver_(receiver), plan_(std::move(plan)) {}

  int32_t SendPacket(const uint8_t* data, int32_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++sequence_;
    // Shorter than a header: not a packet of A's layout.
    if (length < 12) {
      ++malformed;
      return 1;
    }
    const Head head = HeadOf(data);
    if (frames.empty() || frames.back().head.gop != head.gop || frames.back().head.frame != head.frame) {
      SentFrame f;
      f.head = head;
      f.dropped = plan_(head, static_cast<int>(frames.size()));
      f.dropped.resize(head.n, false);
      frames.push_back(std::move(f));
    }
    SentFrame& f = frames.back();
    ++f.packets;
    if (head.index < head.n && f.dropped[head.index]) return 1;
    ++f.delivered;
    // Any N of a frame's N + M packets rebuild it.
    if (f.delivered == f.head.n) ++completed;
    receiver_->ReceiveNetData(kUserIndex, kSenderUin, sequence_, data, length);
    return 1;
  }
  int32_t OnEvent(int32_t, int32_t, int32_t, void*) override { return 1; }
  int32_t OnDecodedPicture(int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t) override { return 1; }
  int32_t GetRenderFormat(int32_t*, int32_t*, int32_t*, int32_t) override { return 1; }
  int32_t OnVideoLogicNotify(int32_t, void*) override { return 1; }

  int Completed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return completed;
  }
  uint32_t Packets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sequence_;
  }
  int Malformed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return malformed;
  }
  std::vector<SentFrame> Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames;
  }

 private:
  CMultiMediaEngine* const receiver_;
  const Plan plan_;
  std::mutex mutex_;
  uint32_t sequence_ = 0;
  std::vector<SentFrame> frames;
  int completed = 0;
  int malformed = 0;
};

struct Picture {
  int32_t index, format, width, height;
  Bytes data;
};

// Engine B's owner: asks for format 0 at the decoded size and keeps every
// picture it is handed.
class Viewer final : public IMediaEngineSink {
 public:
  int32_t SendPacket(const uint8_t*, int32_t) override { return 1; }
  int32_t OnEvent(int32_t, int32_t, int32_t, void*) override { return 1; }
  int32_t GetRenderFormat(int32_t* format, int32_t*, int32_t*, int32_t) override {
    *format = 0;
    return 1;
  }
  int32_t OnDecodedPicture(int32_t index, int32_t format, uint8_t* picture, int32_t width, int32_t height,
                           int32_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_.push_back({index, format, width, height,
                         Bytes(picture, picture + static_cast<size_t>(width) * height * 3 / 2)});
    cv_.notify_all();
    return 1;
  }
  int32_t OnVideoLogicNotify(int32_t, void*) override { return 1; }

  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return pictures_.size() >= n; });
  }
  std::vector<Picture> Pictures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Picture> pictures_;
};

// Up to M data packets of every frame, at seeded places: the amount the
// parity always rebuilds.
class WithinParity {
 public:
  explicit WithinParity(uint32_t seed) : random_(seed) {}
  std::vector<bool> operator()(const Head& head) { return Drop(head, random_() % (head.m + 1u)); }
  // `count` of the frame's data packets, chosen by the schedule.
  std::vector<bool> Drop(const Head& head, uint32_t count) {
    std::vector<int> order(head.n);
    for (int i = 0; i < head.n; ++i) order[i] = i;
    for (int i = head.n - 1; i > 0; --i) std::swap(order[i], order[random_() % (i + 1u)]);
    std::vector<bool> dropped(head.n, false);
    for (uint32_t k = 0; k < count && k < head.n; ++k) dropped[order[k]] = true;
    return dropped;
  }

 private:
  std::mt19937 random_;
};

class EngineToEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A phone on system 7: the hardware codecs are never allowed, so both
    // engines run the software codecs from the first frame.
    plat::BuildSettings::shared().overrideForTesting("device.model", "iPhone6,1");
    plat::BuildSettings::shared().overrideForTesting("device.systemVersion", "7.1");
    {
      std::ofstream config(plat::AppPaths::documents() + "/aConfig.txt");
      config << "RECENC264=1\n";
    }
    receiver_ = std::make_unique<EngineRef>(0);
    sender_ = std::make_unique<EngineRef>(0);
  }
  void TearDown() override {
    sender_.reset();
    receiver_.reset();
    plat::BuildSettings::shared().resetForTesting();
  }
  CMultiMediaEngine* A() { return sender_->engine; }
  CMultiMediaEngine* B() { return receiver_->engine; }

  // Streams the 150 frames from A to B through a link with `plan`, waits
  // for B to hand on `pictures` pictures, then stops both streams and
  // decodes A's dump into reference_.
  void Run(const Link::Plan& plan, size_t pictures) {
    link_ = std::make_unique<Link>(B(), plan);
    ASSERT_EQ(B()->SetSink(&viewer_), 1);
    ASSERT_EQ(B()->StartStream(enMEStream_VideoDec, nullptr), 1);
    ASSERT_EQ(A()->SetSink(link_.get()), 1);
    ASSERT_EQ(A()->StartStream(enMEStream_VideoEnc, nullptr), 1);

    tagVideoQosParam param;
    param.big.uiCodec = 3;
    param.big.uiWidth = kW;
    param.big.uiHeight = kH;
    param.big.uiFps = 15;
    param.big.uiBitRate = 500;
    param.big.uiGopType = 1;
    param.big.uiMinQP = 0;
    param.big.uiMaxQP = 30;
    param.uiGop = 10;
    param.uiIMtu = param.uiSPMtu = param.uiPMtu = 1300;
    param.uiIFecPrecent = 30;
    param.uiSPFecPercent = 20;
    param.uiPFecPercent = 20;
    ASSERT_EQ(A()->SetVidParam(&param), 1);
    CVideoEncSession* session = A()->EncSession();
    ASSERT_NE(session, nullptr);
    session->StopSendTimerForTesting();

    for (int i = 0; i < kFrames; ++i) {
      sources_.push_back(MovingPicture(i));
      // The packets written to the send ring so far: those waiting and
      // those the link took.
      const auto written = [&] { return session->Queued() + link_->Packets(); };
      const uint32_t before = written();
      ASSERT_EQ(A()->SendFrameToEnc(0, sources_.back().data(), kW, kH, 0), 1) << i;
      // The encode thread keeps two frames at most: the next one waits
      // until this one's packets are in the ring (all at once).
      ASSERT_TRUE(eventually([&] { return written() > before; })) << "frame " << i;
      if (i == 0) {
        EXPECT_NE(dynamic_cast<H264Enc*>(session->BigEncoder()->Codec()), nullptr);
      }
      for (int t = 0; t + kTickMs <= kFrameMs; t += kTickMs) Tick(kTickMs);
      clock_->advance(plat::millis(kFrameMs % kTickMs));
      // B keeps up within a few frames, so its queue never overflows.
      ASSERT_TRUE(eventually([&] { return FramesTaken() + 3 >= link_->Completed(); })) << "frame " << i;
    }
    for (int t = 0; t < 1000 && session->Queued() > 0; ++t) Tick(kTickMs);
    ASSERT_EQ(session->Queued(), 0u);

    // Every frame that the link let through whole is taken for decoding.
    ASSERT_TRUE(eventually([&] { return FramesTaken() == link_->Completed(); }))
        << FramesTaken() << " of " << link_->Completed();
    ASSERT_TRUE(viewer_.WaitFor(pictures)) << viewer_.Pictures().size() << " pictures";
    std::shared_ptr<CVideoSession> received = B()->SessionOf(kUserIndex);
    ASSERT_NE(received, nullptr);
    EXPECT_NE(dynamic_cast<H264Dec*>(received->Decoder()->Codec()), nullptr);
    EXPECT_EQ(received->HwDecFlag(), 0u);
    EXPECT_EQ(received->CodecType(), 3u);
    ASSERT_EQ(B()->StopStream(enMEStream_VideoDec), 1);
    ASSERT_EQ(A()->StopStream(enMEStream_VideoEnc), 1);

    EXPECT_EQ(link_->Malformed(), 0);
    frames_ = link_->Frames();
    ASSERT_EQ(frames_.size(), static_cast<size_t>(kFrames));
    for (int p = 0; p < kFrames; ++p) {
      const Head& h = frames_[p].head;
      ASSERT_EQ(h.gop, p / kGopFrames + 1) << p;
      ASSERT_EQ(h.frame, p % kGopFrames) << p;
      // Temporal mode 1: a key frame, then types 2 and 3 in turn.
      ASSERT_EQ(h.type, h.frame == 0 ? 0 : h.frame % 2 == 1 ? 2 : 3) << p;
      ASSERT_GE(h.m, 1) << "every frame carries parity, frame " << p;
      ASSERT_EQ(frames_[p].packets, h.n + h.m) << p;
    }
    ReadReference();
  }

  void Tick(int ms) {
    clock_->advance(plat::millis(ms));
    A()->EncSession()->OnSendTimer();
  }
  int FramesTaken() {
    std::shared_ptr<CVideoSession> session = B()->SessionOf(kUserIndex);
    return session ? static_cast<int>(session->FramesTaken()) : 0;
  }

  // A's stream dump, decoded on its own.
  void ReadReference() {
    std::vector<std::string> dumps;
    for (const auto& entry : std::filesystem::directory_iterator(plat::AppPaths::documents())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("encode_", 0) == 0 && entry.path().extension() == ".264") dumps.push_back(entry.path());
    }
    ASSERT_EQ(dumps.size(), 1u);
    std::ifstream file(dumps[0], std::ios::binary);
    const Bytes stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(StreamDecoder::DecodeStream(stream, kW, kH, &reference_));
    ASSERT_EQ(reference_.size(), static_cast<size_t>(kFrames));
  }

  // The pictures B handed on are exactly those of `positions`, each equal
  // to its reference picture byte for byte.
  void ExpectDelivered(const std::vector<int>& positions) {
    const std::vector<Picture> pictures = viewer_.Pictures();
    ASSERT_EQ(pictures.size(), positions.size());
    for (size_t j = 0; j < pictures.size(); ++j) {
      const int p = positions[j];
      EXPECT_EQ(pictures[j].index, kUserIndex);
      EXPECT_EQ(pictures[j].format, 0);
      ASSERT_EQ(pictures[j].width, kW) << j;
      ASSERT_EQ(pictures[j].height, kH) << j;
      EXPECT_TRUE(pictures[j].data == reference_[p])
          << "picture " << j << " is not the reference of frame " << p;
    }
  }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
  plat::ScopedTestHome home_;
  FakeFactory factory_;
  LogCapture log_;
  Viewer viewer_;
  std::vector<Bytes> sources_;
  std::vector<Bytes> reference_;
  std::vector<SentFrame> frames_;
  std::unique_ptr<EngineRef> receiver_;
  std::unique_ptr<Link> link_;
  std::unique_ptr<EngineRef> sender_;
};

TEST_F(EngineToEngineTest, LossTheParityCoversDeliversEveryFrameAsTheReference) {
  WithinParity schedule(20261217);
  ASSERT_NO_FATAL_FAILURE(Run([&](const Head& head, int) { return schedule(head); }, kFrames));

  // The schedule reaches its bound (M lost data packets) on many frames.
  int framesAtTheBound = 0;
  for (const SentFrame& f : frames_) {
    int d = 0;
    for (bool x : f.dropped) d += x;
    framesAtTheBound += d == f.head.m;
  }
  EXPECT_GE(framesAtTheBound, kFrames / 5);

  std::vector<int> all(kFrames);
  for (int p = 0; p < kFrames; ++p) all[p] = p;
  ExpectDelivered(all);
  const std::vector<Picture> pictures = viewer_.Pictures();
  for (int p = 0; p < kFrames && p < static_cast<int>(pictures.size()); ++p)
    EXPECT_GE(LumaPsnr(pictures[p].data, sources_[p], kW, kH), 30.0) << "frame " << p;
  EXPECT_EQ(log_.count(kNack), 0u);
}

TEST_F(EngineToEngineTest, ALostFrameCostsOnlyTheFramesThatDependOnIt) {
  // Beyond the parity: a type-2 frame of GOP 2, a type-3 frame of GOP 4
  // (all its data packets) and the key frame of GOP 7.
  constexpr int kLostType2 = 1 * kGopFrames + 5;
  constexpr int kLostType3 = 3 * kGopFrames + 8;
  constexpr int kLostKey = 6 * kGopFrames;
  // The type-2 frame costs itself; the type-3 frame the rest of its group;
  // the key frame its whole group.
  std::vector<int> expected;
  for (int p = 0; p < kFrames; ++p) {
    if (p == kLostType2) continue;
    if (p >= kLostType3 && p < 4 * kGopFrames) continue;
    if (p >= kLostKey && p < kLostKey + kGopFrames) continue;
    expected.push_back(p);
  }
  WithinParity schedule(4099);
  ASSERT_NO_FATAL_FAILURE(Run(
      [&](const Head& head, int position) {
        if (position == kLostType2 || position == kLostKey) return schedule.Drop(head, head.m + 1u);
        if (position == kLostType3) return std::vector<bool>(head.n, true);
        return schedule(head);
      },
      expected.size()));
  ExpectDelivered(expected);
  // One key-frame request for each group that could not be decoded.
  EXPECT_EQ(log_.count(kNack), 2u);
  EXPECT_EQ(log_.count("Send NACK Require I/GF GOPIndex[4] GopIndexLastNack[0]"), 1u);
  EXPECT_EQ(log_.count("Send NACK Require I/GF GOPIndex[7] GopIndexLastNack[4]"), 1u);
}

}  // namespace enginetoengine_test
