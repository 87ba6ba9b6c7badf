#include "imkit/Vossa/source/ZELAVMeasureSpeeder.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELAVSerialization.h"
#include "imkit/imcore/src/Random.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Thread.h"
#include "platform/WorkQueue.h"
#include "platform/net/UdpSocket.h"

namespace {

// The bytes of the plan reply's head, which the client does not read.
constexpr size_t kSpeedPlanReplyHead = 18;
// The datagram markers around a probe.
constexpr char kSpeedProbeStart = 0x02;
constexpr char kSpeedProbeEnd = 0x03;
// The probe datagram's length beyond its payload (its wLen): the two
// markers, the 41-byte head and the data length.
constexpr size_t kSpeedProbeOverhead = 47;
constexpr const char* kSpeedThreadName = "AVMeasureSpeed";
constexpr uint64_t kLongestTimeout = 100ull * 365 * 24 * 3600;

// A copy of `plan` whose machines hold copies of their probe records.
std::shared_ptr<ZELAVTestSpeedResp_PKG> snapshotOf(const std::shared_ptr<ZELAVTestSpeedResp_PKG>& plan) {
  if (!plan) return nullptr;
  auto copy = std::make_shared<ZELAVTestSpeedResp_PKG>(*plan);
  for (auto& machine : copy->interfaceMachines) {
    machine = std::make_shared<ZELAVInterfaceMachineItem>(*machine);
    for (auto& probe : machine->speedStatics) probe = std::make_shared<ZELAVSpeedPkgResultItem>(*probe);
  }
  return copy;
}

}  // namespace

// What the speeder shares with its socket's callbacks: the plan the echoes
// are matched against, the lock over every machine's probe records, and
// the completed flag. It is the socket's receiver.
struct ZELAVMeasureSpeeder::Shared final : plat::net::UdpSocketDelegate {
  std::mutex lock;
  std::atomic<bool> isCompleted{false};
  std::shared_ptr<ZELAVTestSpeedResp_PKG> plan;  // under `lock`
  std::weak_ptr<ZELAVMeasureSpeeder> owner;

  void udpSocketDidReceiveData(plat::net::UdpSocket& sock, const std::vector<uint8_t>& data,
                               const std::string& fromHost, uint16_t fromPort) override;
};

// One start: the plan it probes with, its socket, and the stop signal its
// sending thread waits on between probes.
struct ZELAVMeasureSpeeder::Run {
  std::shared_ptr<Shared> shared;
  std::shared_ptr<ZELAVTestSpeedResp_PKG> plan;
  std::shared_ptr<plat::net::UdpSocket> socket;
  std::shared_ptr<ZELAV_LongConnUdtDataHeadV2> head;  // made on the main thread
  plat::ClockCondition wake;
  bool stopped = false;  // under wake.mutex()

  void stop() {
    std::lock_guard<std::mutex> guard(wake.mutex());
    stopped = true;
    wake.notifyAllLocked();
  }
  bool isStopped() {
    std::lock_guard<std::mutex> guard(wake.mutex());
    return stopped || shared->isCompleted.load();
  }
  // Waits `ms` of clock time; false when the run was stopped meanwhile.
  bool pause(uint32_t ms) {
    std::unique_lock<std::mutex> guard(wake.mutex());
    const plat::MonoTime until = plat::Clock::current().monotonicNow() + plat::millis(ms);
    return !wake.waitUntil(guard, until, [this] { return stopped || shared->isCompleted.load(); });
  }
  void sendPass(const ZELAV_ClientToInterfaceTestSpeedReq& request, uint32_t pass);
  void main();
};

