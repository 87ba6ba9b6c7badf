#include "imkit/DrxSDK/source/net/SSIDMgr.h"

#include <cstring>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/net/WifiNetwork.h"

namespace {

void fill(char* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

SSIDMgr& SSIDMgr::instance() {
  // Never destroyed: "drxthread" reads it until the process ends.
  static SSIDMgr* manager = new SSIDMgr();
  return *manager;
}

bool SSIDMgr::getSSID(char* ssid, int maxBufLen, char* bssid, int maxBSSIDBufLen) {
  const auto wifi = plat::net::WifiNetwork::shared().current();
  fill(ssid, maxBufLen, wifi ? wifi->ssid : "");
  fill(bssid, maxBSSIDBufLen, wifi ? wifi->bssid : "");
  return wifi.has_value();
}

bool SSIDMgr::getNameStringOfBSSID(const char* bssid, bool isWifi, char* nameString,
                                   int maxNameStringLen) {
  fill(nameString, maxNameStringLen, "");
  if (!isWifi || !bssid) return false;
  load();
  auto it = names_.find(bssid);
  if (it == names_.end()) return false;
  fill(nameString, maxNameStringLen, it->second);
  return true;
}

void SSIDMgr::saveSSID(const char* bssid, const char* nameString) {
  if (!bssid || !nameString) return;
  load();
  names_[bssid] = nameString;
  networks_.insert(nameString);
  save();
}

void SSIDMgr::noteNetworkKey(const std::string& key) {
  load();
  if (networks_.insert(key).second) save();
}

void SSIDMgr::removeServerListInfos() {
  load();
  for (const std::string& key : networks_) {
    plat::FileManager::removeItem(DRXFileUtil::GetSrvlstTablePath(key));
    plat::FileManager::removeItem(DRXFileUtil::GetConnModePath(key));
  }
  DRX_LOG(1, "@SL", "remove server list infos of %u networks",
          static_cast<unsigned>(networks_.size()));
}

std::string SSIDMgr::NetworkNameOfSsid(const std::string& ssid) {
  return plat::Crypto::hex(DRXCCrypt::Md5(ssid));
}

void SSIDMgr::resetForTesting() {
  loaded_ = false;
  names_.clear();
  networks_.clear();
}

void SSIDMgr::load() {
  if (loaded_) return;
  loaded_ = true;
  std::string text;
  if (!DRXFileUtil::DeSerialize(DRXFileUtil::GetSSIDListPath(), false, &text)) return;
  const auto root = plat::json::parse(text);
  if (!root || !root->isObject()) return;
  const Json::Value& bssids = (*root)["bssids"];
  if (bssids.isObject()) {
    for (const auto& key : bssids.getMemberNames()) {
      if (bssids[key].isString()) names_[key] = bssids[key].asString();
    }
  }
  for (const auto& key : (*root)["networks"]) {
    if (key.isString()) networks_.insert(key.asString());
  }
}

void SSIDMgr::save() {
  Json::Value root(Json::objectValue);
  Json::Value bssids(Json::objectValue);
  for (const auto& [bssid, name] : names_) bssids[bssid] = name;
  Json::Value networks(Json::arrayValue);
  for (const auto& key : networks_) networks.append(key);
  root["bssids"] = bssids;
  root["networks"] = networks;
  DRXFileUtil::Serialize(DRXFileUtil::GetSSIDListPath(), plat::json::write(root), false);
}
