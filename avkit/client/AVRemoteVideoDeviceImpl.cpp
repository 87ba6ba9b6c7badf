/*
 * Delivers other members' decoded frames to the preview callback on the main thread, with a slot
 * per member for camera video and a single slot for a screen share. DoRender claims the slot
 * through is_rendering, copies the picture and calls DoRenderInternal, which reposts itself to the
 * main thread if needed, updates the 10-second report, runs the callback and frees the slot.
 * Adding an id prepares the slot before registering with the video logic, so that the first frame
 * finds it ready. Removing marks the slot and keeps it for reuse.
 */
#include "avkit/client/AVRemoteVideoDeviceImpl.h"

#include <sys/time.h>

#include <cstring>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace avremotevideodevice_detail {
constexpr const char* kSource = "client/av_remote_video_device";
constexpr const char* kScreenSource = "client/av_remote_screen_video_device";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr uint32_t kKindCamera = 1;
constexpr uint32_t kKindScreen = 3;
constexpr uint64_t kReportWindowMs = 10000;
constexpr uint32_t kPointFirstFrame = 903;
constexpr uint32_t kPointSemiAutoFirstFrame = 1302;
constexpr size_t kReportBytes = 1024;

// The 10-second delivery reports, one set per device class (main thread).
uint64_t g_video_window_ms = 0;
// Both windows stay 0 until their first frame. They belong to the process and not to a device, so
// a device made later continues the running window.
uint64_t g_screen_window_ms = 0;
uint32_t g_screen_frames = 0;

// Wall-clock milliseconds cut to 32 bits.
uint32_t WallMs() {
  struct timeval tv {};
  xp_gettimeval(&tv);
  // Seconds are widened before the multiplication so that the product cannot overflow a 32-bit
  // type: 5 s and 250000 us give 5250. The cut result wraps about every 49.7 days.
  return static_cast<uint32_t>(static_cast<uint64_t>(tv.tv_sec) * 1000u + static_cast<uint64_t>(tv.tv_usec) / 1000u);
}

// Makes `slot`'s buffer hold `size` bytes (zero-filled when new).
void FitBuffer(RenderInfo* slot, uint32_t size) {
  // The size must match exactly, so a smaller frame reallocates too: going from 640x360 (345600
  // bytes in I420) to 320x180 (86400) makes a new buffer. The caller must hold the slot's
  // is_rendering, since the old buffer is freed here.
  if (slot->buffer && slot->buffer_size == size) return;
  slot->buffer.reset(new uint8_t[size]());
  slot->buffer_size = size;
}
}  // namespace avremotevideodevice_detail

namespace arvd = avremotevideodevice_detail;

#define AVREMOTE_LOG(level, function, ...) AVAudioDeviceLog(level, arvd::kSource, function, __VA_ARGS__)
#define AVSCREEN_LOG(level, function, ...) AVAudioDeviceLog(level, arvd::kScreenSource, function, __VA_ARGS__)

// --- the members' camera video ------------------------------------------------------

AVRemoteVideoDeviceImpl::AVRemoteVideoDeviceImpl(AVContextImpl* context, const AVDevice::Info& info)
    : AVVideoDeviceImpl(context, info) {
  type_ = kDeviceTypeRemoteVideo;
}

AVRemoteVideoDeviceImpl::~AVRemoteVideoDeviceImpl() {
  // Queued renders and operation ends carry an unretained pointer to this device; invalidating
  // them keeps them from running on it once it is gone.
  InvalidateClosures();
  // No decode thread keeps this render once it is unregistered. The slots'
  // lock is not held meanwhile: unregistering waits for a frame being
  // delivered, whose delivery looks its slot up.
  if (logic_) {
    std::vector<uint64_t> registered;
    {
      std::lock_guard<std::mutex> lock(slots_lock_);
      for (const std::unique_ptr<RenderInfo>& slot : slots_) {
        // A removed slot was already unregistered before it was marked, so it is left out here.
        if (!slot->is_removed.load()) registered.push_back(slot->tiny_id);
      }
    }
    for (const uint64_t tiny_id : registered) logic_->SetVideoRender(tiny_id, nullptr);
  }
  AVREMOTE_LOG(arvd::kLogDetail, "~AVRemoteVideoDeviceImpl", "AVRemoteVideoDeviceImpl::~AVRemoteVideoDeviceImpl");
}