void ZELAVMeasureSpeeder::Run::sendPass(const ZELAV_ClientToInterfaceTestSpeedReq& request,
                                        uint32_t pass) {
  const auto& machines = plan->interfaceMachines;
  const uint32_t n = static_cast<uint32_t>(machines.size());
  for (uint32_t k = 0; k < n; ++k) {
    const auto& machine = machines[k];
    const uint32_t tag = pass * n + k;
    request.datahead->dwSeq = tag;
    request.datahead->dwSenderSeq = tag;
    std::string datagram(1, kSpeedProbeStart);
    datagram += request.toSerializedBytes();
    datagram.push_back(kSpeedProbeEnd);
    {
      std::lock_guard<std::mutex> guard(shared->lock);
      auto probe = std::make_shared<ZELAVSpeedPkgResultItem>();
      probe->tag = tag;
      probe->timeOut = plan->dwTimeOut;
      machine->speedStatics.push_back(std::move(probe));
    }
    if (socket) {
      socket->sendData(std::vector<uint8_t>(datagram.begin(), datagram.end()), machine->hostText(),
                       machine->wInterfacePort, static_cast<double>(plan->dwTimeOut / 1000), -1);
    }
    if (!pause(plan->dwInterval)) return;
  }
}

void ZELAVMeasureSpeeder::Run::main() {
  if (isStopped() || !plan || !head) return;
  for (uint32_t pass = 0; pass < plan->dwSendPkgNum; ++pass) {
    ZELAV_ClientToInterfaceTestSpeedReq request;
    request.datahead = std::make_shared<ZELAV_LongConnUdtDataHeadV2>(*head);
    request.dwTestDataLen = plan->dwPkgLen;
    request.bufferData = plan->buffPkg;
    sendPass(request, pass);
    if (isStopped()) return;
  }
}

void ZELAVMeasureSpeeder::Shared::udpSocketDidReceiveData(plat::net::UdpSocket&,
                                                          const std::vector<uint8_t>& data,
                                                          const std::string&, uint16_t) {
  VOSSA_LOGI("didReceiveData callback");
  if (isCompleted.load()) return;
  VOSSA_LOGI("didReceiveData callback : %s", plat::Crypto::hex(data).c_str());
  if (data.size() < 2) return;
  const auto echo = ZELAV_ClientToInterfaceTestSpeedResp::serializedFrom(
      std::string(data.begin() + 1, data.end() - 1));
  if (!echo || !echo->dataHead) return;
  const uint32_t seq = echo->dataHead->dwSeq;
  bool last = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!plan || plan->interfaceMachines.empty()) return;
    const uint32_t n = static_cast<uint32_t>(plan->interfaceMachines.size());
    const uint32_t pass = seq / n;
    const uint32_t k = seq - pass * n;
    if (k < n) {
      auto& probes = plan->interfaceMachines[k]->speedStatics;
      if (pass < probes.size() && probes[pass]->tag == seq) {
        ZELAVSpeedPkgResultItem& probe = *probes[pass];
        probe.recvTime = plat::Clock::current().unixSeconds();
        probe.isReceive = true;
        VOSSA_LOGI("ack.tag = %d, 延时为：%f", static_cast<int>(probe.tag),
                   probe.recvTime - probe.sendTime);
      }
    }
    last = static_cast<uint64_t>(seq) + 1 == static_cast<uint64_t>(plan->dwSendPkgNum) * n;
  }
  if (!last) return;
  plat::postToMain([owner = owner] {
    if (auto speeder = owner.lock()) speeder->onAutoCommitReport(false);
  });
}

ZELAVMeasureSpeeder::ZELAVMeasureSpeeder()
    : shared_(std::make_shared<Shared>()),
      random_([] { return imcore::GetRandomUint32(imcore::GetRandomDevice()); }) {}

ZELAVMeasureSpeeder::~ZELAVMeasureSpeeder() {
  complete();
  // Both ends are stopped: their threads end at their next look.
  testSpeedThread_.reset();
  retiredThreads_.clear();
}

std::shared_ptr<ZELAVTestSpeedResp_PKG> ZELAVMeasureSpeeder::testSpeedResp() const {
  std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->plan;
}

