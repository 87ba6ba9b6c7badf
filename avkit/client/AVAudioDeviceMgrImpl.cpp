#include "avkit/client/AVAudioDeviceMgrImpl.h"

#include <cstdarg>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVAccompanyDeviceImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVMicDeviceImpl.h"
#include "avkit/client/AVPlayerDeviceImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"

namespace corvane::av {

namespace avaudiodevicemgr_detail {
constexpr const char* kSource = "client/av_audio_device_mgr";
constexpr const char* kDeviceModule = "unnamed";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr uint32_t kPointMicReady = 501;

constexpr AVGuardedSelectTexts kMicTexts = {"SelectMic", "SelectMic. device_id = %s, is_select = %d.",
                                             "is_mic_device_operating_ == true", "ERROR. SelectMic failed.",
                                             "SelectMic. ret_code = %d."};
constexpr AVGuardedSelectTexts kPlayerTexts = {"SelectPlayer", "SelectPlayer. device_id = %s, is_select = %d.",
                                                "is_player_device_operating_ == true", "ERROR. SelectPlayer failed.",
                                                "SelectPlayer. ret_code = %d."};
constexpr AVGuardedSelectTexts kAccompanyTexts = {
    "SelectAccompany", "SelectAccompany. device_id = %s, is_select = %d.", "is_accompany_device_operating_ == true",
    "ERROR. SelectAccompany failed.", "SelectAccompany. ret_code = %d."};
}  // namespace avaudiodevicemgr_detail

namespace aadm = avaudiodevicemgr_detail;

// --- the audio devices' checks -------------------------------------------------

void AVAudioDeviceLog(int level, const char* source, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogWriter::VPrint(LogWriter::Instance(), level, aadm::kDeviceModule, source, 0, function, format, args);
  va_end(args);
}

bool AVAudioDeviceInMainThread(AVContextImpl* context, const char* source, const char* function) {
  if (context && HVXBase::IsMainThread()) return true;
  AVAudioDeviceLog(aadm::kLogError, source, function,
                   "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
                   static_cast<unsigned long long>(xpthread_selfid()),
                   static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
  return false;
}

bool AVAudioDeviceReady(AVContextImpl* context, const char* source, const char* function) {
  AVAudioDeviceMgrImpl* mgr = context ? context->ExistingAudioDeviceMgr() : nullptr;
  if (context && context->GetContextState() == CONTEXT_STATE_STARTED && mgr && mgr->IsInited()) return true;
  AVAudioDeviceLog(aadm::kLogError, source, function, "ERROR. AV_ERR_FAILED. is_inited_ == false.");
  return false;
}

CAVGAudioLogic* GetRoomAudioLogic(AVContextImpl* context) {
  CAVGSession* session = context ? context->GetSession() : nullptr;
  CAVGAudioLogic* logic = nullptr;
  if (!session || !session->GetAudioLogic(&logic) || !logic) return nullptr;
  // The session keeps the logic while it exists; the caller uses it within
  // the call.
  logic->Release();
  return logic;
}

CAVGAudioLogic* AVAudioDeviceLogic(AVContextImpl* context, const char* source, const char* function, int level) {
  CAVGAudioLogic* logic = GetRoomAudioLogic(context);
  if (!logic) AVAudioDeviceLog(level, source, function, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
  return logic;
}

// --- the manager ---------------------------------------------------------------

#define AVAUDIOMGR_LOG(level, function, ...) Log(level, function, __VA_ARGS__)

AVAudioDeviceMgrImpl::AVAudioDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info)
    : AVDeviceMgrBase(context, app_info, aadm::kSource),
      init_enum_callback_(new CAVGEnumDeviceCallback<AVAudioDeviceMgrImpl>(this)),
      reenum_callback_(new CAVGEnumDeviceCallback<AVAudioDeviceMgrImpl>(this)) {
  init_enum_callback_->Hook_OnEnumDeviceCallback(&AVAudioDeviceMgrImpl::OnInitEnumAudioDeviceCallback);
  AVAUDIOMGR_LOG(aadm::kLogDetail, "AVAudioDeviceMgrImpl", "AVAudioDeviceMgrImpl::AVAudioDeviceMgrImpl");
}

AVAudioDeviceMgrImpl::~AVAudioDeviceMgrImpl() {
  InvalidateClosures();
  AVAUDIOMGR_LOG(aadm::kLogDetail, "~AVAudioDeviceMgrImpl", "AVAudioDeviceMgrImpl::~AVAudioDeviceMgrImpl");
  init_enum_callback_->ClearHost();
  init_enum_callback_->Release();
  reenum_callback_->ClearHost();
  reenum_callback_->Release();
  if (is_inited_) Uninit();
}

bool AVAudioDeviceMgrImpl::IsInputDeviceEnabled() {
  if (!InMainThread("IsInputDeviceEnabled")) return false;
  if (CheckRoom("IsInputDeviceEnabled") != AV_OK) return false;
  RequireInited("IsInputDeviceEnabled", aadm::kLogTrace);
  return false;
}

bool AVAudioDeviceMgrImpl::IsOutputDeviceEnabled() {
  if (!InMainThread("IsOutputDeviceEnabled")) return false;
  RequireInited("IsOutputDeviceEnabled", aadm::kLogTrace);
  return false;
}

int32_t AVAudioDeviceMgrImpl::GetInputDeviceCount() {
  if (!InMainThread("GetInputDeviceCount")) return 0;
  if (CheckRoom("GetInputDeviceCount") != AV_OK) return 0;
  return AVDeviceMgrBase::GetInputDeviceCount();
}

void AVAudioDeviceMgrImpl::ClearSelectedDevice(bool output) {
  if (!RequireInited("ClearSelectedDevice", aadm::kLogTrace)) return;
  const int32_t list = output ? kListSelectedOutput : kListSelectedInput;
  for (const CScopePtr<AVDeviceImpl>& held : List(list)) AsAVDevice(held.get())->SetSelected(false);
  MutableList(list).clear();
}

int32_t AVAudioDeviceMgrImpl::SelectInputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) {
  if (type == kDeviceTypeMic) {
    return GuardedSelect(&is_mic_device_operating_, kKindInput, device, is_select, true, aadm::kMicTexts);
  }
  if (type == kDeviceTypeAccompany) {
    return GuardedSelect(&is_accompany_device_operating_, kKindInput, device, is_select, false,
                         aadm::kAccompanyTexts);
  }
  AVAUDIOMGR_LOG(aadm::kLogTrace, "SelectInputDevice", "******ERROR. AV_ERR_DEVICE_NOT_EXIST.");
  return AV_ERR_DEVICE_NOT_EXIST;
}

int32_t AVAudioDeviceMgrImpl::SelectOutputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) {
  if (type == kDeviceTypePlayer) {
    return GuardedSelect(&is_player_device_operating_, kKindOutput, device, is_select, true, aadm::kPlayerTexts);
  }
  AVAUDIOMGR_LOG(aadm::kLogTrace, "SelectOutputDevice", "******ERROR. AV_ERR_DEVICE_NOT_EXIST.");
  return AV_ERR_DEVICE_NOT_EXIST;
}

