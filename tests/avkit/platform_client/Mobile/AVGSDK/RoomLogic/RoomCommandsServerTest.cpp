// The hello, quit and mic change commands through a command processor
// against the loopback AV room server: what goes out on the wire and what
// their callbacks hear.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "CsProcessorTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x11_0x12.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x77_0x78.h"

namespace roomcmdserver_test {

using csproctest::ProcRoom;
using testnet::AvDirection;

// The lock covers the recorded fields, and the notify comes after the inner scope has released it,
// so a waiter woken by it can take the same lock in count() without blocking on this callback.
class HelloHeard : public IHelloCallback {
 public:
  explicit HelloHeard(csproctest::Signal* signal) : m_signal(signal) {}
  void OnCallback(int32_t result, tagHelloSend*, tagHelloReply* reply) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      results.push_back(result);
      if (reply) {
        loss = reply->wUplinkLoss;
        // Copied with an explicit length, so zero bytes in the key survive and the text does not
        // depend on the reply outliving the call.
        key.assign(reinterpret_cast<const char*>(reply->bufKey.GetBuf()), reply->bufKey.GetSize());
      }
    }
    m_signal->notify();
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return results.size();
  }
  std::mutex mutex;
  std::vector<int32_t> results;
  uint16_t loss = 0;
  std::string key;

 private:
  csproctest::Signal* m_signal;
};

class MicHeard : public IAVMicChangeDataCallback {
 public:
  explicit MicHeard(csproctest::Signal* signal) : m_signal(signal) {}
  void OnMicChangeData(int32_t result, Cs0x77_0x78::tagDataReply* reply, const Cs0x77_0x78::tagItem*,
                       uint32_t mask) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      results.push_back(result);
      masks.push_back(mask);
      // Keeps only whether a reply came, not the pointer, which the test takes no reference to.
      replied = reply != nullptr;
    }
    m_signal->notify();
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return results.size();
  }
  std::mutex mutex;
  std::vector<int32_t> results;
  std::vector<uint32_t> masks;
  bool replied = false;

 private:
  csproctest::Signal* m_signal;
};

class RoomCommandsServerTest : public csproctest::ProcessorTest {
 protected:
  // The proxy is detached from the processor before its reference is dropped and before the base
  // class tears the rooms down. A test that never calls proxyFor, such as the quit test, leaves
  // proxy_ null and skips this.
  void TearDown() override {
    if (proxy_) {
      proxy_->SetRefObject(nullptr);
      proxy_->Release();
    }
    csproctest::ProcessorTest::TearDown();
  }
  // Call it once in a test: proxy_ holds a single proxy, and that is the one TearDown releases.
  CRefObjectProxy<IAVGCsProcessor>* proxyFor(ProcRoom& room) {
    proxy_ = new CRefObjectProxy<IAVGCsProcessor>();
    proxy_->SetRefObject(room.proc);
    return proxy_;
  }
  // The body of a request frame the server read: after the head (27
  // bytes with the key) and before the end byte.
  std::string requestBody(const testnet::AvFrameRecord& frame, size_t keyLength) {
    // The head grows with the key, so a one-byte key gives 27. The frame must hold at least head +
    // 1 bytes, since the length below is an unsigned subtraction.
    const size_t head = 26 + keyLength;
    return frame.bytes.substr(head, frame.bytes.size() - head - 1);
  }

  CRefObjectProxy<IAVGCsProcessor>* proxy_ = nullptr;
};

