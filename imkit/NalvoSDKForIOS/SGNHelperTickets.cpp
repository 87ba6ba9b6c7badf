// The tickets of SGNHelper: the exchange of a user signature for the
// account's tickets (OIDB 0xa0b), filing its reply in the sign-in engine's
// ticket store, and the queries the IM transport and the kit's screens make
// of that store.
#include <cstdlib>

#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "platform/Clock.h"

namespace {

constexpr uint32_t kSgnTicketBitmap = Nalvo64_NalvySdk::kSigSgnTicket;
constexpr uint16_t kExchangeRole = 6269;
constexpr uint32_t kExchangeServiceType = 2;
constexpr const char* kTgtName = "TGT";
constexpr const char* kD2Name = "D2";
constexpr const char* kSgnTicketName = "SGN_TICKET";

std::string DescribeSigs(const std::vector<Nalvo64_MemSig>& sigs) {
  std::string text = "(";
  for (const auto& sig : sigs) {
    text += " " + sig.sigName + "/" + std::to_string(sig.dwAppid) + "@" +
            std::to_string(sig.dwSigTime);
  }
  return text + " )";
}

}  // namespace

int32_t SGNHelper::SGNExchangeTicket(const std::string& identifier, const std::string& userSig,
                                     std::shared_ptr<SGNExchangeTicketListener> listener) {
  return SGNExchangeTicket(appid_, 0, identifier, std::string(), userSig, std::move(listener));
}

int32_t SGNHelper::SGNExchangeTicket(uint32_t sdkAppId, uint32_t, const std::string& identifier,
                                     const std::string&, const std::string& userSig,
                                     std::shared_ptr<SGNExchangeTicketListener> listener) {
  const auto held = lock();
  if (inProgress_) {
    NALVO64_LOG(2, "In progress");
    return kErrInProgress;
  }
  if (!listener) return kErrExchangeEncode;
  // Filed trimmed: every lookup trims, so a padded identifier's tickets
  // would otherwise never be found again.
  const std::string account = Nalvo64_NalvySdk::trimmed(identifier);
  setListener(listener);
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    account_ = account;
  }
  corvane::im::oidb::OIDBHead head;
  head.set_uint32_command(kSGNOidbCmdExchange);
  head.set_uint32_service_type(kExchangeServiceType);
  corvane::im::oidb::cmd0xa0b::ReqBody body;
  body.set_sdk_appid(sdkAppId);
  body.set_account(account);
  body.set_credential(userSig);
  const std::optional<std::string> request = SGNPackOidb(head, body);
  if (!request) return kErrExchangeEncode;
  return SendTrans(*request, kExchangeRole, kOpExchangeTicket);
}

void SGNHelper::tranSuccess0xa0b(Nalvo64_NalvyTranSdk* engine, const std::string& data) {
  corvane::im::oidb::cmd0xa0b::RspBody body;
  if (!ReadOidbReply("tranSuccess0xa0b", engine, data, &body)) return;
  NALVO64_LOG(3, "tranSuccess0xa0b ret 0");
  const uint32_t appid = appid_;
  std::string account;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    account = account_;
  }
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  bool stored = false;
  {
    const auto infoLock = info.lock();
    const std::string key = std::to_string(body.uin());
    auto& sigs = info.sigDictionary();
    auto found = sigs.find(key);
    if (found == sigs.end()) {
      Nalvo64_MemUserAppidSig record;
      record.initWithBasicInfo(info.dwMyVer(), info.dwMyPubNo(), info.dwMyClientType());
      record.setUserUin(body.uin());
      found = sigs.emplace(key, record).first;
    }
    Nalvo64_MemUserAppidSig& record = found->second;
    const uint32_t now = uint32_t(plat::Clock::current().unixMillis() / 1000);
    // The key of a ticket lands on the ticket of its name, filed just
    // before when it came with it.
    auto file = [&](const char* name, const std::string& bytes, bool isKey) {
      if (bytes.empty()) return;
      Nalvo64_MemSig sig = record.sigByAppid(appid, name).value_or(Nalvo64_MemSig());
      if (sig.sigName.empty()) {
        sig.sigName = name;
        sig.sigDesc = name;
        sig.dwAppid = appid;
      }
      (isKey ? sig.sigKey : sig.sig) = bytes;
      sig.dwSigTime = now;
      record.setSig(sig);
    };
    file(kSgnTicketName, body.sgn_ticket(), false);
    file(kTgtName, body.tgt(), false);
    file(kD2Name, body.d2(), false);
    file(kD2Name, body.d2_key(), true);
    stored = info.writeSigDataTofile();
  }
  if (!stored) NALVO64_LOG(1, "ticket file not written");
  info.setNameToConfig(account, body.uin());
  if (operationType_ == kOpOpenLogin) {
    finishOpenLogin(body.uin(), body.identifier());
    return;
  }
  auto target = std::dynamic_pointer_cast<SGNExchangeTicketListener>(listener());
  if (!target) {
    NALVO64_LOG(3, "need OnExchangeTicketSuccess");
    return;
  }
  target->OnExchangeTicketSuccess();
}

