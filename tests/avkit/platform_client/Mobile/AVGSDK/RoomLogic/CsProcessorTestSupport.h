// Test support for the command processor: a raw-body command family, a
// result callback and a processor sink that record what reached them, and
// a fixture that starts an AvServer on a manual clock and admits a
// processor to a room over TCP or UDP. Other members of the room are raw
// clients of the server's own test support.
#pragma once

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/PBCmdCoder.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace csproctest {

inline constexpr uint64_t kProcUin = 10001;
inline constexpr uint64_t kOtherUin = 10002;
inline constexpr uint32_t kRelation = 777;
inline constexpr std::chrono::milliseconds kBound{5000};

// A command whose body is given as bytes; the reply keeps its raw body.
struct RawSend : public tagCsCmdDataSend {
  RawSend(uint16_t sub, uint16_t reply, const std::string& body) : tagCsCmdDataSend(sub, reply) {
    bufData.SetBuf(reinterpret_cast<const unsigned char*>(body.data()),
                   static_cast<uint32_t>(body.size()));
  }
};
struct RawReply : public tagCsCmdDataReply {
  RawReply() : tagCsCmdDataReply(0) {}
};
class RawCodec : public CBICmdCodecBase<RawSend, RawReply> {
 protected:
  bool EncodeBody() override {
    return m_pSend->bufData.GetSize() == 0 ||
           m_pEncPack->AddBuf(m_pSend->bufData.GetBuf(), m_pSend->bufData.GetSize());
  }
  void DecodeBody(tag_st_obj*) override {
    const uint32_t n = m_pDecPack->GetLeftLen();
    const unsigned char* p = nullptr;
    if (n && m_pDecPack->GetBufPtr(&p, n)) m_pReply->bufData.SetBuf(p, n);
  }
};

// Everything the recorders saw wakes the waiters.
class Signal {
 public:
  void notify() {
    std::lock_guard<std::mutex> lock(mutex);
    cv.notify_all();
  }
  std::mutex mutex;
  std::condition_variable cv;
};

// Waits (bounded, real time) for `done`, running the main loop's work on
// the way so results posted there arrive.
inline bool waitUntil(Signal& signal, const std::function<bool()>& done,
                      std::chrono::milliseconds bound = kBound) {
  const auto limit = std::chrono::steady_clock::now() + bound;
  while (true) {
    plat::MainLoop::main().runUntilIdle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= limit) return false;
    std::unique_lock<std::mutex> lock(signal.mutex);
    signal.cv.wait_for(lock, std::chrono::milliseconds(5));
  }
}

struct Outcome {
  int32_t result = 99;
  tagCsCmdDataSend* send = nullptr;  // compared only, never used
  std::string body;
  uint32_t serverResult = 0;
  bool onMainThread = false;
};

class RecordingCallback : public IAVGCsCmdCallback {
 public:
  explicit RecordingCallback(Signal* signal) : m_signal(signal) {}
  void OnCallback(int32_t result, tagCsCmdDataSend* send, tagCsCmdDataReply* reply) override {
    Outcome o;
    o.result = result;
    o.send = send;
    if (reply) {
      o.body.assign(reinterpret_cast<const char*>(reply->bufData.GetBuf()), reply->bufData.GetSize());
      o.serverResult = reply->nResult;
    }
    o.onMainThread = plat::isMainThread();
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_outcomes.push_back(o);
    }
    m_signal->notify();
  }
  std::vector<Outcome> outcomes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_outcomes;
  }
  size_t count() { return outcomes().size(); }

 private:
  Signal* m_signal;
  std::mutex m_lock;
  std::vector<Outcome> m_outcomes;
};

struct SeenStream {
  uint32_t seq = 0;
  uint64_t uin = 0;
  std::string body;
  int fromOC = 0;
};

