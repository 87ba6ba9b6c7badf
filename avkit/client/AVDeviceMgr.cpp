/*
 * Keeps input and output devices in four counted lists, all and selected for each direction, and
 * turns selection requests into asynchronous Enable calls. Init posts an enumeration, and
 * FinishEnumeration marks the manager ready; until then lookups come back empty and selections are
 * refused. A selection passes thread, room, readiness and device checks before it goes to the
 * handler for its type, with GuardedSelect supplying the exclusive start and the bookkeeping. The
 * end of an operation comes back through OnDeviceOperation, which moves to the main thread,
 * informs the type handler and then the application's callback.
 */
#include "avkit/client/AVDeviceMgr.h"

#include <cstdarg>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace corvane::av {

namespace avdevicemgr_detail {
constexpr const char* kModule = "Client";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr uint32_t kRoomTypeMulti = 2;
}  // namespace avdevicemgr_detail

namespace adm = avdevicemgr_detail;

// --- lists ---------------------------------------------------------------------

bool AVDeviceMgrHelper::AddDevice(AVDeviceImpl* device, int32_t list) {
  if (!device || list < 0 || list > 3) return false;
  std::vector<CScopePtr<AVDeviceImpl>>& devices = lists_[list];
  AVDevice* added = AsAVDevice(device);
  // The same object is looked for first, so adding it again leaves everything untouched, its
  // information included.
  for (const CScopePtr<AVDeviceImpl>& held : devices) {
    if (held.get() == device) return false;
  }
  // Another object with a known id is not taken in. The held one stays, with its information
  // refreshed, so pointers already given out for that id remain the current device.
  for (const CScopePtr<AVDeviceImpl>& held : devices) {
    AVDevice* present = AsAVDevice(held.get());
    if (present->GetId() == added->GetId()) {
      present->SetInfo(added->GetInfo());
      return false;
    }
  }
  // New devices go to the front: after adding A and then B, index 0 is B and index 1 is A. Indexes
  // held by a caller therefore shift with each addition.
  devices.insert(devices.begin(), CScopePtr<AVDeviceImpl>(device));
  return true;
}

// AddDevice rejects duplicates only within one list, so an id may stand in both; the input device
// wins then. The result carries no reference of its own, and a caller that needs it beyond the
// next list change must take one.
AVDeviceImpl* AVDeviceMgrHelper::FindById(const std::string& device_id) const {
  for (int32_t list : {kListInput, kListOutput}) {
    for (const CScopePtr<AVDeviceImpl>& held : lists_[list]) {
      if (AsAVDevice(held.get())->GetId() == device_id) return held.get();
    }
  }
  return nullptr;
}

// Removes the first match only, searching inputs before outputs. The device also leaves both
// selected lists, so a selected list does not keep a device that its main list has dropped.
void AVDeviceMgrHelper::RemoveDevice(const std::string& device_id) {
  for (int32_t list : {kListInput, kListOutput}) {
    std::vector<CScopePtr<AVDeviceImpl>>& devices = lists_[list];
    for (auto it = devices.begin(); it != devices.end(); ++it) {
      if (AsAVDevice(it->get())->GetId() != device_id) continue;
      // The reference of its own list keeps it while the selected lists
      // let go of it.
      CScopePtr<AVDeviceImpl> device = *it;
      for (int32_t selected : {kListSelectedInput, kListSelectedOutput}) {
        std::vector<CScopePtr<AVDeviceImpl>>& chosen = lists_[selected];
        for (auto sel = chosen.begin(); sel != chosen.end(); ++sel) {
          if (sel->get() == device.get()) {
            // The erase invalidates the iterator, so the loop must end here; SetSelectedState
            // keeps a device at most once per list, so one erase is enough.
            chosen.erase(sel);
            break;
          }
        }
      }
      devices.erase(it);
      return;
    }
  }
}

// The selected list of a kind lies two places after its main list, hence kind + 2. Repeating a
// call is harmless: a device already present is not added twice, and removing an absent one does
// nothing. Selected devices are appended, so their order is the order of selection, unlike the
// main lists.
void AVDeviceMgrHelper::SetSelectedState(int32_t kind, AVDeviceImpl* device, bool is_select) {
  if (kind != kKindInput && kind != kKindOutput) return;
  std::vector<CScopePtr<AVDeviceImpl>>& chosen = lists_[kind + 2];
  for (auto it = chosen.begin(); it != chosen.end(); ++it) {
    if (it->get() == device) {
      if (!is_select) chosen.erase(it);
      return;
    }
  }
  if (is_select) chosen.emplace_back(device);
}

// --- the common manager --------------------------------------------------------

