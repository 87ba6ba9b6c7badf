// The message manager's reads: pages of a conversation from its cache and
// the store, forward pages from the store, histories fetched from the
// server and the existence check of one stored message.
#include <memory>
#include <utility>
#include <vector>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/TaskQueue.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

namespace {

void LogPageMsg(const char* prefix, const Msg& msg) {
  if (MsgNode* node = msg.GetMsgNode()) {
    node->Read([prefix](const pb::Msg& record) {
      IMCORE_LOGI("%s|sender: %s|seq: %llu|rand: %llu|time: %lu|status: %u", prefix,
                  record.sender().c_str(), static_cast<unsigned long long>(record.seq()),
                  static_cast<unsigned long long>(record.rand()),
                  static_cast<unsigned long>(msgTime(record)),
                  static_cast<unsigned>(record.status()));
    });
  }
}

// The manager keeps no handle of the caller's: the jobs work on a copy of
// the anchor's node.
std::shared_ptr<MsgNode> AnchorCopy(const Msg& msg) {
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  return node ? std::make_shared<MsgNode>(*node) : nullptr;
}

// The store a read job on the "IO" queue works on; without one the caller
// hears 6014 there.
std::shared_ptr<MsgStore> StoreForRead(std::shared_ptr<MsgStore> store,
                                       const MsgManager::ErrorFn& onError) {
  IMCORE_LOGI("getmsgs get result from io task queue");
  if (!store && onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
  return store;
}

// What a store read hands to the main thread.
struct StoreRead {
  bool ok = false;
  std::vector<Msg> msgs;
};

}  // namespace

void MsgManager::GetMsgsInternal(const std::shared_ptr<SessionNode>& session, uint32_t count,
                                 const Msg& last, MsgsFn onSuccess, ErrorFn onError) {
  std::vector<Msg> cached = session ? session->GetMsgs(count, last) : std::vector<Msg>();
  const std::string owner = identifier_;
  if (session && cached.size() == count) {
    IMCORE_LOGI("getmsgs from cache");
    for (const Msg& msg : cached) LogPageMsg("get msg from cache", msg);
    UserOf(owner)->RunOnMainThread([cached, onSuccess]() mutable {
      if (onSuccess) onSuccess(cached);
    });
    return;
  }
  std::shared_ptr<MsgNode> anchor = cached.empty() ? AnchorCopy(last) : AnchorCopy(cached.back());
  IMCORE_LOGI("getmsgs post to io task queue");
  if (!ioQueue_) {
    if (onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
    return;
  }
  ioQueue_->Post([this, session, count, cached, anchor, onSuccess, onError, owner]() mutable {
    std::shared_ptr<MsgStore> store = StoreForRead(GetMsgStore(), onError);
    if (!store) return;
    auto read = std::make_shared<StoreRead>();
    const uint32_t wanted = count - static_cast<uint32_t>(cached.size());
    read->ok = store->ReadMsgs(session, wanted, read->msgs, anchor.get(), true);
    IMCORE_LOGI("getmsgs to be returned on main thread|ret: %d", read->ok ? 1 : 0);
    anchor.reset();
    UserOf(owner)->RunOnMainThread([cached = std::move(cached), read, onSuccess, onError]() {
      if (!read->ok) {
        if (onError) onError(kErrLoadMessage, kTextLoadMessage);
        return;
      }
      IMCORE_LOGI("getmsgs from cache: %u| from store: %u", static_cast<unsigned>(cached.size()),
                  static_cast<unsigned>(read->msgs.size()));
      std::vector<Msg> page = cached;
      for (const Msg& msg : read->msgs) {
        // A conversation that is gone meanwhile only gets the page.
        if (std::shared_ptr<SessionNode> conversation = msg.GetMsgNode()->GetSessionNode()) {
          conversation->CacheMsg(msg);
        }
        page.push_back(msg);
      }
      for (const Msg& msg : page) LogPageMsg("get msg", msg);
      if (onSuccess) onSuccess(page);
    });
  });
}

void MsgManager::GetMsgsForward(const std::shared_ptr<SessionNode>& session, uint32_t count,
                                const Msg& last, MsgsFn onSuccess, ErrorFn onError) {
  std::shared_ptr<MsgNode> anchor = AnchorCopy(last);
  IMCORE_LOGI("getmsgsforward post to io task queue");
  if (!ioQueue_) {
    if (onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
    return;
  }
  const std::string owner = identifier_;
  ioQueue_->Post([this, session, count, anchor, onSuccess, onError, owner]() mutable {
    std::shared_ptr<MsgStore> store = StoreForRead(GetMsgStore(), onError);
    if (!store) return;
    auto read = std::make_shared<StoreRead>();
    // The store refuses a newer read without an anchor.
    read->ok = session != nullptr && store->ReadMsgs(session, count, read->msgs, anchor.get(), false);
    anchor.reset();
    UserOf(owner)->RunOnMainThread([read, onSuccess, onError]() {
      if (!read->ok) {
        if (onError) onError(kErrLoadMessage, kTextLoadMessage);
        return;
      }
      IMCORE_LOGI("getmsgs from store: %u", static_cast<unsigned>(read->msgs.size()));
      for (const Msg& msg : read->msgs) LogPageMsg("get msg", msg);
      if (onSuccess) onSuccess(read->msgs);
    });
  });
}

void MsgManager::ProcRambleMsgsResult(const pb::SyncMsgsResult& result, std::vector<Msg>& msgs,
                                      bool complete) {
  for (const auto& item : result.session_msgs()) {
    if (item.msgs_size() == 0) continue;
    if (!sessions_) {
      IMCORE_LOGE("%s", kTextSdkNotLogin);
      return;
    }
    std::shared_ptr<SessionNode> session =
        sessions_->Find(item.session().type(), item.session().sid());
    for (int j = 0; j < item.msgs_size(); ++j) {
      auto node = std::make_shared<MsgNode>(item.msgs(j), session);
      if (!session) {
        IMCORE_LOGI("ProcRambleMsgsResult: discard msg with invalid session");
        continue;
      }
      const Msg msg(node);
      session->AddMsg(msg, kAddMsgNoCount);
      if (complete || j > 0) StoreMsg(msg);
      if (!complete && j == 0) {
        if (!ioQueue_) {
          IMCORE_LOGE("%s", kTextSdkNotLogin);
          return;
        }
        // The history may stop short of what the store holds: the first
        // message marks a possible gap unless it is stored already.
        const SessionType type = static_cast<SessionType>(session->type());
        const std::string sid = session->sid();
        ioQueue_->Post([this, node, type, sid] {
          std::shared_ptr<MsgStore> store = GetMsgStore();
          if (!store) {
            IMCORE_LOGE("%s", kTextSdkNotLogin);
            return;
          }
          struct Key {
            uint64_t seq;
            uint64_t rand;
            int64_t serverTime;
            bool isSelf;
          };
          const Key key = node->Read([](const pb::Msg& record) {
            return Key{record.seq(), record.rand(), record.server_time(), record.is_self()};
          });
          if (store->CheckMessageExist(type, sid, key.seq, key.rand, key.serverTime, key.isSelf)) {
            IMCORE_LOGI("exist last msg: %llu", static_cast<unsigned long long>(key.seq));
            return;
          }
          node->Write([](pb::Msg& record) { record.set_flag(kMsgFlagGap); });
          IMCORE_LOGI("c2c gap msg: %llu", static_cast<unsigned long long>(key.seq));
          store->WriteMsg(*node);
        });
      }
      msgs.push_back(msg);
    }
  }
  IMCORE_LOGI("complete=%d, msgs.size=%d", complete ? 1 : 0, static_cast<int>(msgs.size()));
}

bool MsgManager::CheckMessageExist(int type, const std::string& sid, uint64_t seq, uint64_t rand,
                                   uint64_t time, bool isSelf) {
  std::shared_ptr<MsgStore> store = GetMsgStore();
  if (!store) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return false;
  }
  return store->CheckMessageExist(static_cast<SessionType>(type), sid, seq, rand,
                                  static_cast<int64_t>(time), isSelf);
}

}  // namespace imcore
