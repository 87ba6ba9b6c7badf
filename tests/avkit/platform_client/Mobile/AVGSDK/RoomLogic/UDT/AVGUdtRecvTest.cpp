// The reliable-UDP receiver on a manual clock: time stamp extension, the
// frame-aware loss count, output order and its 3 s start, requests for
// gaps, parameters, silent channels, clear requests and the loss
// calculation. Passes are run directly (RunOnce); one test runs the
// receiver's own thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace udtrecvtest {

constexpr uint64_t kSender = 42;
constexpr uint8_t kAudio = 1;
constexpr uint8_t kVideo = 2;

std::mutex recvLinesMutex;
std::vector<std::string> recvLines;
int keepRecvLine(const char* line, int) {
  std::lock_guard<std::mutex> lock(recvLinesMutex);
  recvLines.emplace_back(line);
  return 0;
}
int linesWith(const std::string& text) {
  std::lock_guard<std::mutex> lock(recvLinesMutex);
  int n = 0;
  for (const std::string& l : recvLines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

// Frame information as GetVideoPkgInfo writes it.
struct FrameInfo {
  uint8_t frameType = 0;
  uint8_t pkgIdx = 0;
  uint8_t pkgCnt = 1;
  uint8_t fecCnt = 0;
  uint8_t frameIdx = 0;
  uint8_t gopIdx = 0;
  bool present = true;
};

class RecordingRecvCallBack : public IUdtRecvEventCallBack {
 public:
  void OnRecvPacket(UDTRecvData* packet) override { out.push_back(seqOf.at(packet)); }
  void OnRequestData(int reserved, const tagUDTRequestItem* items, uint32_t count, int flag) override {
    EXPECT_EQ(0, reserved);
    EXPECT_EQ(1, flag);
    requests.emplace_back(items, items + count);
  }
  int GetVideoPkgInfo(UDTRecvData* packet, uint8_t* info) override {
    ++infoCalls;
    const FrameInfo& f = infoOf[packet];
    std::fill(info, info + 12, 0);
    if (!f.present) return -1;
    info[0] = 12;
    info[2] = f.frameType;
    info[3] = f.pkgIdx;
    info[4] = f.pkgCnt;
    info[5] = f.fecCnt;
    info[6] = f.frameIdx;
    info[7] = f.gopIdx;
    return 1;
  }
  std::map<UDTRecvData*, uint32_t> seqOf;
  std::map<UDTRecvData*, FrameInfo> infoOf;
  std::vector<uint32_t> out;
  std::vector<std::vector<tagUDTRequestItem>> requests;
  int infoCalls = 0;
};

class PassRecv : public CAVGUdtRecv {
 public:
  using CAVGUdtRecv::CAVGUdtRecv;
  void StartWithoutThread() { PrepareStart(); }
};

class UdtRecvTest : public xptasktest::ManualClockTest {
 protected:
  UdtRecvTest() : recv_(&callback_) {
    {
      std::lock_guard<std::mutex> lock(recvLinesMutex);
      recvLines.clear();
    }
    LogWriter::resetForTesting();
    LogWriter::GetInstance()->SetLogParam(false, false, "", &keepRecvLine);
    recv_.StartWithoutThread();
  }
  ~UdtRecvTest() override {
    for (UDTRecvData* p : packets_) p->Release();
    LogWriter::GetInstance()->SetLogParam(false, false, "", nullptr);
    LogWriter::resetForTesting();
  }
  void give(uint32_t seq, uint16_t ts, uint8_t subType = kAudio, uint64_t uin = kSender,
            const FrameInfo& info = FrameInfo{}) {
    auto* packet = new UDTRecvData();
    packets_.push_back(packet);
    callback_.seqOf[packet] = seq;
    callback_.infoOf[packet] = info;
    recv_.RecvData(seq, uin, 0, ts, subType, packet);
  }
  // Moves the clock in `stepMs` steps, one pass after each.
  void run(int totalMs, int stepMs = 10) {
    for (int t = 0; t < totalMs; t += stepMs) {
      advanceMs(stepMs);
      recv_.RunOnce();
    }
  }
  RecordingRecvCallBack callback_;
  PassRecv recv_;
  std::vector<UDTRecvData*> packets_;
};

TEST_F(UdtRecvTest, TimeStampsOfOneSenderExtendOverTheWrap) {
  for (uint16_t ts : {65000, 65500, 100, 600}) give(1, ts);
  EXPECT_EQ((std::vector<uint32_t>{65000, 65500, 65636, 66136}), recv_.IncomingStamps());
  // Another sender has its own extension.
  give(1, 100, kAudio, 7);
  EXPECT_EQ(100u, recv_.IncomingStamps().back());
}

// Packets of several senders and kinds interleaved in one pass: each keeps
// its sender's time stamp extension and lands in its own channel, also
// after a clear removed a channel and after Clear emptied everything.
TEST_F(UdtRecvTest, InterleavedSendersKeepTheirOwnStampsAndChannels) {
  constexpr uint64_t kOther = 7;
  const uint16_t senderStamps[] = {65000, 65500, 100, 600};
  const uint16_t otherStamps[] = {30000, 30500, 31000, 31500};
  for (int i = 0; i < 4; ++i) {
    give(1 + i, senderStamps[i]);
    give(11 + i, otherStamps[i], kAudio, kOther);
  }
  EXPECT_EQ((std::vector<uint32_t>{65000, 30000, 65500, 30500, 65636, 31000, 66136, 31500}), recv_.IncomingStamps());
  recv_.Clear();
  give(5, 100);
  EXPECT_EQ((std::vector<uint32_t>{100}), recv_.IncomingStamps());
  recv_.Clear();

  recv_.SetFrameAware(false);
  recv_.m_dwRoomLogicState = 3;
  for (uint32_t i = 0; i < 4; ++i) {
    give(1 + i, 1000);
    give(11 + i, 1000, kAudio, kOther);
    give(21 + i, 1000, kVideo);
  }
  recv_.RunOnce();
  EXPECT_EQ(3u, recv_.ChannelCount());
  recv_.ClearRecvChn(kSender, false);
  give(25, 1000, kVideo);  // queued before the clear is applied: dropped with the channel
  recv_.RunOnce();
  EXPECT_EQ(2u, recv_.ChannelCount());
  give(26, 1000, kVideo);
  give(15, 1000, kAudio, kOther);
  recv_.RunOnce();
  EXPECT_EQ(3u, recv_.ChannelCount());
  run(600);
  // Channels in key order (sender 7 before 42, audio before video), each
  // in sequence order.
  EXPECT_EQ((std::vector<uint32_t>{11, 12, 13, 14, 15, 1, 2, 3, 4, 26}), callback_.out);
}

TEST_F(UdtRecvTest, FrameAwareOffReadsNoFrameInformationAndStartsVideoAt500) {
  recv_.SetFrameAware(false);
  give(1, 1000, kVideo);
  recv_.RunOnce();
  EXPECT_EQ(0, callback_.infoCalls);
  EXPECT_EQ(500, recv_.ChannelDelay(kSender, kVideo));
  // In frame-aware mode a new video channel starts at 220 and is read.
  recv_.SetFrameAware(true);
  give(1, 1000, kVideo, 9);
  recv_.RunOnce();
  EXPECT_EQ(1, callback_.infoCalls);
  EXPECT_EQ(220, recv_.ChannelDelay(9, kVideo));
}

TEST_F(UdtRecvTest, NewFrameSixtyOneAfterThePreviousCountsFiftyLost) {
  give(1, 1000, kVideo, kSender, FrameInfo{0, 0, 1, 0, 0, 0});
  give(2, 1000, kVideo, kSender, FrameInfo{0, 0, 1, 0, 0, 1});  // second GOP
  give(63, 1000, kVideo, kSender, FrameInfo{3, 0, 1, 0, 1, 1});
  recv_.RunOnce();
  EXPECT_EQ(0, recv_.LossCount(kSender, kVideo, 2));
  EXPECT_EQ(50, recv_.LossCount(kSender, kVideo, 63));
  EXPECT_EQ(1, linesWith("Lost 60 is bigger than 50, curSeq 63 preSeq 2 preGIdx  1 preFIdx  0 curgIdx  1 "
                         "curFIdx  1"));
  EXPECT_EQ(0u, recv_.MalformedCount());
}

TEST_F(UdtRecvTest, MalformedFrameInformationCountsMinusOne) {
  FrameInfo none;
  none.present = false;
  give(1, 1000, kVideo, kSender, none);
  recv_.RunOnce();
  EXPECT_EQ(-1, recv_.LossCount(kSender, kVideo, 1));
  EXPECT_EQ(1u, recv_.MalformedCount());
  EXPECT_EQ(0, linesWith("Pkg num error"));
  give(2, 1000, kVideo, kSender, FrameInfo{0, 5, 2, 0, 0, 0});  // index past the count
  recv_.RunOnce();
  EXPECT_EQ(-1, recv_.LossCount(kSender, kVideo, 2));
  EXPECT_EQ(2u, recv_.MalformedCount());
  EXPECT_EQ(1, linesWith("Pkg num error, pkg 2 fec 0 pkgidx 5"));
}

TEST_F(UdtRecvTest, OutputWaitsThreeSecondsForTheRoomStateThenGoesInOrder) {
  recv_.SetFrameAware(false);
  give(3, 1000);
  give(1, 1000);
  give(2, 1000);
  give(2, 1000);  // duplicate
  recv_.RunOnce();
  run(3000, 100);
  EXPECT_TRUE(callback_.out.empty());
  run(100, 100);
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), callback_.out);
  EXPECT_EQ(1u, recv_.m_dwRoomLogicState.load());
  give(4, 4100);  // sent 3100 ms after the others, on time
  run(4000, 100);
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), callback_.out);
  EXPECT_EQ(1, linesWith("UDTR: m_dwRoomLogicState didn't set to true for a long time(3s)! force to be true."));
}