RenderInfo* AVRemoteVideoDeviceImpl::FindSlot(uint64_t tiny_id) const {
  std::lock_guard<std::mutex> lock(slots_lock_);
  for (const std::unique_ptr<RenderInfo>& slot : slots_) {
    if (slot->tiny_id == tiny_id) return slot.get();
  }
  return nullptr;
}

size_t AVRemoteVideoDeviceImpl::SlotCount() const {
  std::lock_guard<std::mutex> lock(slots_lock_);
  return slots_.size();
}

// An id that was never added counts as removed too.
bool AVRemoteVideoDeviceImpl::IsSlotRemoved(uint64_t tiny_id) const {
  RenderInfo* slot = FindSlot(tiny_id);
  return !slot || slot->is_removed.load();
}

// An id has at most one slot: adding 7, removing it and adding it again revives the first slot and
// SlotCount stays 1. Adding an id that is still active changes nothing and returns true.
bool AVRemoteVideoDeviceImpl::AddRenderTinyId(uint64_t tiny_id) {
  const char* fn = "AddRenderTinyId";
  AVREMOTE_LOG(arvd::kLogTrace, fn, "AddRenderTinyId. tiny id = %llu.", static_cast<unsigned long long>(tiny_id));
  CAVGVideoLogic* logic = GetRoomVideoLogic(context);
  if (!logic) {
    AVREMOTE_LOG(arvd::kLogTrace, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return false;
  }
  if (RenderInfo* slot = FindSlot(tiny_id)) {
    if (slot->is_removed.load()) {
      // Cleared before registering, because DoRender drops the frames of a removed slot and the
      // first ones could arrive at once.
      slot->is_removed.store(false);
      logic_ = logic;
      logic->SetVideoRender(tiny_id, this);
    }
    AVREMOTE_LOG(arvd::kLogTrace, fn, "AddRenderTinyId OK. tiny id is exist.");
    return true;
  }
  {
    auto slot = std::make_unique<RenderInfo>();
    // Filled in before the slot joins the list, where a decode thread may look it up as soon as
    // the lock is free.
    slot->tiny_id = tiny_id;
    std::lock_guard<std::mutex> lock(slots_lock_);
    slots_.push_back(std::move(slot));
  }
  logic_ = logic;
  // Called with slots_lock_ released, as in the destructor: a frame being delivered needs that
  // lock to find its slot.
  logic->SetVideoRender(tiny_id, this);
  return true;
}

// An unknown id succeeds even without a room, since there is nothing to unregister.
bool AVRemoteVideoDeviceImpl::RemoveRenderTinyId(uint64_t tiny_id) {
  const char* fn = "RemoveRenderTinyId";
  AVREMOTE_LOG(arvd::kLogTrace, fn, "RemoveRenderTinyId. tiny id = %llu.", static_cast<unsigned long long>(tiny_id));
  if (RenderInfo* slot = FindSlot(tiny_id)) {
    CAVGVideoLogic* logic = GetRoomVideoLogic(context);
    if (!logic) {
      AVREMOTE_LOG(arvd::kLogTrace, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
      // The slot stays unmarked here, so the destructor still unregisters it through logic_.
      return false;
    }
    logic->SetVideoRender(tiny_id, nullptr);
    slot->is_removed.store(true);
  }
  AVREMOTE_LOG(arvd::kLogTrace, fn, "RemoveRenderTinyId OK.");
  return true;
}

void AVRemoteVideoDeviceImpl::ClearRenderTinyId() {
  const char* fn = "ClearRenderTinyId";
  AVREMOTE_LOG(arvd::kLogDetail, fn, "ClearRenderTinyId.");
  // The pointers are copied out so that the unregistering below runs without the lock; they stay
  // valid because slots are not erased while the device lives.
  std::vector<RenderInfo*> slots;
  {
    std::lock_guard<std::mutex> lock(slots_lock_);
    for (const std::unique_ptr<RenderInfo>& slot : slots_) slots.push_back(slot.get());
  }
  // With no slots the lookup is skipped, so clearing an empty device outside a room logs no error.
  CAVGVideoLogic* logic = slots.empty() ? nullptr : GetRoomVideoLogic(context);
  for (RenderInfo* slot : slots) {
    if (!logic) {
      AVREMOTE_LOG(arvd::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
      return;
    }
    logic->SetVideoRender(slot->tiny_id, nullptr);
    slot->is_removed.store(true);
  }
  AVREMOTE_LOG(arvd::kLogDetail, fn, "ClearRenderTinyId OK.");
}

int32_t AVRemoteVideoDeviceImpl::Enable(bool is_select) {
  AVREMOTE_LOG(arvd::kLogTrace, "Enable", "Enable. is_select = %d.", is_select ? 1 : 0);
  // Repeating the current state keeps the counts. is_enable_ starts true, so a first Enable(true)
  // clears nothing.
  if (is_select != is_enable_.load()) render_counts_.clear();
  is_enable_.store(is_select);
  // The id is copied into a string that the closure owns, so it does not depend on the device's
  // own storage when the task runs.
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE("Enable"),
      HVXBase::Bind(&AVRemoteVideoDeviceImpl::OnDeviceOperation, HVXBase::Unretained(this),
                    static_cast<int32_t>(is_select ? AVDevice::DEVICE_OPERATION_SELECT
                                                   : AVDevice::DEVICE_OPERATION_UNSELECT),
                    std::string(GetId()), static_cast<int32_t>(AV_OK)));
  return AV_OK;
}

void AVRemoteVideoDeviceImpl::OnDeviceOperation(int32_t operation, std::string device_id, int32_t result) {
  AVVideoDeviceForward(context, arvd::kSource, operation, device_id, result);
}

void AVRemoteVideoDeviceImpl::DoRender(uint64_t tiny_id, uint32_t, const unsigned char* picture, uint32_t length,
                                       const tagAVGRenderFrameDesc& desc, int32_t rotation, uint32_t) {
  const char* fn = "DoRender";
  if (!is_enable_.load()) {
    AVREMOTE_LOG(arvd::kLogError, fn, "ERROR. DoRender failed. is_enable_ == false.");
    return;
  }
  RenderInfo* slot = FindSlot(tiny_id);
  if (!slot || slot->is_removed.load()) return;
  bool idle = false;
  // Claims the slot in one atomic step; a second frame of the same member fails here while the
  // first still waits. From here on each exit must clear the flag or pass the frame to
  // DoRenderInternal, or this member's later frames would all be dropped.
  if (!slot->is_rendering.compare_exchange_strong(idle, true)) return;
  const std::string identifier = CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(tiny_id);
  if (identifier.empty()) {
    AVREMOTE_LOG(arvd::kLogError, fn, "ERROR. identifier == NULL, tiny id = %llu.",
                 static_cast<unsigned long long>(tiny_id));
    slot->is_rendering.store(false);
    return;
  }
  VideoFrame frame;
  frame.identifier = identifier;
  frame.desc.color_format = COLOR_FORMAT_I420;
  frame.desc.width = desc.uiWidth;
  frame.desc.height = desc.uiHeight;
  frame.desc.rotate = rotation;
  frame.desc.src_type = VIDEO_SRC_TYPE_CAMERA;
  frame.data_size = length;
  // Checked before FitBuffer, so a frame without a picture leaves the slot's buffer as it was.
  if (!picture) {
    AVREMOTE_LOG(arvd::kLogError, fn, "ERROR. frame.data(%p) <= 0.", static_cast<const void*>(picture));
    slot->is_rendering.store(false);
    return;
  }
  arvd::FitBuffer(slot, length);
  // Recorded on the decode thread before the hand-over, so the statistics do not depend on the
  // main thread having shown the frame.
  AVGQualityStatistics::GetInstance()->RecordRenderedFrame(identifier, arvd::kKindCamera, arvd::WallMs(), true);
  if (length > 0) std::memcpy(slot->buffer.get(), picture, length);
  // Points into the slot, so the pixels are copied once however often the frame object is passed
  // on. That is why the slot stays claimed until the callback has returned.
  frame.data = slot->buffer.get();
  DoRenderInternal(frame, tiny_id);
}

void AVRemoteVideoDeviceImpl::DoRenderInternal(VideoFrame frame, uint64_t tiny_id) {
  // On a decode thread this run only queues the same call; the counting and the callback happen in
  // the second run on the main thread.
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE("DoRenderInternal"),
        HVXBase::Bind(&AVRemoteVideoDeviceImpl::DoRenderInternal, HVXBase::Unretained(this), frame, tiny_id));
    return;
  }
  // Counts are kept under the id the map gives for the identifier, while tiny_id itself is used at
  // the end to find the slot to free.
  const uint64_t counted_id = CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier(frame.identifier);
  bool counted = false;
  for (RenderCount& count : render_counts_) {
    if (count.tiny_id != counted_id) continue;
    ++count.count;
    counted = true;
    break;
  }
  if (!counted) render_counts_.push_back({counted_id, frame.identifier, 1});
  const uint64_t now = xp_gettickcount();
  if (arvd::g_video_window_ms == 0) arvd::g_video_window_ms = now;
  // No timer closes the window, a frame does. With a first frame at tick 5000, one at 14999
  // reports nothing and one at 15000 reports and starts the next window; if the video pauses until
  // 40000, that report covers 35 seconds.
  if (now - arvd::g_video_window_ms >= arvd::kReportWindowMs) {
    char text[arvd::kReportBytes] = {};
    size_t used = 0;
    for (RenderCount& count : render_counts_) {
      if (count.count != 0) {
        if (count.identifier.empty()) {
          count.identifier = CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(count.tiny_id);
        }
        // snprintf returns the length the full text would need, hence the clamp below. With used
        // at 1000 and a 60-character entry, the limit is 23, 22 characters fit, and used becomes
        // 1023 instead of 1060; the next entry gets a limit of 0 and writes nothing.
        const int written = std::snprintf(text + used, arvd::kReportBytes - 1 - used, "id = %s, tiny_id = %llu, cnt = %d",
                                          count.identifier.c_str(), static_cast<unsigned long long>(count.tiny_id),
                                          static_cast<int>(count.count));
        if (written > 0) used = std::min(arvd::kReportBytes - 1, used + static_cast<size_t>(written));
      }
      // The entry stays in the list with 0, so a member without frames in the next window is left
      // out of that report.
      count.count = 0;
    }
    if (used > 0) AVREMOTE_LOG(arvd::kLogDetail, "DoRenderInternal", "AVRENDER in 10 secs. remote video. %s.", text);
    arvd::g_video_window_ms = now;
  }
  // Stamped before the callback, so the time the application spends in it is not included.
  AVTimePathStamp(kAVTimePathRecvFirstCameraVideoFrame, arvd::kPointFirstFrame);
  AVTimePathStamp(kAVTimePathSemiAutoRecvFirstCameraVideoFrame, arvd::kPointSemiAutoFirstFrame);
  // The frame object is local and its data lies in the slot's buffer, so a callback that needs
  // either after it returns must copy them.
  if (preview_callback_) preview_callback_(&frame, preview_custom_data_);
  // Must come last: once the flag is clear, a decode thread may overwrite or replace the buffer. A
  // slot removed in the meantime is freed as well, so it can take frames again when its id is
  // added back.
  if (RenderInfo* slot = FindSlot(tiny_id)) slot->is_rendering.store(false);
}

