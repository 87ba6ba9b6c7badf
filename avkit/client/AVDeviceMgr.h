// corvane::av::AVDeviceMgr: the device manager interface of the context's
// audio and video device managers, AVDeviceMgrHelper, the four device
// lists they keep, and AVDeviceMgrBase, the part the two managers share:
// the checks of every entry, the framing of a selection and of a finished
// operation, one guarded selection per device kind, Init and Uninit.
//
// The context makes a manager on first use, initialises it while it
// enters a room (Init posts the enumeration to a later main-loop turn;
// the manager is initialised once it has run) and uninitialises and
// deletes it when the room is left or the enter fails. The controls
// select devices and register the operation callback; devices and the
// context report finished operations to OnDeviceOperation.
//
// Main thread: every entry except the callback setters and
// OnDeviceOperation (which hops there) answers 1007 elsewhere, so the
// lists and flags take no lock. A closure posted to a manager that has
// gone does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVDevice.h"
#include "avkit/client/HVXBind.h"

class CAVMultiAppInfo;

namespace corvane::av {

class AVContextImpl;
class AVDeviceMgr;

// A finished device operation (main thread).
using DeviceOperationCallback = void (*)(AVDeviceMgr* manager, AVDevice::DeviceOperation operation,
                                         const std::string& device_id, int32_t result, void* custom_data);
// Stored and never called.
using DeviceReservedCallback = void (*)(AVDeviceMgr* manager, void* custom_data);
// The device enumerations' answer (main thread, later turn).
using AVDeviceInitCallback = std::function<void(int32_t result)>;

class AVDeviceMgr {
 public:
  virtual ~AVDeviceMgr() = default;

  virtual void SetDeviceOperationCallback(DeviceOperationCallback callback, void* custom_data) = 0;
  virtual void SetReservedCallback(DeviceReservedCallback callback, void* custom_data) = 0;
  // The callback's type is the audio manager's (its detection records).
  virtual void SetDeviceDetectCallback(void* callback, void* custom_data) = 0;
  virtual void EnableInputDevice(bool enable) = 0;
  virtual void EnableOutputDevice(bool enable) = 0;
  virtual bool IsInputDeviceEnabled() = 0;
  virtual bool IsOutputDeviceEnabled() = 0;
  virtual int32_t GetInputDeviceCount() = 0;
  virtual AVDevice* GetInputDevice(int32_t index) = 0;
  virtual int32_t GetOutputDeviceCount() = 0;
  virtual AVDevice* GetOutputDevice(int32_t index) = 0;
  virtual int32_t SelectInputDevice(const std::string& device_id, bool is_select) = 0;
  virtual int32_t SelectOutputDevice(const std::string& device_id, bool is_select) = 0;
  virtual void ClearSelectedDevice(bool output) = 0;
  virtual int32_t GetSelectedInputDeviceCount() = 0;
  virtual AVDevice* GetSelectedInputDevice(int32_t index) = 0;
  virtual int32_t GetSelectedOutputDeviceCount() = 0;
  virtual AVDevice* GetSelectedOutputDevice(int32_t index) = 0;
  // Plain pointers into the lists: kept no longer than the lists' next
  // change.
  virtual AVDevice* GetDeviceById(const std::string& device_id) = 0;
  // Every device of `type`, inputs first, in list order, as an array the
  // caller frees with delete[]; 0 and *out untouched when none.
  virtual int32_t GetDeviceByType(const std::string& type, AVDevice*** out) = 0;
};

// The lists: 0 input, 1 output, 2 selected input, 3 selected output; the
// selected list of kind k (0 input, 1 output) is k + 2.
class AVDeviceMgrHelper {
 public:
  enum ListNumber : int32_t { kListInput = 0, kListOutput = 1, kListSelectedInput = 2, kListSelectedOutput = 3 };
  enum Kind : int32_t { kKindInput = 0, kKindOutput = 1 };

  virtual ~AVDeviceMgrHelper() = default;

  // Front insertion; false when the object is there already, or when a
  // device of the same id is there (it takes the new one's information).
  bool AddDevice(AVDeviceImpl* device, int32_t list);
  // From both selected lists, then from its own (inputs searched first).
  void RemoveDevice(const std::string& device_id);
  void SetSelectedState(int32_t kind, AVDeviceImpl* device, bool is_select);

  const std::vector<CScopePtr<AVDeviceImpl>>& List(int32_t list) const { return lists_[list]; }

 protected:
  std::vector<CScopePtr<AVDeviceImpl>>& MutableList(int32_t list) { return lists_[list]; }
  AVDeviceImpl* FindById(const std::string& device_id) const;

