// corvane::av::AVAudioDeviceMgrImpl: the context's audio device manager.
// Its enumeration (posted by Init while the context enters a room) makes
// the microphone and the player, then the accompaniment: inputs
// accompaniment, microphone; output player. It selects them for the audio
// control, one selection per kind at a time (1002 while one runs), and
// hears the audio engine's device starts and stops through the context as
// finished operations. The detection entries (OnNewDeviceAdded,
// OnCurrentDeviceUnuseable) queue records of device changes that timer 1120
// would process; no detector calls them on this platform and nothing arms
// the timer.
//
// Main thread, except the detection entries and OnDeviceOperation, which
// hop there, and OnTimer, which hands its work there.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "avkit/client/AVDeviceMgr.h"

class CAVGAudioLogic;
template <class THost>
class CAVGEnumDeviceCallback;

namespace corvane::av {

enum DetectedDeviceType : int32_t {
  DETECTED_DEVICE_TYPE_PLAYER = 0,
  DETECTED_DEVICE_TYPE_MIC = 1,
};

struct DetectedDeviceRecord {
  DetectedDeviceType type = DETECTED_DEVICE_TYPE_PLAYER;
  std::string name;
  std::string guid;
  bool was_selected = false;
  bool is_added = false;
};

// The detect callback (SetDeviceDetectCallback): may set *allow to false
// to stop the automatic selection for the record.
using DeviceDetectCallback = void (*)(AVDeviceMgr* manager, const DetectedDeviceRecord* record, bool* allow,
                                      void* custom_data);

class AVDetectDelegate {
 public:
  virtual void OnNewDeviceAdded(DetectedDeviceType type, const std::string& name, const std::string& guid) = 0;
  virtual void OnCurrentDeviceUnuseable(DetectedDeviceType type, const std::string& name,
                                        const std::string& guid) = 0;
  virtual void OnDetectIdle() {}

 protected:
  ~AVDetectDelegate() = default;
};

// The timer whose ticks would process the detection queues.
inline constexpr uint32_t kAudioDetectTimerId = 1120;

class AVAudioDeviceMgrImpl : public AVDeviceMgrBase, public AVDetectDelegate {
 public:
  AVAudioDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info);
  ~AVAudioDeviceMgrImpl() override;

  bool IsInputDeviceEnabled() override;
  bool IsOutputDeviceEnabled() override;
  int32_t GetInputDeviceCount() override;
  void ClearSelectedDevice(bool output) override;

  void OnNewDeviceAdded(DetectedDeviceType type, const std::string& name, const std::string& guid) override;
  void OnCurrentDeviceUnuseable(DetectedDeviceType type, const std::string& name, const std::string& guid) override;
  // Timer thread: a tick of 1120 processes the front of each queue on the
  // main thread.
  void OnTimer(uint32_t timer_id);
  // The processing of one queue's front record (main thread).
  void OnEnumNewDevice_Int();
  void OnEnumUnuseDevice_Int();

  const std::deque<DetectedDeviceRecord>& NewDevices() const { return new_devices_; }
  const std::deque<DetectedDeviceRecord>& UnusableDevices() const { return unusable_devices_; }
  bool IsMicOperating() const { return is_mic_device_operating_; }
  bool IsPlayerOperating() const { return is_player_device_operating_; }
  bool IsAccompanyOperating() const { return is_accompany_device_operating_; }

  // The enumeration (posted by Init; on the main thread).
  void OnInitEnumAudioDeviceCallback();

 protected:
  bool InputRefusesSameState() const override { return false; }
  int32_t SelectInputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) override;
  int32_t SelectOutputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) override;
  void OnOperationOfType(const std::string* type, AVDevice::DeviceOperation operation, int32_t result) override;
  void OnInitEnumerationPosted() override;
  void Teardown() override;

 private:
  void OnEnumCallbackInternal();
  void EnumMicAndPlayerDeviceForMobile();
  // Asks the room's audio logic to enumerate again.
  void Reenumerate();
  void OnNewDeviceAddedHop(int32_t type, std::string name, std::string guid);
  void OnCurrentDeviceUnuseableHop(int32_t type, std::string name, std::string guid);
  bool AllowedByDetectCallback(const DetectedDeviceRecord& record);

  bool is_mic_device_operating_ = false;
  bool is_player_device_operating_ = false;
  bool is_accompany_device_operating_ = false;
  std::deque<DetectedDeviceRecord> new_devices_;
  std::deque<DetectedDeviceRecord> unusable_devices_;
  CAVGEnumDeviceCallback<AVAudioDeviceMgrImpl>* init_enum_callback_;
  CAVGEnumDeviceCallback<AVAudioDeviceMgrImpl>* reenum_callback_;
};

// The checks the audio devices make (logged with the device's source and
// module "unnamed"): the main thread with a context of the kit; a started
// context whose audio device manager is initialised; the room session's
// audio logic (null when none; no reference is kept).
bool AVAudioDeviceInMainThread(AVContextImpl* context, const char* source, const char* function);
bool AVAudioDeviceReady(AVContextImpl* context, const char* source, const char* function);
CAVGAudioLogic* AVAudioDeviceLogic(AVContextImpl* context, const char* source, const char* function, int level);
// The room session's audio logic without a kept reference (null when none).
CAVGAudioLogic* GetRoomAudioLogic(AVContextImpl* context);
// Logs one line of an audio device.
void AVAudioDeviceLog(int level, const char* source, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace corvane::av