void AVAudioDeviceMgrImpl::OnOperationOfType(const std::string* type, AVDevice::DeviceOperation operation,
                                             int32_t) {
  const char* fn = "OnDeviceOperation";
  if (!type) {
    // A report for a device that is gone ends a microphone selection.
    is_mic_device_operating_ = false;
    return;
  }
  if (*type == kDeviceTypeMic) {
    if (operation == AVDevice::DEVICE_OPERATION_SELECT) {
      AVTimePathStamp(kAVTimePathSendFirstAudioPkg, aadm::kPointMicReady);
    }
    is_mic_device_operating_ = false;
    AVAUDIOMGR_LOG(aadm::kLogTrace, fn, "******is_mic_device_operating_ == false");
  } else if (*type == kDeviceTypeAccompany) {
    is_accompany_device_operating_ = false;
    AVAUDIOMGR_LOG(aadm::kLogTrace, fn, "******is_accompany_device_operating_ == false");
  } else if (*type == kDeviceTypePlayer) {
    is_player_device_operating_ = false;
    AVAUDIOMGR_LOG(aadm::kLogTrace, fn, "******is_player_device_operating_ == false");
  }
}

void AVAudioDeviceMgrImpl::OnInitEnumerationPosted() { init_enum_callback_->OnEnumDeviceCallback(); }

