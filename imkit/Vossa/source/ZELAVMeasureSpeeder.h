// ZELAVMeasureSpeeder: the network speed test from the device to the AV
// service's interface machines. It asks the IM service for a plan through
// the bridge, probes every machine of the plan over UDP from a sending
// thread of its own, matches the echoes on the global work queue, and
// reports per machine the probes sent, the echoes received and the mean
// round trip back to the IM service. A delegate hears of every stage on
// the main thread.
//
// Held by std::shared_ptr (make it with std::make_shared); called on the
// main thread. Releasing it stops the test. The sending thread waits its
// spacing on plat::ClockCondition and every time stamp is read on
// plat::Clock, so a manual clock drives a whole test.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/MainLoop.h"

namespace plat {
class Thread;
namespace net {
class UdpSocket;
}
}  // namespace plat

class ZELAVMeasureSpeeder;
class ZELAVTestSpeedResp_PKG;
class ZELAVTestSpeedResultReportItem;
class ZELAV_ClientToInterfaceTestSpeedReq;

// Every operation is optional; all run on the main thread.
class ZELAVMeasureSpeederDelegate {
 public:
  virtual ~ZELAVMeasureSpeederDelegate() = default;
  // The plan reply arrived, also when it held no usable plan.
  virtual void onAVMeasureSpeedRequestSucc(ZELAVMeasureSpeeder& speeder) { (void)speeder; }
  virtual void onAVMeasureSpeedRequestFailed(ZELAVMeasureSpeeder& speeder) { (void)speeder; }
  virtual void onAVMeasureSpeedStarted(ZELAVMeasureSpeeder& speeder) { (void)speeder; }
  // A commit begins: byUser for cancelMeasureSpeed, false for the last
  // echo and the timer.
  virtual void onAVMeasureSpeedPingCompleted(ZELAVMeasureSpeeder& speeder, bool byUser) {
    (void)speeder, (void)byUser;
  }
  // The report's reply arrived (success when it returned 0) or the report
  // failed (false).
  virtual void onAVMeasureCommited(ZELAVMeasureSpeeder& speeder, bool success) {
    (void)speeder, (void)success;
  }
};

class ZELAVMeasureSpeeder : public std::enable_shared_from_this<ZELAVMeasureSpeeder> {
 public:
  // Local ports drawn for the socket before a start gives up binding.
  static constexpr int kBindDraws = 32;
  // Seconds from the start of probing to the commit in any case.
  static constexpr uint64_t kDefaultTimeout = 60;

  ZELAVMeasureSpeeder();
  ~ZELAVMeasureSpeeder();
  ZELAVMeasureSpeeder(const ZELAVMeasureSpeeder&) = delete;
  ZELAVMeasureSpeeder& operator=(const ZELAVMeasureSpeeder&) = delete;

  // Stops any running test and asks for a new plan.
  void requestMeasureSpeedWith(int16_t bussType, int16_t authType);
  // Stops the test, then commits at once (byUser true).
  void cancelMeasureSpeed();
  // Stops the test without a commit.
  void cancnelTest();
  // Marks the test completed, closes and drops the socket, drops the timer
  // and stops the sending thread.
  void complete();

  std::weak_ptr<ZELAVMeasureSpeederDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<ZELAVMeasureSpeederDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  uint64_t timeout() const { return timeout_; }
  void setTimeout(uint64_t seconds) { timeout_ = seconds; }
  std::shared_ptr<ZELAVTestSpeedResp_PKG> testSpeedResp() const;
  plat::Thread* testSpeedThread() const { return testSpeedThread_.get(); }
  bool isCompleted() const;
  const std::vector<std::shared_ptr<ZELAVTestSpeedResultReportItem>>& testResultArray() const {
    return testResultArray_;
  }
  std::shared_ptr<plat::net::UdpSocket> udpSocket() const { return udpSocket_; }

  // The steps of a test.
  // startTest one second from now.
  void pingInterfaceMachine();
  // Without a plan nothing; else opens the socket when there is none,
  // starts the sending thread, arms the commit timer and announces the
  // start.
  void startTest();
  // The passes of the latest start, on the calling thread.
  void testSpeedMain();
  // One pass: the request to every machine of the plan with its tag.
  void sendData(const ZELAV_ClientToInterfaceTestSpeedReq& request, uint32_t count);
  void onTimeOut();
  void onAutoCommitReport(bool byUser);

  // The random numbers the local ports are drawn from (tests).
  void setRandomForTesting(std::function<uint32_t()> random) { random_ = std::move(random); }

  struct Shared;
  struct Run;

 private:
  void notify(const std::function<void(ZELAVMeasureSpeederDelegate&)>& call);
  void onPlanReply(const std::string& reply);
  bool openSocket();

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Run> run_;
  std::weak_ptr<ZELAVMeasureSpeederDelegate> delegate_;
  uint64_t timeout_ = kDefaultTimeout;
  int16_t bussType_ = 0;
  int16_t authType_ = 0;
  std::unique_ptr<plat::Thread> testSpeedThread_;
  // Sending threads of earlier starts that had not ended when replaced.
  std::vector<std::unique_ptr<plat::Thread>> retiredThreads_;
  plat::Timer timeOutTimer_;
  std::shared_ptr<plat::net::UdpSocket> udpSocket_;
  std::vector<std::shared_ptr<ZELAVTestSpeedResultReportItem>> testResultArray_;
  std::function<uint32_t()> random_;
};
