// ShareActivityService: the coin activities of the loopback application
// server (store module "activity"): their state for the signed-in user
// ("/activity/getInfo"), a recorded share of a live course
// ("activity/share/addMultiliveShareRecord": each course counts once per
// user; the share that completes a cycle credits the cycle's reward by the
// ledger once, as a share bill, and after the last cycle the activity is
// finished for the user) and the user's invitation links
// ("activity/oauth2/getOauth2", answered as a JSON text holding the links,
// as the production server sends them). The rules (cycle length and
// reward, cycles a user may complete, the invitation's reward, the links'
// base) come from a seed file. Every request must carry a valid sign-in
// (else 208). Install it on the server like AccountService; answers run on
// the server's threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <json/value.h>

namespace testnet {

class AppServer;
struct Answer;
struct RecordedRequest;

struct ShareActivityRules {
  int64_t cycleTime = 3;       // shares per cycle
  int64_t cycleMoney = 500;    // fen per completed cycle
  int64_t maxCycles = 3;       // cycles a user may complete
  bool shareAvailable = true;
  int64_t inviteMoney = 1000;  // fen per invited account
  int64_t inviteCycleTime = 1;
  bool inviteAvailable = true;
  std::string linkBase;        // the invitation links start with it
};

class ShareActivityService {
 public:
  explicit ShareActivityService(AppServer& server) : server_(server) {}

  bool install(std::string* error);
  // {"share": {"cycle_time", "cycle_money", "max_cycles", "available"},
  //  "invite": {"cycle_money", "cycle_time", "available"}, "link_base"}:
  // whole numbers above 0; absent members keep their defaults.
  bool setRules(const Json::Value& rules, std::string* error);
  bool rulesFromFile(const std::string& path, std::string* error);
  ShareActivityRules rules();

  Answer info(const RecordedRequest& request);
  Answer addShareRecord(const RecordedRequest& request);
  Answer oauth2(const RecordedRequest& request);

 private:
  AppServer& server_;
  std::mutex rulesMutex_;
  ShareActivityRules rules_;
};

}  // namespace testnet