 private:
  std::vector<CScopePtr<AVDeviceImpl>> lists_[4];
};

// The log texts of one guarded device kind.
struct AVGuardedSelectTexts {
  const char* function;
  const char* entry;
  const char* flag_set;
  const char* failure;
  const char* result;
};

class AVDeviceMgrBase : public AVDeviceMgr, public AVDeviceMgrHelper, public HVXBase::BindTarget {
 public:
  AVDeviceMgrBase(AVContextImpl* context, CAVMultiAppInfo* app_info, const char* source);
  ~AVDeviceMgrBase() override;

  void SetDeviceOperationCallback(DeviceOperationCallback callback, void* custom_data) override;
  void SetReservedCallback(DeviceReservedCallback callback, void* custom_data) override;
  void SetDeviceDetectCallback(void* callback, void* custom_data) override;
  void EnableInputDevice(bool enable) override;
  void EnableOutputDevice(bool enable) override;
  bool IsInputDeviceEnabled() override;
  bool IsOutputDeviceEnabled() override;
  int32_t GetInputDeviceCount() override;
  AVDevice* GetInputDevice(int32_t index) override;
  int32_t GetOutputDeviceCount() override;
  AVDevice* GetOutputDevice(int32_t index) override;
  int32_t SelectInputDevice(const std::string& device_id, bool is_select) override;
  int32_t SelectOutputDevice(const std::string& device_id, bool is_select) override;
  int32_t GetSelectedInputDeviceCount() override;
  AVDevice* GetSelectedInputDevice(int32_t index) override;
  int32_t GetSelectedOutputDeviceCount() override;
  AVDevice* GetSelectedOutputDevice(int32_t index) override;
  AVDevice* GetDeviceById(const std::string& device_id) override;
  int32_t GetDeviceByType(const std::string& type, AVDevice*** out) override;

  // 1003 when initialised, 1004 without a callback; else 0 and the
  // enumeration runs on a later turn, then the callback hears 0.
  int32_t Init(AVDeviceInitCallback callback);
  // 1 when not initialised; else the devices are released and 0.
  int32_t Uninit();
  // A device's finished operation; from any thread.
  void OnDeviceOperation(AVDevice::DeviceOperation operation, const std::string& device_id, int32_t result);

  bool IsInited() const { return is_inited_; }
  AVContextImpl* context() const { return context_; }

 protected:
  // The main-thread test: a context of the kit and the main thread.
  virtual bool HasKitContext() const;
  bool InMainThread(const char* function);
  // The room check: 0 or 1201.
  virtual int32_t CheckRoom(const char* function);
  // Whether SelectInputDevice refuses a device already in the state.
  virtual bool InputRefusesSameState() const { return true; }
  // The per-kind routines of a device's type; 1301 for a type the
  // operation does not handle.
  virtual int32_t SelectInputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) = 0;
  virtual int32_t SelectOutputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) = 0;
  // The per-type handling of a finished operation (clears the kind's flag);
  // for a device id no device has, `type` is null.
  virtual void OnOperationOfType(const std::string* type, AVDevice::DeviceOperation operation, int32_t result) = 0;
  // Inside OnOperationOfType: the id the finished operation names, and a
  // way to keep the operation callback from hearing of it.
  const std::string& CurrentOperationDeviceId() const { return current_operation_device_id_; }
  void SkipOperationCallback() { skip_operation_callback_ = true; }
  // Runs the enumeration posted by Init (main thread).
  virtual void OnInitEnumerationPosted() = 0;
  // The manager's own part of Uninit.
  virtual void Teardown() {}

  // The end of an enumeration: initialised, devices enabled, the init
  // callback told 0.
  void FinishEnumeration();
  // The guarded selection of one kind.
  int32_t GuardedSelect(bool* operating, int32_t kind, AVDeviceImpl* device, bool is_select, bool unselect_others,
                        const AVGuardedSelectTexts& texts);
  bool RequireInited(const char* function, int level);

  void Log(int level, const char* function, const char* format, ...) const __attribute__((format(printf, 4, 5)));

  AVContextImpl* context_;
  CScopePtr<CAVMultiAppInfo> app_info_;
  const char* source_;
  bool is_inited_ = false;
  AVDeviceInitCallback init_callback_;
  DeviceOperationCallback operation_callback_ = nullptr;
  void* operation_custom_data_ = nullptr;
  DeviceReservedCallback reserved_callback_ = nullptr;
  void* reserved_custom_data_ = nullptr;
  void* detect_callback_ = nullptr;
  void* detect_custom_data_ = nullptr;

 private:
  std::string current_operation_device_id_;
  bool skip_operation_callback_ = false;
  int32_t SelectDevice(bool output, const std::string& device_id, bool is_select);
  AVDevice* DeviceAt(int32_t list, int32_t index, int32_t count, const char* function);
  void OnDeviceOperationOnMain(int32_t operation, std::string device_id, int32_t result);
  void RunInitEnumeration();
};

}  // namespace corvane::av
