// Nalvo64_NalvySdk: the sign-in engine's ticket store queries and the
// custom data of its sign-in processes (one per tag).
//
// Ticket names by bit, in the fixed order in which a bitmap is read: the
// names the system reads are "TGT" (0x40), "D2" (0x40000) and "SGN_TICKET"
// (0x4000000); the other bits are named "SIG_<hex bit>".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Records.h"

class Nalvo64_NalvySdk {
 public:
  Nalvo64_NalvySdk(const std::string& basicInfo, uint32_t clientType);

  // The bits of a bitmap in reading order, and the ticket name of a bit.
  static const std::vector<uint32_t>& sigBitOrder();
  static std::string sigNameForBit(uint32_t bit);

  void setLogLevel(int32_t level) { logLevel_ = level; }
  int32_t logLevel() const { return logLevel_; }
  void setNalvoTimeout(uint32_t timeout);
  Nalvo64_NalvoCustomDataForV2& customDataByTag(int32_t tag);
  void resetLoginProcess(int32_t tag);

  // Appends the account's tickets for the bitmap's bits, in reading order,
  // up to the first missing one (or one older than `expireTime` seconds
  // when it is not -1); 1 when every requested ticket was appended.
  int32_t userSigArray(std::vector<Nalvo64_MemSig>* out, const std::string& identifier,
                       uint32_t appid, uint32_t bitmap, uint32_t otherAppidNum,
                       const uint32_t* otherAppidList, int32_t expireTime) const;
  std::optional<std::string> getTinyId(const std::string& identifier) const;
  std::optional<std::string> getIdentifier(const std::string& identifier) const;
  void clearRememberPwdSig(const std::string& identifier);
  int32_t clearUserLoginData(const std::string& identifier);

  // Files the tickets of a sign-in for the account, maps the identifier to
  // its uin, writes the ticket file and records the sign-in; false when
  // anything could not be written.
  bool storeSignIn(const std::string& identifier, uint64_t uin,
                   const std::vector<Nalvo64_MemSig>& sigs);

  static std::string trimmed(const std::string& text);

 private:
  std::string basicInfo_;
  uint32_t clientType_;
  int32_t logLevel_ = 0;
  std::map<int32_t, Nalvo64_NalvoCustomDataForV2> customData_;
};
