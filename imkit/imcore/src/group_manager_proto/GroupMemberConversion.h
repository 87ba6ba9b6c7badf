// GroupMemberConversion: how the group manager's operations turn member
// identifiers into tiny ids before they send. Internal to the group
// manager's sources.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_proto/GroupRequestFrame.h"

namespace imcore::group_conversion {

inline std::shared_ptr<UserImp> UserOfIdentifier(const std::string& identifier) {
  return IMCoreCtx::GetInstance().GetUserImp(identifier);
}

// One conversion record per member, in argument order, with the signed-in
// user's account type and application id.
inline std::vector<ZELUser> RecordsFor(const std::string& identifier,
                                       const std::vector<std::string>& members) {
  std::shared_ptr<UserImp> user = UserOfIdentifier(identifier);
  const ZELUser* self = user->GetSelfUser();
  std::vector<ZELUser> records;
  records.reserve(members.size());
  for (const std::string& member : members) {
    ZELUser record;
    if (self != nullptr) {
      record.account_type = self->account_type;
      record.app_id_at_3rd = self->app_id_at_3rd;
    }
    record.identifier = member;
    record.tinyid_str = "0";
    record.tinyid = 0;
    records.push_back(std::move(record));
  }
  return records;
}

// Converts the members to tiny ids, then runs `send` with the converted
// records and the tiny id → identifier map (the last record of a tiny id
// wins); a failed conversion ("<operation> UserIdToTinyId failed:%d")
// answers the callback as it failed.
template <class Callback>
void ConvertMembers(const std::string& identifier, const char* operation,
                    const std::vector<std::string>& members, const GroupCallbackShare<Callback>& cb,
                    std::function<void(const std::vector<ZELUser>&,
                                       const std::map<uint64_t, std::string>&)>
                        send) {
  std::vector<ZELUser> records = RecordsFor(identifier, members);
  const std::string op = operation;
  UserOfIdentifier(identifier)
      ->GetIdCvt()
      ->UserIdToTinyId(
          records,
          [op, send = std::move(send)](const std::vector<ZELUser>& users) {
            IMCORE_LOGI("%s UserIdToTinyId done", op.c_str());
            std::map<uint64_t, std::string> byTinyId;
            for (const ZELUser& user : users) {
              IMCORE_LOGW("%s UserIdToTinyId get: %s", op.c_str(), user.ToKey().c_str());
              byTinyId[user.tinyid] = user.identifier;
            }
            send(users, byTinyId);
          },
          [op, cb](int code, const std::string& text) {
            IMCORE_LOGE("%s UserIdToTinyId failed:%d", op.c_str(), code);
            cb->OnError(code, text);
          });
}

}  // namespace imcore::group_conversion