TEST_F(UdtRecvTest, GapsAreRequestedAfterTheReGetTime) {
  recv_.SetFrameAware(false);
  recv_.m_dwRoomLogicState = 3;
  recv_.RunOnce();  // the first check
  advanceMs(100);
  give(1, 1000);
  give(4, 1000);
  recv_.RunOnce();
  advanceMs(150);  // 250: a request pass, but the pair is only 150 ms old
  recv_.RunOnce();
  EXPECT_TRUE(callback_.requests.empty());
  advanceMs(250);  // 500: 400 ms old
  recv_.RunOnce();
  ASSERT_EQ(1u, callback_.requests.size());
  ASSERT_EQ(2u, callback_.requests[0].size());
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(kSender, callback_.requests[0][i].uin);
    EXPECT_EQ(kAudio, callback_.requests[0][i].cSubType);
    EXPECT_EQ(2 + i, callback_.requests[0][i].dwSeq);
    EXPECT_EQ(0, callback_.requests[0][i].cFlag);
  }
  EXPECT_TRUE(callback_.out.empty());
  // With requests off, the same gaps are not asked for.
  recv_.EnableRequest(false);
  advanceMs(250);
  give(5, 1600);
  give(9, 1600);
  recv_.RunOnce();
  advanceMs(400);
  recv_.RunOnce();
  EXPECT_EQ(1u, callback_.requests.size());
}

