#include "imkit/NalvoSDKForIOS/Nalvo64_Records.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"

namespace {

std::optional<std::string> FromHex(const Json::Value& value) {
  if (!value.isString()) return std::nullopt;
  const std::string hex = value.asString();
  if (hex.size() % 2) return std::nullopt;
  if (hex.empty()) return std::string();
  std::vector<uint8_t> bytes(hex.size() / 2);
  size_t count = bytes.size();
  if (!Nalvo64_HexToBytes(hex.data(), hex.size(), bytes.data(), &count) || count != bytes.size())
    return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

std::string ToHex(const std::string& bytes) { return Nalvo64_BytesToHex(bytes.data(), bytes.size()); }

}  // namespace

Json::Value Nalvo64_MemSig::toJson() const {
  Json::Value value(Json::objectValue);
  value["sig"] = ToHex(sig);
  value["sigKey"] = ToHex(sigKey);
  value["sigName"] = sigName;
  value["sigDesc"] = sigDesc;
  value["dwSigTime"] = dwSigTime;
  value["dwAppid"] = dwAppid;
  return value;
}

std::optional<Nalvo64_MemSig> Nalvo64_MemSig::fromJson(const Json::Value& value) {
  if (!value.isObject()) return std::nullopt;
  auto sig = FromHex(value["sig"]);
  auto key = FromHex(value["sigKey"]);
  if (!sig || !key || !value["sigName"].isString() || !value["dwAppid"].isUInt() ||
      !value["dwSigTime"].isUInt())
    return std::nullopt;
  Nalvo64_MemSig record;
  record.sig = std::move(*sig);
  record.sigKey = std::move(*key);
  record.sigName = value["sigName"].asString();
  record.sigDesc = value["sigDesc"].isString() ? value["sigDesc"].asString() : "";
  record.dwSigTime = value["dwSigTime"].asUInt();
  record.dwAppid = value["dwAppid"].asUInt();
  return record;
}

void Nalvo64_MemUserAppidSig::initWithBasicInfo(uint32_t clientVersion, uint32_t pubNo,
                                                uint32_t clientType) {
  clientVersion_ = clientVersion;
  pubNo_ = pubNo;
  clientType_ = clientType;
}

std::optional<Nalvo64_MemSig> Nalvo64_MemUserAppidSig::sigByAppid(uint32_t appid,
                                                                const std::string& sigName) const {
  const auto found = sigs_.find({appid, sigName});
  if (found == sigs_.end()) return std::nullopt;
  return found->second;
}

void Nalvo64_MemUserAppidSig::setSig(const Nalvo64_MemSig& sig) {
  sigs_[{sig.dwAppid, sig.sigName}] = sig;
}

std::optional<Nalvo64_MemSig> Nalvo64_MemUserAppidSig::firstSigNamed(
    const std::string& sigName) const {
  for (const auto& entry : sigs_)
    if (entry.first.second == sigName) return entry.second;
  return std::nullopt;
}

void Nalvo64_MemUserAppidSig::removeSigsNamed(const std::string& sigName) {
  for (auto it = sigs_.begin(); it != sigs_.end();)
    it = it->first.second == sigName ? sigs_.erase(it) : std::next(it);
}

uint32_t Nalvo64_MemUserAppidSig::latestSigTime() const {
  uint32_t latest = 0;
  for (const auto& entry : sigs_) latest = std::max(latest, entry.second.dwSigTime);
  return latest;
}

int32_t Nalvo64_MemUserAppidSig::decodeUserPwdSigData(const std::string& data, uint32_t appid,
                                                      const uint8_t key[16],
                                                      Nalvo64_MemSig* outPwdSig) const {
  if (!outPwdSig || !key) return -1;
  std::vector<uint8_t> plain(data.size());
  size_t length = plain.size();
  if (!Nalvo64_TeaDecrypt(data.data(), data.size(), key, plain.data(), &length)) return -1;
  outPwdSig->sig.assign(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(length));
  outPwdSig->sigName = "PwdSig";
  outPwdSig->dwAppid = appid;
  return 0;
}

Json::Value Nalvo64_MemUserAppidSig::toJson() const {
  Json::Value value(Json::objectValue);
  value["uin"] = Json::UInt64(uin_);
  value["clientVersion"] = clientVersion_;
  value["pubNo"] = pubNo_;
  value["clientType"] = clientType_;
  Json::Value sigs(Json::arrayValue);
  for (const auto& entry : sigs_) sigs.append(entry.second.toJson());
  value["sigs"] = sigs;
  return value;
}

std::optional<Nalvo64_MemUserAppidSig> Nalvo64_MemUserAppidSig::fromJson(
    const Json::Value& value) {
  if (!value.isObject() || !value["uin"].isUInt64() || !value["sigs"].isArray())
    return std::nullopt;
  Nalvo64_MemUserAppidSig record;
  record.uin_ = value["uin"].asUInt64();
  record.clientVersion_ = value["clientVersion"].asUInt();
  record.pubNo_ = value["pubNo"].asUInt();
  record.clientType_ = value["clientType"].asUInt();
  for (const auto& item : value["sigs"]) {
    auto sig = Nalvo64_MemSig::fromJson(item);
    if (!sig) return std::nullopt;
    record.setSig(*sig);
  }
  return record;
}
