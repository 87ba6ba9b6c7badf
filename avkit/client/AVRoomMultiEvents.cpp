// The room's events from its session: state changes, the hello's loads,
// the server's refusal and kick-out, the broken connection and the
// selection of the own audio.
#include <sys/time.h>

#include <atomic>
#include <list>

#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/CpuUsage.h"

namespace corvane::av {

namespace avevents_detail {

constexpr const char* kSource = "client/av_room_multi_impl";
constexpr const char* kModule = "Client";
constexpr int kLogError = 2;
constexpr int kLogInfo = 4;
// The close mode that reports the quit at once.
constexpr uint32_t kCloseAtOnce = 2;

// The meter is a function-local static, built on the first call and shared by both kinds of
// reading, so whatever it keeps from one reading is there for the next.
float MeterLoad(bool process) {
  static CCpuUsage meter;
  return process ? meter.GetCpuUsage() : meter.GetSysCpuUsage();
}

// Atomic because the hello loads it on the session's thread while a test may swap it from another.
std::atomic<AVRoomMultiImpl::CpuLoadReader> g_cpu_reader{&MeterLoad};

}  // namespace avevents_detail

namespace aed = avevents_detail;

#define AVEVENTS_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, aed::kModule, aed::kSource, __LINE__, function, __VA_ARGS__)

// Off the main thread the handler posts itself there; on it, a room
// without a session ignores the event.
#define AVEVENTS_ON_MAIN(function, ...)                                                                    \
  if (!HVXBase::IsMainThread()) {                                                                          \
    HVXBase::GetUILoopProxy()->PostTask(                                                                   \
        HVX_FROM_HERE(aed::kSource), HVXBase::Bind(&AVRoomMultiImpl::function, HVXBase::Unretained(this), \
                                                   ##__VA_ARGS__));                                        \
    return;                                                                                                \
  }                                                                                                        \
  if (!session_) {                                                                                         \
    AVEVENTS_LOG(aed::kLogError, #function, "AV_ERR_ROOM_NOT_INITED.");                                    \
    return;                                                                                                \
  }

// A null reader puts the meter back, so the pointer the hello loads is never null.
void AVRoomMultiImpl::SetCpuLoadReaderForTesting(CpuLoadReader reader) {
  aed::g_cpu_reader = reader ? reader : &aed::MeterLoad;
}

void AVRoomMultiImpl::RoomLogic_OnStateChanged(uint32_t old_state, uint32_t new_state) {
  // Off the main thread the macro posts this same method with the same arguments and returns, so
  // the log below is written once, on the main thread and with a session.
  AVEVENTS_ON_MAIN(RoomLogic_OnStateChanged, old_state, new_state)
  AVEVENTS_LOG(aed::kLogInfo, "RoomLogic_OnStateChanged", "eStateOld = %d, eStateNew = %d", static_cast<int>(old_state),
               static_cast<int>(new_state));
}

// Unlike the other events this one does not hop: the caller expects the results in its own
// variables when the call returns, so they have to be ready here. Each pointer may be null.
void AVRoomMultiImpl::RoomLogic_OnHelloBegin(uint32_t* clock, uint16_t* app_load, uint16_t* system_load) {
  // Zeroed before the session check, so a caller that asks without a session reads zeros and not
  // leftovers.
  if (clock) *clock = 0;
  if (app_load) *app_load = 0;
  if (system_load) *system_load = 0;
  if (!session_) {
    AVEVENTS_LOG(aed::kLogError, "RoomLogic_OnHelloBegin", "AV_ERR_ROOM_NOT_INITED.");
    return;
  }
  // One load serves both readings, so a swap in between cannot mix two readers.
  const CpuLoadReader reader = aed::g_cpu_reader.load();
  // Percent to hundredths of a percent with the rest cut off: 12.5 becomes 1250, and 100 becomes
  // 10000, which still fits 16 bits.
  auto app = static_cast<uint16_t>(reader(true) * 100);
  const auto system = static_cast<uint16_t>(reader(false) * 100);
  // The two readings are taken one after the other, so the process can come out above the device:
  // 5200 against 5000 is reported as 5000.
  if (app > system) app = system;
  timeval now{};
  gettimeofday(&now, nullptr);
  // Worked out in 64 bits: 5 s and 250000 us give 5250. The cast to 32 bits below keeps the low
  // part, so the reported clock wraps about every 49.7 days.
  const auto ms = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_usec) / 1000;
  if (clock) *clock = static_cast<uint32_t>(ms);
  if (app_load) *app_load = app;
  if (system_load) *system_load = system;
}

void AVRoomMultiImpl::RoomLogic_OnServerRefused(uint16_t sub_cmd, int32_t code) {
  AVEVENTS_ON_MAIN(RoomLogic_OnServerRefused, sub_cmd, code)
  AVEVENTS_LOG(aed::kLogError, "RoomLogic_OnServerRefused", "ERROR. AV_ERR_SERVER_NO_PERMISSION.");
  // The context shows the exiting state before ExitRoom runs, because the session may answer the
  // close before that call returns.
  if (context_) context_->SetRoomState(ROOM_STATE_EXITING);
  ExitRoom(AV_ERR_SERVER_NO_PERMISSION);
}

void AVRoomMultiImpl::RoomLogic_OnServerKickOut(uint8_t reason) {
  AVEVENTS_ON_MAIN(RoomLogic_OnServerKickOut, reason)
  AVEVENTS_LOG(aed::kLogError, "RoomLogic_OnServerKickOut", "ERROR. AV_ERR_SERVER_NO_PERMISSION.");
  // The reason goes no further than this handler: the delegate hears the same code as after a
  // refusal.
  if (context_) context_->SetRoomState(ROOM_STATE_EXITING);
  ExitRoom(AV_ERR_SERVER_NO_PERMISSION);
}

void AVRoomMultiImpl::RoomLogic_OnConnectBreakup() {
  AVEVENTS_ON_MAIN(RoomLogic_OnConnectBreakup)
  AVEVENTS_LOG(aed::kLogError, "RoomLogic_OnConnectBreakup", "ERROR. AV_ERR_TIMEOUT.");
  if (context_) context_->SetRoomState(ROOM_STATE_EXITING);
  // AV_OK means the close is under way and the quit callback will report it, so going on would
  // close a second time.
  if (ExitRoom(AV_ERR_TIMEOUT) == AV_OK) return;
  // A lost channel takes the room logic out of the room before the loss is
  // reported, so ExitRoom finds no room. The room it had entered still
  // ends: the session answers the close of an idle room logic at once, and
  // the delegate hears 1005 once.
  ICoreRoomLogic* room_logic = nullptr;
  if (!session_->GetRoomLogic(&room_logic) || !room_logic) return;
  const uint32_t state = room_logic->GetRoomState();
  room_logic->Release();
  // The quit callback takes the delegate out, so a second break-up stops here. A room logic in a
  // state other than idle is left alone.
  if (state != kRoomStateIdle || !room_delegate_) return;
  TwoSecondReport::GetInstance()->SaveData();
  // Set before Close, since the answer may come inside that call and the quit callback prefers a
  // non-zero exit_reason_ to its own code.
  exit_reason_ = AV_ERR_TIMEOUT;
  session_->Close(aed::kCloseAtOnce, quit_callback_);
}

void AVRoomMultiImpl::RoomLogic_OnSelfAudioBeSelected(bool selected) {
  AVEVENTS_ON_MAIN(RoomLogic_OnSelfAudioBeSelected, selected)
  AVEVENTS_LOG(aed::kLogInfo, "RoomLogic_OnSelfAudioBeSelected", "OnSelfAudioBeSelected bSelected[%d]",
               selected ? 1 : 0);
  self_audio_selected_ = selected;
  // With own id 42, selected gives started {42} and an empty stopped list, and deselected the
  // reverse. Without app info the id is 0.
  const uint64_t own = app_info_ ? app_info_->GetTinyId() : 0;
  std::list<uint64_t> started;
  std::list<uint64_t> stopped;
  (selected ? started : stopped).push_back(own);
  UpdateSpeakingEndpointList(started, stopped);
}

#undef AVEVENTS_ON_MAIN
#undef AVEVENTS_LOG

}  // namespace corvane::av