// A request pass walks past neighbours with nothing between them to the
// gaps, and stops collecting once ten numbers are in its list: one wide
// gap may add more at once, the gap after it waits.
TEST_F(UdtRecvTest, ARequestPassWalksPastNeighboursAndStopsAtTenNumbers) {
  recv_.SetFrameAware(false);
  recv_.m_dwRoomLogicState = 3;
  recv_.RunOnce();  // the first check
  advanceMs(100);
  for (uint32_t seq = 1; seq <= 20; ++seq) give(seq, 1000);
  give(33, 1000);
  give(36, 1000);
  recv_.RunOnce();
  advanceMs(400);
  recv_.RunOnce();
  ASSERT_EQ(1u, callback_.requests.size());
  std::vector<uint32_t> asked;
  for (const tagUDTRequestItem& item : callback_.requests[0]) asked.push_back(item.dwSeq);
  std::vector<uint32_t> wide;
  for (uint32_t seq = 21; seq <= 32; ++seq) wide.push_back(seq);
  EXPECT_EQ(wide, asked);
  EXPECT_EQ(12u, recv_.RequestedNumbers());
}

TEST_F(UdtRecvTest, ReceiveParametersKeepTheirFloorsAndZeroKeeps) {
  tagUDTRecvParams p;
  p.wFirstReGetTime = 150;
  p.wDataRequestInterval = 50;
  p.wTimelineDeltaMax = 3000;
  recv_.UDTSetRecvParams(p);
  EXPECT_EQ(200u, recv_.FirstReGetTime());
  EXPECT_EQ(100u, recv_.DataRequestInterval());
  EXPECT_EQ(3000u, recv_.TimelineDeltaMax());
  recv_.UDTSetRecvParams(tagUDTRecvParams{});
  EXPECT_EQ(200u, recv_.FirstReGetTime());
  EXPECT_EQ(100u, recv_.DataRequestInterval());
  EXPECT_EQ(3000u, recv_.TimelineDeltaMax());
  p.wFirstReGetTime = 450;
  recv_.UDTSetRecvParams(p);
  EXPECT_EQ(450u, recv_.FirstReGetTime());
  EXPECT_EQ(1, linesWith("UDTRSetRecvParams FirstReGetTime:450 DataRequestInterval:100 TimelineDeltaMax:3000"));
}

