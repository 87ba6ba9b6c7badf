// IdCvt: one signed-in user's converter between identifiers and tiny ids.
// It caches every pair it learns (the first mapping learnt wins, nothing is
// ever removed) and asks the server with "openim.pbuseridtotinyid" /
// "openim.pbtinyidtouserid" for the ids it does not know. The user object
// owns it; U2TTask and T2UTask share its cache and its record helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "imkit/imcore/src/ZELUser.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace corvane::im::im_service::im_open::common {
class ZELUserId;
}

namespace imcore {

inline constexpr const char* kCmdUserIdToTinyId = "openim.pbuseridtotinyid";
inline constexpr const char* kCmdTinyIdToUserId = "openim.pbtinyidtouserid";
// Replies below this tiny id carry no usable account (identifier to tiny id).
inline constexpr uint64_t kMinValidTinyId = 1000;
// Tiny ids that TinyIdToUserId never looks up nor asks for.
inline constexpr uint64_t kTinyIdNone = 0;
inline constexpr uint64_t kTinyIdReserved = 10000;
// A request or reply that cannot be serialised or parsed.
inline constexpr int kErrParse = 6001;

// The record of a reply's user-id record: fields 1, 2 (decimal), 3, 4.
ZELUser ZELUserFromUserId(const corvane::im::im_service::im_open::common::ZELUserId& id);
// Fills a request's user-id record: 1 account type, 2 the application id
// text's leading digits (low 32 bits), 6 the text, 3 the identifier.
void FillUserId(const ZELUser& user, corvane::im::im_service::im_open::common::ZELUserId* id);

class IdCvt {
 public:
  using UsersFn = std::function<void(const std::vector<ZELUser>&)>;
  using ErrorFn = std::function<void(int, const std::string&)>;

  explicit IdCvt(std::string owner);
  virtual ~IdCvt() = default;
  IdCvt(const IdCvt&) = delete;
  IdCvt& operator=(const IdCvt&) = delete;

  // Exactly one callback, at once or when the reply arrives (none when the
  // owner signs out first). Afterwards `users` / `tinyids` hold only the
  // entries that were sent to the server. Results: the cached entries in
  // the caller's order, then the server's answers in reply order.
  virtual void UserIdToTinyId(std::vector<ZELUser>& users, UsersFn success, ErrorFn error);
  virtual void TinyIdToUserId(std::vector<uint64_t>& tinyids, UsersFn success, ErrorFn error);

  // Adds the pair to both tables unless the key is known already.
  void Put(const ZELUser& user, uint64_t tinyid);
  void localUserIdToTinyId(std::vector<ZELUser>& users, std::vector<ZELUser>& out);
  void localTinyIdToUserId(std::vector<uint64_t>& tinyids, std::vector<ZELUser>& out);
  // Fill the map for cached entries and answer the others.
  std::set<std::string> localUserIdSetToTinyIds(const std::set<std::string>& identifiers,
                                                std::map<std::string, uint64_t>& out);
  std::set<uint64_t> localTinyIdSetToUserIds(const std::set<uint64_t>& tinyids,
                                             std::map<uint64_t, std::string>& out);

 private:
  struct KeyHash {
    size_t operator()(const ZELUser& user) const;
  };
  struct KeyEqual {
    bool operator()(const ZELUser& a, const ZELUser& b) const;
  };

  std::string owner_;
  std::mutex mutex_;
  std::unordered_map<ZELUser, uint64_t, KeyHash, KeyEqual> user_to_tinyid_;
  std::unordered_map<uint64_t, ZELUser> tinyid_to_user_;
};

}  // namespace imcore