AVDeviceMgrBase::AVDeviceMgrBase(AVContextImpl* context, CAVMultiAppInfo* app_info, const char* source)
    : context_(context), app_info_(app_info), source_(source) {}

// Init and OnDeviceOperation post tasks that carry this manager unretained, so the closures are
// invalidated first, while the members still exist.
AVDeviceMgrBase::~AVDeviceMgrBase() { InvalidateClosures(); }

void AVDeviceMgrBase::Log(int level, const char* function, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  LogWriter::VPrint(LogWriter::Instance(), level, adm::kModule, source_, 0, function, format, args);
  va_end(args);
}

bool AVDeviceMgrBase::HasKitContext() const { return context_ != nullptr; }

// A manager without a context fails here even on the main thread, and logs the same error, so the
// two thread ids in the log can be equal.
bool AVDeviceMgrBase::InMainThread(const char* function) {
  if (HasKitContext() && HVXBase::IsMainThread()) return true;
  Log(adm::kLogError, function, "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
      static_cast<unsigned long long>(xpthread_selfid()),
      static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
  return false;
}

int32_t AVDeviceMgrBase::CheckRoom(const char* function) {
  // Passes while the room is still being entered, once the room object is
  // initialised.
  AVRoomMultiImpl* room = context_ ? context_->GetRoomMulti() : nullptr;
  // The context test comes first because the later terms dereference it. All of them must hold: a
  // started context, a room of type 2 and an initialised room object.
  if (context_ && context_->GetContextState() == CONTEXT_STATE_STARTED &&
      context_->GetRoomInfoInternal().room_type == adm::kRoomTypeMulti && room && room->IsInited()) {
    return AV_OK;
  }
  Log(adm::kLogError, function, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  return AV_ERR_ROOM_NOT_EXIST;
}

bool AVDeviceMgrBase::RequireInited(const char* function, int level) {
  if (is_inited_) return true;
  Log(level, function, "ERROR. AV_ERR_FAILED. is_inited_ == false.");
  return false;
}

void AVDeviceMgrBase::SetDeviceOperationCallback(DeviceOperationCallback callback, void* custom_data) {
  operation_callback_ = callback;
  operation_custom_data_ = custom_data;
}

void AVDeviceMgrBase::SetReservedCallback(DeviceReservedCallback callback, void* custom_data) {
  reserved_callback_ = callback;
  reserved_custom_data_ = custom_data;
}

void AVDeviceMgrBase::SetDeviceDetectCallback(void* callback, void* custom_data) {
  detect_callback_ = callback;
  detect_custom_data_ = custom_data;
}

void AVDeviceMgrBase::EnableInputDevice(bool) {
  if (!InMainThread("EnableInputDevice")) return;
  RequireInited("EnableInputDevice", adm::kLogTrace);
}

void AVDeviceMgrBase::EnableOutputDevice(bool) {
  if (!InMainThread("EnableOutputDevice")) return;
  RequireInited("EnableOutputDevice", adm::kLogTrace);
}

bool AVDeviceMgrBase::IsInputDeviceEnabled() {
  if (CheckRoom("IsInputDeviceEnabled") != AV_OK) return false;
  RequireInited("IsInputDeviceEnabled", adm::kLogTrace);
  return false;
}

bool AVDeviceMgrBase::IsOutputDeviceEnabled() {
  if (CheckRoom("IsOutputDeviceEnabled") != AV_OK) return false;
  RequireInited("IsOutputDeviceEnabled", adm::kLogTrace);
  return false;
}

// Like the other three counts, this is 0 until the manager is initialised, so a loop over the
// devices simply does not run.
int32_t AVDeviceMgrBase::GetInputDeviceCount() {
  if (!RequireInited("GetInputDeviceCount", adm::kLogTrace)) return 0;
  return static_cast<int32_t>(List(kListInput).size());
}

int32_t AVDeviceMgrBase::GetOutputDeviceCount() {
  if (!RequireInited("GetOutputDeviceCount", adm::kLogTrace)) return 0;
  return static_cast<int32_t>(List(kListOutput).size());
}

int32_t AVDeviceMgrBase::GetSelectedInputDeviceCount() {
  if (!RequireInited("GetSelectedInputDeviceCount", adm::kLogTrace)) return 0;
  return static_cast<int32_t>(List(kListSelectedInput).size());
}

int32_t AVDeviceMgrBase::GetSelectedOutputDeviceCount() {
  if (!RequireInited("GetSelectedOutputDeviceCount", adm::kLogTrace)) return 0;
  return static_cast<int32_t>(List(kListSelectedOutput).size());
}

AVDevice* AVDeviceMgrBase::DeviceAt(int32_t list, int32_t index, int32_t count, const char* function) {
  // With a count of 2, indexes 0 and 1 pass and 2 gives null. The list's own size is tested as
  // well, so the access below stays in range even if the count passed in were larger.
  if (index < 0 || index >= count || static_cast<size_t>(index) >= List(list).size()) {
    Log(adm::kLogTrace, function, "%s. ERROR. index = %d.", function, static_cast<int>(index));
    return nullptr;
  }
  return AsAVDevice(List(list)[static_cast<size_t>(index)].get());
}

AVDevice* AVDeviceMgrBase::GetInputDevice(int32_t index) {
  if (!RequireInited("GetInputDevice", adm::kLogTrace)) return nullptr;
  return DeviceAt(kListInput, index, GetInputDeviceCount(), "GetInputDevice");
}

AVDevice* AVDeviceMgrBase::GetOutputDevice(int32_t index) {
  if (!RequireInited("GetOutputDevice", adm::kLogTrace)) return nullptr;
  return DeviceAt(kListOutput, index, GetOutputDeviceCount(), "GetOutputDevice");
}

AVDevice* AVDeviceMgrBase::GetSelectedInputDevice(int32_t index) {
  if (!RequireInited("GetSelectedInputDevice", adm::kLogTrace)) return nullptr;
  return DeviceAt(kListSelectedInput, index, GetSelectedInputDeviceCount(), "GetSelectedInputDevice");
}

AVDevice* AVDeviceMgrBase::GetSelectedOutputDevice(int32_t index) {
  if (!RequireInited("GetSelectedOutputDevice", adm::kLogTrace)) return nullptr;
  return DeviceAt(kListSelectedOutput, index, GetSelectedOutputDeviceCount(), "GetSelectedOutputDevice");
}

AVDevice* AVDeviceMgrBase::GetDeviceById(const std::string& device_id) {
  if (!RequireInited("GetDeviceById", adm::kLogTrace)) return nullptr;
  AVDeviceImpl* device = FindById(device_id);
  if (!device) {
    Log(adm::kLogTrace, "GetDeviceById", "ERROR. GetDeviceById failed.");
    return nullptr;
  }
  return AsAVDevice(device);
}

// Inputs come before outputs in the result. The caller owns the array and frees it with delete[],
// but not the devices in it. When 0 is returned the out pointer is left unwritten, so callers
// should set it to null beforehand.
int32_t AVDeviceMgrBase::GetDeviceByType(const std::string& type, AVDevice*** out) {
  if (!RequireInited("GetDeviceByType", adm::kLogTrace)) return 0;
  std::vector<AVDevice*> found;
  for (int32_t list : {kListInput, kListOutput}) {
    for (const CScopePtr<AVDeviceImpl>& held : List(list)) {
      AVDevice* device = AsAVDevice(held.get());
      if (device->GetType() == type) found.push_back(device);
    }
  }
  if (found.empty() || !out) return 0;
  AVDevice** array = new AVDevice*[found.size()];
  for (size_t i = 0; i < found.size(); ++i) array[i] = found[i];
  *out = array;
  return static_cast<int32_t>(found.size());
}

int32_t AVDeviceMgrBase::SelectInputDevice(const std::string& device_id, bool is_select) {
  return SelectDevice(false, device_id, is_select);
}

int32_t AVDeviceMgrBase::SelectOutputDevice(const std::string& device_id, bool is_select) {
  return SelectDevice(true, device_id, is_select);
}

// The first failing check decides the code: thread, room, readiness, existence, then same state.
// FindById looks through both directions, so the output flag picks the handler and the state rule,
// not the list searched. A result of 0 means only that the operation was accepted; its outcome
// arrives later through OnDeviceOperation.
int32_t AVDeviceMgrBase::SelectDevice(bool output, const std::string& device_id, bool is_select) {
  const char* fn = output ? "SelectOutputDevice" : "SelectInputDevice";
  Log(adm::kLogTrace, fn, "******%s. device_id = %s, is_select = %d.", fn, device_id.c_str(), is_select ? 1 : 0);
  if (!InMainThread(fn)) return AV_ERR_NOT_IN_MAIN_THREAD;
  const int32_t room = CheckRoom(fn);
  if (room != AV_OK) return room;
  if (!is_inited_) {
    Log(adm::kLogTrace, fn, "******ERROR. AV_ERR_FAILED. is_inited_ == false.");
    return AV_ERR_FAILED;
  }
  AVDeviceImpl* impl = FindById(device_id);
  if (!impl) {
    Log(adm::kLogTrace, fn, "******ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return AV_ERR_DEVICE_NOT_EXIST;
  }
  // The device is kept while its selection runs, whatever it reports.
  CScopePtr<AVDeviceImpl> kept(impl);
  AVDevice* device = AsAVDevice(impl);
  // Outputs always refuse a request for the state they are in, so unselecting an unselected output
  // returns AV_ERR_HAS_IN_THE_STATE. For inputs the manager decides through InputRefusesSameState.
  if ((output || InputRefusesSameState()) && device->IsSelected() == is_select) {
    Log(adm::kLogTrace, fn, "******ERROR. AV_ERR_HAS_IN_THE_STATE.");
    return AV_ERR_HAS_IN_THE_STATE;
  }
  const std::string type = device->GetType();
  Log(adm::kLogDetail, fn, "cur_oper_device_type = %s.", type.c_str());
  const int32_t result = output ? SelectOutputOfType(type, impl, is_select) : SelectInputOfType(type, impl, is_select);
  if (result == AV_OK) {
    Log(adm::kLogTrace, fn, "******%sing...", fn);
  } else {
    Log(adm::kLogTrace, fn, "******ERROR. %s failed. ret_code = %d.", fn, static_cast<int>(result));
  }
  return result;
}

// Starts one operation at a time per operating flag. After a success the flag is still true on
// return, so a second call with the same flag gets AV_ERR_EXCLUSIVE_OPERATION until whoever owns
// the flag clears it when the operation ends. Only a refused Enable clears it here.
int32_t AVDeviceMgrBase::GuardedSelect(bool* operating, int32_t kind, AVDeviceImpl* impl, bool is_select,
                                       bool unselect_others, const AVGuardedSelectTexts& texts) {
  AVDevice* device = AsAVDevice(impl);
  Log(adm::kLogDetail, texts.function, texts.entry, device->GetId().c_str(), is_select ? 1 : 0);
  if (*operating) {
    Log(adm::kLogError, texts.function, "ERROR. AV_ERR_EXCLUSIVE_OPERATION.");
    return AV_ERR_EXCLUSIVE_OPERATION;
  }
  *operating = true;
  Log(adm::kLogDetail, texts.function, "%s", texts.flag_set);
  // Enable runs before any bookkeeping, so a refusal leaves the selected flag and the lists as
  // they were.
  const int32_t result = impl->Enable(is_select);
  if (result != AV_OK) {
    Log(adm::kLogError, texts.function, "%s", texts.failure);
    *operating = false;
    return result;
  }
  // The flag and the selected list must change together. Both show the requested state from
  // acceptance on, before the device has finished opening or closing.
  device->SetSelected(is_select);
  SetSelectedState(kind, impl, is_select);
  // Leaves no other device of this type marked selected. If camera0 was selected and camera1 is
  // now accepted, only camera1 remains in the list. The others change in the bookkeeping alone;
  // Enable is not called on them.
  if (unselect_others) {
    AVDevice** same = nullptr;
    const int32_t count = GetDeviceByType(device->GetType(), &same);
    for (int32_t i = 0; i < count; ++i) {
      if (same[i]->GetId() == device->GetId()) continue;
      same[i]->SetSelected(false);
      SetSelectedState(kind, FindById(same[i]->GetId()), false);
    }
    // Frees only the pointer array from GetDeviceByType; the lists still hold the devices. With a
    // count of 0 the pointer is null, which delete[] accepts.
    delete[] same;
  }
  Log(adm::kLogDetail, texts.function, texts.result, 0);
  return AV_OK;
}

void AVDeviceMgrBase::OnDeviceOperation(AVDevice::DeviceOperation operation, const std::string& device_id,
                                        int32_t result) {
  // Devices may report from other threads. The posted task gets its own copy of the id, because
  // the reference may not outlive this call. On the main thread the handling runs at once, inside
  // the reporting call.
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE("OnDeviceOperation"),
        HVXBase::Bind(&AVDeviceMgrBase::OnDeviceOperationOnMain, HVXBase::Unretained(this),
                      static_cast<int32_t>(operation), std::string(device_id), result));
    return;
  }
  OnDeviceOperationOnMain(static_cast<int32_t>(operation), device_id, result);
}

void AVDeviceMgrBase::OnDeviceOperationOnMain(int32_t operation, std::string device_id, int32_t result) {
  const char* fn = "OnDeviceOperation";
  Log(adm::kLogTrace, fn, "******OnDeviceOperation. device id = %s, oper = %d, ret code = %d.", device_id.c_str(),
      static_cast<int>(operation), static_cast<int>(result));
  if (!InMainThread(fn)) return;
  // A report that arrives when the room is gone ends here: neither the type handler nor the
  // application's callback hears of it.
  if (CheckRoom(fn) != AV_OK) return;
  if (result == AV_OK) {
    Log(adm::kLogTrace, fn, "******DeviceOperation OK. ret_code = %d.", static_cast<int>(result));
  } else {
    Log(adm::kLogTrace, fn, "******ERROR. DeviceOperation failed. ret_code = %d.", static_cast<int>(result));
  }
  const auto op = static_cast<AVDevice::DeviceOperation>(operation);
  // Both members are set before the type handler runs, so that it can read the id of the finished
  // device and set the skip flag to hold back the application's callback. The reset keeps an
  // earlier report's choice from carrying over.
  current_operation_device_id_ = device_id;
  skip_operation_callback_ = false;
  // A device removed in the meantime, or a manager no longer initialised, still reaches the
  // handler, with a null type, so handlers must accept null.
  AVDeviceImpl* impl = is_inited_ ? FindById(device_id) : nullptr;
  if (impl) {
    const std::string type = AsAVDevice(impl)->GetType();
    Log(adm::kLogDetail, fn, "cur_oper_device_type = %s.", type.c_str());
    OnOperationOfType(&type, op, result);
  } else {
    Log(adm::kLogTrace, fn, "******ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    OnOperationOfType(nullptr, op, result);
  }
  if (skip_operation_callback_) return;
  if (operation_callback_) operation_callback_(this, op, device_id, result, operation_custom_data_);
}

// AV_OK says only that the enumeration was queued. The manager is ready once the callback runs,
// and lookups made before that return nothing.
int32_t AVDeviceMgrBase::Init(AVDeviceInitCallback callback) {
  Log(adm::kLogDetail, "Init", "Init. init_callback == %p, is_inited_ = %d",
      callback ? static_cast<void*>(&callback) : nullptr, is_inited_ ? 1 : 0);
  if (is_inited_) {
    Log(adm::kLogError, "Init", "ERROR. AV_ERR_HAS_IN_THE_STATE.");
    return AV_ERR_HAS_IN_THE_STATE;
  }
  if (!callback) {
    Log(adm::kLogError, "Init", "ERROR. init_callback == NULL.");
    return AV_ERR_INVALID_ARGUMENT;
  }
  // Stored before the task is posted, since FinishEnumeration takes the callback from this member.
  init_callback_ = std::move(callback);
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE("Init"), HVXBase::Bind(&AVDeviceMgrBase::RunInitEnumeration, HVXBase::Unretained(this)));
  return AV_OK;
}

void AVDeviceMgrBase::RunInitEnumeration() { OnInitEnumerationPosted(); }

void AVDeviceMgrBase::FinishEnumeration() {
  // Set first because the two calls below check it, and so that the callback can already list and
  // select devices.
  is_inited_ = true;
  EnableInputDevice(true);
  EnableOutputDevice(true);
  // A copy: the callback may uninitialise the manager.
  AVDeviceInitCallback callback = init_callback_;
  if (callback) callback(AV_OK);
}

// Everything is released while is_inited_ is still true, since the steps on the way check it; it
// turns false last. Afterwards Init may be called again.
int32_t AVDeviceMgrBase::Uninit() {
  Log(adm::kLogDetail, "Uninit", "Uninit. is_inited_ = %d", is_inited_ ? 1 : 0);
  if (!is_inited_) {
    Log(adm::kLogError, "Uninit", "ERROR. AV_ERR_FAILED. is_inited_ == false.");
    return AV_ERR_FAILED;
  }
  init_callback_ = nullptr;
  EnableInputDevice(false);
  EnableOutputDevice(false);
  for (int32_t kind : {kKindInput, kKindOutput}) {
    // The flags are cleared before the selected list is emptied, because that list is what tells
    // which devices carry them. Someone still holding a reference then sees the device as
    // unselected.
    for (const CScopePtr<AVDeviceImpl>& held : List(kind + 2)) AsAVDevice(held.get())->SetSelected(false);
    ClearSelectedDevice(kind == kKindOutput);
    // The ids are copied first because RemoveDevice erases from the very list being walked, and
    // may drop the last reference to the device that owns the id string.
    std::vector<std::string> ids;
    for (const CScopePtr<AVDeviceImpl>& held : List(kind)) ids.push_back(AsAVDevice(held.get())->GetId());
    for (const std::string& id : ids) RemoveDevice(id);
  }
  // Runs after both directions have been emptied, so it finds no devices in the lists.
  Teardown();
  is_inited_ = false;
  return AV_OK;
}

}  // namespace corvane::av
