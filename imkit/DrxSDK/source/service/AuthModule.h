// AuthModule: the account signature store. Keeps, per account number (the
// tiny id as decimal text), the tickets the login kit obtained (A2, D2, the
// D2 session key, an optional session id) and the session key of the D2
// before the current one, so that a reply sealed under the old key can
// still be read after a ticket change; remembers the signed-in account; and
// keeps the accounts that signed in on this device, most recent first, in
// the plain file ".DRXAuthUinsV1.dat" (each number followed by ",").
// Signatures live in memory only. Created once by the facade; used on
// "drxthread" only, not locked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SigInfo {
  std::string a2;
  std::string d2;
  std::string oldKey;  // the key of the previous D2; empty until D2 changes
  std::string key;     // the current D2 session key
  std::string ksid;
  uint32_t refreshTime = 0;  // seconds since 1970 of the last accepted refresh
};

class AuthModule {
 public:
  // A refresh within this many seconds of the last accepted one is ignored.
  static constexpr uint32_t kRefreshInterval = 1800;
  // Most history entries read from the file.
  static constexpr int kMaxLoadedStretches = 11;

  AuthModule();  // loads the history

  void loadAllUins();
  void NotifyPreLogin(const std::string& account) { (void)account; }
  void NotifyLoginSuccess(const std::string& uin, const std::string& a2, const std::string& d2,
                          const std::string& key, const std::string& ksid);
  void notifyRefreshSigs(const std::string& uin, const std::string& a2, const std::string& d2,
                         const std::string& key);
  // Signatures carried by a packet description of type 2.
  void SetSendSigs(const std::string& uin, const std::string& a2, const std::string& d2,
                   const std::string& key);
  void NotifyClearSigs(const std::string& uin);
  // Forgets the current account; the signatures stay.
  void NotifyLogout() { currentUin_.clear(); }
  // Null when the account has no signatures.
  const SigInfo* FindSigs(const std::string& uin) const;
  void AddHistoryUin(const std::string& uin);
  void SaveHistoryUins() const;

  const std::string& currentUin() const { return currentUin_; }
  const std::vector<std::string>& historyUins() const { return historyUins_; }

 private:
  // Stores `info` for the account; its oldKey follows the old-key rule.
  void Replace(const std::string& uin, SigInfo info);

  std::vector<std::string> historyUins_;
  std::string currentUin_;
  std::map<std::string, SigInfo> sigs_;
};
