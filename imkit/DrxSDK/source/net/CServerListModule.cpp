#include "imkit/DrxSDK/source/net/CServerListModule.h"

#include <netinet/in.h>
#include <uv.h>

#include <algorithm>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/base/DRXKeySettings.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/CServerListInfo.h"
#include "imkit/DrxSDK/source/net/SSIDMgr.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/net/Reachability.h"

namespace {

int64_t nowSeconds() { return plat::Clock::current().unixMillis() / 1000; }

// Entries whose address is no IPv4 address other than 0.0.0.0 are skipped.
bool usable(const CSsoServerAddr& addr) {
  sockaddr_in in{};
  if (uv_ip4_addr(addr.ip.c_str(), static_cast<int>(addr.port & 0xffff), &in) != 0) return false;
  return in.sin_addr.s_addr != 0;
}

std::vector<CSsoServerAddr> listFromSettings(const std::string& path) {
  std::vector<CSsoServerAddr> out;
  const Json::Value value = plat::BuildSettings::shared().value(path);
  if (!value.isArray()) return out;
  for (const auto& entry : value) {
    if (entry["ip"].isString() && entry["port"].isUInt()) {
      out.push_back({entry["ip"].asString(), entry["port"].asUInt()});
    }
  }
  return out;
}

Json::Value toJson(const std::vector<CSsoServerAddr>& list) {
  Json::Value out(Json::arrayValue);
  for (const auto& a : list) {
    Json::Value e(Json::objectValue);
    e["ip"] = a.ip;
    e["port"] = a.port;
    out.append(e);
  }
  return out;
}

bool fromJson(const Json::Value& value, std::vector<CSsoServerAddr>* out) {
  if (!value.isArray()) return false;
  for (const auto& e : value) {
    if (!e["ip"].isString() || !e["port"].isUInt()) return false;
    out->push_back({e["ip"].asString(), e["port"].asUInt()});
  }
  return true;
}

}  // namespace

CServerListModule::CServerListModule() {
  const std::string set = "imServerSets." + DRXKeySettings::ServerSet();
  CSsoServerList builtIn;
  builtIn.tcpList = listFromSettings(set + ".ssoTcpServers");
  builtIn.httpList = listFromSettings(set + ".ssoHttpServers");
  builtIn_ = FromRecord(builtIn);
  lists_ = builtIn_;
  OrderTcpChoice();
}

CServerListModule::Lists CServerListModule::FromRecord(const CSsoServerList& list) {
  Lists lists;
  lists.iTimeout = list.iTimeout;
  for (const auto& a : list.tcpList) {
    if (usable(a)) {
      lists.tcp.push_back({a, true});
    } else {
      DRX_LOG(1, kDrxTagServerList, "parse sso ip failed: %s", a.ip.c_str());
    }
  }
  for (const auto& a : list.httpList) {
    if (usable(a)) {
      lists.http.push_back({a, true});
    } else {
      DRX_LOG(1, kDrxTagServerList, "parse sso ip failed: %s", a.ip.c_str());
    }
  }
  return lists;
}

void CServerListModule::LogList(const char* head, const CSsoServerList& list) const {
  DRX_LOG(1, kDrxTagServerList, "%s:iTimeout=%d,tcplist_size=%d,httplist_size=%d", head,
          static_cast<int>(list.iTimeout), static_cast<int>(list.tcpList.size()),
          static_cast<int>(list.httpList.size()));
  for (const auto& a : list.tcpList) DRX_LOG(1, kDrxTagServerList, "tcp:%s:%u", a.ip.c_str(), a.port);
  for (const auto& a : list.httpList) DRX_LOG(1, kDrxTagServerList, "http:%s:%u", a.ip.c_str(), a.port);
}

void CServerListModule::HandlePushServerList(const CSsoServerList& list) {
  LogList("Push server list", list);
  Adopt(list, false);
  reconnectPending_ = true;
}

void CServerListModule::HandleHttpServerList(const CSsoServerList& list) {
  LogList("Http Get server list", list);
  Adopt(list, true);
}

void CServerListModule::Adopt(const CSsoServerList& list, bool fetched) {
  SSIDMgr::instance().removeServerListInfos();
  if (auto* info = DrxGlobals::shared().serverListInfo) info->Clear();
  Lists next = FromRecord(list);
  if (next.tcp.empty() && next.http.empty()) {
    DRX_LOG(1, kDrxTagServerList, "server list has no usable address, keep the current one");
    return;
  }
  if (fetched) {
    next.updateTime = nowSeconds();
    next.carrier = Carrier();
  } else {
    next.updateTime = lists_.updateTime;
    next.carrier = lists_.carrier;
  }
  lists_ = std::move(next);
  SaveLists();
  ResetAddrChoice();
  TellHttpIPList();
}

