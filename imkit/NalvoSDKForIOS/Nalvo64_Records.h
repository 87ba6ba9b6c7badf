// The sign-in engine's records: one ticket (Nalvo64_MemSig), an account's
// tickets filed by appid and name (Nalvo64_MemUserAppidSig) and the custom
// data of one sign-in process (Nalvo64_NalvoCustomDataForV2).
#pragma once

#include <json/json.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct Nalvo64_MemSig {
  std::string sig;     // bytes
  std::string sigKey;  // bytes
  std::string sigName;
  std::string sigDesc;
  uint32_t dwSigTime = 0;  // Unix seconds
  uint32_t dwAppid = 0;

  // The archived form: byte fields as hexadecimal text.
  Json::Value toJson() const;
  static std::optional<Nalvo64_MemSig> fromJson(const Json::Value& value);
};

class Nalvo64_MemUserAppidSig {
 public:
  Nalvo64_MemUserAppidSig() = default;
  void initWithBasicInfo(uint32_t clientVersion, uint32_t pubNo, uint32_t clientType);

  void setUserUin(uint64_t uin) { uin_ = uin; }
  uint64_t userUin() const { return uin_; }
  uint32_t clientVersion() const { return clientVersion_; }
  uint32_t pubNo() const { return pubNo_; }
  uint32_t clientType() const { return clientType_; }

  std::optional<Nalvo64_MemSig> sigByAppid(uint32_t appid, const std::string& sigName) const;
  // Files the ticket under its appid and name, replacing one held there.
  void setSig(const Nalvo64_MemSig& sig);
  // The first ticket of that name for any appid; removing all of them.
  std::optional<Nalvo64_MemSig> firstSigNamed(const std::string& sigName) const;
  void removeSigsNamed(const std::string& sigName);
  // The newest ticket time of the account; 0 with none.
  uint32_t latestSigTime() const;
  bool empty() const { return sigs_.empty(); }

  // Deciphers a password signature with `key` into `outPwdSig` (filed as
  // "PwdSig" for the appid); 0 on success, -1 when it does not decipher.
  int32_t decodeUserPwdSigData(const std::string& data, uint32_t appid, const uint8_t key[16],
                               Nalvo64_MemSig* outPwdSig) const;

  Json::Value toJson() const;
  static std::optional<Nalvo64_MemUserAppidSig> fromJson(const Json::Value& value);

 private:
  uint64_t uin_ = 0;
  uint32_t clientVersion_ = 0;
  uint32_t pubNo_ = 0;
  uint32_t clientType_ = 0;
  std::map<std::pair<uint32_t, std::string>, Nalvo64_MemSig> sigs_;
};

struct Nalvo64_NalvoCustomDataForV2 {
  bool isInProcoess_v2 = false;
  std::string loginUserAccount;
  uint32_t ddErodiAppid = 0;
  uint32_t ddErodiBitmap = 0;
  std::shared_ptr<void> loginDelegate;
  int32_t loginType = 0;
};