bool ZELAVMeasureSpeeder::isCompleted() const { return shared_->isCompleted.load(); }

void ZELAVMeasureSpeeder::notify(const std::function<void(ZELAVMeasureSpeederDelegate&)>& call) {
  if (auto d = delegate_.lock()) call(*d);
}

void ZELAVMeasureSpeeder::requestMeasureSpeedWith(int16_t bussType, int16_t authType) {
  cancnelTest();
  shared_->isCompleted.store(false);
  bussType_ = bussType;
  authType_ = authType;
  shared_->owner = weak_from_this();
  std::weak_ptr<ZELAVMeasureSpeeder> weak = weak_from_this();
  VossaInt::sharedInstance().requestMeasureSpeedWith(
      bussType, authType,
      [weak](const OMCommandResp& resp) {
        if (auto self = weak.lock()) self->onPlanReply(resp.rspbody);
      },
      [weak](const OMErrResp& e) {
        VOSSA_LOGI("request measure speed failed: code=%d err=%s", e.errCode, e.errTips.c_str());
        if (auto self = weak.lock()) {
          self->notify([&](ZELAVMeasureSpeederDelegate& d) { d.onAVMeasureSpeedRequestFailed(*self); });
        }
      });
}

void ZELAVMeasureSpeeder::onPlanReply(const std::string& reply) {
  if (reply.size() > kSpeedPlanReplyHead) {
    auto plan = ZELAVTestSpeedResp_PKG::serializedFrom(reply.substr(kSpeedPlanReplyHead));
    if (plan) {
      std::lock_guard<std::mutex> guard(shared_->lock);
      shared_->plan = std::move(plan);
      testResultArray_.clear();
    }
  } else {
    VOSSA_LOGI("measure speed plan reply of %d bytes holds no plan", static_cast<int>(reply.size()));
  }
  notify([&](ZELAVMeasureSpeederDelegate& d) { d.onAVMeasureSpeedRequestSucc(*this); });
  pingInterfaceMachine();
}

void ZELAVMeasureSpeeder::cancelMeasureSpeed() {
  cancnelTest();
  onAutoCommitReport(true);
}

void ZELAVMeasureSpeeder::cancnelTest() { complete(); }

void ZELAVMeasureSpeeder::complete() {
  shared_->isCompleted.store(true);
  if (run_) run_->stop();
  if (udpSocket_) {
    udpSocket_->setDelegate({});
    udpSocket_->pauseReceiving();
    udpSocket_->close();
    udpSocket_.reset();
  }
  timeOutTimer_.invalidate();
}

void ZELAVMeasureSpeeder::pingInterfaceMachine() {
  std::weak_ptr<ZELAVMeasureSpeeder> weak = weak_from_this();
  plat::MainLoop::main().postDelayed(plat::seconds(1), [weak] {
    if (auto self = weak.lock()) self->startTest();
  });
}

bool ZELAVMeasureSpeeder::openSocket() {
  auto socket = plat::net::UdpSocket::create(shared_, &plat::WorkQueue::global());
  for (int draw = 0; draw < kBindDraws; ++draw) {
    const int64_t r = static_cast<int32_t>(random_());
    const uint16_t port = static_cast<uint16_t>((std::llabs(r % 65536) + 1024) % 65536);
    std::string error;
    if (socket->bindToPort(port, &error)) {
      if (!socket->beginReceiving(&error)) {
        VOSSA_LOGE("measure speed socket does not receive: %s", error.c_str());
        socket->close();
        return false;
      }
      udpSocket_ = std::move(socket);
      return true;
    }
  }
  VOSSA_LOGE("measure speed socket found no free port in %d draws", kBindDraws);
  socket->close();
  return false;
}

