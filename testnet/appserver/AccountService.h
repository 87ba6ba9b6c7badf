// AccountService: the account requests of the loopback application server:
// the server clock, users' public records (the seeded accounts with the
// changes they made), profile changes, account settings, the forbidden
// nicknames, the theme categories and the labels. Its own tables live in
// the server's store (module "account"); it reads the seeded accounts of
// LocalData. Tests install it on their server; answers run on the
// server's threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <json/value.h>

namespace testnet {

class AppServer;
struct Answer;
struct RecordedRequest;

class AccountService {
 public:
  explicit AccountService(AppServer& server) : server_(server) {}

  // Creates the tables and adds the routes (signed) to the server.
  bool install(std::string* error);

  // The server clock runs this far ahead of the process clock
  // (plat::Clock, so a test's manual clock), negative for behind.
  void setClockOffsetMillis(int64_t millis) { clockOffsetMillis_ = millis; }
  // The lists the reference requests answer (arrays).
  bool setReferenceList(const std::string& kind, const Json::Value& list);

  // {"code": 0, "content": server time in milliseconds since 1970}.
  static Answer serverTimeAnswer(int64_t offsetMillis);

  // Names of the reference lists.
  static constexpr const char* kThemes = "themes";
  static constexpr const char* kLabels = "labels";
  static constexpr const char* kNicknameLimits = "nicknameLimits";

 private:
  Answer basic(const RecordedRequest& request);
  Answer basicList(const RecordedRequest& request);
  Answer modify(const RecordedRequest& request);
  Answer settingGet(const RecordedRequest& request);
  Answer settingSet(const RecordedRequest& request);
  Answer reference(const RecordedRequest& request, const char* kind);
  Answer storeUserFields(const RecordedRequest& request, const char* insert);
  Json::Value profileOf(const std::string& uid);

  AppServer& server_;
  std::atomic<int64_t> clockOffsetMillis_{0};
};

}  // namespace testnet