class RecordingSink : public IAVGCsSink {
 public:
  explicit RecordingSink(Signal* signal) : m_signal(signal) {}
  void OnCsStateChanged(uint32_t, uint32_t newState) override {
    m_state = newState;
    m_signal->notify();
  }
  void OnRecvScPush(tagScPushPacketRecv* push) override {
    std::lock_guard<std::mutex> lock(m_lock);
    pushes.push_back({push->dwSeq, push->wSubCmd, push->u64Uin, push->dwRoomID,
                      std::string(reinterpret_cast<const char*>(push->bufBody.GetBuf()),
                                  push->bufBody.GetSize())});
    m_signal->notify();
  }
  void OnRecvScPBPush(tagPBCmdPacket* packet) override {
    std::lock_guard<std::mutex> lock(m_lock);
    pbPushes.push_back({packet->dwSeq, packet->dwSubCmd});
    m_signal->notify();
  }
  void OnRecvStream(tagStreamPacket* packet, int fromOC) override {
    std::lock_guard<std::mutex> lock(m_lock);
    streams.push_back({packet->dwSeq, packet->u64Uin,
                       std::string(reinterpret_cast<const char*>(packet->bufBody.GetBuf()),
                                   packet->bufBody.GetSize()),
                       fromOC});
    m_signal->notify();
  }
  void OnOcStateChange(uint32_t state, uint32_t, uint16_t, uint32_t, uint16_t) override {
    m_ocState = state;
    m_ocChanges++;
    m_signal->notify();
  }
  uint32_t state() const { return m_state.load(); }
  template <class F>
  auto locked(F f) {
    std::lock_guard<std::mutex> lock(m_lock);
    return f();
  }
  size_t streamCount() {
    return locked([&] { return streams.size(); });
  }

  std::vector<avtest::KitPush> pushes;
  std::vector<std::pair<uint32_t, uint32_t>> pbPushes;
  std::vector<SeenStream> streams;
  std::atomic<uint32_t> m_ocState{0};
  std::atomic<int> m_ocChanges{0};

 private:
  Signal* m_signal;
  std::mutex m_lock;
  std::atomic<uint32_t> m_state{0};
};

// A processor in a room of the fixture's server, with its coders, room
// context and sink.
struct ProcRoom {
  CAVGCsProcessor* proc = nullptr;
  CCmdCoder* coder = nullptr;
  CPBCmdCoder* pbCoder = nullptr;
  tagRoomInfo* info = nullptr;
  RecordingSink* sink = nullptr;
  ~ProcRoom() {
    if (proc) {
      proc->Destroy();
      proc->Release();
    }
    if (coder) coder->Release();
    if (pbCoder) pbCoder->Release();
    if (info) info->Release();
    if (sink) sink->Release();
  }
};