std::vector<Nalvo64_MemSig> SGNHelper::storedSigs(const std::string& identifier,
                                                  uint32_t bitmap) {
  std::vector<Nalvo64_MemSig> sigs;
  auto sdk = loginSDK();
  if (!sdk) return sigs;
  const std::string name = Nalvo64_NalvySdk::trimmed(identifier);
  runOnQueue([&] { sdk->userSigArray(&sigs, name, appid_, bitmap, 0, nullptr, -1); });
  return sigs;
}

Json::Value SGNHelper::getSSOTicket(const std::string& identifier) {
  Json::Value ticket(Json::objectValue);
  auto sdk = loginSDK();
  if (!sdk) return ticket;
  const std::string name = Nalvo64_NalvySdk::trimmed(identifier);
  std::vector<Nalvo64_MemSig> sigs;
  std::optional<std::string> tinyId;
  std::optional<std::string> mapped;
  const bool ran = runOnQueue([&] {
    sdk->userSigArray(&sigs, name, appid_, Nalvo64_NalvySdk::kImTicketBitmap, 0, nullptr, -1);
    tinyId = sdk->getTinyId(name);
    mapped = sdk->getIdentifier(name);
  });
  if (!ran) return ticket;
  NALVO64_LOG(4, "user mem sig=" + DescribeSigs(sigs));
  for (const auto& sig : sigs) {
    ticket[sig.sigName == kTgtName ? std::string("A2") : sig.sigName] = sig.sig;
    if (!sig.sigKey.empty()) ticket[sig.sigName + "Key"] = sig.sigKey;
  }
  if (tinyId) ticket["tinyID"] = *tinyId;
  if (mapped) ticket["identifier"] = *mapped;
  return ticket;
}

std::optional<std::string> SGNHelper::getSGNUserSig(const std::string& identifier) {
  const std::vector<Nalvo64_MemSig> sigs = storedSigs(identifier, kSgnTicketBitmap);
  NALVO64_LOG(4, "get sig num " + std::to_string(sigs.size()));
  for (const auto& sig : sigs) {
    if (sig.sigName == kSgnTicketName) {
      NALVO64_LOG(3, "get SGN_TICKET succ");
      return sig.sig;
    }
  }
  return std::nullopt;
}

int64_t SGNHelper::getLastRefreshTime(const std::string& identifier) {
  const std::vector<Nalvo64_MemSig> sigs = storedSigs(identifier, Nalvo64_NalvySdk::kImTicketBitmap);
  NALVO64_LOG(4, "get sig num " + std::to_string(sigs.size()));
  for (const auto& sig : sigs) {
    if (sig.sigName == kTgtName) {
      NALVO64_LOG(3, "get A2 succ");
      return sig.dwSigTime;
    }
    if (sig.sigName == kD2Name) {
      NALVO64_LOG(3, "get D2 succ");
      return sig.dwSigTime;
    }
  }
  return 0;
}

bool SGNHelper::needLogin(const std::string& identifier) {
  const std::string name = Nalvo64_NalvySdk::trimmed(identifier);
  auto sdk = loginSDK();
  if (name.empty() || !sdk) return true;
  bool need = true;
  runOnQueue([&] {
    const std::optional<std::string> uinText = sdk->getTinyId(name);
    if (!uinText) return;
    NALVO64_LOG(3, "Find name account in Mem for " + name);
    auto& info = Nalvo64_NalvoPlatformInfo::shared();
    const uint64_t uin = std::strtoull(uinText->c_str(), nullptr, 10);
    Nalvo64_MemUserAppidSig record;
    {
      const auto infoLock = info.lock();
      auto found = info.sigDictionary().find(*uinText);
      if (found != info.sigDictionary().end()) record = found->second;
    }
    const std::optional<std::string> pwdSig = info.pwdSigUser(uin);
    if (pwdSig && !pwdSig->empty()) {
      const std::optional<std::string> key = info.tgtgtKeyFromKeyChain();
      Nalvo64_MemSig decoded;
      if (!key || key->size() != 16 ||
          record.decodeUserPwdSigData(*pwdSig, appid_,
                                      reinterpret_cast<const uint8_t*>(key->data()),
                                      &decoded) != 0) {
        NALVO64_LOG(1, "decode ERROR");
        return;
      }
    }
    const std::optional<std::string> noPicSig = info.noPicSigUser(uin);
    need = !(noPicSig && !noPicSig->empty());
  });
  return need;
}

std::vector<SGNUserInfo> SGNHelper::getAllUserInfo() {
  std::vector<SGNUserInfo> users;
  if (!loginSDK()) return users;
  runOnQueue([&] {
    for (const std::string& account : Nalvo64_NalvoPlatformInfo::shared().loginUserList()) {
      SGNUserInfo user;
      user.identifier = account;
      users.push_back(user);
    }
  });
  return users;
}

SGNUserInfo SGNHelper::getLastUserInfo() {
  SGNUserInfo user;
  user.identifier = Nalvo64_NalvoPlatformInfo::shared().lastLoginUserAccount();
  return user;
}

bool SGNHelper::clearUserInfo(const std::string& identifier, bool all) {
  auto sdk = loginSDK();
  if (!sdk) return true;
  const std::string name = Nalvo64_NalvySdk::trimmed(identifier);
  bool cleared = true;
  runOnQueue([&] {
    sdk->clearRememberPwdSig(name);
    if (all) cleared = sdk->clearUserLoginData(name) != 0;
  });
  return cleared;
}