void ZELAVMeasureSpeeder::startTest() {
  auto plan = testSpeedResp();
  if (!plan) return;
  shared_->owner = weak_from_this();
  if (!udpSocket_) openSocket();

  if (run_) run_->stop();
  auto run = std::make_shared<Run>();
  run->shared = shared_;
  run->plan = plan;
  run->socket = udpSocket_;
  run->head = ZELAV_LongConnUdtDataHeadV2::initWithPkgLength(
      static_cast<int16_t>(kSpeedProbeOverhead + plan->dwPkgLen), vossabridge::kSpeedProbeCmd, 0);
  run_ = run;
  if (udpSocket_) {
    std::erase_if(retiredThreads_, [](const auto& thread) { return thread->isFinished(); });
    if (testSpeedThread_ && !testSpeedThread_->isFinished()) {
      retiredThreads_.push_back(std::move(testSpeedThread_));
    }
    testSpeedThread_ = std::make_unique<plat::Thread>(kSpeedThreadName, [run] { run->main(); });
    testSpeedThread_->start();
  }

  std::weak_ptr<ZELAVMeasureSpeeder> weak = weak_from_this();
  // A time-out beyond what the clock's durations hold waits a century.
  const uint64_t seconds = std::min<uint64_t>(timeout_, kLongestTimeout);
  timeOutTimer_ = plat::Timer(plat::seconds(static_cast<double>(seconds)), false, [weak] {
    if (auto self = weak.lock()) self->onTimeOut();
  });
  plat::postToMain([weak] {
    if (auto self = weak.lock()) {
      self->notify([&](ZELAVMeasureSpeederDelegate& d) { d.onAVMeasureSpeedStarted(*self); });
    }
  });
}

void ZELAVMeasureSpeeder::testSpeedMain() {
  if (auto run = run_) run->main();
}

void ZELAVMeasureSpeeder::sendData(const ZELAV_ClientToInterfaceTestSpeedReq& request,
                                   uint32_t count) {
  if (auto run = run_; run && run->plan && request.datahead) run->sendPass(request, count);
}

void ZELAVMeasureSpeeder::onTimeOut() { onAutoCommitReport(false); }

void ZELAVMeasureSpeeder::onAutoCommitReport(bool byUser) {
  notify([&](ZELAVMeasureSpeederDelegate& d) { d.onAVMeasureSpeedPingCompleted(*this, byUser); });
  std::weak_ptr<ZELAVMeasureSpeeder> weak = weak_from_this();
  // The report reads a copy of the probe records taken under the lock, so
  // that nothing the bridge calls back runs while the lock is held.
  std::shared_ptr<ZELAVTestSpeedResp_PKG> stored;
  std::shared_ptr<ZELAVTestSpeedResp_PKG> plan;
  {
    std::lock_guard<std::mutex> guard(shared_->lock);
    stored = shared_->plan;
    plan = snapshotOf(stored);
  }
  VossaInt::sharedInstance().reportMeasureSpeedResult(
      plan, bussType_, authType_,
      [weak](const OMCommandResp& resp) {
        auto self = weak.lock();
        if (!self) return;
        const auto result = ZELAVTestSpeedResultResp::serializedFrom(resp.rspbody);
        const bool success = !result || result->wRetCode == 0;
        self->notify([&](ZELAVMeasureSpeederDelegate& d) { d.onAVMeasureCommited(*self, success); });
      },
      [weak](const OMErrResp& e) {
        VOSSA_LOGI("report measure speed failed: code=%d err=%s", e.errCode, e.errTips.c_str());
        if (auto self = weak.lock()) {
          self->notify([&](ZELAVMeasureSpeederDelegate& d) { d.onAVMeasureCommited(*self, false); });
        }
      });
  // Each machine keeps the statistics of its latest report.
  std::lock_guard<std::mutex> guard(shared_->lock);
  if (!plan || shared_->plan != stored) return;
  for (size_t k = 0; k < plan->interfaceMachines.size(); ++k) {
    stored->interfaceMachines[k]->reportItem = plan->interfaceMachines[k]->reportItem;
  }
}