TEST_F(RoomCommandsServerTest, AHelloRoundTripReachesTheHelloCallback) {
  // Set before the hello is sent, so that the loss and key the callback hears can be told from
  // default values.
  server_.setHelloAnswer(250, "NEWKEY");
  ProcRoom& room = openRoom(true);
  auto* job = new Cs0x15_0x16::CCsCmdJob();
  job->SetProcessorProxy(proxyFor(room));
  CHelloInfo* info = new CHelloInfo();
  ASSERT_TRUE(job->SetHelloInfo(info));
  tagHelloSend* send = nullptr;
  ASSERT_TRUE(job->CreateSendData(&send));
  // Four different bytes in each value make the byte order visible in the body checked below.
  send->dwClientClock = 0x01020304;
  send->dwSendTick = 0x0A0B0C0D;
  send->dwStat[7] = 0x11223344;
  auto* heard = new HelloHeard(&signal_);
  ASSERT_TRUE(job->SendHello(send, heard));
  // The answer arrives asynchronously. Waiting through count() takes the lock, so the results of
  // the one expected callback can then be read directly.
  ASSERT_TRUE(wait([&] { return heard->count() == 1; }));
  EXPECT_EQ(heard->results[0], kCsCmdResultOk);
  EXPECT_EQ(heard->loss, 250u);
  EXPECT_EQ(heard->key, "NEWKEY");
  const auto frames = framesOf(testnet::kAvHello, AvDirection::ToServer);
  ASSERT_EQ(frames.size(), 1u);
  const std::string body = requestBody(frames[0], room.info->bufKey.GetSize());
  ASSERT_EQ(body.size(), 83u);
  // The clock and the tick sit side by side from offset 8, both high byte first.
  EXPECT_EQ(body.substr(8, 8), std::string("\x01\x02\x03\x04\x0A\x0B\x0C\x0D", 8));
  // Bytes 79 to 82 are the last of the 83. They hold dwStat[7] low byte first, unlike the clock
  // and tick, so 0x11223344 goes out as 44 33 22 11.
  EXPECT_EQ(body.substr(79, 4), std::string("\x44\x33\x22\x11", 4)) << "the block is little-endian";
  job->Release();
  send->Release();
  info->Release();
  heard->Release();
}

TEST_F(RoomCommandsServerTest, AQuitIsAnsweredAndTheMemberLeaves) {
  ProcRoom& room = openRoom(true);
  // Shows the member is present first, so the empty list at the end can be put down to the quit.
  ASSERT_EQ(server_.members(room.info->dwRoomID).size(), 1u);
  auto* callback = new csproctest::RecordingCallback(&signal_);
  Cs0x11_0x12::tagDataSend* send = Cs0x11_0x12::NewDataSend(1);
  // The codec is handed over with no Release here, while send and callback stay referenced by the
  // test until its end.
  ASSERT_TRUE(room.proc->SendCsCmd(send, new Cs0x11_0x12::CCmdCodec(), 1, callback));
  ASSERT_TRUE(wait([&] { return callback->count() == 1; }));
  EXPECT_EQ(callback->outcomes()[0].result, kCsCmdResultOk);
  EXPECT_TRUE(callback->outcomes()[0].onMainThread);
  const auto frames = framesOf(testnet::kAvQuit, AvDirection::ToServer);
  ASSERT_EQ(frames.size(), 1u);
  // The value 1 given to NewDataSend, high byte first, then a zero word. The explicit length 8 is
  // needed because the text begins with a zero byte.
  EXPECT_EQ(requestBody(frames[0], room.info->bufKey.GetSize()), std::string("\0\0\0\1\0\0\0\0", 8));
  EXPECT_TRUE(server_.members(room.info->dwRoomID).empty());
  send->Release();
  callback->Release();
}

TEST_F(RoomCommandsServerTest, AMicChangeGoesOutAs0x77AndIts0x78ReplyIsRead) {
  ProcRoom& room = openRoom(true);
  auto* job = new Cs0x77_0x78::MicSetDataJop();
  job->SetProcessorProxy(proxyFor(room));
  uint8_t data[32];
  // Runs from 0xA0 to 0xBF with no repeats, so a shifted or shortened copy would change the first
  // or last byte checked.
  for (uint8_t i = 0; i < 32; ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
  auto* heard = new MicHeard(&signal_);
  ASSERT_TRUE(job->MicChangeData(3, data, heard));
  ASSERT_TRUE(wait([&] { return heard->count() == 1; }));
  EXPECT_EQ(heard->results[0], kCsCmdResultOk);
  EXPECT_TRUE(heard->replied);
  EXPECT_EQ(heard->masks[0], 0u);
  const auto frames = framesOf(testnet::kAvMicChange, AvDirection::ToServer);
  ASSERT_EQ(frames.size(), 1u);
  const std::string body = requestBody(frames[0], room.info->bufKey.GetSize());
  // Four bytes for the first argument plus the 32 data bytes; the last one is at index 35 and
  // equals 0xA0 + 31 = 0xBF.
  ASSERT_EQ(body.size(), 36u);
  EXPECT_EQ(body.substr(0, 4), std::string("\0\0\0\3", 4));
  EXPECT_EQ(static_cast<uint8_t>(body[4]), 0xA0);
  EXPECT_EQ(static_cast<uint8_t>(body[35]), 0xBF);
  EXPECT_EQ(framesOf(testnet::kAvMicChangeReply, AvDirection::ToClient).size(), 1u);
  job->Release();
  heard->Release();
}

}  // namespace roomcmdserver_test
