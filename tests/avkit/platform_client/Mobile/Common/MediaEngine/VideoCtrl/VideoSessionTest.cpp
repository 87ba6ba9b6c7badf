/*
 * Feeds packets of encoded video into a session and checks what comes out: pictures, key-frame
 * notices, counters and log lines. Packets enter through Receive. A finished frame wakes the
 * decode worker, or the test takes it by hand once InitByHand has stopped that worker. Pictures
 * then arrive at Owner and notices at Sink, both of which lock because the worker may call them
 * from its own thread. Capture times and the manual clock advance together, so results do not
 * depend on how fast the host runs. The loss tests add dropped packets and compare the survivors
 * with an undamaged decode.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H265Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoDecoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSessionSink.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VideoStreamTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/RecvPacketTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoderTestSupport.h"

namespace videosession_test {

using Bytes = std::vector<uint8_t>;
using recvpacket_test::Header;
using videoencoder_test::LumaPsnr;

// Log lines, gathered from any thread.
class Lines {
 public:
  // The capture callback takes no user pointer, so the lines live in static storage. Clearing them
  // here keeps an earlier test's lines out of the counts, and it also means only one instance can
  // be in use at a time.
  Lines() {
    std::lock_guard<std::mutex> lock(mutex());
    all().clear();
    LogWriter::GetInstance()->SetLogParam(false, false, "", &Lines::capture);
    LogWriter::GetInstance()->SetLogLevel(5);
  }
  ~Lines() { LogWriter::resetForTesting(); }
  // Counts lines that contain the text, not occurrences: a line holding it twice adds one.
  size_t count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex());
    size_t n = 0;
    for (const std::string& line : all()) n += line.find(text) != std::string::npos;
    return n;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& all() {
    static std::vector<std::string> lines;
    return lines;
  }
  static int capture(const char* line, int) {
    std::lock_guard<std::mutex> lock(mutex());
    all().emplace_back(line);
    return 0;
  }
};

// The pointer is kept only to tell whose buffer was delivered and must not be read after the
// callback. The pixels to inspect are the copy in data.
struct Picture {
  int32_t index, format, width, height, rotation;
  const uint8_t* pointer;
  Bytes data;
};

class Owner final : public IMediaEngineSink {
 public:
  int32_t SendPacket(const uint8_t*, int32_t) override { return 1; }
  int32_t OnEvent(int32_t, int32_t, int32_t, void*) override { return 1; }
  int32_t OnDecodedPicture(int32_t index, int32_t format, uint8_t* picture, int32_t width, int32_t height,
                           int32_t rotation) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Three bytes for every two pixels: a full luma plane followed by chroma at half that size. A
    // 320x240 picture copies 76800 + 38400 = 115200 bytes.
    pictures.push_back({index, format, width, height, rotation, picture,
                        Bytes(picture, picture + static_cast<size_t>(width) * height * 3 / 2)});
    cv_.notify_all();
    return 1;
  }
  int32_t GetRenderFormat(int32_t* format, int32_t* width, int32_t* height, int32_t) override {
    // A zero wantWidth leaves the caller's values untouched, so the picture keeps its decoded
    // format and size. Set both wanted fields before the picture is fed.
    if (wantWidth) {
      *format = 0;
      *width = wantWidth;
      *height = wantHeight;
    }
    return 1;
  }
  int32_t OnVideoLogicNotify(int32_t, void*) override { return 1; }

  // Waits (bounded in real time) for `n` pictures.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is tested under the lock before sleeping, so a picture that came earlier is not
    // missed. The timeout runs on real time, which the manual clock does not hold up, and gives
    // false after 20 seconds.
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return pictures.size() >= n; });
  }
  // Returns a copy, so a test can read it without the lock while the worker may still be adding
  // pictures.
  std::vector<Picture> Pictures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures;
  }

  int32_t wantWidth = 0;
  int32_t wantHeight = 0;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Picture> pictures;
};

// Records each notice as a pair in order of arrival. The mutex is public because tests read the
// lists directly and must hold it while they do.
class Sink final : public IVideoSessionSink {
 public:
  int32_t OnRemoteKeyFrame(int32_t index, uint32_t captureTime) override {
    std::lock_guard<std::mutex> lock(mutex);
    remoteKeys.emplace_back(index, captureTime);
    return 1;
  }
  int32_t OnDecodedKeyFrame(int32_t index, uint32_t value) override {
    std::lock_guard<std::mutex> lock(mutex);
    decodedKeys.emplace_back(index, value);
    return 1;
  }
  int32_t OnKeyFrameNeeded(int32_t gopIndex, uint32_t value) override {
    std::lock_guard<std::mutex> lock(mutex);
    needed.emplace_back(gopIndex, value);
    return 1;
  }
  std::mutex mutex;
  std::vector<std::pair<int32_t, uint32_t>> remoteKeys, decodedKeys, needed;
};

// A smooth picture that moves with t: a diagonal gradient and a bright disc.
Bytes SmoothPicture(int w, int h, int t) {
  Bytes pic(static_cast<size_t>(w) * h * 3 / 2);
  // Each step of t moves the disc three pixels right and one down, which gives the encoder real
  // motion to code.
  const int cx = 40 + 3 * t, cy = 60 + t;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // 900 is 30 squared, so the disc has a radius of 30 pixels. For 320x240 and t = 29 the
      // gradient peaks at 30 + 587 / 4 = 176, below the disc's 220 and within a byte.
      const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      pic[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(d < 900 ? 220 : 30 + (x + y + t) / 4);
    }
  // Chroma repeats the values 110 to 116 and does not depend on t, so only luma moves.
  for (size_t i = static_cast<size_t>(w) * h; i < pic.size(); ++i) pic[i] = static_cast<uint8_t>(110 + i % 7);
  return pic;
}

// The packets of every frame the encoder controller wrote, data first.
struct Packets {
  std::vector<std::vector<Bytes>> frames;
  static void onPackets(void* user, const uint8_t* packed, int32_t count, uint32_t) {
    auto* self = static_cast<Packets*>(user);
    std::vector<Bytes> frame;
    const uint8_t* p = packed;
    // Each packet is preceded by its length in four bytes of host order, so a 10-byte packet
    // advances p by 14. The length is read with memcpy because p need not be aligned.
    for (int32_t k = 0; k < count; ++k) {
      uint32_t length;
      std::memcpy(&length, p, 4);
      frame.emplace_back(p + 4, p + 4 + length);
      p += 4 + length;
    }
    self->frames.push_back(std::move(frame));
  }
  static void onEvent(void*, int32_t, uint32_t) {}
};

// A one-packet frame of the multi-stream layout with the plain extension.
Bytes SinglePacketFrame(uint8_t type, uint8_t frame, uint8_t gop, uint8_t ref, uint8_t wireCodec,
                        const Bytes& data, uint32_t time) {
  // With n = 1 and m = 0 this single packet completes the frame. The payload starts with the
  // reference frame, a zero and the wire codec, and the encoded data follows from its fourth byte.
  Header h;
  h.time = time;
  h.type = type;
  h.frame = frame;
  h.gop = gop;
  h.n = 1;
  h.m = 0;
  Bytes payload = {ref, 0, wireCodec};
  payload.insert(payload.end(), data.begin(), data.end());
  return recvpacket_test::packet(h, payload);
}

class VideoSessionTest : public ::testing::Test {
 protected:
  static constexpr int kW = 320;
  static constexpr int kH = 240;

  void SetUp() override { plat::BuildSettings::shared().overrideForTesting("device.model", "x86_64"); }
  void TearDown() override {
    // This also runs after a test that has already called UnInit, so a second call has to be
    // harmless.
    session_.UnInit();
    plat::BuildSettings::shared().resetForTesting();
  }

  // Encodes `n` moving pictures with the encoder controller over x264.
  void Encode(int n) {
    // Steps of 67 ms approximate 15 frames per second. Capture times and the clock move by the
    // same amount, so picture 3 is stamped 1201. The sources are kept for the later quality
    // comparison.
    CVideoEncoder enc(true, false);
    enc.SetCallbacks(&packets_, &Packets::onPackets, &Packets::onEvent);
    ASSERT_EQ(enc.Init(3, kW, kH, 15, 500, 10, 30, 0, false, 30, false), 1);
    for (int i = 0; i < n; ++i) {
      sources_.push_back(SmoothPicture(kW, kH, i));
      ASSERT_EQ(enc.EncodeFrame(0, sources_.back().data(), kW, kH, 1000 + 67 * i, 0), 1) << i;
      clock_->advance(plat::millis(67));
    }
    ASSERT_EQ(packets_.frames.size(), static_cast<size_t>(n));
  }
  int32_t Feed(const Bytes& packet) {
    return session_.Receive(packet.data(), static_cast<int32_t>(packet.size()));
  }
  // Initialised, with the worker stopped so that the test drives it.
  void InitByHand() {
    ASSERT_EQ(session_.Init(2, 0, &owner_, &sink_), 1);
    // Stopping the worker leaves the session initialised: Receive still accepts packets and counts
    // wake-ups, but frames are taken only when the test calls Decode.
    session_.Worker().Stop(0);
  }
  // Runs one pass of the worker's routine on the calling thread. A pass takes at most one frame,
  // so several waiting frames need several calls.
  void Decode() { session_.OnDecThread(nullptr, 0, 0, 0, 0); }

  // Declaration order matters. The manual clock is installed before the session is built, and the
  // session is destroyed first, while the owner and sink it was given still exist.
  Lines lines_;
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
  Packets packets_;
  std::vector<Bytes> sources_;
  Owner owner_;
  Sink sink_;
  CVideoSession session_{1, 0, 0};
};

TEST_F(VideoSessionTest, AnEncodedStreamComesOutAsPicturesOfTheOwner) {
  Encode(20);
  EXPECT_EQ(Feed(packets_.frames[0][0]), 0);  // not initialised yet
  ASSERT_EQ(session_.Init(2, 0, &owner_, &sink_), 1);
  EXPECT_EQ(lines_.count("THREAD. Dec thread start. thread pointer = "), 1u);
  // The session was constructed with 1 and initialised with 2, and pictures carry index 3. The
  // test that initialises with 0 sees index 1.
  EXPECT_EQ(session_.UserIndex(), 3);
  EXPECT_EQ(session_.Receive(nullptr, 10), 0);
  // Paced as a live stream: each frame is out before the next one comes
  // (each packet wakes the worker once at most, and it takes one frame per
  // wake-up).
  for (size_t i = 0; i < packets_.frames.size(); ++i) {
    for (const Bytes& packet : packets_.frames[i]) ASSERT_EQ(Feed(packet), 1);
    ASSERT_TRUE(owner_.WaitFor(i + 1)) << i;
  }
  const std::vector<Picture> pictures = owner_.Pictures();
  ASSERT_EQ(pictures.size(), 20u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].index, 3) << i;
    EXPECT_EQ(pictures[i].format, 0) << i;
    ASSERT_EQ(pictures[i].width, kW) << i;
    ASSERT_EQ(pictures[i].height, kH) << i;
    // The encoder is lossy, so pictures are held to a luma quality of at least 30 dB instead of
    // equality with the source.
    EXPECT_GE(LumaPsnr(pictures[i].data, sources_[i], kW, kH), 30.0) << i;
  }
  {
    std::lock_guard<std::mutex> lock(sink_.mutex);
    ASSERT_FALSE(sink_.remoteKeys.empty());
    // The notice carries the capture time given to the encoder, 1000 for the first picture, which
    // shows that the time survives packing and reassembly.
    EXPECT_EQ(sink_.remoteKeys[0], std::make_pair(3, 1000u));
    ASSERT_FALSE(sink_.decodedKeys.empty());
    EXPECT_EQ(sink_.decodedKeys[0].first, 3);
    EXPECT_TRUE(sink_.needed.empty());
  }
  tagRecvVideoStat stat;
  session_.GetRecvVideoStat(&stat);
  EXPECT_EQ(stat.uWidth, static_cast<uint32_t>(kW));
  EXPECT_EQ(stat.uHeight, static_cast<uint32_t>(kH));
  EXPECT_EQ(stat.uCodecType, 3u);
  session_.UnInit();
  EXPECT_EQ(lines_.count("THREAD. Dec thread end. thread pointer = "), 1u);
  EXPECT_EQ(Feed(packets_.frames[0][0]), 0);
}

TEST_F(VideoSessionTest, OnlyPacketsThatLeaveAFinishedFrameWakeTheWorker) {
  Encode(2);
  InitByHand();
  const std::vector<Bytes>& key = packets_.frames[0];
  // Bytes 7 and 8 of every packet give the frame's data and parity packet counts. At least two
  // data packets are needed here, or there would be none that leaves the frame unfinished.
  const int n = key[0][7];
  const int m = key[0][8];
  ASSERT_GE(n, 2);
  ASSERT_EQ(key.size(), static_cast<size_t>(n + m));
  for (int k = 0; k < n - 1; ++k) ASSERT_EQ(Feed(key[k]), 1);
  EXPECT_EQ(session_.WakeUps(), 0u);
  // The last data packet finishes the frame; every packet after it wakes
  // the worker again while the frame waits.
  ASSERT_EQ(Feed(key[n - 1]), 1);
  EXPECT_EQ(session_.WakeUps(), 1u);
  for (int k = n; k < n + m; ++k) Feed(key[k]);
  // One wake-up came from the last data packet and one from each of the m parity packets: with m =
  // 2 the count is 3. Parity results go unchecked because the frame is already complete.
  EXPECT_EQ(session_.WakeUps(), static_cast<uint32_t>(1 + m));

  Decode();
  EXPECT_EQ(session_.FramesTaken(), 1u);
  ASSERT_EQ(owner_.Pictures().size(), 1u);
  // The queue is empty again: a packet that finishes nothing is quiet.
  const std::vector<Bytes>& next = packets_.frames[1];
  // A small second frame may fit in one packet. That packet would finish it and rightly wake the
  // worker, so the quiet case is checked only with two or more data packets.
  if (next[0][7] >= 2) {
    Feed(next[0]);
    EXPECT_EQ(session_.WakeUps(), static_cast<uint32_t>(1 + m));
  }
  // A wake-up with nothing finished takes nothing.
  const uint32_t taken = session_.FramesTaken();
  Decode();
  EXPECT_EQ(session_.FramesTaken(), taken);
}

TEST_F(VideoSessionTest, FramesFinishedFasterThanTheWorkerTakesThemAreAllShown) {
  Encode(3);
  InitByHand();
  for (const std::vector<Bytes>& frame : packets_.frames)
    for (const Bytes& packet : frame) ASSERT_EQ(Feed(packet), 1);
  // Three frames wait, with only two wake-ups left in the worker's queue.
  ASSERT_GE(session_.WakeUps(), 3u);
  // WakeUps counts every request, while the worker's queue holds just two of them. At one frame
  // per wake-up, the third frame would stay behind if the worker relied on those two alone.
  ASSERT_EQ(session_.Worker().QueuedData(), 2u);
  // No further packet comes: the worker still shows all three.
  ASSERT_EQ(session_.Worker().Start(1, 0), CVrtThreadModelBase::kThreadDone);
  ASSERT_TRUE(owner_.WaitFor(3));
  const std::vector<Picture> pictures = owner_.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i)
    EXPECT_GE(LumaPsnr(pictures[i].data, sources_[i], kW, kH), 30.0) << i;
}

TEST_F(VideoSessionTest, TheDecoderIsReinitialisedOnceWhenTheStreamTurnsHevc) {
  videostream_test::X264Stream avc(128, 96, 24);
  videostream_test::HevcStream hevc(128, 96);
  ASSERT_TRUE(avc.ok());
  ASSERT_TRUE(hevc.ok());
  InitByHand();
  // Wire codec 1 makes the session report codec type 3, and wire codec 5 makes it report 6 further
  // down.
  Feed(SinglePacketFrame(0, 0, 1, 0, 1, avc.Next(true), 100));
  Decode();
  Feed(SinglePacketFrame(1, 1, 1, 0, 1, avc.Next(false), 167));
  Decode();
  EXPECT_EQ(session_.CodecType(), 3u);
  EXPECT_EQ(session_.Decoder()->CodecType(), 3);
  // HEVC from a new group: key frame, then two frames that need the
  // decoder's state from the frame before.
  Feed(SinglePacketFrame(0, 0, 2, 0, 5, hevc.Next(true), 234));
  Decode();
  EXPECT_EQ(session_.CodecType(), 6u);
  // The reported type alone would not show that the decoder was exchanged, so the codec object
  // itself is checked.
  EXPECT_NE(dynamic_cast<H265Dec*>(session_.Decoder()->Codec()), nullptr);
  Feed(SinglePacketFrame(1, 1, 2, 0, 5, hevc.Next(false), 301));
  Decode();
  // This frame names frame 1 as its reference. Had the decoder been set up again after the key
  // frame, its state would be gone and this frame could not be decoded.
  Feed(SinglePacketFrame(1, 2, 2, 1, 5, hevc.Next(false), 368));
  Decode();
  // Two AVC frames and three HEVC frames. All five give pictures, and the empty list of requests
  // below shows that the switch cost no extra key frame.
  EXPECT_EQ(session_.FramesTaken(), 5u);
  const std::vector<Picture> pictures = owner_.Pictures();
  ASSERT_EQ(pictures.size(), 5u);
  for (const Picture& p : pictures) {
    EXPECT_EQ(p.width, 128);
    EXPECT_EQ(p.height, 96);
  }
  std::lock_guard<std::mutex> lock(sink_.mutex);
  EXPECT_TRUE(sink_.needed.empty());
}

TEST_F(VideoSessionTest, FailedFramesAskForOneKeyFramePerGroup) {
  InitByHand();
  const Bytes junk = {0, 0, 0, 1, 0x41, 0x9a, 0x10, 0x22, 0x33};
  // A key-frame packet of group 5 opens the stream; its frame never
  // completes, so the group's later frames have no reference.
  Header h;
  h.type = 0;
  h.gop = 5;
  // Two data packets are announced but only one is sent, so the key frame stays incomplete for
  // good.
  h.n = 2;
  Feed(recvpacket_test::packet(h, {0, 0, 1, 0x00, 0x00, 0x01}));
  Feed(SinglePacketFrame(2, 1, 5, 0, 1, junk, 10));
  Decode();
  Feed(SinglePacketFrame(2, 2, 5, 1, 1, junk, 20));
  Decode();
  EXPECT_EQ(session_.FramesTaken(), 2u);
  // Both frames were taken and failed, yet only the first sent a request: the session remembers
  // the last group it asked for, which starts at 0.
  EXPECT_EQ(lines_.count("Send NACK Require I/GF GOPIndex[5] GopIndexLastNack[0]"), 1u);
  {
    std::lock_guard<std::mutex> lock(sink_.mutex);
    ASSERT_EQ(sink_.needed.size(), 1u);
    // The pair is the group and the frame that first failed in it. Frame 2 of the same group adds
    // nothing.
    EXPECT_EQ(sink_.needed[0], std::make_pair(5, 1u));
  }
  // The next group asks again.
  Feed(SinglePacketFrame(2, 1, 6, 0, 1, junk, 30));
  Decode();
  EXPECT_EQ(lines_.count("Send NACK Require I/GF GOPIndex[6] GopIndexLastNack[5]"), 1u);
  std::lock_guard<std::mutex> lock(sink_.mutex);
  EXPECT_EQ(sink_.needed.size(), 2u);
}

TEST_F(VideoSessionTest, AGapAbove500MsIsAStall) {
  struct Case {
    uint32_t gap;
    uint32_t stalls;
  };
  // The two cases sit on either side of the limit: a gap of exactly 500 ms is still no stall, and
  // 501 ms is one.
  for (const Case c : {Case{500, 0}, Case{501, 1}}) {
    // A fresh session per case keeps the first case's statistics out of the second.
    CVideoSession session(1, 0, 0);
    ASSERT_EQ(session.Init(0, 0, &owner_, &sink_), 1);
    Bytes picture(16 * 16 * 3 / 2, 90);
    tagDecFrameAttr attr;
    // Pictures at 0, 100, 100 + gap, then every 100 ms until the window
    // of 4 seconds closes.
    std::vector<uint32_t> times = {0, 100, 100 + c.gap};
    while (times.back() < 4000) times.push_back(times.back() + 100);
    // The clock keeps its position between cases, so times are offsets from its current reading.
    // For a gap of 501 the pictures come at 0, 100, 601, 701 and so on up to 4001.
    const plat::MonoTime base = clock_->monotonicNow();
    for (uint32_t t : times) {
      clock_->setMonotonic(base + plat::millis(t));
      // Calls the decoder's callback directly, so the timing is exact and no encoded data is
      // needed.
      session.OnDecCallBack(picture.data(), 16, 16, 0, 2, 1, &attr);
    }
    tagRecvVideoStat stat;
    session.GetRecvVideoStat(&stat);
    EXPECT_EQ(stat.uStalls, c.stalls) << c.gap;
    EXPECT_EQ(stat.uWidth, 16u);
    session.UnInit();
  }
}

TEST_F(VideoSessionTest, TheOwnersFormatDecidesWhetherThePictureIsConverted) {
  ASSERT_EQ(session_.Init(0, 0, &owner_, &sink_), 1);
  Bytes picture(32 * 32 * 3 / 2, 0);
  // Luma is 150 and chroma 100 throughout. Scaling a flat picture must leave its values alone, so
  // the result can be checked without knowing the filter; the tolerance of 1 allows for rounding.
  std::memset(picture.data(), 150, 32 * 32);
  std::memset(picture.data() + 32 * 32, 100, picture.size() - 32 * 32);
  tagDecFrameAttr attr;
  session_.OnDecCallBack(picture.data(), 32, 32, 90, 0, 1, &attr);
  owner_.wantWidth = 16;
  owner_.wantHeight = 16;
  session_.OnDecCallBack(picture.data(), 32, 32, 90, 0, 1, &attr);
  const std::vector<Picture> pictures = owner_.Pictures();
  ASSERT_EQ(pictures.size(), 2u);
  // Format 0 at the decoded size: the decoder's own picture.
  EXPECT_EQ(pictures[0].pointer, picture.data());
  EXPECT_EQ(pictures[0].width, 32);
  EXPECT_EQ(pictures[0].rotation, 90);
  EXPECT_EQ(pictures[0].index, 1);
  // Another size: a scaled copy of the flat picture.
  EXPECT_NE(pictures[1].pointer, picture.data());
  ASSERT_EQ(pictures[1].width, 16);
  ASSERT_EQ(pictures[1].height, 16);
  for (size_t i = 0; i < 16 * 16; ++i) ASSERT_NEAR(pictures[1].data[i], 150, 1) << i;
  // Key frames are reported as decoded.
  std::lock_guard<std::mutex> lock(sink_.mutex);
  // Both direct calls passed 0 as the frame type, the value for a key frame, so each one is
  // reported.
  EXPECT_EQ(sink_.decodedKeys.size(), 2u);
}

// The real encoder behind the controller, keeping every access unit.
class KeepingCodec final : public VCodec {
 public:
  explicit KeepingCodec(std::vector<Bytes>* units) : units_(units) {}
  int Init(const void* p) override { return inner_.Init(p); }
  int Uninit() override { return inner_.Uninit(); }
  void SetCallback(void* owner, VCodecOutputFn fn, uintptr_t extra) override {
    owner_ = owner;
    fn_ = fn;
    // The inner encoder reports to this object, which keeps the unit and then passes it to the
    // saved callback. SetCallback must therefore come before any Process call that yields output.
    inner_.SetCallback(this, &KeepingCodec::onOutput, extra);
  }
  int GetCapability(tagVCodecCapability* c) override { return inner_.GetCapability(c); }
  int Process(const uint8_t* d, int32_t l, uint32_t c, int32_t t) override { return inner_.Process(d, l, c, t); }
  int Param(int32_t code, int32_t* value) override { return inner_.Param(code, value); }

 private:
  static void onOutput(void* self, const uint8_t* data, int32_t length, uint32_t count, float qp) {
    auto* k = static_cast<KeepingCodec*>(self);
    k->units_->emplace_back(data, data + length);
    k->fn_(k->owner_, data, length, count, qp);
  }
  H264Enc inner_;
  // Borrowed from the creator, so the vector must outlive the codec.
  std::vector<Bytes>* units_;
  void* owner_ = nullptr;
  VCodecOutputFn fn_ = nullptr;
};

// Two groups of pictures with parity, fed through a lossy link into a
// session whose worker the test drives.
class VideoSessionLossTest : public VideoSessionTest {
 protected:
  static constexpr int kFrames = 30;

  void SetUp() override {
    VideoSessionTest::SetUp();
    CVideoEncoder enc(true, false);
    // Set before Init so that the codec the controller works with is the recording one. The check
    // on units_ below confirms one access unit per picture.
    enc.SetCodecFactory([this](int32_t, bool) { return new KeepingCodec(&units_); });
    enc.SetCallbacks(&packets_, &Packets::onPackets, &Packets::onEvent);
    enc.SetTemporalMode(1);
    ASSERT_EQ(enc.Init(3, kW, kH, 15, 500, 10, 30, 0, false, 30, false), 1);
    enc.SetFecInfo(30, 20, 20, 0, 0, 0, 0, 0, 0);
    enc.SetPkgSize(1300, 1300, 1300);
    for (int i = 0; i < kFrames; ++i) {
      sources_.push_back(SmoothPicture(kW, kH, i));
      ASSERT_EQ(enc.EncodeFrame(0, sources_.back().data(), kW, kH, 1000 + 67 * i, 0), 1) << i;
      clock_->advance(plat::millis(67));
    }
    ASSERT_EQ(packets_.frames.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(units_.size(), static_cast<size_t>(kFrames));
    // One decoder reads all units in order because later frames build on earlier ones. Its luma is
    // the exact result expected from a stream without loss.
    videoencoder_test::StreamDecoder dec;
    for (const Bytes& unit : units_) {
      int w = 0, h = 0;
      Bytes luma;
      ASSERT_TRUE(dec.Decode(unit, &w, &h, &luma));
      ASSERT_EQ(w, kW);
      reference_.push_back(luma);
    }
    InitByHand();
  }
  // Byte 5 of a packet is the frame type. Type 0 is a key frame; types 2 and 3 differ in what
  // their loss costs, as the last test shows.
  static int Type(const std::vector<Bytes>& frame) { return frame[0][5]; }
  // Sends frame i without the data packets `dropped` says (by index) and
  // lets the worker take whatever is finished.
  void Send(int i, const std::function<bool(int index, int n, int m)>& dropped) {
    const std::vector<Bytes>& frame = packets_.frames[i];
    const int n = frame[0][7], m = frame[0][8];
    // Parity packets are always sent, and dropped is asked about data packets only. A schedule
    // that keeps state in it thus advances once per data packet.
    for (int k = 0; k < n + m; ++k)
      if (k >= n || !dropped(k, n, m)) Feed(frame[k]);
    // Starting from a value the counter does not have forces a first pass. With one frame ready,
    // the first Decode moves the count from 0 to 1, the second changes nothing and the loop ends.
    for (uint32_t taken = ~0u; taken != session_.FramesTaken();) {
      taken = session_.FramesTaken();
      Decode();
    }
  }
  // The delivered pictures against the reference decode of `frames`.
  void ExpectDelivered(const std::vector<int>& frames) {
    const std::vector<Picture> pictures = owner_.Pictures();
    ASSERT_EQ(pictures.size(), frames.size());
    for (size_t j = 0; j < frames.size(); ++j) {
      const int i = frames[j];
      ASSERT_EQ(pictures[j].width, kW);
      // Decoding is deterministic, so a picture repaired through parity must equal the reference
      // byte for byte. Only the luma at the front of the picture is compared, as that is all the
      // reference holds.
      EXPECT_EQ(std::memcmp(pictures[j].data.data(), reference_[i].data(), reference_[i].size()), 0)
          << "picture " << j << " frame " << i;
      EXPECT_GE(LumaPsnr(pictures[j].data, sources_[i], kW, kH), 30.0) << i;
    }
  }

  std::vector<Bytes> units_;
  std::vector<Bytes> reference_;
};

TEST_F(VideoSessionLossTest, LossesTheParityCoversCostNoFrame) {
  ASSERT_EQ(Type(packets_.frames[0]), 0);
  ASSERT_EQ(Type(packets_.frames[15]), 0);
  ASSERT_GE(packets_.frames[0][0][8], 1) << "the key frame carries parity";
  uint32_t seed = 7;
  int lost = 0;
  for (int i = 0; i < kFrames; ++i) {
    // Up to M data packets of the frame, picked by a seeded schedule.
    Send(i, [&](int k, int n, int m) {
      // The fixed seed and unsigned wrap-around give the same losses on every run.
      seed = seed * 1103515245u + 12345u;
      // Only every (n / m + 1)th packet may be dropped, which caps the losses at m. With n = 10
      // and m = 3 the step is 4, so at most packets 0, 4 and 8 go. The test for m > 0 comes first
      // to prevent a division by zero.
      const bool drop = m > 0 && k < n && (seed >> 16) % 2 == 0 && k % (n / m + 1) == 0;
      lost += drop;
      return drop;
    });
  }
  // Without at least one real loss the test would pass without having used the parity.
  EXPECT_GT(lost, 0);
  std::vector<int> all(kFrames);
  for (int i = 0; i < kFrames; ++i) all[i] = i;
  ExpectDelivered(all);
  std::lock_guard<std::mutex> lock(sink_.mutex);
  EXPECT_TRUE(sink_.needed.empty());
}

TEST_F(VideoSessionLossTest, ALostFrameStopsOnlyTheFramesThatNeedIt) {
  // Frame 5 (type 2) and frame 8 (type 3) lose every data packet.
  ASSERT_EQ(Type(packets_.frames[5]), 2);
  ASSERT_EQ(Type(packets_.frames[8]), 3);
  // Both frames lose all their data packets while their parity still arrives, which is not enough
  // to rebuild them.
  for (int i = 0; i < kFrames; ++i) Send(i, [&](int, int, int) { return i == 5 || i == 8; });
  // The type-2 frame costs only itself; the type-3 frame its whole group
  // until the next key frame, with one key-frame request.
  std::vector<int> delivered;
  // Leaves frames 0 to 4, 6, 7 and 15 to 29, which is 22 pictures.
  for (int i = 0; i < kFrames; ++i)
    if (i != 5 && (i < 8 || i >= 15)) delivered.push_back(i);
  ExpectDelivered(delivered);
  EXPECT_EQ(lines_.count("Send NACK Require I/GF GOPIndex[1] GopIndexLastNack[0]"), 1u);
  std::lock_guard<std::mutex> lock(sink_.mutex);
  ASSERT_EQ(sink_.needed.size(), 1u);
  // Frame 9 is the first to miss its reference, frame 8, so it triggers the request. Frames 10 to
  // 14 belong to the same group and stay silent, and losing frame 5 asks for nothing because no
  // later frame needs it.
  EXPECT_EQ(sink_.needed[0], std::make_pair(1, 9u));
}

}  // namespace videosession_test
