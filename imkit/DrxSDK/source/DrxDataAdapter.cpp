#include "imkit/DrxSDK/source/DrxDataAdapter.h"

#include <cstdio>
#include <cstdlib>

#include "imkit/DrxSDK/source/DrxDict.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"

namespace {

constexpr int32_t kStateConnecting = 2;
constexpr int32_t kStateConnected = 3;
constexpr int32_t kStateConnectFailed = 4;
constexpr int32_t kStateDisconnected = 5;

std::atomic<bool>& FileRead() {
  static std::atomic<bool> read{false};
  return read;
}

int32_t IntOf(const Json::Value& info, const char* key) { return int32_t(DrxDictInt(info, key)); }

}  // namespace

DrxDataAdapter::DrxDataAdapter() : fileQueue_("drxstatefile") {}

DrxDataAdapter::~DrxDataAdapter() { fileQueue_.drain(); }

void DrxDataAdapter::onDRXNetworkStateUpdated(const Json::Value& info) {
  const int32_t isBg = IntOf(info, "isBg");
  const int32_t connType = IntOf(info, "connType");
  const int32_t state = IntOf(info, "state");
  DRX_LOG(1, kDrxTagGeneral, "SDKNetworkStateUpdated,isBg:%d,connType:%d,netState:%d", isBg, connType, state);
  std::lock_guard<std::mutex> lock(connStateLock_);
  switch (state) {
    case kStateConnecting:
      isBgConn_ = isBg > 0;
      isConnecting_ = true;
      isConnected_ = false;
      isPingSuccess_ = false;
      connType_ = 0;
      break;
    case kStateConnected:
      isBgConn_ = isBg > 0;
      isConnecting_ = false;
      isConnected_ = true;
      connType_ = connType;
      break;
    case kStateConnectFailed:
    case kStateDisconnected:
      isBgConn_ = false;
      isConnecting_ = false;
      isConnected_ = false;
      isPingSuccess_ = false;
      connType_ = 0;
      break;
    default:
      break;
  }
}

void DrxDataAdapter::onDRXPollIpUpdated(const Json::Value& info) {
  isPollIPOver_ = IntOf(info, "isOver") > 0;
}

void DrxDataAdapter::onDRXPhoneNetworkTypeUpdated(const Json::Value& info) {
  phoneNetworkType_ = IntOf(info, "type");
}

void DrxDataAdapter::onDRXHttpIPListUpdated(const std::vector<DrxIPInfo>& list) {
  DRX_LOG(1, kDrxTagGeneral, "httpIPList updated:%u", unsigned(list.size()));
  std::lock_guard<std::mutex> lock(httpIPListLock_);
  httpIPList_ = list;
}

void DrxDataAdapter::onDRXServerTimeUpdated(const Json::Value& info) {
  const int64_t cost = info["packetTimeCost"].asInt64();
  if (cost >= kMaxPacketTimeCostMs) return;
  const int64_t server = int64_t(info["serverTime"].asUInt()) + cost / 2000;
  const int64_t local = info["localRecvTime"].asInt64() / 1000;
  const int32_t diff = int32_t(server - local);
  DRX_LOG(1, kDrxTagGeneral, "sso server time:%d, localTime:%d, diff time:%d, packet cost:%d", int32_t(server),
          int32_t(local), diff, int32_t(cost));
  serverTimeDiff_ = diff;
  fileQueue_.async([diff] {
    char text[16];
    std::snprintf(text, sizeof text, "%d", diff);
    DRXFileUtil::Serialize(DRXFileUtil::GetServerTimeDiffPath(), text, true);
  });
}

bool DrxDataAdapter::isConnectingImpl() const {
  std::lock_guard<std::mutex> lock(connStateLock_);
  return !isBgConn_ && isConnecting_;
}

bool DrxDataAdapter::isConnectedImpl() const {
  std::lock_guard<std::mutex> lock(connStateLock_);
  return !isBgConn_ && isConnected_;
}

int32_t DrxDataAdapter::getConnTypeImpl() const {
  std::lock_guard<std::mutex> lock(connStateLock_);
  return isBgConn_ ? 0 : connType_;
}

bool DrxDataAdapter::isBgConnectingImpl() const {
  std::lock_guard<std::mutex> lock(connStateLock_);
  return isBgConn_ && isConnecting_;
}

bool DrxDataAdapter::isBgConnectedImpl() const {
  std::lock_guard<std::mutex> lock(connStateLock_);
  return isBgConn_ && isConnected_;
}

int32_t DrxDataAdapter::getBgConnTypeImpl() const {
  std::lock_guard<std::mutex> lock(connStateLock_);
  return isBgConn_ ? connType_ : 0;
}

bool DrxDataAdapter::isTcpConnected() const {
  std::lock_guard<std::mutex> lock(connStateLock_);
  return isConnected_;
}

int32_t DrxDataAdapter::getServerTimeDiffImpl() {
  if (!FileRead().load() && serverTimeDiff_.load() == 0) {
    std::string text;
    if (DRXFileUtil::DeSerialize(DRXFileUtil::GetServerTimeDiffPath(), true, &text) &&
        !text.empty()) {
      serverTimeDiff_ = int32_t(std::strtol(text.c_str(), nullptr, 10));
    }
  }
  FileRead() = true;
  return serverTimeDiff_.load();
}

int32_t DrxDataAdapter::getCurrentConnModeImpl() const {
  int32_t mode = 1;
  DrxRunloop::instance().thread()->perform(
      [&mode] {
        if (auto* mgr = DrxGlobals::shared().networkMgr) mode = mgr->GetConnMode();
      },
      true);
  return mode;
}

std::vector<DrxIPInfo> DrxDataAdapter::getHttpIPListImpl() const {
  std::lock_guard<std::mutex> lock(httpIPListLock_);
  return httpIPList_;
}

void DrxDataAdapter::flushForTesting() { fileQueue_.sync([] {}); }

void DrxDataAdapter::resetFileReadForTesting() { FileRead() = false; }