// --- one member's screen video ---------------------------------------------------------

AVRemoteScreenVideoDeviceImpl::AVRemoteScreenVideoDeviceImpl(AVContextImpl* context, const AVDevice::Info& info)
    : AVVideoDeviceImpl(context, info) {
  type_ = kDeviceTypeRemoteScreenVideo;
}

AVRemoteScreenVideoDeviceImpl::~AVRemoteScreenVideoDeviceImpl() {
  InvalidateClosures();
  // is_removed starts false even when no id was ever set; the null logic_ covers that case.
  if (logic_ && !slot_.is_removed.load()) logic_->SetSubVideoRender(slot_tiny_id_.load(), nullptr);
  AVSCREEN_LOG(arvd::kLogDetail, "~AVRemoteScreenVideoDeviceImpl",
               "AVRemoteScreenVideoDeviceImpl::~AVRemoteScreenVideoDeviceImpl");
}

void AVRemoteScreenVideoDeviceImpl::SetRenderTinyId(uint64_t tiny_id) {
  const char* fn = "SetRenderTinyId";
  AVSCREEN_LOG(arvd::kLogDetail, fn, "SetRenderTinyId. tiny id = %llu.", static_cast<unsigned long long>(tiny_id));
  CAVGVideoLogic* logic = GetRoomVideoLogic(context);
  if (!logic) {
    AVSCREEN_LOG(arvd::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return;
  }
  // The id and the flag are set before registering, because DoRender tests both and would drop a
  // frame that came earlier.
  slot_tiny_id_.store(tiny_id);
  slot_.is_removed.store(false);
  logic_ = logic;
  logic->SetSubVideoRender(tiny_id, this);
}

void AVRemoteScreenVideoDeviceImpl::ClearRenderTinyId() {
  const char* fn = "ClearRenderTinyId";
  AVSCREEN_LOG(arvd::kLogDetail, fn, "ClearRenderTinyId.");
  CAVGVideoLogic* logic = GetRoomVideoLogic(context);
  if (!logic) {
    AVSCREEN_LOG(arvd::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return;
  }
  // The id is kept after the clear, so render_tiny_id() still returns the last one; is_removed is
  // what stops the rendering.
  logic->SetSubVideoRender(slot_tiny_id_.load(), nullptr);
  slot_.is_removed.store(true);
}

int32_t AVRemoteScreenVideoDeviceImpl::Enable(bool is_select) {
  AVSCREEN_LOG(arvd::kLogTrace, "Enable", "Enable. is_select = %d.", is_select ? 1 : 0);
  is_enable_.store(is_select);
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE("Enable"),
      HVXBase::Bind(&AVRemoteScreenVideoDeviceImpl::OnDeviceOperation, HVXBase::Unretained(this),
                    static_cast<int32_t>(is_select ? AVDevice::DEVICE_OPERATION_SELECT
                                                   : AVDevice::DEVICE_OPERATION_UNSELECT),
                    std::string(GetId()), static_cast<int32_t>(AV_OK)));
  return AV_OK;
}

void AVRemoteScreenVideoDeviceImpl::OnDeviceOperation(int32_t operation, std::string device_id, int32_t result) {
  AVVideoDeviceForward(context, arvd::kScreenSource, operation, device_id, result);
}

void AVRemoteScreenVideoDeviceImpl::DoRender(uint64_t tiny_id, uint32_t, const unsigned char* picture,
                                             uint32_t length, const tagAVGRenderFrameDesc& desc, int32_t rotation,
                                             uint32_t) {
  const char* fn = "DoRender";
  if (!is_enable_.load()) {
    AVSCREEN_LOG(arvd::kLogError, fn, "ERROR. DoRender failed. is_enable_ == false.");
    return;
  }
  // With a single slot, a late frame of a previously set member is recognised by its id and
  // dropped.
  if (tiny_id != slot_tiny_id_.load() || slot_.is_removed.load()) return;
  bool idle = false;
  // One flag serves the whole device, so while a frame waits for the main thread newer ones are
  // dropped, not queued.
  if (!slot_.is_rendering.compare_exchange_strong(idle, true)) return;
  const std::string identifier = CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(tiny_id);
  if (identifier.empty()) {
    AVSCREEN_LOG(arvd::kLogError, fn, "ERROR. identifier == NULL, tiny id = %llu.",
                 static_cast<unsigned long long>(tiny_id));
    slot_.is_rendering.store(false);
    return;
  }
  VideoFrame frame;
  frame.identifier = identifier;
  frame.desc.color_format = COLOR_FORMAT_I420;
  frame.desc.width = desc.uiWidth;
  frame.desc.height = desc.uiHeight;
  frame.desc.rotate = rotation;
  frame.desc.src_type = VIDEO_SRC_TYPE_SCREEN;
  frame.data_size = length;
  arvd::FitBuffer(&slot_, length);
  AVGQualityStatistics::GetInstance()->RecordRenderedFrame(identifier, arvd::kKindScreen, arvd::WallMs(), false);
  if (picture && length > 0) std::memcpy(slot_.buffer.get(), picture, length);
  frame.data = slot_.buffer.get();
  DoRenderInternal(frame);
}

void AVRemoteScreenVideoDeviceImpl::DoRenderInternal(VideoFrame frame) {
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE("DoRenderInternal"),
        HVXBase::Bind(&AVRemoteScreenVideoDeviceImpl::DoRenderInternal, HVXBase::Unretained(this), frame));
    return;
  }
  const uint64_t now = xp_gettickcount();
  if (arvd::g_screen_window_ms == 0) arvd::g_screen_window_ms = now;
  // Counted before the window test, so the frame that closes a window is part of its report and
  // the next window starts from 0.
  ++arvd::g_screen_frames;
  if (now - arvd::g_screen_window_ms >= arvd::kReportWindowMs) {
    AVSCREEN_LOG(arvd::kLogDetail, "DoRenderInternal", "AVRENDER in 10 secs. remote screen video. frame_count = %d.",
                 static_cast<int>(arvd::g_screen_frames));
    arvd::g_screen_frames = 0;
    arvd::g_screen_window_ms = now;
  }
  if (preview_callback_) preview_callback_(&frame, preview_custom_data_);
  // Cleared after the callback has returned, because the next DoRender may replace the buffer that
  // frame.data points to.
  slot_.is_rendering.store(false);
}

#undef AVREMOTE_LOG
#undef AVSCREEN_LOG

}  // namespace corvane::av
