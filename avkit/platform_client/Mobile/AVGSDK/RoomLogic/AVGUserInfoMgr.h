// CAVGUserInfoMgr: the room's member table as the client believes it,
// keyed by user id, fed by numbered increments (the 0x19 push) and by full
// lists (the fetch-all command). Increments apply strictly in sequence; a
// gap is waited for 5000 ms (timer 2) and then closed with a full fetch; a
// periodic full fetch (timer 1) keeps the table honest. It tells the room
// logic's sink who joined, left, changed and when the order changed.
//
// Owned by the room logic. Pushes, fetch results (posted from the command
// processor's thread) and timers run on the work task of its
// CWorkTaskHelp ("sdk_task_default"); the read operations
// may be called from any thread (they take the table lock). Changes are
// computed on a copy and installed in one step; events are raised after.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xptimer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x0B_0x0C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x19_0x1A.h"

class CWorkTaskHelp;
class CXPTaskBase;
class bi_array;

// What the member table tells the room logic. Arrays hold tagAVGUserInfo
// copies and are valid during the call.
class IAVGUserInfoSink : public CRefCountSafe {
 public:
  // A fetch job with one reference for the caller, or null.
  virtual void OnNeedFetchAll(Cs0x0B_0x0C::CCsCmdJob** job) = 0;
  virtual void OnServerRefused(uint16_t subCmd, int32_t code) = 0;
  virtual void OnUserDelete(bi_array* users) = 0;
  virtual void OnUserInfoUpdate(bi_array* users) = 0;
  virtual void OnUserJoin(bi_array* users) = 0;
  // The members in join order; null when the table was cleared.
  virtual void OnUserPosChanged(bi_array* users) = 0;
};

// Timer ids and the gap wait.
inline constexpr uint32_t kUserInfoTimerFetchAll = 1;
inline constexpr uint32_t kUserInfoTimerGap = 2;
inline constexpr uint32_t kUserInfoGapWaitMs = 5000;

class CAVGUserInfoMgr
    : public CAVGScPushHandlerT<Sc0x19_0x1A::tagDataRecv, Sc0x19_0x1A::tagDataReply,
                                Sc0x19_0x1A::CCmdCodec, IAVGUserInfoSink, CRefCountSafe>,
      public CAsynCall,
      public CXPTimer {
 public:
  CAVGUserInfoMgr();
  ~CAVGUserInfoMgr() override;

  // One decoded increment (on the work task): false (no reply) for a
  // missing record and while the fetch is stopped, else true.
  bool HandleRecvData(Sc0x19_0x1A::tagDataRecv* push, Sc0x19_0x1A::tagDataReply* reply) override;
  void OnTimer(uint32_t timerId) override;

  // Both run on the work task; from another thread they wait until it has
  // run them. Start fetches at once and then every `periodMs`.
  void StartFetchAllTimer(uint32_t periodMs);
  void KillFetchAllTimer();
  // Consecutive failed fetches after which the table is cleared; 0: none.
  void SetMaxFetchFail(uint32_t limit) { m_dwMaxFetchFail = limit; }

  uint32_t GetUserCount();
  bool GetUserList(bi_array** out);
  bool GetUserInfo(uint64_t uin, tagAVGUserInfo** out);
  uint32_t GetActiveUserCount();
  bool GetActiveUserList(bi_array** out);
  uint32_t GetUpdateSeq();

  void ClearAll();
  // Asks for the full list now: false while the fetch is stopped or busy,
  // or when the sink has no job.
  bool FetchAllNow();
  // Replaces the table with a full list, join order as listed; false
  // (nothing changes) when it lacks the own user.
  bool ResetFromList(const std::vector<Cs0x0B_0x0C::tagUserItem>& users);
  // The fetch job's outcome, on the command processor's thread: posted to
  // the work task (a reference to the reply travels with it).
  void OnFetchAllResult(int32_t result, Cs0x0B_0x0C::tagDataReply* reply);
  // The fetch outcome on the work task.
  void OnFetchAllCallback(int32_t result, Cs0x0B_0x0C::tagDataReply* reply);
  int32_t FetchAllResultBody(int32_t result, CScopePtr<Cs0x0B_0x0C::tagDataReply> reply);

  CXPTaskBase* GetWorkTask() const;

  // The bodies of the two cross-thread operations.
  int32_t StartFetchAllTimerBody(uint32_t periodMs);
  int32_t KillFetchAllTimerBody();

 private:
  using UserTable = std::map<uint64_t, CScopePtr<tagAVGUserInfo>>;
  using PushPtr = CScopePtr<Sc0x19_0x1A::tagDataRecv>;

  bool IsFetchBusy() const;
  void IncMerge();
  // Installs `table` and raises the events; false (nothing changes) when
  // it lacks the own user.
  bool InternalResetAll(const UserTable& table);
  // A duplicate of every member, under the table lock.
  UserTable CopyTable();
  void DropPendingUpTo(uint32_t seq);
  void ArmGapTimer();
  void KillGapTimer();

  Cs0x0B_0x0C::CFetchAllCallback<CAVGUserInfoMgr>* m_pFetchAllCallback;
  CScopePtr<Cs0x0B_0x0C::CCsCmdJob> m_pFetchJob;
  std::map<uint32_t, PushPtr> m_pending;
  CWorkTaskHelp* m_pWorkTaskHelp;
  std::mutex m_tableLock;
  uint8_t m_cGapTimerArmed = 0;
  UserTable m_table;
  uint32_t m_dwActiveCount = 0;
  uint32_t m_dwUpdateSeq = 0;
  uint32_t m_dwJoinCounter = 0;
  uint8_t m_cFetchStopped = 0;
  uint32_t m_dwMaxFetchFail = 0;
  uint32_t m_dwFetchFailures = 0;
};
