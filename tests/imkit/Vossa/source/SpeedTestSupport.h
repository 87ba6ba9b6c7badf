// Test support for the network speed test: a delegate that records every
// stage in order, the bridge fixture with two loopback interface machines
// (UDP echoes) and a plan naming them, the speeder's reports as the access
// point recorded them, and echoes sent to the speeder by hand.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELAVMeasureSpeeder.h"
#include "imkit/Vossa/source/ZELAVSerialization.h"
#include "platform/ConsoleLog.h"
#include "platform/net/UdpSocket.h"
#include "testnet/speedtest/SpeedTestEcho.h"
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"

namespace speedtest {

// Every delegate call, as text, in order: "succ", "failed", "started",
// "ping:user" / "ping:auto", "commit:ok" / "commit:fail".
class SpeedRecorder final : public ZELAVMeasureSpeederDelegate {
 public:
  void onAVMeasureSpeedRequestSucc(ZELAVMeasureSpeeder&) override { add("succ"); }
  void onAVMeasureSpeedRequestFailed(ZELAVMeasureSpeeder&) override { add("failed"); }
  void onAVMeasureSpeedStarted(ZELAVMeasureSpeeder&) override { add("started"); }
  void onAVMeasureSpeedPingCompleted(ZELAVMeasureSpeeder&, bool byUser) override {
    add(byUser ? "ping:user" : "ping:auto");
  }
  void onAVMeasureCommited(ZELAVMeasureSpeeder&, bool success) override {
    add(success ? "commit:ok" : "commit:fail");
  }
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  size_t count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls()) n += c == call ? 1 : 0;
    return n;
  }

 private:
  void add(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The address of 127.0.0.1 as the plan carries it: bytes 01 00 00 7F.
constexpr uint32_t kLoopbackInPlan = 0x0100007F;

class SpeedTest : public bridgetest::Bridge {
 protected:
  void SetUp() override {
    bridgetest::Bridge::SetUp();
    // The kit's lines go to the console, where the echo matches are read.
    ZELManager::sharedInstance().disableIM();
    console = std::make_unique<plat::ConsoleLog::Capture>();
    std::string error;
    ASSERT_TRUE(echoA.start(0, &error)) << error;
    ASSERT_TRUE(echoB.start(0, &error)) << error;
    speeder = std::make_shared<ZELAVMeasureSpeeder>();
    recorder = std::make_shared<SpeedRecorder>();
    speeder->setDelegate(recorder);
    // Long enough that only a test that moves the clock that far sees it.
    speeder->setTimeout(24 * 3600);
  }
  void TearDown() override {
    speeder.reset();
    console.reset();
    echoA.stop();
    echoB.stop();
    bridgetest::Bridge::TearDown();
  }
  // A plan of `passes` over the given echoes, probes `interval` ms apart.
  static testnet::SpeedTestPlan PlanFor(const std::vector<const testnet::SpeedTestEcho*>& echoes,
                                        uint32_t passes, uint32_t interval,
                                        size_t payload = 100) {
    testnet::SpeedTestPlan plan;
    plan.interval = interval;
    plan.timeOut = 1000;
    plan.sendPkgNum = passes;
    plan.payload = std::string(payload, 'p');
    uint8_t idc = 1;
    for (const auto* echo : echoes) {
      plan.machines.push_back({kLoopbackInPlan, echo->port(), idc++, 9});
    }
    return plan;
  }
  void Answer(const std::optional<testnet::SpeedTestPlan>& plan, uint16_t reportResult = 0) {
    testnet::SpeedTestAnswer answer;
    answer.plan = plan;
    answer.reportResult = reportResult;
    server.setSpeedTestAnswer(answer);
  }
  // The speed-test requests the access point received with `subCommand`.
  std::vector<testnet::MultiVideoRequest> SpeedRequests(uint16_t subCommand) {
    std::vector<testnet::MultiVideoRequest> out;
    for (const auto& r : server.multiVideoRequests()) {
      if (r.speedTest && r.subCommand == subCommand) out.push_back(r);
    }
    return out;
  }
  // The echoes the speeder matched to a probe record so far.
  size_t Acks() const {
    size_t n = 0;
    for (const std::string& m : console->messages()) n += m.rfind("[Vossa]ack.tag = ", 0) == 0 ? 1 : 0;
    return n;
  }
  // Lets the threads run and moves the manual clock on in 10 ms steps
  // until `done` holds (bounded in real time): the pause before probing
  // and the spacing of the probes pass this way.
  bool Drive(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      Settle();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      clock_->advance(plat::millis(10));
    }
  }
  bool WaitForAcks(size_t n) {
    return Drive([&] { return Acks() >= n; });
  }
  bool WaitFor(const std::string& call, size_t times = 1) {
    if (Drive([&] { return recorder->count(call) >= times; })) return true;
    std::string heard;
    for (const std::string& c : recorder->calls()) heard += c + " ";
    std::string lines;
    for (const std::string& m : console->messages()) lines += m + "\n";
    ADD_FAILURE() << "waiting for " << call << "; heard: " << heard << "\nkit lines:\n" << lines;
    return false;
  }
  // Sends `datagram` to the speeder's socket from a socket of the test.
  void SendToSpeeder(const std::string& datagram) {
    ASSERT_TRUE(speeder->udpSocket());
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(speeder->udpSocket()->localPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t sent = ::sendto(fd, datagram.data(), datagram.size(), 0,
                                  reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    ASSERT_EQ(sent, static_cast<ssize_t>(datagram.size()));
  }
  // An echo datagram for the probe tag `tag`.
  static std::string EchoOfTag(uint32_t tag) {
    ZELAV_LongConnUdtDataHeadV2 head;
    head.dwSeq = tag;
    head.dwSenderSeq = tag;
    return "\x02" + head.toSerializedBytes() + std::string(4, '\0') + "\x03";
  }

  testnet::SpeedTestEcho echoA;
  testnet::SpeedTestEcho echoB;
  std::shared_ptr<ZELAVMeasureSpeeder> speeder;
  std::shared_ptr<SpeedRecorder> recorder;
  std::unique_ptr<plat::ConsoleLog::Capture> console;
};

}  // namespace speedtest
