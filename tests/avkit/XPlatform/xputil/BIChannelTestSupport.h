// Test support for the command channels: a counted sink that records what
// it hears ("connect:<ok>", "recv:<bytes>", "timeout:<cookie>:<reason>",
// "close") and may release the channel from inside a report, a fixture
// that makes channels on the socket task, and malloc'd packets.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "XPSocketTestSupport.h"
#include "avkit/XPlatform/xputil/BIChannel.h"

namespace bichanneltest {

class RecordingChannelSink : public CBIIChannelSink {
 public:
  explicit RecordingChannelSink(xpsockettest::Events* events) : events_(events) {}
  void OnConnect(bool success) override {
    events_->add(std::string("connect:") + (success ? "1" : "0"));
    if (onConnect) onConnect();
  }
  void OnRecv(const uint8_t* data, uint32_t length) override {
    events_->add("recv:" + std::string(reinterpret_cast<const char*>(data), length));
    if (onRecv) onRecv();
  }
  void OnTimeOut(uint32_t cookie, uint32_t reason) override {
    events_->add("timeout:" + std::to_string(cookie) + ":" + std::to_string(reason));
    if (onTimeOut) onTimeOut();
  }
  void OnClose() override { events_->add("close"); }

  // Run after the report is recorded (on the channel's thread).
  std::function<void()> onConnect;
  std::function<void()> onRecv;
  std::function<void()> onTimeOut;

 private:
  xpsockettest::Events* events_;
};

// A malloc'd copy of `bytes`, as the channels take their packets.
inline uint8_t* packet(const std::string& bytes) {
  auto* p = static_cast<uint8_t*>(std::malloc(bytes.size()));
  std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

// Channels made and released on the socket task, with one recording sink.
template <class TChannel>
class ChannelTest : public xpsockettest::SocketTaskTest {
 protected:
  ChannelTest() : sink_(new RecordingChannelSink(&events_)) {}
  ~ChannelTest() override { sink_->Release(); }
  // A channel with the sink set; released at the end unless `owned` is
  // false (the test releases it itself).
  TChannel* channel(const std::function<TChannel*()>& factory, bool owned = true) {
    TChannel* c = nullptr;
    onTask([&] {
      c = factory();
      c->SetSink(sink_);
    });
    if (owned) cleanups_.push_back([c] { c->Release(); });
    return c;
  }
  uint32_t send(TChannel* c, const std::string& bytes, uint32_t tries, uint32_t intervalMs,
                bool notify) {
    uint32_t cookie = 0;
    bool ok = false;
    onTask([&] { ok = c->Send(packet(bytes), static_cast<uint32_t>(bytes.size()), &cookie, tries,
                              intervalMs, notify); });
    EXPECT_TRUE(ok);
    return cookie;
  }
  // Moves the clock by whole seconds, one tick at a time, letting the
  // timer's work run after each.
  void tick(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      advanceMs(1000);
      ASSERT_TRUE(xptasktest::settle(task_));
      passes();
    }
  }

  xpsockettest::Events events_;
  RecordingChannelSink* sink_;
};

}  // namespace bichanneltest
