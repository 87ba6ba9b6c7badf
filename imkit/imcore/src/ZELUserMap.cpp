/*
 * Turns a conversion answer, in either direction, into account records keyed by tiny id. Both
 * overloads pass their pairs through one helper, which adds the account type and application id
 * from the owner's own record.
 */
#include "imkit/imcore/src/ZELUserMap.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

namespace {

// The owner must have a user object and a self user, as both are dereferenced directly. The tiny
// id and its text form are set together so that they agree.
ZELUser UserRecord(const std::string& owner, const std::string& identifier, uint64_t tinyid) {
  ZELUser user;
  user.account_type = IMCoreCtx::GetInstance().GetUserImp(owner)->GetSelfUser()->account_type;
  user.app_id_at_3rd = IMCoreCtx::GetInstance().GetUserImp(owner)->GetSelfUser()->app_id_at_3rd;
  user.identifier = identifier;
  user.tinyid = tinyid;
  user.tinyid_str = Uint64ToString(tinyid);
  return user;
}

}  // namespace

std::map<uint64_t, ZELUser> BuildZELUserMap(const std::string& owner,
                                            const std::map<std::string, uint64_t>& tinyids) {
  std::map<uint64_t, ZELUser> users;
  for (const auto& [identifier, tinyid] : tinyids) {
    users[tinyid] = UserRecord(owner, identifier, tinyid);
  }
  return users;
}

std::map<uint64_t, ZELUser> BuildZELUserMap(const std::string& owner,
                                            const std::map<uint64_t, std::string>& identifiers) {
  std::map<uint64_t, ZELUser> users;
  for (const auto& [tinyid, identifier] : identifiers) {
    // The keys are already unique here, so no record replaces another.
    users[tinyid] = UserRecord(owner, identifier, tinyid);
  }
  return users;
}

}  // namespace imcore
