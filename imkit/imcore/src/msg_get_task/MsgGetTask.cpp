#include "imkit/imcore/src/msg_get_task/MsgGetTask.h"

#include <map>
#include <tuple>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/ZELUserMap.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg_get_task/GetMsgsCallback.h"
#include "imkit/imcore/src/msg_send_task/SendErrors.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"
#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

namespace {

// The message cache's orders, newest first: groups by seq, time, rand;
// other conversations by time, rand, seq.
// The keys are read once per message: the core may re-stamp a node while
// the page is merged, and an order must not change under its container.
struct PageKey {
  uint64_t seq = 0;  // its low 32 bits
  int64_t time = 0;
  uint64_t rand = 0;
};

PageKey PageKeyOf(const Msg& msg) {
  const MsgNode* node = msg.GetMsgNode();
  if (node == nullptr) return PageKey();
  return node->Read([](const pb::Msg& record) {
    return PageKey{static_cast<uint32_t>(record.seq()), msgTime(record), record.rand()};
  });
}

struct PageOrder {
  bool group = false;
  bool operator()(const PageKey& a, const PageKey& b) const {
    if (group) {
      return std::make_tuple(a.seq, a.time, a.rand) > std::make_tuple(b.seq, b.time, b.rand);
    }
    return std::make_tuple(a.time, a.rand, a.seq) > std::make_tuple(b.time, b.rand, b.seq);
  }
};

void ClearGap(const std::string& owner, const Msg& msg) {
  msg.GetMsgNode()->Write([](pb::Msg& record) { record.set_flag(kMsgFlagNone); });
  ManagerOf(owner)->StoreMsg(msg);
}

}  // namespace

int MsgGetInternalTask::run() {
  if (step == 0) {
    // The answer comes on the main thread; the chain resumes on "Task".
    auto resume = [this] { Resume([this] { done = true; }); };
    step = kGetInternalStepResult;
    ManagerOf(identifier)->GetMsgsInternal(
        session, static_cast<uint32_t>(count), last_msg,
        [this, resume](std::vector<Msg>& page) {
          msgs = page;
          resume();
        },
        [this, resume](int code, const std::string& text) {
          error_code = code;
          error_text = text;
          resume();
        });
    return kTaskWaiting;
  }
  return done ? Finish() : kTaskWaiting;
}

int MsgGetGroupRambleTask::run() {
  if (step == 0) {
    request.Clear();
    request.set_bytes_group_id(group_id);
    if (begin_seq != 0) request.set_uint64_begin_seq(begin_seq);
    request.set_uint64_count(count);
    sso_task.Reset();
    if (!request.SerializeToString(&sso_task.request_body)) {
      IMCORE_LOGE("SyncGroupMsgs SerializeToString failed");
      return Fail(kErrSendSerialize, kTextSerializeReqFailed);
    }
    sso_task.command = kCmdGroupMsgGet;
    IMCORE_LOGD("cmd: %s|req: %s", sso_task.command.c_str(),
                BytesToHexString(sso_task.request_body).c_str());
    sso_task.parent = this;
    step = kGroupRambleStepReply;
  }
  if (step == kGroupRambleStepReply) {
    if (!sso_task.call()) return kTaskWaiting;
    if (sso_task.error_code != 0) return Fail(sso_task.error_code, sso_task.error_text);
    response.Clear();
    if (!response.ParseFromString(sso_task.reply_body)) return Fail(kErrParse, kTextParseRspFailed);
    IMCORE_LOGD("cmd: %s|rsp: %s", sso_task.command.c_str(),
                BytesToHexString(sso_task.reply_body).c_str());
    const auto& code = response.msg_cmd_error_code();
    if (code.uint32_code() != 0) {
      IMCORE_LOGE("%s resp fail code:%d info:%s", sso_task.command.c_str(),
                  static_cast<int>(code.uint32_code()), code.bytes_msg().c_str());
      return Fail(static_cast<int>(code.uint32_code()), code.bytes_msg());
    }
    MsgBuilder* builder = UserOf(identifier)->GetMsgBuilder();
    t2u_task.Reset();
    t2u_task.tinyids.clear();
    t2u_task.identifiers.clear();
    for (const auto& msg : response.rpt_msg_msg()) {
      builder->GetMsgTinyidList(msg, t2u_task.tinyids);
      t2u_task.tinyids.insert(msg.msg_head().routine_head().group_info().from_uin());
    }
    t2u_task.parent = this;
    step = kGroupRambleStepNames;
  }
  if (step == kGroupRambleStepNames) {
    if (!t2u_task.call()) return kTaskWaiting;
    if (t2u_task.error_code != 0) return Fail(t2u_task.error_code, t2u_task.error_text);
    std::shared_ptr<UserImp> user = UserOf(identifier);
    const MsgBuilder::UserMap users = BuildZELUserMap(identifier, t2u_task.identifiers);
    const uint32_t readSeq = GetGroupSeqCache(user->GetMsgManager())->Get(group_id).second;
    result.Clear();
    result.set_sync_mark(1);
    auto* item = result.add_session_msgs();
    item->mutable_session()->set_type(kGroupSession);
    item->mutable_session()->set_sid(group_id);
    for (const auto& msg : response.rpt_msg_msg()) {
      *item->add_msgs() = user->GetMsgBuilder()->BuildLocalPbMsg(msg, readSeq, users);
    }
  }
  return Finish();
}

