/*
 * Keeps a room's member table in step with the server through numbered pushes and timed full
 * fetches. A push that directly follows the current sequence is merged at once; one further ahead
 * waits in m_pending until the gap closes or a timer asks for the full list. Both routes build a
 * new table and pass it to InternalResetAll, which compares it with the old one, installs it and
 * tells the sink what changed. Fetch results and timer control are moved to the work task, while
 * m_tableLock guards the table for readers elsewhere.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfoMgr.h"

#include <algorithm>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace {

constexpr const char* kUserInfoLogTag = "CmdCode";
constexpr const char* kUserInfoSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfoMgr";

// Fetch results of the server.
constexpr int32_t kFetchAllNoChange = -15;

#define USERINFO_LOG(level, function, ...)                                                   \
  LogWriter::Print(LogWriter::Instance(), level, kUserInfoLogTag, kUserInfoSource, __LINE__, \
                   function, __VA_ARGS__)

// A new record starts with one reference and the holder adds its own, so the first is released
// here. The returned holder is then the sole owner.
CScopePtr<tagAVGUserInfo> newUserInfo(uint64_t uin, uint8_t flag, uint8_t clientType,
                                      uint32_t joinOrder, uint8_t quitMark) {
  tagAVGUserInfo* info = new tagAVGUserInfo();
  info->u64Uin = uin;
  info->cFlag = flag;
  info->cClientType = clientType;
  info->dwJoinOrder = joinOrder;
  info->cQuitMark = quitMark;
  CScopePtr<tagAVGUserInfo> held(info);
  info->Release();
  return held;
}

// A null info gives a record of zeros, because CopyFrom then changes nothing.
CScopePtr<tagAVGUserInfo> duplicate(const tagAVGUserInfo* info) {
  CScopePtr<tagAVGUserInfo> copy = newUserInfo(0, 0, 0, 0, 0);
  copy->CopyFrom(info);
  return copy;
}

// Appends a copy of `info` to `array`.
void appendCopy(bi_array* array, const tagAVGUserInfo* info) {
  // The array gets a copy, so its receiver neither sees later changes to the table's record nor
  // can alter it.
  CScopePtr<tagAVGUserInfo> copy = duplicate(info);
  array->InsertObject(-1, copy.get());
}

// The returned pointers are borrowed: they are valid only while the table keeps its records.
// Members with equal join numbers stay in the table's own order.
template <class Table>
std::vector<tagAVGUserInfo*> sortedByJoinOrder(const Table& table) {
  std::vector<tagAVGUserInfo*> members;
  for (const auto& entry : table) members.push_back(entry.second.get());
  std::stable_sort(members.begin(), members.end(), &tagAVGUserInfo::LessBySortKey);
  return members;
}

}  // namespace

// The records below tie a posted call to the body method that runs on the work task.
struct tag_ac_base_CAVGUserInfoMgr : tag_ac_base {};
struct tag_ac_CAVGUserInfoMgrStartFetchAllTimer
    : xp_call_record<tag_ac_base_CAVGUserInfoMgr, &CAVGUserInfoMgr::StartFetchAllTimerBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGUserInfoMgrOnFetchAllResult
    : xp_call_record<tag_ac_base_CAVGUserInfoMgr, &CAVGUserInfoMgr::FetchAllResultBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGUserInfoMgrKillFetchAllTimer
    : xp_call_record<tag_ac_base_CAVGUserInfoMgr, &CAVGUserInfoMgr::KillFetchAllTimerBody> {
  using xp_call_record::xp_call_record;
};

CAVGUserInfoMgr::CAVGUserInfoMgr()
    : CXPTimer(1),
      m_pFetchAllCallback(new Cs0x0B_0x0C::CFetchAllCallback<CAVGUserInfoMgr>(this)),
      m_pWorkTaskHelp(new CWorkTaskHelp(kWorkTaskDefault)) {
  m_pFetchAllCallback->Hook_OnCallback(&CAVGUserInfoMgr::OnFetchAllResult);
  // Gives the timer base the same task that the posted calls go to, so timer work and call work
  // share one task.
  SetTaskBase(m_pWorkTaskHelp->GetTask());
}

CAVGUserInfoMgr::~CAVGUserInfoMgr() {
  // Released with its room on any thread, while a call may be delivered on
  // the work thread: that call ends first, and no later one starts.
  StopAsynCalls();
  KillTimer(kXPTimerAll);
  // A running fetch may still hold the callback after this object is gone, so the link back is cut
  // before our reference is released.
  m_pFetchAllCallback->ClearHost();
  m_pFetchAllCallback->Release();
  m_pFetchJob = nullptr;
  m_pending.clear();
  {
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_table.clear();
  }
  // Goes last, because the timers and posted calls stopped above use its task.
  delete m_pWorkTaskHelp;
}

CXPTaskBase* CAVGUserInfoMgr::GetWorkTask() const { return m_pWorkTaskHelp->GetTask(); }

// ---- fetch-all timer ----------------------------------------------------------

void CAVGUserInfoMgr::StartFetchAllTimer(uint32_t periodMs) {
  // Waits for the body, so on return the first fetch has been tried and the timer is set.
  xp_asyn_call_wait<tag_ac_CAVGUserInfoMgrStartFetchAllTimer>(GetWorkTask(), this,
                                                              "StartFetchAllTimer", periodMs);
}

int32_t CAVGUserInfoMgr::StartFetchAllTimerBody(uint32_t periodMs) {
  // Must come before FetchAllNow, which refuses to start while the flag is set. The direct fetch
  // spares the room from waiting a full period for its first list.
  m_cFetchStopped = 0;
  FetchAllNow();
  SetTimer(periodMs, kUserInfoTimerFetchAll, false);
  return 0;
}

void CAVGUserInfoMgr::KillFetchAllTimer() {
  // Set before the wait, so work already running or queued on the task stops starting fetches and
  // taking pushes before the timer is killed.
  m_cFetchStopped = 1;
  xp_asyn_call_wait<tag_ac_CAVGUserInfoMgrKillFetchAllTimer>(GetWorkTask(), this,
                                                             "KillFetchAllTimer");
}

int32_t CAVGUserInfoMgr::KillFetchAllTimerBody() {
  KillTimer(kUserInfoTimerFetchAll);
  return 0;
}

bool CAVGUserInfoMgr::IsFetchBusy() const { return m_pFetchJob && m_pFetchJob->IsBusy(); }

// Asks the sink for a job and starts it with the current sequence, which lets the server answer
// that nothing has changed. The sink's reference is released here; m_pFetchJob keeps its own, and
// only for a job that started, so IsFetchBusy speaks of the latest running fetch. False covers a
// stopped manager, a busy fetch, no sink, no job and a failed start.
bool CAVGUserInfoMgr::FetchAllNow() {
  if (m_cFetchStopped || IsFetchBusy()) return false;
  CScopePtr<IAVGUserInfoSink> sink = GetSink();
  if (!sink) return false;
  Cs0x0B_0x0C::CCsCmdJob* job = nullptr;
  sink->OnNeedFetchAll(&job);
  if (!job) return false;
  const bool started = job->FetchAll(m_dwUpdateSeq, m_pFetchAllCallback);
  if (started) m_pFetchJob = job;
  job->Release();
  return started;
}

void CAVGUserInfoMgr::ArmGapTimer() {
  m_cGapTimerArmed = 1;
  SetTimer(kUserInfoGapWaitMs, kUserInfoTimerGap, true);
}

void CAVGUserInfoMgr::KillGapTimer() {
  if (!m_cGapTimerArmed) return;
  KillTimer(kUserInfoTimerGap);
  m_cGapTimerArmed = 0;
}

void CAVGUserInfoMgr::OnTimer(uint32_t timerId) {
  if (timerId == kUserInfoTimerFetchAll) {
    FetchAllNow();
    return;
  }
  if (timerId != kUserInfoTimerGap) return;
  m_cGapTimerArmed = 0;
  // While a fetch runs, the pending pushes are left for OnFetchAllCallback to sort out against the
  // new list.
  if (m_pending.empty() || IsFetchBusy()) return;
  // The missing push did not come in time. With sequence 10 and pushes 12 and 13 waiting, 11 is
  // absent, so both are dropped and a full list is fetched instead.
  if (m_pending.count(m_dwUpdateSeq + 1) == 0) {
    m_pending.clear();
    FetchAllNow();
    return;
  }
  IncMerge();
  if (!m_pending.empty() && !m_cGapTimerArmed) ArmGapTimer();
}

// ---- increments ---------------------------------------------------------------

bool CAVGUserInfoMgr::HandleRecvData(Sc0x19_0x1A::tagDataRecv* push, Sc0x19_0x1A::tagDataReply* reply) {
  // False means the push was not taken. Outdated pushes still return true, as they need no further
  // work.
  if (!push || !reply || m_cFetchStopped) return false;
  const uint32_t seq = push->dwUpdateSeq;
  USERINFO_LOG(5, "HandleRecvData", "CAVGUserInfoMgr::HandleRecvData() - dwOldSeq = %lu, dwNewSeq = %lu",
               static_cast<unsigned long>(m_dwUpdateSeq), static_cast<unsigned long>(seq));
  // The list being fetched may already contain this change, so the push is parked until the
  // reply's sequence is known.
  if (IsFetchBusy()) {
    m_pending[seq] = push;
    return true;
  }
  // With sequence 10, push 11 is merged now, push 10 or lower is ignored as already applied, and
  // push 13 is stored until 11 and 12 arrive or the gap timer fires.
  if (seq == m_dwUpdateSeq + 1) {
    KillGapTimer();
    m_pending[seq] = push;
    IncMerge();
    if (m_pending.empty()) return true;
  } else if (seq <= m_dwUpdateSeq) {
    return true;
  } else {
    m_pending[seq] = push;
  }
  // An armed timer is not restarted, so a steady stream of early pushes cannot keep postponing the
  // full fetch.
  if (!m_cGapTimerArmed) ArmGapTimer();
  return true;
}

// The bound is inclusive: with 9, 10 and 12 pending, a seq of 10 leaves just 12.
void CAVGUserInfoMgr::DropPendingUpTo(uint32_t seq) {
  m_pending.erase(m_pending.begin(), m_pending.upper_bound(seq));
}

// Applies pending pushes for as long as their numbers run on without a gap. From sequence 10 with
// 11, 12 and 14 pending, it applies 11 and 12 and leaves 14 for the caller, who arms the gap
// timer.
void CAVGUserInfoMgr::IncMerge() {
  while (!m_pending.empty()) {
    USERINFO_LOG(5, "IncMerge", "CAVGUserInfoMgr::IncMerge() - dwCount = %lu",
                 static_cast<unsigned long>(m_pending.size()));
    DropPendingUpTo(m_dwUpdateSeq);
    USERINFO_LOG(5, "IncMerge", "Valid Push Data - dwCount = %lu",
                 static_cast<unsigned long>(m_pending.size()));
    const uint32_t seq = m_dwUpdateSeq + 1;
    auto next = m_pending.find(seq);
    if (next == m_pending.end()) return;
    // Holds its own reference, as the erase below drops the one in the map.
    const PushPtr increment = next->second;
    m_pending.erase(next);

    // The changes go into a deep copy and a local counter, so a refused table leaves the live
    // members and join numbers untouched.
    UserTable table = CopyTable();
    uint32_t joinCounter = m_dwJoinCounter;
    const uint64_t self = AVGAPI_GetEnvUin();
    for (const Sc0x19_0x1A::tagChange& change : increment->changes) {
      auto present = table.find(change.u64Uin);
      switch (change.wChangeType) {
        case Sc0x19_0x1A::kChangeUpdate:
          if (present != table.end()) {
            tagAVGUserInfo* member = present->second.get();
            const bool wasQuit = member->HasQuited();
            member->cFlag = change.cFlag;
            member->cClientType = change.cClientType;
            // A member who returns after quitting gets a new join number and so moves to the end
            // of the order; a plain state change keeps its place.
            if (wasQuit && !member->HasQuited()) member->dwJoinOrder = ++joinCounter;
            break;
          }
          // An update for an unknown member is handled as a join.
          [[fallthrough]];
        case Sc0x19_0x1A::kChangeJoin:
          table[change.u64Uin] =
              newUserInfo(change.u64Uin, change.cFlag, change.cClientType, ++joinCounter, 0);
          break;
        case Sc0x19_0x1A::kChangeQuit:
          // Our own quit is ignored, since InternalResetAll refuses a table without the local
          // user.
          if (change.u64Uin == self) break;
          // Outside keep mode the member is removed. In keep mode the record stays, marked as
          // quit, and an unknown member is even added in that state.
          if (increment->dwQuitMode != Sc0x19_0x1A::kQuitModeKeep) {
            table.erase(change.u64Uin);
          } else if (present != table.end()) {
            present->second->cFlag = kUserFlagQuited;
            present->second->cClientType = change.cClientType;
            present->second->cQuitMark = 1;
          } else {
            table[change.u64Uin] =
                newUserInfo(change.u64Uin, kUserFlagQuited, change.cClientType, ++joinCounter, 1);
          }
          break;
        default:
          break;
      }
    }
    // A refused table leaves the sequence behind: later increments then
    // wait as a gap, which a full fetch closes.
    if (InternalResetAll(table)) {
      m_dwUpdateSeq = seq;
      m_dwJoinCounter = joinCounter;
    }
    // Also ends the loop after a refusal: the increment is already erased and the sequence has not
    // moved, so the next number is not found.
    if (m_pending.count(m_dwUpdateSeq + 1) == 0) return;
  }
}

// ---- the table ----------------------------------------------------------------

CAVGUserInfoMgr::UserTable CAVGUserInfoMgr::CopyTable() {
  // Records are duplicated, not shared, because IncMerge edits them in place and InternalResetAll
  // must still see the old values to find what changed.
  std::lock_guard<std::mutex> lock(m_tableLock);
  UserTable copy;
  for (const auto& entry : m_table) copy[entry.first] = duplicate(entry.second.get());
  return copy;
}

// Returns false before anything is changed when the local user is missing or an array cannot be
// made. On true the table is installed and the sink has been told.
bool CAVGUserInfoMgr::InternalResetAll(const UserTable& table) {
  USERINFO_LOG(5, "InternalResetAll", "CAVGUserInfoMgr::InternalResetAll()");
  if (table.count(AVGAPI_GetEnvUin()) == 0) {
    USERINFO_LOG(4, "InternalResetAll", "SelfUin is not found in CAVGUserInfoMgr::InternalResetAll()");
    return false;
  }
  bi_array* deleted = nullptr;
  bi_array* updated = nullptr;
  bi_array* joined = nullptr;
  const bool made = bi_create_array(&deleted) && bi_create_array(&updated) && bi_create_array(&joined);
  if (!made) {
    for (bi_array* array : {deleted, updated, joined})
      if (array) array->Release();
    return false;
  }
  const UserTable old = CopyTable();
  const std::vector<tagAVGUserInfo*> oldOrder = sortedByJoinOrder(old);
  const std::vector<tagAVGUserInfo*> newOrder = sortedByJoinOrder(table);

  for (const auto& entry : old) {
    auto now = table.find(entry.first);
    if (now == table.end()) {
      USERINFO_LOG(5, "InternalResetAll", "*******************User Delete - u64Uin=%llu",
                   static_cast<unsigned long long>(entry.first));
      // The record belongs to the private copy in old, so it can be handed over without another
      // copy.
      deleted->InsertObject(-1, entry.second.get());
    } else if (!now->second->IsSame(entry.second.get())) {
      USERINFO_LOG(5, "InternalResetAll", "*******************User Update - u64Uin=%llu, cFlag=%u",
                   static_cast<unsigned long long>(entry.first),
                   static_cast<unsigned>(now->second->cFlag));
      appendCopy(updated, now->second.get());
    }
  }
  uint32_t active = 0;
  for (const auto& entry : table) {
    if (entry.second->HasAudioOrScreen()) ++active;
    if (old.count(entry.first) == 0) {
      USERINFO_LOG(5, "InternalResetAll", "*******************User Join - u64Uin=%llu, cFlag=%u",
                   static_cast<unsigned long long>(entry.first),
                   static_cast<unsigned>(entry.second->cFlag));
      appendCopy(joined, entry.second.get());
    }
  }
  {
    // The table and its active count change under one lock, so readers cannot see them apart. The
    // lock ends before the sink is called, since a sink that reads the table would otherwise block
    // on it. From here the passed table shares its records with the live one and must not be
    // edited.
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_table = table;
    m_dwActiveCount = active;
  }

  CScopePtr<IAVGUserInfoSink> sink = GetSink();
  // The callers advance m_dwUpdateSeq after this method returns, so a sink that asks for the
  // sequence here still gets the old one.
  if (sink) {
    if (deleted->GetCount() > 0) sink->OnUserDelete(deleted);
    if (updated->GetCount() > 0) sink->OnUserInfoUpdate(updated);
    if (joined->GetCount() > 0) sink->OnUserJoin(joined);
  }
  USERINFO_LOG(5, "InternalResetAll", "*******************Local User Count=%lu",
               static_cast<unsigned long>(old.size()));
  // Different sizes settle it and keep the index below within both lists. An order of A, B, C that
  // becomes A, C, B is found at index 1.
  bool moved = oldOrder.size() != newOrder.size();
  for (size_t i = 0; !moved && i < newOrder.size(); ++i)
    moved = oldOrder[i]->u64Uin != newOrder[i]->u64Uin;
  if (moved) {
    bi_array* order = nullptr;
    if (bi_create_array(&order)) {
      int position = 1;
      for (const tagAVGUserInfo* member : newOrder) {
        USERINFO_LOG(4, "InternalResetAll",
                     "[user list: %d, cFlag = %x, HasAudio = %d, IsAudioBaned = %d, HasVideo = %d, "
                     "HasScreenShare = %d, HasQuited = %d.",
                     position++, static_cast<unsigned>(member->cFlag), member->HasAudio() ? 1 : 0,
                     member->IsAudioBaned() ? 1 : 0, member->HasVideo() ? 1 : 0,
                     member->HasScreenShare() ? 1 : 0, member->HasQuited() ? 1 : 0);
        appendCopy(order, member);
      }
      if (sink) sink->OnUserPosChanged(order);
      order->Release();
    }
  }
  deleted->Release();
  updated->Release();
  joined->Release();
  return true;
}

// Join numbers follow the server's list, starting at 1; if a user appears twice, the later item
// wins. The counter is stored only once the table is accepted, so it keeps matching the installed
// members.
bool CAVGUserInfoMgr::ResetFromList(const std::vector<Cs0x0B_0x0C::tagUserItem>& users) {
  uint32_t joinCounter = 0;
  USERINFO_LOG(5, "UserInfoArray2Map", "*******************Server User Count=%lu",
               static_cast<unsigned long>(users.size()));
  UserTable table;
  for (const Cs0x0B_0x0C::tagUserItem& user : users) {
    table[user.u64Uin] = newUserInfo(user.u64Uin, user.cFlag, user.cClientType, ++joinCounter, 0);
    USERINFO_LOG(5, "UserInfoArray2Map", "[%lu]%llu cFlag=%u", static_cast<unsigned long>(joinCounter),
                 static_cast<unsigned long long>(user.u64Uin), static_cast<unsigned>(user.cFlag));
  }
  if (!InternalResetAll(table)) return false;
  m_dwJoinCounter = joinCounter;
  return true;
}

void CAVGUserInfoMgr::ClearAll() {
  USERINFO_LOG(5, "ClearAll", "CAVGUserInfoMgr::ClearAll()");
  bi_array* quitted = nullptr;
  if (!bi_create_array(&quitted)) return;
  // With the sequence back at 0, the next fetch no longer refers to the cleared list.
  m_dwUpdateSeq = 0;
  m_dwJoinCounter = 0;
  size_t held = 0;
  {
    std::lock_guard<std::mutex> lock(m_tableLock);
    held = m_table.size();
    for (const auto& entry : m_table) {
      USERINFO_LOG(5, "ClearAll", "*******************User Quit - u64Uin=%llu",
                   static_cast<unsigned long long>(entry.first));
      quitted->InsertObject(-1, entry.second.get());
    }
    m_table.clear();
    m_dwActiveCount = 0;
  }
  if (CScopePtr<IAVGUserInfoSink> sink = GetSink()) {
    if (quitted->GetCount() > 0) sink->OnUserDelete(quitted);
    // A null list tells the sink that no order is left.
    if (held > 0) sink->OnUserPosChanged(nullptr);
  }
  quitted->Release();
}

// ---- full lists ---------------------------------------------------------------

void CAVGUserInfoMgr::OnFetchAllResult(int32_t result, Cs0x0B_0x0C::tagDataReply* reply) {
  // The call does not wait, so the holder keeps the reply alive until the body has run.
  xp_asyn_call<tag_ac_CAVGUserInfoMgrOnFetchAllResult>(GetWorkTask(), this, "OnFetchAllCallback", result,
                                                      CScopePtr<Cs0x0B_0x0C::tagDataReply>(reply));
}

int32_t CAVGUserInfoMgr::FetchAllResultBody(int32_t result, CScopePtr<Cs0x0B_0x0C::tagDataReply> reply) {
  OnFetchAllCallback(result, reply.get());
  return 0;
}

void CAVGUserInfoMgr::OnFetchAllCallback(int32_t result, Cs0x0B_0x0C::tagDataReply* reply) {
  if (result == kCsCmdResultFail || result == kCsCmdResultTimeout) {
    ++m_dwFetchFailures;
  } else {
    // An answer of whatever code ends the run of failures, because the server was reached.
    m_dwFetchFailures = 0;
    const int32_t code = reply ? static_cast<int32_t>(reply->nResult) : 1;
    if (!reply) {
      USERINFO_LOG(4, "OnFetchAllCallback", "FetchAll Failed, Unknown nRetCode = %ld", 1L);
    } else if (code == 0) {
      if (!reply->users.empty()) {
        USERINFO_LOG(5, "OnFetchAllCallback",
                     "FetchAll OK, UpdateSeq is changed - dwOldSeq = %lu, dwNewSeq = %lu",
                     static_cast<unsigned long>(m_dwUpdateSeq),
                     static_cast<unsigned long>(reply->dwUpdateSeq));
        // The sequence moves only with a table that is installed.
        if (ResetFromList(reply->users)) m_dwUpdateSeq = reply->dwUpdateSeq;
      } else {
        USERINFO_LOG(5, "OnFetchAllCallback", "FetchAll OK, UpdateSeq is not changed - dwSeq = %lu",
                     static_cast<unsigned long>(m_dwUpdateSeq));
      }
      // Pushes up to the reply's sequence are outdated. If 21 and 22 were parked during the fetch
      // and the reply is at 21, then 21 is dropped and 22 merged.
      DropPendingUpTo(reply->dwUpdateSeq);
      if (!m_pending.empty()) {
        if (m_pending.count(m_dwUpdateSeq + 1)) {
          KillGapTimer();
          IncMerge();
        }
        if (!m_pending.empty() && !m_cGapTimerArmed) ArmGapTimer();
      }
    } else if (code == kFetchAllNoChange) {
      USERINFO_LOG(5, "OnFetchAllCallback", "FetchAll OK, No UserInfo Changed - nRetCode = %ld",
                   static_cast<long>(code));
    } else if (AVGIsRefusalCode(code)) {
      USERINFO_LOG(4, "OnFetchAllCallback", "FetchAll Failed, Clear All UserInfo - nRetCode = %ld",
                   static_cast<long>(code));
      ClearAll();
      // Comes after ClearAll, so the sink hears of the removed members before the refusal.
      if (CScopePtr<IAVGUserInfoSink> sink = GetSink()) sink->OnServerRefused(reply->wSubCmdReply, code);
      return;
    } else {
      USERINFO_LOG(4, "OnFetchAllCallback", "FetchAll Failed, Unknown nRetCode = %ld",
                   static_cast<long>(code));
    }
  }
  // A limit of 0 turns this off. With a limit of 3, the third failure in a row empties the table.
  if (m_dwMaxFetchFail != 0 && m_dwFetchFailures >= m_dwMaxFetchFail) ClearAll();
}

// ---- reads --------------------------------------------------------------------

uint32_t CAVGUserInfoMgr::GetUserCount() {
  // Members kept after quitting are counted too.
  std::lock_guard<std::mutex> lock(m_tableLock);
  return static_cast<uint32_t>(m_table.size());
}

uint32_t CAVGUserInfoMgr::GetActiveUserCount() {
  std::lock_guard<std::mutex> lock(m_tableLock);
  return m_dwActiveCount;
}

uint32_t CAVGUserInfoMgr::GetUpdateSeq() { return m_dwUpdateSeq; }

bool CAVGUserInfoMgr::GetUserList(bi_array** out) {
  // On success the caller owns the array and must release it.
  if (!out || !bi_create_array(out)) return false;
  std::lock_guard<std::mutex> lock(m_tableLock);
  for (const auto& entry : m_table) appendCopy(*out, entry.second.get());
  return true;
}

bool CAVGUserInfoMgr::GetActiveUserList(bi_array** out) {
  if (!out || !bi_create_array(out)) return false;
  std::lock_guard<std::mutex> lock(m_tableLock);
  for (const auto& entry : m_table)
    if (entry.second->HasAudioOrScreen()) appendCopy(*out, entry.second.get());
  return true;
}

bool CAVGUserInfoMgr::GetUserInfo(uint64_t uin, tagAVGUserInfo** out) {
  if (!out) return false;
  std::lock_guard<std::mutex> lock(m_tableLock);
  auto found = m_table.find(uin);
  // A miss returns before out is written. A hit gives the caller a separate record with one
  // reference to release.
  if (found == m_table.end()) return false;
  *out = new tagAVGUserInfo();
  (*out)->CopyFrom(found->second.get());
  return true;
}

#undef USERINFO_LOG
