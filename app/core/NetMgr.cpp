/*
 * Follows the network's reachability and measures the upload speed by which the live and P2P role
 * names are chosen. A notification starts a test: initSocket clears the counters, checkNetSpeed
 * connects or reuses the connection, and sendTestNetContent queues the writes and a timer. The
 * last finished write or the timer, whichever comes first, leads to caleSpeed, which computes and
 * stores the speed and closes the connection. roleLevel also calls caleSpeed, so asking for a role
 * can end a running test early.
 */
#include "app/core/NetMgr.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/ui/ImageUtil.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kNetMgrClassName = "NetMgr";
constexpr const char* kSettingSpeedTestHost = "speedTest.host";
constexpr const char* kSettingSpeedTestPort = "speedTest.port";
constexpr int64_t kDefaultSpeedTestPort = 9111;
constexpr const char* kTestUnitImage = "checknetres.jpg";
constexpr long kFirstReadTag = 10089;
constexpr long kNextReadTag = 0;
constexpr double kNoTimeout = -1;
constexpr int64_t kFileNum = 10;
constexpr int64_t kMaxTimeSeconds = 10;
// The middle profile's speed until a test has a result.
constexpr double kProvisionalSpeed = 52;
constexpr double kLevel1Ceiling = 50;
constexpr double kLevel2Ceiling = 80;
constexpr const char* kLostTipKey = "demvo_tip_net_connect_error_check";
constexpr const char* kNetTipTable = "demvo";
constexpr const char* kSpeedReportFormat = "当前网速为speed : %f kb";

const char* const kLiveRoles[] = {"livelv1", "livelv2", "livelv3"};
const char* const kP2pRoles[] = {"p2plv1", "p2plv2", "p2plv3"};
constexpr const char* kAutoLiveRole = "AutoLive";
constexpr const char* kAutoP2pRole = "AutoP2P";

uint64_t nowMillis() { return static_cast<uint64_t>(plat::Clock::current().unixSeconds() * 1000); }

}  // namespace

NetMgr& NetMgr::sharedInstance() {
  // Held by a shared_ptr so that the socket can keep it as its (weak)
  // delegate.
  static const std::shared_ptr<NetMgr> instance = [] {
    // self_ is set before initMgr, as the handlers registered there pass it to the socket. initMgr
    // runs while the static is still being built, so nothing in it may call sharedInstance()
    // before it returns.
    std::shared_ptr<NetMgr> made(new NetMgr());
    made->self_ = made;
    made->initMgr();
    return made;
  }();
  return *instance;
}

void NetMgr::initMgr() {
  plat::net::Reachability& reachability = plat::net::Reachability::sharedInstance();
  netEnabled_ = reachability.isReachable();
  // The reachability monitor tells its changes on the main loop.
  reachabilityObserver_ =
      reachability.addObserver([](plat::net::NetworkStatus) { NetMgr::sharedInstance().netChange(); });
  // Registered under this object, which is how stopObserving finds it again.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { initSocket(n); }, kNotificationCheckNetSpeed);
}

void NetMgr::stopObserving() {
  // 0 means no observer is registered, so a second call skips the removal.
  if (reachabilityObserver_ != 0) {
    plat::net::Reachability::sharedInstance().removeObserver(reachabilityObserver_);
    reachabilityObserver_ = 0;
  }
  NotificationUtil::removeObserver(this);
}

void NetMgr::netChange() {
  if (plat::net::Reachability::sharedInstance().isReachable()) {
    netEnabled_ = true;
  } else {
    netEnabled_ = false;
    plat::ui::Toast::tip(LangUtil::langForKey(kLostTipKey, kNetTipTable));
  }
  // Posted after netEnabled_ is updated, so that observers asking this object read the new state.
  NotificationUtil::postNotification(kNotificationNetworkChange);
  LoginMgr& login = LoginMgr::sharedInstance();
  // Coming back online reloads the user, but only for a signed-in one and not while a sign-in is
  // already running.
  if (login.isLogin() && netEnabled_ && !login.isLogining()) login.loadUserInfoFromServerAndStart();
}

// ---- The speed test ----

void NetMgr::initSocket(const plat::Notification&) {
  if (!socket_) socket_ = plat::net::TcpSocket::create(self_);
  // Only a speed below 1 is replaced; an earlier result stays in use until the new test ends. The
  // provisional 52 lies between the ceilings 50 and 80, which makes level 2.
  if (currentNetSpeed_ < 1) currentNetSpeed_ = kProvisionalSpeed;
  writeFinishedNum_ = 0;
  fileNum_ = kFileNum;
  unitSize_ = 0;
  maxTime_ = kMaxTimeSeconds;
  // Must be cleared before the test starts, or caleSpeed would take it as already computed.
  isCheckSpeed_ = false;
  checkNetSpeed();
}

// On an open connection the test starts at once; otherwise it starts from socketDidConnectToHost.
// A port setting that is missing or not a whole number gives way to 9111.
void NetMgr::checkNetSpeed() {
  if (socket_->isConnected()) {
    sendTestNetContent();
    return;
  }
  const plat::BuildSettings& settings = plat::BuildSettings::shared();
  const Json::Value port = settings.value(kSettingSpeedTestPort);
  std::string error;
  if (socket_->connectToHost(settings.string(kSettingSpeedTestHost),
                             static_cast<uint16_t>(port.isIntegral() ? port.asInt64() : kDefaultSpeedTestPort),
                             &error)) {
    plat::ConsoleLog::log("ok");
  } else {
    plat::ConsoleLog::logf("error: %s", error.c_str());
  }
}

