#include "imkit/imcore/src/ZELUserMap.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

std::map<uint64_t, ZELUser> BuildZELUserMap(const std::string& owner,
                                            const std::map<std::string, uint64_t>& tinyids) {
  std::map<uint64_t, ZELUser> users;
  for (const auto& [identifier, tinyid] : tinyids) {
    ZELUser user;
    user.account_type = IMCoreCtx::GetInstance().GetUserImp(owner)->GetSelfUser()->account_type;
    user.app_id_at_3rd = IMCoreCtx::GetInstance().GetUserImp(owner)->GetSelfUser()->app_id_at_3rd;
    user.identifier = identifier;
    user.tinyid = tinyid;
    user.tinyid_str = Uint64ToString(tinyid);
    users[tinyid] = std::move(user);
  }
  return users;
}

}  // namespace imcore
