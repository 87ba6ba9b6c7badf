// MsgGetC2CRambleTask: fetches older messages of a one-to-one conversation
// from the server's history ("im_open_msg.c2cramble"). It converts the
// peer's identifier to its tiny id, then runs batches of
// PrivateC2CRambleTask, each continuing from the key the previous reply
// gave, until enough messages came, the server says the history is
// complete, or 10 batches were made. A sub-task of the page read: its
// parent sets peer, anchor and count, calls it, and reads result,
// complete and the error afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/U2TTask.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "c2c_ramble_if.pb.h"
#include "msg.pb.h"

namespace imcore {

inline constexpr uint16_t kRambleStepConvert = 189;
inline constexpr uint16_t kRambleStepBatch = 206;
inline constexpr uint16_t kRambleBatchStepReply = 78;
inline constexpr uint16_t kRambleBatchStepNames = 120;
// Most requests of one fetch.
inline constexpr int32_t kRambleMaxBatches = 10;

inline constexpr int kErrIdentifierCheck = 6003;
inline constexpr const char* kTextIdentifierCheck = "identifier check failed";

// The kinds of one-to-one message the local history keeps.
bool IsLocalMsgSubtype(uint32_t subType);

// One request of the fetch and its reply.
class PrivateC2CRambleTask final : public IMCoreTask {
 public:
  explicit PrivateC2CRambleTask(std::string owner)
      : IMCoreTask(owner), sso_task(owner), t2u_task(owner) {}
  int run() override;
  // Takes the reply's messages of the kept kinds into `result`.
  void ProcessResponse();

  uint32_t key_time = 0;
  uint32_t key_seq = 0;
  uint32_t key_rand = 0;
  int32_t remaining = 0;
  uint64_t peer_tinyid = 0;
  int32_t batches = 0;
  bool complete = false;
  // One conversation entry; collects every batch's messages.
  pb::SyncMsgsResult result;
  SSOTask sso_task;
  T2UTask t2u_task;
  corvane::im::oidb::c2c::GetRequest request;
  corvane::im::oidb::c2c::GetResponse response;
  corvane::im::oidb::c2c::Header header;
};

class MsgGetC2CRambleTask final : public IMCoreTask {
 public:
  explicit MsgGetC2CRambleTask(std::string owner)
      : IMCoreTask(owner), u2t_task(owner), batch_task(owner) {}
  int run() override;

  // Inputs.
  std::string peer;
  Msg last_msg;  // empty: from the current server time
  uint64_t count = 0;
  // Outputs (set only when the fetch succeeds).
  bool complete = false;
  pb::SyncMsgsResult result;

  U2TTask u2t_task;
  PrivateC2CRambleTask batch_task;

};

}  // namespace imcore