TEST_F(UdtRecvTest, SilentChannelWithNothingPendingIsRemoved) {
  recv_.SetFrameAware(false);
  recv_.m_dwRoomLogicState = 3;
  recv_.RunOnce();
  give(1, 1000);
  recv_.RunOnce();
  run(1000, 100);
  ASSERT_EQ((std::vector<uint32_t>{1}), callback_.out);
  run(3900, 100);  // 4900 ms silent: kept
  EXPECT_EQ(1u, recv_.ChannelCount());
  run(2500, 100);
  EXPECT_EQ(0u, recv_.ChannelCount());
  EXPECT_EQ(1, linesWith("CheckTimeOut Erase UIN:42 subType  1 time_out "));
  // Everything expected arrived: the loss calculation logs nothing.
  EXPECT_EQ(0, linesWith("UDTR CalcRecvLoss"));
  uint32_t rate = 1, expected = 0, received = 0, mode = 1;
  recv_.GetRecvStat(&rate, &expected, &received, &mode);
  EXPECT_EQ(0u, rate);
  EXPECT_EQ(0u, mode);
}

TEST_F(UdtRecvTest, ClearRequestsRemoveOneSendersVideoOrEverything) {
  give(1, 1000, kAudio, kSender);
  give(1, 1000, kVideo, kSender);
  give(1, 1000, kAudio, 7);
  recv_.RunOnce();
  ASSERT_EQ(3u, recv_.ChannelCount());
  recv_.ClearRecvChn(kSender, false);
  recv_.RunOnce();
  EXPECT_EQ(2u, recv_.ChannelCount());
  EXPECT_EQ(-1, recv_.ChannelDelay(kSender, kVideo));
  EXPECT_NE(-1, recv_.ChannelDelay(kSender, kAudio));
  recv_.ClearRecvChn(0, true);
  give(2, 1000, kAudio, 7);  // queued before the clear is applied
  recv_.RunOnce();
  EXPECT_EQ(0u, recv_.ChannelCount());
  EXPECT_EQ(1, linesWith("ClearRecvChn: uin 0 IsClearAll 1"));
}