void NetMgr::sendTestNetContent() {
  const std::vector<uint8_t> unit = ImageUtil::getByteWithImage(plat::ui::Image::imageNamed(kTestUnitImage));
  unitSize_ = static_cast<int64_t>(unit.size());
  // Taken after the image is loaded, so that the loading does not count as sending time.
  beginCaleTime_ = nowMillis();
  for (int64_t i = 0; i < fileNum_; ++i) {
    socket_->writeData(unit, kNoTimeout, kSpeedTestWriteTag);
    socket_->readDataWithTimeout(kNoTimeout, static_cast<long>(i));
  }
  std::weak_ptr<NetMgr> weakSelf = self_;
  // Ends a test whose writes do not all finish within maxTime_; the speed then rests on those that
  // did.
  TimeUtil::delayCall(static_cast<float>(maxTime_), [weakSelf] {
    if (auto self = weakSelf.lock()) self->caleSpeed();
  });
}

void NetMgr::caleSpeed() {
  // Without a socket no test has begun since the start or reset, so the last stored speed is used,
  // as a whole number.
  if (!socket_) {
    const auto stored = plat::UserDefaults::standardUserDefaults().stringForKey(kSaveCurrentSpeedKey);
    currentNetSpeed_ = static_cast<double>(plat::text::integerValue(stored.value_or("")));
    return;
  }
  // The flag lets the speed be computed once for each initSocket, however many callers arrive;
  // later calls just disconnect.
  if (!isCheckSpeed_) {
    isCheckSpeed_ = true;
    // Kilobytes per second, from finished writes only. With a 102400-byte image, 10 writes in 8 s
    // give 1000 / 8 = 125; a timeout at 10 s after 4 writes gives 400 / 10 = 40.
    const int64_t kilobytes = writeFinishedNum_ * unitSize_ / 1024;
    const float seconds = static_cast<float>(nowMillis() - beginCaleTime_) / 1000.0f;
    currentNetSpeed_ = static_cast<double>(kilobytes) / static_cast<double>(seconds);
    saveCurrentSpeed();
    BugMgr::sharedInstance().bugInfo(plat::text::format(kSpeedReportFormat, currentNetSpeed_), kNetMgrClassName);
  }
  socket_->disconnect();
}

void NetMgr::saveCurrentSpeed() {
  plat::UserDefaults& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(plat::text::format("%f", currentNetSpeed_)), kSaveCurrentSpeedKey);
  defaults.synchronize();
}

// The ceilings belong to the lower level: 50 gives 1, 52 and 80 give 2, 81 gives 3. Callers use
// the level minus 1 as an index into three names, so it must stay within 1 to 3.
int NetMgr::roleLevel() {
  caleSpeed();
  if (currentNetSpeed_ <= kLevel1Ceiling) {
    // Raises the value in memory only; the stored speed stays as measured.
    currentNetSpeed_ = kLevel1Ceiling;
    return 1;
  }
  if (currentNetSpeed_ <= kLevel2Ceiling) return 2;
  return 3;
}

std::string NetMgr::getLiveRoleName() {
  // With speed testing off, the automatic role is returned before roleLevel can touch the socket.
  if (!DeviceMgr::sharedInstance().isTestSpeed()) return kAutoLiveRole;
  return kLiveRoles[roleLevel() - 1];
}

std::string NetMgr::getP2pRoleName() {
  if (!DeviceMgr::sharedInstance().isTestSpeed()) return kAutoP2pRole;
  return kP2pRoles[roleLevel() - 1];
}

// ---- The socket's delegate ----

void NetMgr::socketDidConnectToHost(plat::net::TcpSocket& sock, const std::string&, uint16_t) {
  sock.readDataWithTimeout(kNoTimeout, kFirstReadTag);
  sendTestNetContent();
}

void NetMgr::socketDidWriteDataWithTag(plat::net::TcpSocket&, long tag) {
  plat::ConsoleLog::log(plat::text::format("didWrite tag:%ld ......", tag));
  if (tag != kSpeedTestWriteTag) return;
  ++writeFinishedNum_;
  // Equality makes this fire once, on the tenth write of a test.
  if (writeFinishedNum_ == fileNum_) caleSpeed();
}

void NetMgr::socketDidReadData(plat::net::TcpSocket& sock, const std::vector<uint8_t>&, long) {
  // Asks for the next data each time, so a read stays pending; the received bytes are not used.
  sock.readDataWithTimeout(kNoTimeout, kNextReadTag);
}

void NetMgr::socketDidDisconnect(plat::net::TcpSocket&, const std::optional<std::string>&) {
  plat::ConsoleLog::log("did disconnect.....");
}

void NetMgr::resetForTesting() {
  // Comes first because initMgr registers both observers again; without it each change would be
  // handled twice.
  stopObserving();
  if (socket_) {
    // Detached before disconnecting, so that the old socket no longer reports to this object.
    socket_->setDelegate({});
    socket_->disconnect();
  }
  socket_.reset();
  isCheckSpeed_ = false;
  fileNum_ = kFileNum;
  unitSize_ = 0;
  maxTime_ = kMaxTimeSeconds;
  beginCaleTime_ = 0;
  currentNetSpeed_ = 0;
  writeFinishedNum_ = 0;
  initMgr();
}
