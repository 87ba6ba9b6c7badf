#include "imkit/imcore/src/MsgStore.h"

#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

bool MsgStore::ReadSessionsAndPages(uint32_t count, const MsgNode* groupAnchor, const MsgNode* otherAnchor,
                                    std::vector<std::shared_ptr<SessionNode>>& sessions,
                                    std::vector<std::vector<Msg>>& pages) {
  std::vector<std::shared_ptr<SessionNode>> read;
  if (!ReadSessions(read)) return false;
  for (const std::shared_ptr<SessionNode>& session : read) {
    std::vector<Msg> page;
    ReadMsgs(session, count, page, session->type() == kGroupSession ? groupAnchor : otherAnchor, true);
    pages.push_back(std::move(page));
    sessions.push_back(session);
  }
  return true;
}

}  // namespace imcore