TEST_F(UdtRecvTest, LossOverThePeriodGivesRateAndMode) {
  recv_.SetFrameAware(false);
  recv_.m_dwRoomLogicState = 3;
  recv_.EnableRequest(false);
  recv_.RunOnce();
  for (uint32_t seq : {1u, 2u, 4u, 5u}) give(seq, 1000);
  recv_.RunOnce();
  run(1000, 100);
  ASSERT_EQ((std::vector<uint32_t>{1, 2, 4, 5}), callback_.out);
  const std::string line = "UDTR CalcRecvLoss Total:5  Real:4 LossRate:2000 LossMode:100";
  for (int i = 0; i < 100 && linesWith(line) == 0; ++i) run(100, 100);
  ASSERT_EQ(1, linesWith(line));
  uint32_t rate = 0, expected = 0, received = 0, mode = 0;
  recv_.GetRecvStat(&rate, &expected, &received, &mode);
  EXPECT_EQ(2000u, rate);
  EXPECT_EQ(5u, expected);
  EXPECT_EQ(4u, received);
  EXPECT_EQ(100u, mode);
}

// The receiver's own thread follows the manual clock, and Stop's pause is
// real time.
TEST_F(UdtRecvTest, ThreadPassesFollowTheClockAndStopDoesNotWaitForIt) {
  RecordingRecvCallBack callback;
  CAVGUdtRecv threaded(&callback);
  threaded.SetFrameAware(false);
  threaded.Start();
  EXPECT_FALSE(threaded.IsStopped());
  threaded.m_dwRoomLogicState = 3;
  auto* packet = new UDTRecvData();
  callback.seqOf[packet] = 1;
  threaded.RecvData(1, kSender, 0, 1000, kAudio, packet);
  // Bounded in real time: the clock moves until the thread's pass shows.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (threaded.ChannelCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    advanceMs(10);
    std::this_thread::yield();
  }
  EXPECT_EQ(1u, threaded.ChannelCount());
  threaded.Stop();
  EXPECT_TRUE(threaded.IsStopped());
  EXPECT_EQ(0u, threaded.ChannelCount());
  // Packets arriving while stopped are dropped.
  threaded.RecvData(2, kSender, 0, 1000, kAudio, packet);
  EXPECT_TRUE(threaded.IncomingStamps().empty());
  packet->Release();
}

// The room's hello reads the loss figures on its own thread while the
// receiver's thread works out the next ones: the reads go on during the
// passes (not only after the pass count says one ended) and see one whole
// set.
TEST_F(UdtRecvTest, TheLossFiguresAreReadWhileTheThreadWorksThemOut) {
  RecordingRecvCallBack callback;
  CAVGUdtRecv threaded(&callback);
  threaded.SetFrameAware(false);
  threaded.EnableRequest(false);
  threaded.Start();
  threaded.m_dwRoomLogicState = 3;
  std::vector<UDTRecvData*> packets;
  for (uint32_t seq : {1u, 2u, 4u, 5u}) {
    auto* packet = new UDTRecvData();
    packets.push_back(packet);
    callback.seqOf[packet] = seq;
    threaded.RecvData(seq, kSender, 0, 1000, kAudio, packet);
  }
  uint32_t rate = 0, expected = 0, received = 0, mode = 0;
  // Bounded in real time: the clock moves until a period's figures show.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (expected == 0 && std::chrono::steady_clock::now() < deadline) {
    // The thread asleep, its wake-up time fixed: the move ends the sleep.
    const uint64_t passes = threaded.Passes();
    while (threaded.Sleeps() != passes + 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    advanceMs(100);
    do {
      threaded.GetRecvStat(&rate, &expected, &received, &mode);
    } while (expected == 0 && threaded.Passes() == passes && std::chrono::steady_clock::now() < deadline);
  }
  EXPECT_EQ(2000u, rate);
  EXPECT_EQ(5u, expected);
  EXPECT_EQ(4u, received);
  EXPECT_EQ(100u, mode);
  threaded.Stop();
  for (UDTRecvData* p : packets) p->Release();
}