void AVAudioDeviceMgrImpl::OnInitEnumAudioDeviceCallback() {
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE("OnInitEnumAudioDeviceCallback"),
        HVXBase::Bind(&AVAudioDeviceMgrImpl::OnInitEnumAudioDeviceCallback, HVXBase::Unretained(this)));
    return;
  }
  OnEnumCallbackInternal();
  AVAUDIOMGR_LOG(aadm::kLogDetail, "OnInitEnumAudioDeviceCallback", "add audio device. DEVICE_ACCOMPANY");
  // AddDevice takes its own reference; the local one goes at the scope's
  // end (a device already there by id only refreshes its information).
  CScopePtr<AVDeviceImpl> accompany(
      new AVAccompanyDeviceImpl(context_, AVDevice::Info(kDeviceTypeAccompany, kDeviceTypeAccompany, "")));
  AddDevice(accompany.get(), kListInput);
  FinishEnumeration();
}

void AVAudioDeviceMgrImpl::OnEnumCallbackInternal() {
  AVAUDIOMGR_LOG(aadm::kLogDetail, "OnEnumCallbackInternal", "OnEnumCallbackInternal");
  EnumMicAndPlayerDeviceForMobile();
}

void AVAudioDeviceMgrImpl::EnumMicAndPlayerDeviceForMobile() {
  const char* fn = "EnumMicAndPlayerDeviceForMobile";
  CScopePtr<AVDeviceImpl> mic(new AVMicDeviceImpl(context_, AVDevice::Info(kDeviceTypeMic, "Mic", "Mic")));
  AddDevice(mic.get(), kListInput);
  const AVDevice::Info& mic_info = AsAVDevice(mic.get())->GetInfo();
  AVAUDIOMGR_LOG(aadm::kLogDetail, fn, "EnumDevice. audio mic device. device index = %d, device id = %s, device name = %s. ",
                 0, mic_info.id.c_str(), mic_info.name.c_str());
  CScopePtr<AVDeviceImpl> player(
      new AVPlayerDeviceImpl(context_, AVDevice::Info(kDeviceTypePlayer, "Player", "Player")));
  AddDevice(player.get(), kListOutput);
  const AVDevice::Info& player_info = AsAVDevice(player.get())->GetInfo();
  AVAUDIOMGR_LOG(aadm::kLogDetail, fn,
                 "EnumDevice. audio player device. device index = %d, device id = %s, device name = %s. ", 0,
                 player_info.id.c_str(), player_info.name.c_str());
}

void AVAudioDeviceMgrImpl::Teardown() {
  new_devices_.clear();
  unusable_devices_.clear();
}

// --- detection -----------------------------------------------------------------

void AVAudioDeviceMgrImpl::Reenumerate() {
  if (CAVGAudioLogic* logic = GetRoomAudioLogic(context_)) {
    logic->EnumDevice(reenum_callback_);
  } else {
    AVAUDIOMGR_LOG(aadm::kLogDetail, "Reenumerate", "ERROR. logic == NULL");
  }
}

void AVAudioDeviceMgrImpl::OnNewDeviceAdded(DetectedDeviceType type, const std::string& name,
                                            const std::string& guid) {
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE("OnNewDeviceAdded"),
        HVXBase::Bind(&AVAudioDeviceMgrImpl::OnNewDeviceAddedHop, HVXBase::Unretained(this),
                      static_cast<int32_t>(type), std::string(name), std::string(guid)));
    return;
  }
  OnNewDeviceAddedHop(static_cast<int32_t>(type), name, guid);
}

void AVAudioDeviceMgrImpl::OnNewDeviceAddedHop(int32_t type, std::string name, std::string guid) {
  if (!is_inited_) return;
  AVAUDIOMGR_LOG(aadm::kLogDetail, "OnNewDeviceAdded", "OnNewDeviceAdded new device found, name:%s, guid:%s",
                 name.c_str(), guid.c_str());
  DetectedDeviceRecord record;
  record.type = static_cast<DetectedDeviceType>(type);
  record.name = std::move(name);
  record.guid = std::move(guid);
  record.was_selected = false;
  record.is_added = true;
  new_devices_.push_back(std::move(record));
  Reenumerate();
}

void AVAudioDeviceMgrImpl::OnCurrentDeviceUnuseable(DetectedDeviceType type, const std::string& name,
                                                    const std::string& guid) {
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE("OnCurrentDeviceUnuseable"),
        HVXBase::Bind(&AVAudioDeviceMgrImpl::OnCurrentDeviceUnuseableHop, HVXBase::Unretained(this),
                      static_cast<int32_t>(type), std::string(name), std::string(guid)));
    return;
  }
  OnCurrentDeviceUnuseableHop(static_cast<int32_t>(type), name, guid);
}

