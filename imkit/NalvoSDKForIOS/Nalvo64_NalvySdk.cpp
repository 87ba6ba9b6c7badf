#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"

// The ticket store's queries of the sign-in engine; its flows are in
// Nalvo64_NalvySignIn.cpp.
#include <cstdio>

#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "platform/Clock.h"
#include "platform/Text.h"

const std::vector<uint32_t>& Nalvo64_NalvySdk::sigBitOrder() {
  static const std::vector<uint32_t> order = {
      0x1,     0x2,     0x4,     0x10,     0x20,    0x80,  0x200, 0x1000,   0x2000,
      0x8000,  0x4000,  0x20000, 0x40000,  0x80000, 0x200000, 0x10000, 0x40, 0x4000000};
  return order;
}

std::string Nalvo64_NalvySdk::sigNameForBit(uint32_t bit) {
  switch (bit) {
    case kSigTGT: return "TGT";
    case kSigD2: return "D2";
    case kSigSgnTicket: return "SGN_TICKET";
    default: {
      char name[24];
      std::snprintf(name, sizeof(name), "SIG_0x%x", bit);
      return name;
    }
  }
}

std::string Nalvo64_NalvySdk::trimmed(const std::string& text) {
  return plat::text::trimWhitespace(text);
}

int32_t Nalvo64_NalvySdk::userSigArray(std::vector<Nalvo64_MemSig>* out,
                                       const std::string& identifier, uint32_t appid,
                                       uint32_t bitmap, uint32_t /*otherAppidNum*/,
                                       const uint32_t* /*otherAppidList*/,
                                       int32_t expireTime) const {
  if (!out) return 0;
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  const auto lock = info.lock();
  const auto uin = getTinyId(identifier);
  if (!uin) return 0;
  const auto record = info.sigDictionary().find(*uin);
  if (record == info.sigDictionary().end()) return 0;
  const int64_t now = plat::Clock::current().unixMillis() / 1000;
  for (uint32_t bit : sigBitOrder()) {
    if (!(bitmap & bit)) continue;
    const auto sig = record->second.sigByAppid(appid, sigNameForBit(bit));
    if (!sig) return 0;
    if (expireTime != -1 && now - static_cast<int64_t>(sig->dwSigTime) > expireTime) return 0;
    out->push_back(*sig);
  }
  return 1;
}

std::optional<std::string> Nalvo64_NalvySdk::getTinyId(const std::string& identifier) const {
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  const auto lock = info.lock();
  auto& names = info.nameDictionary();
  const auto found = names.find(trimmed(identifier));
  if (found == names.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Nalvo64_NalvySdk::getIdentifier(const std::string& identifier) const {
  const auto map = Nalvo64_NalvoPlatformInfo::shared().getOpenIDDictionary();
  const auto found = map.find(trimmed(identifier));
  if (found == map.end()) return std::nullopt;
  return found->second;
}

void Nalvo64_NalvySdk::clearRememberPwdSig(const std::string& identifier) {
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  const auto lock = info.lock();
  const auto uin = getTinyId(identifier);
  if (!uin) return;
  const auto record = info.sigDictionary().find(*uin);
  if (record == info.sigDictionary().end()) return;
  record->second.removeSigsNamed("PwdSig");
  info.writeSigDataTofile();
}

int32_t Nalvo64_NalvySdk::clearUserLoginData(const std::string& identifier) {
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  const auto lock = info.lock();
  const std::string name = trimmed(identifier);
  if (const auto uin = getTinyId(name)) info.sigDictionary().erase(*uin);
  info.removeNameFromConfig(name);
  info.writeSigDataTofile();
  return 1;
}

bool Nalvo64_NalvySdk::storeSignIn(const std::string& identifier, uint64_t uin,
                                   const std::vector<Nalvo64_MemSig>& sigs) {
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  const auto lock = info.lock();
  auto& record = info.sigDictionary()[std::to_string(uin)];
  record.initWithBasicInfo(info.dwMyVer(), info.dwMyPubNo(), info.dwMyClientType());
  record.setUserUin(uin);
  for (const auto& sig : sigs) record.setSig(sig);
  const bool written = info.writeSigDataTofile();
  const bool named = info.setNameToConfig(trimmed(identifier), uin);
  const bool recorded = info.setLastLoginUserAccount(trimmed(identifier));
  return written && named && recorded;
}