int MsgGetTask::run() {
  if (step == 0) {
    internal_task.count = count;
    internal_task.last_msg = last_msg;
    internal_task.session = session;
    internal_task.parent = this;
    step = kGetStepLocal;
  }
  if (step == kGetStepLocal) {
    if (!internal_task.call()) return kTaskWaiting;
    if (internal_task.error_code != 0) {
      if (callback != nullptr) {
        IGetMsgs* cb = callback;
        const int code = internal_task.error_code;
        const std::string text = internal_task.error_text;
        CallOnMainThread([cb, code, text] { cb->OnFail(code, text); });
      }
      return Finish();
    }
    msgs = internal_task.msgs;
    if (local_only || !session) return FinishPage();
    if (session->type() == kC2CSession) {
      if (!CheckC2CMsgsMissing()) return FinishPage();
    } else if (session->type() == kGroupSession) {
      if (!CheckGroupMsgsMissing()) return FinishPage();
    } else {
      return FinishPage();
    }
  }
  if (step == kGetStepGroupRamble) {
    if (!group_ramble_task.call()) return kTaskWaiting;
    if (group_ramble_task.error_code == 0) TakeGroupHistory();
    return FinishPage();
  }
  if (step == kGetStepC2CRamble) {
    if (!c2c_ramble_task.call()) return kTaskWaiting;
    if (c2c_ramble_task.error_code == 0) TakeC2CHistory();
    return FinishPage();
  }
  return FinishPage();
}

bool MsgGetTask::CheckC2CMsgsMissing() {
  c2c_ramble_task.last_msg = last_msg;
  c2c_ramble_task.count = count;
  c2c_ramble_task.peer = session->sid();
  bMissing = false;
  if (last_msg.GetMsgNode() != nullptr && last_msg.HasGap()) {
    bMissing = true;
  } else {
    if (last_msg.GetMsgNode() != nullptr) {
      IMCORE_LOGD("last: gap=%d time=%u seq=%llu rand=%llu", last_msg.HasGap() ? 1 : 0,
                  static_cast<unsigned>(last_msg.time()),
                  static_cast<unsigned long long>(last_msg.seq()),
                  static_cast<unsigned long long>(last_msg.rand()));
    }
    for (const Msg& msg : msgs) {
      IMCORE_LOGD("gap: %d time=%u seq=%llu rand=%llu", msg.HasGap() ? 1 : 0,
                  static_cast<unsigned>(msg.time()), static_cast<unsigned long long>(msg.seq()),
                  static_cast<unsigned long long>(msg.rand()));
    }
    if (count != 0) {
      // A marked message j asks for what lies before it: count - 1 - j.
      for (const Msg& msg : msgs) {
        --c2c_ramble_task.count;
        if (c2c_ramble_task.count == 0) break;
        c2c_ramble_task.last_msg = msg;
        if (msg.HasGap()) {
          bMissing = true;
          break;
        }
      }
    }
  }
  IMCORE_LOGD("CheckC2CMsgsMissing: bMissing=%d, count=%llu, max_time=%llu", bMissing ? 1 : 0,
              static_cast<unsigned long long>(c2c_ramble_task.count), 0ULL);
  if (!bMissing || count == 0) return false;
  c2c_ramble_task.parent = this;
  step = kGetStepC2CRamble;
  return true;
}