// Once the thread sleeps (one sleep more than passes), 10 ms of the manual
// clock run exactly one pass, however far the clock jumps; the next sleep
// then counts from the pass.
TEST_F(UdtRecvTest, OnceAsleepTheThreadRunsOnePassPerTenMillisecondsMoved) {
  RecordingRecvCallBack callback;
  CAVGUdtRecv threaded(&callback);
  threaded.Start();
  const auto settled = [&](uint64_t passes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (threaded.Passes() == passes && threaded.Sleeps() == passes + 1) return true;
      std::this_thread::yield();
    }
    return false;
  };
  ASSERT_TRUE(settled(0));
  struct Move {
    int ms;
    uint64_t passesAfter;
  } moves[] = {{10, 1}, {10, 2}, {35, 3}, {10, 4}};
  for (const Move& m : moves) {
    advanceMs(m.ms);
    ASSERT_TRUE(settled(m.passesAfter)) << "after " << m.ms << " ms: passes " << threaded.Passes() << ", sleeps "
                                        << threaded.Sleeps();
  }
  threaded.Stop();
}

// A server's push sets the receive parameters and each hello's round trip
// updates the request interval, on threads other than the receiver's,
// while the receiver's thread asks for gaps with them: the gap between 1
// and 4 is asked for on the pushed timing (re-get 200 ms, a pass every
// 100 ms: within 300 ms; the receiver's own, 300 and 250, would take
// longer), and the passes read the parameters under the lock they are
// written under.
TEST_F(UdtRecvTest, ParametersSetOnOtherThreadsTakeEffectWhileTheThreadAsksForGaps) {
  RecordingRecvCallBack callback;
  CAVGUdtRecv threaded(&callback);
  threaded.SetFrameAware(false);
  threaded.Start();
  threaded.m_dwRoomLogicState = 3;
  uint64_t passes = 0;
  // Asleep after `passes` passes, its wake-up time fixed.
  const auto settled = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (threaded.Passes() == passes && threaded.Sleeps() == passes + 1) return true;
      std::this_thread::yield();
    }
    return false;
  };
  // One pass, `ms` later.
  const auto pass = [&](int ms) {
    if (!settled()) return false;
    advanceMs(ms);
    ++passes;
    return settled();
  };
  // Past the first 800 ms, whose timing is fixed.
  for (int ms = 0; ms <= 800; ms += 100) ASSERT_TRUE(pass(100));

  std::atomic<bool> pushed{false};
  std::atomic<bool> done{false};
  std::thread pusher([&] {
    tagUDTRecvParams p;
    p.wFirstReGetTime = 200;
    p.wDataRequestInterval = 100;
    // Bounded: a round trip of 30 ms leaves a 100 ms interval as it is.
    for (int i = 0; i < 2000000 && !done; ++i) {
      if (i % 1000 == 0) threaded.UDTSetRecvParams(p);
      pushed = true;
      threaded.UpdateRTT(30);
    }
  });
  while (!pushed) std::this_thread::yield();
  std::vector<UDTRecvData*> packets;
  for (uint32_t seq : {1u, 4u}) {
    auto* packet = new UDTRecvData();
    packets.push_back(packet);
    callback.seqOf[packet] = seq;
    threaded.RecvData(seq, kSender, 0, 1000, kAudio, packet);
  }
  int elapsed = 0;
  bool passesRan = true;
  while (passesRan && threaded.RequestedNumbers() == 0 && elapsed < 1000) {
    passesRan = pass(10);
    elapsed += 10;
  }
  done = true;
  pusher.join();
  threaded.Stop();
  EXPECT_TRUE(passesRan);
  EXPECT_EQ(2u, threaded.RequestedNumbers());
  EXPECT_GT(elapsed, 200);
  EXPECT_LE(elapsed, 300);
  EXPECT_EQ(200u, threaded.FirstReGetTime());
  EXPECT_EQ(100u, threaded.DataRequestInterval());
  for (UDTRecvData* p : packets) p->Release();
}

}  // namespace udtrecvtest
