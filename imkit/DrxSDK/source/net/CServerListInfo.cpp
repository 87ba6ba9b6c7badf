#include "imkit/DrxSDK/source/net/CServerListInfo.h"

#include "platform/Json.h"

void CServerListInfo::RecordResult(const std::string& ip, uint32_t port, bool ok) {
  Counts& c = counts_[{ip, port}];
  if (ok) {
    ++c.ok;
    lastSuccess_ = Addr{ip, port};
  } else {
    ++c.fail;
  }
}

CServerListInfo::Counts CServerListInfo::CountsOf(const std::string& ip, uint32_t port) const {
  auto it = counts_.find({ip, port});
  return it == counts_.end() ? Counts{} : it->second;
}

bool CServerListInfo::Knows(const std::string& ip, uint32_t port) const {
  return counts_.count({ip, port}) != 0;
}

void CServerListInfo::Clear() {
  counts_.clear();
  lastSuccess_.reset();
}

std::string CServerListInfo::Encode() const {
  Json::Value root(Json::objectValue);
  Json::Value addrs(Json::arrayValue);
  for (const auto& [addr, c] : counts_) {
    Json::Value a(Json::objectValue);
    a["ip"] = addr.first;
    a["port"] = addr.second;
    a["ok"] = c.ok;
    a["fail"] = c.fail;
    addrs.append(a);
  }
  root["addrs"] = addrs;
  if (lastSuccess_) {
    root["lastIp"] = lastSuccess_->first;
    root["lastPort"] = lastSuccess_->second;
  }
  return plat::json::write(root);
}

bool CServerListInfo::Decode(const std::string& text) {
  auto root = plat::json::parse(text);
  if (!root || !root->isObject() || !(*root)["addrs"].isArray()) return false;
  std::map<Addr, Counts> counts;
  for (const auto& a : (*root)["addrs"]) {
    if (!a["ip"].isString() || !a["port"].isUInt()) return false;
    counts[{a["ip"].asString(), a["port"].asUInt()}] = {a["ok"].asInt(), a["fail"].asInt()};
  }
  counts_ = std::move(counts);
  lastSuccess_.reset();
  if ((*root)["lastIp"].isString() && (*root)["lastPort"].isUInt()) {
    lastSuccess_ = Addr{(*root)["lastIp"].asString(), (*root)["lastPort"].asUInt()};
  }
  return true;
}