bool CServerListModule::IsServerListUpdated() {
  if (IsTestEnv() || lists_.updateTime == 0) return false;
  const int64_t lifetime = lists_.iTimeout ? lists_.iTimeout : kDefaultListLifetime;
  const int64_t age = nowSeconds() - lists_.updateTime;
  return age >= 0 && age < lifetime && lists_.carrier == Carrier();
}

bool CServerListModule::TakeReconnectPending() {
  const bool pending = reconnectPending_;
  reconnectPending_ = false;
  return pending;
}

bool CServerListModule::CheckNetwork(bool onWifi, const std::string& ssid,
                                     const std::string& bssid) {
  std::string key = ssid;
  if (onWifi) {
    char name[33] = {};
    if (SSIDMgr::instance().getNameStringOfBSSID(bssid.c_str(), true, name, sizeof name)) {
      key = name;
    } else {
      key = SSIDMgr::NetworkNameOfSsid(ssid);
      SSIDMgr::instance().saveSSID(bssid.c_str(), key.c_str());
    }
  }
  if (key != netKey_ || onWifi != onWifi_) {
    DRX_LOG(1, kDrxTagServerList, "network changed:%s -> %s", netKey_.c_str(), key.c_str());
    netKey_ = key;
    onWifi_ = onWifi;
    if (!netKey_.empty()) SSIDMgr::instance().noteNetworkKey(netKey_);
    if (auto* mode = DrxGlobals::shared().connModeInfo) mode->setFallbackToHttp(true);
    LoadNetwork();
  }
  return !IsServerListUpdated();
}

void CServerListModule::LoadNetwork() {
  std::string text;
  Lists stored;
  if (!netKey_.empty() && DRXFileUtil::DeSerialize(DRXFileUtil::GetSrvlstHttpPath(netKey_), true, &text) &&
      Decode(text, &stored)) {
    lists_ = std::move(stored);
  }
  if (auto* info = DrxGlobals::shared().serverListInfo) {
    info->Clear();
    if (!netKey_.empty() &&
        DRXFileUtil::DeSerialize(DRXFileUtil::GetSrvlstTablePath(netKey_), true, &text)) {
      info->Decode(text);
    }
  }
  ResetAddrChoice();
  TellHttpIPList();
}

void CServerListModule::SaveLists() const {
  if (IsTestEnv() || netKey_.empty()) return;
  DRXFileUtil::Serialize(DRXFileUtil::GetSrvlstHttpPath(netKey_), Encode(lists_), true);
}

void CServerListModule::SaveTable() const {
  auto* info = DrxGlobals::shared().serverListInfo;
  if (!info || IsTestEnv() || netKey_.empty()) return;
  DRXFileUtil::Serialize(DRXFileUtil::GetSrvlstTablePath(netKey_), info->Encode(), true);
}

std::string CServerListModule::Encode(const Lists& lists) {
  Json::Value root(Json::objectValue);
  root["iTimeout"] = lists.iTimeout;
  root["updateTime"] = static_cast<Json::Int64>(lists.updateTime);
  root["carrier"] = lists.carrier;
  std::vector<CSsoServerAddr> tcp, http;
  for (const auto& e : lists.tcp) tcp.push_back(e.addr);
  for (const auto& e : lists.http) http.push_back(e.addr);
  root["tcp"] = toJson(tcp);
  root["http"] = toJson(http);
  return plat::json::write(root, plat::json::Style::kCompact);
}

bool CServerListModule::Decode(const std::string& text, Lists* lists) {
  const auto root = plat::json::parse(text);
  if (!root || !root->isObject()) return false;
  CSsoServerList record;
  if (!fromJson((*root)["tcp"], &record.tcpList) || !fromJson((*root)["http"], &record.httpList)) {
    return false;
  }
  record.iTimeout = (*root)["iTimeout"].asUInt();
  *lists = FromRecord(record);
  lists->updateTime = (*root)["updateTime"].asInt64();
  lists->carrier = (*root)["carrier"].asString();
  return true;
}

void CServerListModule::OrderTcpChoice() {
  tcpOrder_.clear();
  const auto* info = DrxGlobals::shared().serverListInfo;
  size_t first = lists_.tcp.size();
  if (info && info->lastSuccess()) {
    for (size_t i = 0; i < lists_.tcp.size(); ++i) {
      const auto& a = lists_.tcp[i].addr;
      if (a.ip == info->lastSuccess()->first && a.port == info->lastSuccess()->second) {
        first = i;
        break;
      }
    }
  }
  if (first < lists_.tcp.size()) tcpOrder_.push_back(first);
  for (size_t i = 0; i < lists_.tcp.size(); ++i) {
    if (i != first) tcpOrder_.push_back(i);
  }
  tcpCursor_ = 0;
}