void AVAudioDeviceMgrImpl::OnCurrentDeviceUnuseableHop(int32_t type, std::string name, std::string guid) {
  if (!is_inited_) return;
  AVAUDIOMGR_LOG(aadm::kLogDetail, "OnCurrentDeviceUnuseable",
                 "OnCurrentDeviceUnuseable unuseable device found, name:%s, guid:%s", name.c_str(), guid.c_str());
  bool closed = false;
  if (type == DETECTED_DEVICE_TYPE_MIC || type == DETECTED_DEVICE_TYPE_PLAYER) {
    const bool mic = type == DETECTED_DEVICE_TYPE_MIC;
    // A copy of the list: the devices stay while they are closed.
    const std::vector<CScopePtr<AVDeviceImpl>> selected = List(mic ? kListSelectedInput : kListSelectedOutput);
    for (const CScopePtr<AVDeviceImpl>& held : selected) {
      const bool of_kind = mic ? dynamic_cast<AVMicDeviceImpl*>(held.get()) != nullptr
                               : dynamic_cast<AVPlayerDeviceImpl*>(held.get()) != nullptr;
      if (!of_kind || AsAVDevice(held.get())->GetId() != guid) continue;
      held->Enable(false);
      closed = true;
    }
  }
  RemoveDevice(guid);
  DetectedDeviceRecord record;
  record.type = static_cast<DetectedDeviceType>(type);
  record.name = std::move(name);
  record.guid = std::move(guid);
  record.was_selected = closed;
  record.is_added = false;
  unusable_devices_.push_back(std::move(record));
  Reenumerate();
}

void AVAudioDeviceMgrImpl::OnTimer(uint32_t timer_id) {
  if (timer_id != kAudioDetectTimerId) return;
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE("OnEnumNewDevice_Int"),
      HVXBase::Bind(&AVAudioDeviceMgrImpl::OnEnumNewDevice_Int, HVXBase::Unretained(this)));
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE("OnEnumUnuseDevice_Int"),
      HVXBase::Bind(&AVAudioDeviceMgrImpl::OnEnumUnuseDevice_Int, HVXBase::Unretained(this)));
}

bool AVAudioDeviceMgrImpl::AllowedByDetectCallback(const DetectedDeviceRecord& record) {
  bool allow = true;
  if (detect_callback_) {
    auto callback = reinterpret_cast<DeviceDetectCallback>(detect_callback_);
    callback(this, &record, &allow, detect_custom_data_);
  }
  return allow;
}

void AVAudioDeviceMgrImpl::OnEnumNewDevice_Int() {
  if (new_devices_.empty()) return;
  // A copy: the selection below may run a callback that changes the queue.
  const DetectedDeviceRecord record = new_devices_.front();
  if (!GetDeviceById(record.guid)) {
    // Left at the front: tried again on the next tick.
    AVAUDIOMGR_LOG(aadm::kLogDetail, "OnEnumNewDevice_Int", "invalid device id:%s", record.guid.c_str());
    return;
  }
  if (AllowedByDetectCallback(record)) {
    if (record.type == DETECTED_DEVICE_TYPE_MIC && !is_mic_device_operating_) {
      SelectInputDevice(record.guid, true);
    } else if (record.type == DETECTED_DEVICE_TYPE_PLAYER && !is_player_device_operating_) {
      SelectOutputDevice(record.guid, true);
    }
  }
  if (!new_devices_.empty()) new_devices_.pop_front();
}

void AVAudioDeviceMgrImpl::OnEnumUnuseDevice_Int() {
  if (unusable_devices_.empty()) return;
  const DetectedDeviceRecord record = unusable_devices_.front();
  if (AllowedByDetectCallback(record) && record.was_selected) {
    AVDevice** devices = nullptr;
    if (record.type == DETECTED_DEVICE_TYPE_MIC) {
      if (GetDeviceByType(kDeviceTypeMic, &devices) > 0) SelectInputDevice(devices[0]->GetId(), true);
    } else if (record.type == DETECTED_DEVICE_TYPE_PLAYER && GetOutputDeviceCount() > 0) {
      if (GetDeviceByType(kDeviceTypePlayer, &devices) > 0) SelectOutputDevice(devices[0]->GetId(), true);
    }
    delete[] devices;
  }
  if (!unusable_devices_.empty()) unusable_devices_.pop_front();
}

#undef AVAUDIOMGR_LOG

}  // namespace corvane::av