bool MsgGetTask::CheckGroupMsgsMissing() {
  bMissing = false;
  GroupSeqTable* table = GetGroupSeqCache(ManagerOf(identifier));
  const std::string& sid = session->sid();
  ddwServerSeq = table->Get(sid).first;
  IMCORE_LOGD("ddwServerSeq: %llu, sid %s", static_cast<unsigned long long>(ddwServerSeq),
              sid.c_str());
  const bool anchored = last_msg.GetMsgNode() != nullptr;
  ddwCheckBegin = anchored ? last_msg.seq() - 1 : ddwServerSeq;
  if ((!table->Contains(sid) || ddwServerSeq == 0) && !anchored) {
    // The newest history is not held locally.
    IMCORE_LOGD("ddwServerSeq: %llu", static_cast<unsigned long long>(ddwServerSeq));
    bMissing = true;
  } else {
    IMCORE_LOGD("ddwCheckBegin:%llu, msgs.size:%u, count:%llu",
                static_cast<unsigned long long>(ddwCheckBegin), static_cast<unsigned>(msgs.size()),
                static_cast<unsigned long long>(count));
    for (const Msg& msg : msgs) {
      const uint64_t s = static_cast<uint32_t>(msg.seq());
      if (s == ddwCheckBegin) {
        ddwCheckBegin = s - 1;
      } else if (s < ddwCheckBegin) {
        bMissing = true;
        break;
      }
    }
    // A short page may only mean that older messages were never loaded.
    if (!bMissing) bMissing = msgs.size() != count && ddwCheckBegin != 0;
    if (!bMissing) return false;
  }
  group_ramble_task.begin_seq = ddwCheckBegin;
  group_ramble_task.count = count;
  group_ramble_task.group_id = sid;
  group_ramble_task.parent = this;
  step = kGetStepGroupRamble;
  return true;
}

void MsgGetTask::TakeGroupHistory() {
  MsgManager* manager = ManagerOf(identifier);
  std::vector<Msg> fetched;
  manager->ProcRambleMsgsResult(group_ramble_task.result, fetched, true);
  GroupSeqTable* table = GetGroupSeqCache(manager);
  const std::string& sid = session->sid();
  if (!table->Contains(sid) && last_msg.GetMsgNode() == nullptr && !fetched.empty()) {
    const uint32_t latest = static_cast<uint32_t>(fetched.front().seq());
    table->GetOrAdd(sid, [latest](GroupSeqTable::SeqPair& pair) { pair.first = latest; });
  }
  Merge(fetched, true);
}

void MsgGetTask::TakeC2CHistory() {
  std::vector<Msg> fetched;
  ManagerOf(identifier)->ProcRambleMsgsResult(c2c_ramble_task.result, fetched,
                                              c2c_ramble_task.complete);
  if (last_msg.GetMsgNode() != nullptr && last_msg.HasGap()) ClearGap(identifier, last_msg);
  // The fetched history now covers what was missing before the marks
  // newer than its first message.
  for (const Msg& msg : msgs) {
    if (!msg.HasGap()) continue;
    const bool later = fetched.empty() || msg.time() > fetched.front().time() ||
                       (msg.time() == fetched.front().time() && msg.rand() > fetched.front().rand());
    if (!later) continue;
    IMCORE_LOGD("set before gap: seq=%llu", static_cast<unsigned long long>(msg.seq()));
    ClearGap(identifier, msg);
  }
  Merge(fetched, false);
  for (const Msg& msg : msgs) {
    IMCORE_LOGD("GetMsgsRet: gapFlag=%d, time=%llu, rand=%llu, seq=%llu", msg.HasGap() ? 1 : 0,
                static_cast<unsigned long long>(msg.time()),
                static_cast<unsigned long long>(msg.rand()),
                static_cast<unsigned long long>(msg.seq()));
  }
}

void MsgGetTask::Merge(const std::vector<Msg>& fetched, bool group) {
  // One entry per key; the first message of a key stays.
  std::map<PageKey, Msg, PageOrder> ordered(PageOrder{group});
  for (const Msg& msg : msgs) ordered.emplace(PageKeyOf(msg), msg);
  for (const Msg& msg : fetched) ordered.emplace(PageKeyOf(msg), msg);
  msgs.clear();
  for (const auto& entry : ordered) {
    if (msgs.size() >= count) break;
    msgs.push_back(entry.second);
  }
}

int MsgGetTask::FinishPage() {
  ManagerOf(identifier)->UpdateTimeLine();
  if (callback != nullptr) {
    IGetMsgs* cb = callback;
    std::vector<Msg> page = msgs;
    CallOnMainThread([cb, page] { cb->OnSucc(page); });
  }
  return Finish();
}

}  // namespace imcore
