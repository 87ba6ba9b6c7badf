/*
 * Keeps a message record and its weak session link consistent under one mutex. Constructors fill
 * both before the node is shared; afterwards copying, snapshots and link access each take the lock
 * just long enough to copy or replace a value.
 */
#include "imkit/imcore/src/msg/MsgNode.h"

#include <utility>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"

namespace imcore {

// Nobody else sees the node while it is being constructed, so the record
// is stamped without the lock.
MsgNode::MsgNode() {
  initNewOutgoingMsg(record_, static_cast<int64_t>(IMCoreCtx::GetInstance().GetServerTime()));
  IMCORE_LOGI("new MsgNode: %llu|%llu|%llu", static_cast<unsigned long long>(record_.seq()),
              static_cast<unsigned long long>(record_.rand()),
              static_cast<unsigned long long>(record_.client_time()));
}

MsgNode::MsgNode(const pb::Msg& record, std::weak_ptr<SessionNode> session)
    : record_(record), session_(std::move(session)) {}

MsgNode::MsgNode(pb::Msg&& record, std::weak_ptr<SessionNode> session)
    : record_(std::move(record)), session_(std::move(session)) {}

// Members are assigned in the body, not in an initializer list, because the source's lock must be
// held first. The mutex is not copied.
MsgNode::MsgNode(const MsgNode& other) {
  std::lock_guard<std::mutex> lock(other.mutex_);
  record_ = other.record_;
  session_ = other.session_;
}

MsgNode::~MsgNode() = default;

pb::Msg MsgNode::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_;
}

void MsgNode::SetSession(const std::shared_ptr<SessionNode>& session) {
  std::lock_guard<std::mutex> lock(mutex_);
  session_ = session;
}

std::shared_ptr<SessionNode> MsgNode::GetSessionNode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The returned pointer keeps the session alive after the mutex is released.
  return session_.lock();
}

}  // namespace imcore
