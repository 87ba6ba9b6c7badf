// RecentContactTask: fetches the signed-in user's recent conversations
// ("Recentcontact.Get_PB") with each one's last message, and builds from
// them a sync result holding the last messages the store does not have yet
// (one-to-one ones with the gap mark, so that a later history read fetches
// what lies before them). The login sync embeds it and applies the result.
#pragma once

#include <cstdint>
#include <string>

#include "CirrelRecentcontactGet.pb.h"
#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/Task.h"
#include "msg.pb.h"

namespace imcore {

inline constexpr const char* kCmdRecentContactGet = "Recentcontact.Get_PB";
// Recent conversations asked for.
inline constexpr uint64_t kRecentContactCount = 100;
inline constexpr uint16_t kRecentStepReply = 412;
inline constexpr uint16_t kRecentStepConvert = 452;

class RecentContactTask final : public IMCoreTask {
 public:
  explicit RecentContactTask(std::string owner) : IMCoreTask(owner), sso_task(owner), t2u_task(owner) {}
  int run() override;
  // Fills `result` from the reply and the conversion's identifiers.
  void construct_result();

  // One entry per recent conversation considered; only those whose last
  // message is new get a conversation and that message.
  pb::SyncMsgsResult result;
  SSOTask sso_task;
  T2UTask t2u_task;
  Corvane::Cirrel::Recentcontact::Get::ReqBody req;
  Corvane::Cirrel::Recentcontact::Get::RspBody rsp;

};

}  // namespace imcore
