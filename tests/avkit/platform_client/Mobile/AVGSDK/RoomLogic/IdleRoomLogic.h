// A room logic that answers every operation as an idle room with nothing
// to send would (false, 0, nothing kept), for tests whose own test room
// gives only the few operations they look at.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"

namespace roomtest {

// Every override here is a constant reply: no argument is read, no callback is called and no
// member data exists, so calls may come in any order and never affect one another. A test derives
// from this class and overrides the operations it watches, and the rest keep these replies. Code
// that waits for a completion callback from an operation left as it is here will wait forever,
// because the return value is the whole answer. Since each method is marked override, a changed
// signature in ICoreRoomLogic stops the build here instead of silently leaving a method that no
// longer overrides anything.
class IdleRoomLogic : public ICoreRoomLogic {
 public:
  uint32_t GetRoomID() override { return 0; }
  // The out structure is not filled in. The same holds for the other getters that return false: a
  // pointer passed to GetUserList or GetUserInfo keeps whatever value the caller gave it, so
  // callers must test the result before using it.
  bool GetCurServer(tagAVGServerAddr*) override { return false; }
  bool SendCsCmd(tagCsCmdDataSend*, IAVGCsCmdCallback*) override { return false; }
  void CancelCsCmd(IAVGCsCmdCallback*) override {}
  bool SendUDTCsCmd(tagCsCmdDataSend*, IAVGCsCmdCallback*) override { return false; }
  // This is a constant and not a stored state, so it stays idle even after SetRoomState. A test
  // that needs state changes has to override both.
  uint32_t GetRoomState() override { return kRoomStateIdle; }
  bool SetFetchAllTimer(uint32_t, uint32_t) override { return false; }
  bool FetchAll() override { return false; }
  uint32_t GetUserCount() override { return 0; }
  uint32_t GetAVUserCount() override { return 0; }
  bool GetUserList(bi_array**) override { return false; }
  bool GetAVUserList(bi_array**) override { return false; }
  bool GetUserInfo(uint64_t, tagAVGUserInfo**) override { return false; }
  bool ChangeAVState(uint32_t, IAVGChangeAVStateCallback*) override { return false; }
  bool ChangeAVState_RemoveCallback(IAVGChangeAVStateCallback*) override { return false; }
  bool Ban(uint64_t, uint32_t, IAVGBanCallback*) override { return false; }
  bool ModifyOption(uint32_t, uint32_t, uint32_t, IAVGModifyOptionCallback*) override { return false; }
  bool ModifyOption_RemoveCallback(IAVGModifyOptionCallback*) override { return false; }
  bool ModifyGAdmin(uint64_t, uint32_t, IAVGModifyGAdminCallback*) override { return false; }
  bool ModifyGAdmin_RemoveCallback(IAVGModifyGAdminCallback*) override { return false; }
  bool ChangeWorkMode(uint32_t, uint32_t, IAVGChangeWorkModeCallback*) override { return false; }
  bool ChangeWorkMode_RemoveCallback(IAVGChangeWorkModeCallback*) override { return false; }
  bool RequestView(const Cs0x13_0x14::tagViewEntry*, uint32_t, uint32_t, IAVGRequestViewCallback*) override {
    return false;
  }
  bool RequestView_RemoveCallback(IAVGRequestViewCallback*) override { return false; }
  // ChangeAVAbility has two overloads. A derived test room that declares just one of them hides
  // the other for calls made through the derived type, though calls through ICoreRoomLogic still
  // reach both.
  bool ChangeAVAbility(tagAVGAbilityOption*, IAVGChangeAVAbilityCallback*) override { return false; }
  int32_t ReservedOperation() override { return 0; }
  bool ChangeAVAbility(const tagAVGSpeciVidParam&) override { return false; }
  bool RequestShareRight(uint32_t, IAVGRequestShareRightCallback*) override { return false; }
  bool RequestShareRight_RemoveCallback(IAVGRequestShareRightCallback*) override { return false; }
  bool ReleaseShareRight(uint32_t, IAVGReleaseShareRightCallback*) override { return false; }
  bool ReleaseShareRight_RemoveCallback(IAVGReleaseShareRightCallback*) override { return false; }
  void SetBreakupTimeout(uint32_t) override {}
  bool GetQualityParam(tagAVGRoomQualityParam*) override { return false; }
  bool GetHelloStat(tagAVGRoomHelloStat*) override { return false; }
  bool MicGetData(int32_t, int32_t, int32_t, int32_t, int32_t, IAVMicGetDataCallback*) override { return false; }
  bool MicSetData(int32_t, const uint8_t (&)[32], IAVMicChangeDataCallback*) override { return false; }
  bool SendEmbedCmd(int32_t, const uint8_t*, uint32_t, IAVEmbedCmdCallback*) override { return false; }
  bool GetEmbedCmdSender(IEmbedSubCmdSender**) override { return false; }
  uint32_t SendStream(const uint8_t*, uint32_t, uint32_t) override { return 0; }
  void SetAudioSelectedReported(uint8_t) override {}
  void SetLocalAudioFlag(uint8_t) override {}
  // The answer is 1 and not 0, as it is for the three Request, Accept and Quit _RemoveCallback
  // methods below. Code that compares these int32_t results with 0 therefore takes its non-zero
  // branch.
  int32_t SetUDTLimits(const tagAVGUDTLimits*) override { return 1; }
  bool ClearRecvChn(uint64_t, bool) override { return false; }
  void SetUDTVersion(int32_t) override {}
  void SetApnType(int32_t) override {}
  void FillQualityReport(tagAVGQualityStatisticsRecord*) override {}
  void SetRemoteAudioFlag(uint8_t) override {}
  // Neither the session proxy nor the sink is stored, so no reference is taken and the sink hears
  // nothing from this room.
  bool Create(uint32_t, const tagAVGServerAddr*, uint32_t, const uint8_t*, uint32_t, CRefObjectProxy<ICoreSession>*,
              IAVGRoomSink*) override {
    return false;
  }
  void Close() override {}
  bool Request(bool, tagAVGAbilityOption*, IAVGRoomRequestCallback*, uint32_t) override { return false; }
  // A completion handed in here ends here: the callback in the first argument is not passed on. A
  // test that follows a request to its end must override this method as well as Request.
  void Request_AsynCallback(IAVGRoomRequestCallback*, int32_t, tagCsCmdDataReply*, uint32_t, bool, uint32_t,
                            tagAbilityOptionRes*, const std::vector<Cs0x109_0x10A::tagUserEntry>&) override {}
  int32_t Request_RemoveCallback(IAVGRoomRequestCallback*) override { return 1; }
  bool Accept(bool, tagAVGAbilityOption*, IAVGRoomAcceptCallback*) override { return false; }
  void Accept_AsynCallback(IAVGRoomAcceptCallback*, int32_t, tagCsCmdDataReply*, uint32_t, bi_array*, uint32_t,
                           tagAbilityOptionRes*) override {}
  int32_t Accept_RemoveCallback(IAVGRoomAcceptCallback*) override { return 1; }
  bool Quit(int32_t, IAVGRoomQuitCallback*) override { return false; }
  void Quit_AsynCallback(IAVGRoomQuitCallback*, int32_t, tagCsCmdDataReply*, uint32_t) override {}
  int32_t Quit_RemoveCallback(IAVGRoomQuitCallback*) override { return 1; }
  void SetStateHandler(CRoomStateHandler*) override {}
  bool ResetUserList(const std::vector<Cs0x0B_0x0C::tagUserItem>&) override { return false; }
  // The requested state is ignored. SetRoomState(x) returns kRoomStateIdle for any x, and
  // GetRoomState still reports idle afterwards.
  uint32_t SetRoomState(uint32_t) override { return kRoomStateIdle; }
  void AsynStartHello() override {}
  bool SendScPushReply(tagScPushPacketRecv*, tagScPushDataReply*) override { return false; }
  bool ConnectNextServer(ICoreCsProcessor**) override { return false; }
  bool FillUDTLimit(tagAVGAbilityOption*) override { return false; }
  uint8_t GetShareRightFlag() override { return 0; }
  void OnTimer(uint32_t) override {}
};

}  // namespace roomtest