bool CServerListModule::HasValidAddr_Tcp() const {
  for (size_t k = tcpCursor_; k < tcpOrder_.size(); ++k) {
    if (lists_.tcp[tcpOrder_[k]].valid) return true;
  }
  return false;
}

bool CServerListModule::GetAddressAndRecordIt_Tcp(DrxAddrRecord* out) {
  while (tcpCursor_ < tcpOrder_.size()) {
    const Entry& e = lists_.tcp[tcpOrder_[tcpCursor_++]];
    if (!e.valid) continue;
    *out = DrxAddrRecord{e.addr.ip, static_cast<int32_t>(e.addr.port), 0, 0};
    return true;
  }
  return false;
}

bool CServerListModule::GetFirstValidAddr_Tcp(DrxAddrRecord* out) const {
  for (size_t index : tcpOrder_) {
    const Entry& e = lists_.tcp[index];
    if (!e.valid) continue;
    *out = DrxAddrRecord{e.addr.ip, static_cast<int32_t>(e.addr.port), 0, 0};
    return true;
  }
  return false;
}

void CServerListModule::InvalidateAddr_Tcp(const std::string& ip, int32_t port) {
  for (auto& e : lists_.tcp) {
    if (e.addr.ip == ip && static_cast<int32_t>(e.addr.port) == port) e.valid = false;
  }
}

void CServerListModule::RecordConnectResult(const std::string& ip, int32_t port, bool ok) {
  auto* info = DrxGlobals::shared().serverListInfo;
  if (!info) return;
  info->RecordResult(ip, static_cast<uint32_t>(port), ok);
  SaveTable();
}

bool CServerListModule::HasValidAddr_Http() const {
  for (size_t i = httpCursor_; i < lists_.http.size(); ++i) {
    if (lists_.http[i].valid) return true;
  }
  return false;
}

bool CServerListModule::GetAddressAndRecordIt_Http(DrxAddrRecord* out) {
  while (httpCursor_ < lists_.http.size()) {
    const size_t i = httpCursor_++;
    if (!lists_.http[i].valid) continue;
    httpCurrent_ = static_cast<int>(i);
    (onWifi_ ? wifiHttpIndex_ : mobileHttpIndex_) = httpCurrent_;
    const auto& a = lists_.http[i].addr;
    *out = DrxAddrRecord{a.ip, static_cast<int32_t>(a.port), 0, 0};
    return true;
  }
  return false;
}

void CServerListModule::InvalidateCurrAddr_Http() {
  if (httpCurrent_ >= 0 && httpCurrent_ < static_cast<int>(lists_.http.size())) {
    lists_.http[static_cast<size_t>(httpCurrent_)].valid = false;
  }
  DRX_LOG(1, kDrxTagServerList, "invalid curr addr http, wifi index:%d, 2g3g index:%d", wifiHttpIndex_,
          mobileHttpIndex_);
}

void CServerListModule::ValidateAllAddrs() {
  for (auto& e : lists_.tcp) e.valid = true;
  for (auto& e : lists_.http) e.valid = true;
}

void CServerListModule::ResetAddrChoice() {
  OrderTcpChoice();
  ResetAddrChoice_Http();
}

void CServerListModule::ResetAddrChoice_Http() {
  httpCursor_ = 0;
  httpCurrent_ = -1;
}

const std::vector<CSsoServerAddr> CServerListModule::tcpList() const {
  std::vector<CSsoServerAddr> out;
  for (const auto& e : lists_.tcp) out.push_back(e.addr);
  return out;
}

const std::vector<CSsoServerAddr> CServerListModule::httpList() const {
  std::vector<CSsoServerAddr> out;
  for (const auto& e : lists_.http) out.push_back(e.addr);
  return out;
}

void CServerListModule::TellHttpIPList() {
  (onWifi_ ? lastWifiHttp_ : lastMobileHttp_) = httpList();
  if (!httpIPListHook_) return;
  httpIPListHook_(CHttpIPListRecord{lastWifiHttp_, lastMobileHttp_}, IsWifi());
}

bool CServerListModule::IsTestEnv() const {
  const auto* config = DrxGlobals::shared().configModule;
  return config && config->IsTestEnv();
}

bool CServerListModule::IsWifi() const {
  if (wifiQuery_) return wifiQuery_();
  return plat::net::Reachability::sharedInstance().currentReachabilityStatus() ==
         plat::net::NetworkStatus::ReachableViaWiFi;
}

std::string CServerListModule::Carrier() const { return DRXDeviceInfo::GetCarrierCode(); }