class ProcessorTest : public ::testing::Test {
 protected:
  ProcessorTest() : clock_(std::make_shared<plat::ManualClock>()), scoped_(clock_) {}
  // The tests post to both task threads and wait for them also after the
  // objects under test are gone: the fixture is a user of each throughout.
  CWorkTaskHelp defaultTask_{kWorkTaskDefault};
  CWorkTaskHelp networkTask_{kWorkTaskNetwork};
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    ASSERT_EQ(GetMainThreadHelp()->Init(), 1);
    ASSERT_TRUE(avtest::AvServerTest::Start(server_, "processor-room-secret"));
    AVGAPI_SetSDKEnv(kProcUin, 14, 0x010203, tag_bi_stru16(u"/data"));
  }
  void TearDown() override {
    rooms_.clear();
    server_.stop();
    plat::MainLoop::main().resetForTesting();
  }
  void advanceMs(int64_t ms) { clock_->advance(plat::millis(ms)); }
  bool wait(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound) {
    return waitUntil(signal_, done, bound);
  }
  // Moves the clock in steps until `done` holds (bounded).
  bool tickUntil(const std::function<bool()>& done, int64_t stepMs, int steps) {
    for (int i = 0; i < steps; ++i) {
      if (wait(done, std::chrono::milliseconds(20))) return true;
      advanceMs(stepMs);
    }
    return wait(done);
  }
  // Runs `fn` on the processor's work thread and waits for it.
  void onWork(ProcRoom& room, const std::function<void()>& fn) {
    ASSERT_TRUE(xptasktest::runOn(room.proc->GetWorkTask(), fn));
  }

  // The sink a room's processor reports to; fixtures may hand pushes on.
  virtual RecordingSink* newSink() { return new RecordingSink(&signal_); }

  // A processor connected to the server and admitted to the room.
  ProcRoom& openRoom(bool tcp) {
    rooms_.push_back(std::make_unique<ProcRoom>());
    ProcRoom& room = *rooms_.back();
    const avtest::EnterAnswer enter =
        avtest::readEnterAnswer(server_.appCommand(avtest::enterRoomPacket(kProcUin, kRelation)));
    EXPECT_EQ(enter.result, 0u);
    room.info = new tagRoomInfo();
    room.info->bufKey.SetData(enter.signature.data(), static_cast<uint32_t>(enter.signature.size()));
    room.coder = new CCmdCoder();
    room.coder->SetRoomInfo(room.info);
    room.pbCoder = new CPBCmdCoder(room.info);
    room.sink = newSink();
    room.proc = new CAVGCsProcessor();
    tagAVGServerAddr address;
    address.dwIP = htonl(INADDR_LOOPBACK);
    address.wPort = tcp ? server_.tcpPort() : server_.udpPort();
    address.cTcp = tcp ? 1 : 0;
    EXPECT_TRUE(room.proc->CreateChannel(&address, room.sink));
    room.proc->SetCmdCoder(room.coder);
    room.proc->SetPBCmdCoder(room.pbCoder);
    EXPECT_TRUE(room.proc->AsynConnect());
    EXPECT_TRUE(wait([&] { return room.proc->GetCsState() == kCsStateConnected; }));
    auto* callback = new RecordingCallback(&signal_);
    auto* send = new RawSend(testnet::kAvRoomRequest, testnet::kAvRoomReply, std::string(4, '\0'));
    EXPECT_TRUE(room.proc->SendCsCmd(send, new RawCodec(), 0, callback));
    EXPECT_TRUE(wait([&] { return callback->count() == 1; }));
    const auto outcomes = callback->outcomes();
    if (!outcomes.empty()) {
      EXPECT_EQ(outcomes[0].result, kCsCmdResultOk);
      const auto words = avtest::readRoomWords(outcomes[0].body);
      EXPECT_TRUE(words);
      if (words) {
        // On the processor's thread, which reads the room info for each
        // push it decodes.
        onWork(room, [&] {
          room.info->dwRoomID = words->roomId;
          room.info->dwRoomWord = words->roomWord;
        });
      }
    }
    send->Release();
    callback->Release();
    return room;
  }
  // Sends a raw command; the callback (with a reference for the caller)
  // records its outcome.
  RecordingCallback* command(ProcRoom& room, uint16_t sub, const std::string& body, int32_t safe = 0,
                             tagCsCmdDataSend** outSend = nullptr) {
    auto* callback = new RecordingCallback(&signal_);
    auto* send = new RawSend(sub, static_cast<uint16_t>(sub + 1), body);
    EXPECT_TRUE(room.proc->SendCsCmd(send, new RawCodec(), safe, callback));
    if (outSend) *outSend = send;
    send->Release();
    return callback;
  }
  // Frames the server saw or wrote, of one sub-command and direction.
  std::vector<testnet::AvFrameRecord> framesOf(uint16_t sub, testnet::AvDirection direction) {
    std::vector<testnet::AvFrameRecord> out;
    for (const auto& f : server_.frames())
      if (f.subCmd == sub && f.direction == direction) out.push_back(f);
    return out;
  }

  std::shared_ptr<plat::ManualClock> clock_;
  plat::ScopedClock scoped_;
  testnet::AvServer server_;
  Signal signal_;
  std::vector<std::unique_ptr<ProcRoom>> rooms_;
};

}  // namespace csproctest
